#include "game/actors/walkers.h"

#include "console/kernel/clock.h"
#include "game/actors/actors.h"
#include "game/render/render.h"

namespace {

// The effect pool as one run of 64 slots for the walkers.
constexpr ObjectPool kEffectPool{0x80, kEffectBank0.first, kEffectSlots, 72, 0, 0, 0x800988E4, 0x80};

[[noreturn]] void walker_fail(const ObjectPool& p, Ps1Address cursor) {
  ps1_fatal("pool walker of class 0x%02X: cursor 0x%08X is not one of its %u records still to visit", p.cls, cursor,
            p.slots);
}

// The walk keeps its place in the pool's cursor word and adds the record size
// to the word as it is after the call, so a kind routine may move it.
// MENDED: a cursor moved off the pool's records is a fatal error rather than
// a walk over other memory, and so is a walk that cannot end: moving the
// cursor back is allowed, but not for a pass over the pool many times over.
constexpr u32 kWalkPassesAllowed = 256;

template <class Step>
inline void walk(const ObjectPool& p, Step step) {
  const Ps1Address end = p.end();
  ps1_w32(p.cursor, p.first);
  u32 visits = 0;
  for (;;) {
    const Ps1Address rec = ps1_r32(p.cursor);
    if (rec >= end) return;
    if (++visits > kWalkPassesAllowed * p.slots || rec < p.first || (rec - p.first) % p.size != 0) walker_fail(p, rec);
    const u8* h = static_cast<const u8*>(ps1_to_host(rec));
    if (h[0] & h[6] & 1) step(rec, h[2], h[4]);
    ps1_w32(p.cursor, ps1_r32(p.cursor) + p.size);
  }
}

PcR4Callable<KindRoutine> main_routine(Ps1Address table, u32 kind, const char* what) {
  return game_table_fn<KindRoutine>(table, kind, what);
}

// MENDED: a stage table word still 0 (no overlay installed its tables) would
// have read the tables from address 0; it is a fatal error naming the word.
Ps1Address stage_table(Ps1Address word, const char* what) {
  const Ps1Address t = ps1_r32(word);
  if (t == 0) ps1_fatal("%s: the stage kind table word 0x%08X is 0 (no stage tables installed)", what, word);
  return t;
}

PcR4Callable<KindRoutine> stage_routine(Ps1Address word, u32 kind, const char* what) {
  return game_table_fn<KindRoutine>(stage_table(word, what), kind, what);
}

// Classes 0x20 and 0x40: by kind to the kind's routine list, then by slot.
PcR4Callable<KindRoutine> listed_routine(Ps1Address word, u32 kind, u32 slot, const char* what) {
  const Ps1Address t = stage_table(word, what);
  const Ps1Address list = ps1_r32(t + 4 * kind);
  if (list == 0) game_table_null(what, t, kind);
  return game_table_fn<KindRoutine>(list, slot, what);
}

void distances_from(Ps1Address player, Ps1Address field) {
  const i32 px = static_cast<i16>(ps1_r16(player + 0x14));
  const i32 pz = static_cast<i16>(ps1_r16(player + 0x18));
  for (const ObjectPool* p : {&kPool20, &kPool40, &kPool60})
    for (u32 slot = 0; slot < p->slots; ++slot) {
      const Ps1Address rec = p->first + slot * p->size;
      const i32 dx = c_sra(c_sub(static_cast<i16>(ps1_r16(rec + 0x14)), px), 1);
      const i32 dz = c_sra(c_sub(static_cast<i16>(ps1_r16(rec + 0x18)), pz), 1);
      const u32 s = static_cast<u32>(c_add(c_mul(dx, dx), c_mul(dz, dz)));
      ps1_w32(rec + field, s <= 0x10000000u ? s * 4 : 0xFFFFFFFFu);
    }
}

// Draws each record whose flags and enable byte both have bit 1, in slot order.
void draw_records(Ps1Address first, u32 slots, u32 size, u32 part) {
  for (u32 slot = 0; slot < slots; ++slot) {
    const Ps1Address rec = first + slot * size;
    const u8 flags = ps1_r8(rec);
    if (!(flags & ps1_r8(rec + 6) & 2)) continue;
    const u32 method = (flags >> 2) & 7u;
    // MENDED: the table's eighth word is the first word of the mesh-part
    // lists that follow it, not a routine; the console jumped into that data.
    if (method == kDrawMethodNotARoutine)
      ps1_fatal("record 0x%08X asks for draw method %u, which the draw routine table does not hold", rec, method);
    game_table_fn<DrawRoutine>(kDrawRoutineTableAddr, method, "draw routine table")(rec + part, c_s8(flags));
  }
}

void draw_player(Ps1Address player, Ps1Address local_ot) {
  if (!(ps1_r8(player) & ps1_r8(player + 6) & 2)) return;
  const Ps1Address ot = local_ot + 2048u * ps1_r8(kScratchDisplayBuffer);
  if (Player_draw_prepare(player, ot) != 0) Player_draw_mesh_parts(player, ot);
}

void timed(Ps1Address word, void (*step)()) {
  ps1_w32(kDrawTimeStartAddr, static_cast<u32>(VSync(1)));
  step();
  ps1_w32(word, (static_cast<u32>(VSync(1)) - ps1_r32(kDrawTimeStartAddr)) & 0xFFFFu);
}

}  // namespace

void Actor_step_pool_C0() {
  walk(kPoolC0, [](Ps1Address rec, u32 kind, u32) { stage_routine(kScratchKindTableC0, kind, "class 0xC0 kinds")(rec); });
}
PC_R4_FN(Actor_step_pool_C0, PLACEHOLDER)

void Actor_step_pool_40() {
  walk(kPool40, [](Ps1Address rec, u32 kind, u32 slot) {
    listed_routine(kScratchKindTable40, kind, slot, "class 0x40 kinds")(rec);
  });
}
PC_R4_FN(Actor_step_pool_40, PLACEHOLDER)

void Actor_step_pool_20() {
  walk(kPool20, [](Ps1Address rec, u32 kind, u32 slot) {
    listed_routine(kScratchKindTable20, kind, slot, "class 0x20 kinds")(rec);
  });
}
PC_R4_FN(Actor_step_pool_20, PLACEHOLDER)

void Actor_step_pool_60() {
  walk(kPool60, [](Ps1Address rec, u32 kind, u32) {
    if (kind >= 0x80)
      main_routine(kMainKindTableAddr, kind, "main kind table")(rec);
    else
      stage_routine(kScratchKindTable60, kind, "class 0x60 kinds")(rec);
  });
}
PC_R4_FN(Actor_step_pool_60, PLACEHOLDER)

void Actor_step_pool_E0() {
  walk(kPoolE0, [](Ps1Address rec, u32 kind, u32) { stage_routine(kScratchKindTableE0, kind, "class 0xE0 kinds")(rec); });
}
PC_R4_FN(Actor_step_pool_E0, PLACEHOLDER)

void Actor_step_pool_10() {
  walk(kPool10, [](Ps1Address rec, u32 kind, u32) { main_routine(kMainKindTableAddr, kind, "main kind table")(rec); });
}
PC_R4_FN(Actor_step_pool_10, PLACEHOLDER)

void Effect_step_stage_pool() {
  walk(kEffectPool, [](Ps1Address rec, u32 kind, u32) {
    if (kind < 0x80) stage_routine(kScratchKindTableEffects, kind, "stage effect kinds")(rec);
  });
}
PC_R4_FN(Effect_step_stage_pool, PLACEHOLDER)

void Effect_step_main_pool() {
  walk(kEffectPool, [](Ps1Address rec, u32 kind, u32) {
    if (kind >= 0x80) main_routine(kMainEffectKindTableAddr, kind, "main effect kind table")(rec);
  });
}
PC_R4_FN(Effect_step_main_pool, PLACEHOLDER)

void Actor_pools_update_distances() {
  distances_from(kPlayerRecordAddr, 0x80);
  distances_from(kPlayerRecord1Addr, 0x84);
}
PC_R4_FN(Actor_pools_update_distances, PLACEHOLDER)

void Actor_draw_pools_10C() {
  draw_records(kPool10.first, kPool10.slots, kPool10.size, 0x88);
  draw_records(kPool60.first, kPool60.slots, kPool60.size, 0x88);
}
PC_R4_FN(Actor_draw_pools_10C, PLACEHOLDER)

void Actor_draw_pool_48() { draw_records(kEffectPool.first, kEffectPool.slots, kEffectPool.size, 0x14); }
PC_R4_FN(Actor_draw_pool_48, PLACEHOLDER)

void Actor_draw_pool_50() { draw_records(kPoolE0.first, kPoolE0.slots, kPoolE0.size, 0x14); }
PC_R4_FN(Actor_draw_pool_50, PLACEHOLDER)

void Actor_draw_all() {
  if (ps1_r32(kWorldDrawSuspendAddr) != 0) return;
  draw_player(kPlayerRecordAddr, kPlayerLocalOt0Addr);
  draw_player(kPlayerRecord1Addr, kPlayerLocalOt1Addr);
  timed(kDrawTimePools10CAddr, Actor_draw_pools_10C);
  timed(kDrawTimeEffectsAddr, Actor_draw_pool_48);
  timed(kDrawTimePropsAddr, Actor_draw_pool_50);
  timed(kDrawTimeShadowsAddr, Shadow_draw_queue);
  timed(kDrawTimeSpritesAddr, Effect_draw_queued_sprites);
}
PC_R4_FN(Actor_draw_all, PLACEHOLDER)
