#include "game/stage/objects/slot_emitters.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/stage/framework/area_entry.h"

namespace stg {

namespace {

struct Form {
  u32 slots;
  u32 start_shift;  // a slot starts once its index is below warm-up >> this
  i32 last_age;
};
constexpr Form kSpiral{6, 2, 24}, kSpread{6, 1, 12}, kSingle{4, 1, 8};

Ps1Address owner_of(Ps1Address emitter) { return func_80036294(ps1_r8(emitter + kSlotEmitterOwner)); }
bool owner_live(Ps1Address owner) { return (ps1_r8(owner) & 1) != 0; }
bool owner_stopped(Ps1Address owner) { return ps1_load<i16>(owner + 0x44) == 0; }

// The frame all forms share once the end test has passed: warm up, follow
// the owner at `distance` along the heading and `rise` above it, run the
// spark slots.
void run(Ps1Address emitter, Ps1Address owner, i32 heading, i32 distance, i32 rise, const Form& f, SlotDraw* draw) {
  const i8 warm = static_cast<i8>(ps1_r8(emitter + kSlotEmitterWarmUp));
  const i8 now = warm < kSlotEmitterWarmUpFull ? static_cast<i8>(warm + 1) : warm;
  ps1_w8(emitter + kSlotEmitterWarmUp, static_cast<u8>(now));
  const i32 pos[3] = {c_add(ps1_load<i16>(owner + 0x14), c_sra(c_mul(distance, rsin(heading)), 12)),
                      c_sub(ps1_load<i16>(owner + 0x16), rise),
                      c_add(ps1_load<i16>(owner + 0x18), c_sra(c_mul(distance, rcos(heading)), 12))};
  for (int a = 0; a < 3; ++a) ps1_store<i16>(emitter + 0x1C + 2 * a, c_s16(pos[a]));
  const i32 limit = c_sra(now, f.start_shift);
  for (u32 i = 0; i < f.slots; ++i) {
    const Ps1Address s = emitter + kSlotEmitterSlots + 2 * i;
    if (ps1_r8(s) & 1) {
      const i8 age = static_cast<i8>(ps1_r8(s + 1));
      draw(emitter, heading, age);
      ps1_w8(s + 1, age + 1 > f.last_age ? 0 : c_u8(age + 1));
    } else if (static_cast<i32>(i) < limit) {
      ps1_w8(s, 1);
    }
  }
}

// The end of a form: the mode moves on (the stage's release frees the slot).
i32 end(Ps1Address emitter) {
  ps1_w8(emitter + kRecMode, c_u8(ps1_r8(emitter + kRecMode) + 1));
  return 0;
}

}  // namespace

i32 Stg_slot_emitter_run_variant(Ps1Address emitter, const SlotEmitter& k) {
  const Ps1Address owner = owner_of(emitter);
  // Stage 0x0D holds its emitters still while the owner's byte +0x0C is 0.
  if (ps1_r8(kGameStageArea) == kSlotEmitterPauseStage && ps1_r8(owner + 0x0C) == 0) return 0;
  return call({k.forms, 1}, ps1_r8(emitter + kRecSubtype), emitter, "slot emitter forms");
}

i32 Stg_slot_emitter_init(Ps1Address emitter) {
  ps1_w8(emitter + kRecMode, 1);
  ps1_w8(emitter + kRecState, 0);
  ps1_w8(emitter + kRecStep, 0);
  ps1_w8(emitter + kRecSubStep, 0);
  ps1_w8(emitter + kSlotEmitterWarmUp, 0);
  std::memset(ps1_to_host(emitter + kSlotEmitterSlots), 0, kSlotEmitterSlotBytes);
  return 0;
}

i32 Stg_slot_emitter_spiral_step(Ps1Address emitter, const SlotEmitter& k) {
  const Ps1Address owner = owner_of(emitter);
  const i32 variant = c_s8(ps1_r8(emitter + kSlotEmitterVariant));
  // QUIRK: a variant of 2 or more never ends, and its distance and height
  // are read past the two-entry tables, from the next table's words.
  if ((variant == 0 && !owner_live(owner)) || (variant == 1 && owner_stopped(owner))) return end(emitter);
  const i32 distance = ps1_load<i32>(c_add(static_cast<i32>(k.distance), 4 * variant));
  const i32 rise = ps1_load<i32>(c_add(static_cast<i32>(k.height), 4 * variant));
  const i32 heading = c_angle(ps1_load<i16>(owner + 0x56) + 2048);  // behind the owner
  run(emitter, owner, heading, distance, rise, kSpiral, k.spiral);
  return 0;
}

i32 Stg_slot_emitter_spread_step(Ps1Address emitter, const SlotEmitter& k) {
  const Ps1Address owner = owner_of(emitter);
  if (!owner_live(owner)) return end(emitter);
  run(emitter, owner, c_angle(ps1_load<i16>(owner + 0x56)), 500, 96, kSpread, k.spread);
  return 0;
}

i32 Stg_slot_emitter_single_step(Ps1Address emitter, const SlotEmitter& k) {
  const Ps1Address owner = owner_of(emitter);
  if (owner_stopped(owner)) return end(emitter);
  run(emitter, owner, c_angle(ps1_load<i16>(owner + 0x56)), 320, 16, kSingle, k.single);
  return 0;
}

}  // namespace stg
