/*
 * Drives props that either follow a table of path rows or bob around a stored height. Each frame
 * function saves the previous position and angles, runs the record's current mode through a table,
 * then rebuilds the drawing matrix from the result. The follower also queues two points with a hit
 * word each, and its path mode reads those words back as damage on a later frame. Both kinds keep
 * private state at the same work offset in different layouts, so each needs its own init first.
 */
#include "game/stage/objects/path_props.h"

#include <cstring>
#include <utility>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/binding.h"

namespace stg {
namespace {

// Work area. Bobbers keep the phase at +0 and the base height at +2. The follower keeps frames
// left at +4, targets from +6, the next-row code at +0x0C, 16.16 values at +0x10, +0x14 and +0x20,
// their per-frame changes at +0x18, +0x1C and +0x24, and the row address at +0x2C.
constexpr u32 kWork = 0xCC;
constexpr u32 kAttackerBits = 0x1C000000u;
constexpr Ps1Address kStageByte = 0x800C1B60;
constexpr Ps1Address kHealthBar = 0x800C1B6C, kHealthBarMax = 0x800C1B6E;
constexpr Ps1Address kSine64 = 0x800BBCF8;
constexpr Ps1Address kPlayer = 0x800B51B0;

i16 h(Ps1Address a) { return ps1_load<i16>(a); }
void sh(Ps1Address a, i32 v) { ps1_store<i16>(a, c_s16(v)); }
i32 w(Ps1Address a) { return static_cast<i32>(ps1_r32(a)); }
void sw(Ps1Address a, i32 v) { ps1_w32(a, static_cast<u32>(v)); }

void save_previous(Ps1Address r) {
  std::memcpy(ps1_to_host(r + 0x2C), ps1_to_host(r + 0x14), 6);
  std::memcpy(ps1_to_host(r + 0x34), ps1_to_host(r + 0x1C), 12);
  std::memcpy(ps1_to_host(r + 0x5C), ps1_to_host(r + 0x54), 6);
}

void draw_matrix(Ps1Address r, const PathProps& k) {
  GteMatrix m{};
  RotMatrixYXZ(static_cast<const GteVectorShort*>(ps1_to_host(r + 0x54)), &m);
  ScaleMatrix(&m, static_cast<const GteVectorLong*>(ps1_to_host(k.scale)));
  std::memcpy(ps1_to_host(r + 0x8C), &m, sizeof m);
  std::memcpy(ps1_to_host(r + 0xAC), ps1_to_host(r + 0x14), 6);
}

void call_mode(Ps1Address r, Ps1Address table, const char* what) {
  call({table, 0}, ps1_r8(r + kRecMode), r, what);
}

// (sine64[phase & 63] * 5) >> 12: at most 5 units, repeating every 64 frames.
i32 bob_offset(Ps1Address r) {
  return c_sra(c_mul(h(kSine64 + 2 * (ps1_load<u16>(r + kWork) & 63)), 5), 12);
}
void bob(Ps1Address r) {
  // The offset is added to the stored base, not to the current y, so the bob never drifts. The
  // 16-bit phase wraps at a multiple of 64, so the sine carries on without a jump.
  sh(r + 0x16, h(r + kWork + 2) + bob_offset(r));
  ps1_store<u16>(r + kWork, c_u16(ps1_load<u16>(r + kWork) + 1));
}
void rebuild_fixed(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) sw(r + 0x1C + 4 * a, c_sll(h(r + 0x14 + 2 * a), 16));
}

void bind_model(Ps1Address r) {
  if (ps1_r8(kStageByte) == 0x0D)
    Table_lookup_entry_alt(r, 0);
  else
    func_8002F9C4(r, 0);
}

// Two kind-0x15 effects (subtypes 0 and 1) that follow the record.
void spawn_fx_pair(Ps1Address r) {
  for (u8 sub = 0; sub < 2; ++sub) {
    const Ps1Address s = func_80031618();
    if (!s) continue;
    ps1_w8(s, 1);
    ps1_w8(s + 2, 0x15);
    ps1_w8(s + 3, sub);
    ps1_w8(s + 6, ps1_r8(s + 6) | 0x20);
    ps1_w8(s + 0x0C, ps1_r8(r + 1));
  }
}

// (d << 16) / duration; a row of duration 0 is caught by the caller.
i32 per_frame(i32 d, i32 duration) { return c_div(c_sll(d, 16), duration); }

}  // namespace

i32 Stg_aim_frame_update(Ps1Address r, const PathProps& k) {
  save_previous(r);
  call_mode(r, k.follower_modes, "path follower mode table");
  draw_matrix(r, k);
  func_80051B68(r, 1, -1, 0);
  Stg_actor_queue_near_pair(r);
  // Cleared after the mode has read them, so the same hit is not counted again next frame.
  sw(r + 0xBC, 0);
  sw(r + 0xC4, 0);
  return 0;
}

i32 Stg_bob_accelerate_frame_update(Ps1Address r, const PathProps& k) {
  save_previous(r);
  call_mode(r, k.accel_modes, "accelerating bobber mode table");
  draw_matrix(r, k);
  func_80051B68(r, 1, -1, 0);
  return 0;
}

i32 Stg_hover_bob_frame_update(Ps1Address r, const PathProps& k) {
  save_previous(r);
  call_mode(r, k.hover_modes, "hovering bobber mode table");
  bob(r);
  rebuild_fixed(r);
  draw_matrix(r, k);
  func_80051B68(r, 1, -1, 0);
  return 0;
}

i32 Stg_bob_frame_update_no_hit(Ps1Address r, const PathProps& k) {
  save_previous(r);
  call_mode(r, k.still_modes, "still bobber mode table");
  draw_matrix(r, k);
  return 0;
}

i32 Stg_aim_state_start(Ps1Address r, const PathProps& k) {
  const Ps1Address wk = r + kWork;
  ps1_w8(r, ps1_r8(r) | 6);
  func_8002F9C4(r, 0);
  sw(r + 0xB4, 0x808080);
  sh(r + 0x48, 0);
  sw(r + 0x10, 0);
  sh(r + 0x44, 256);
  // The 16.16 copy of the 256 just written at +0x44. Those halfwords must be set before
  // Stg_aim_load_path_step, which measures each change from them.
  sw(wk + 0x10, 0x01000000);
  sw(wk + 0x14, 0);
  sw(wk + 0x20, c_sll(h(r + 0x56), 16));
  ps1_w32(wk + 0x2C, ps1_r8(r + kRecSubtype) == 1 ? k.start_path_1 : k.start_path);
  Stg_aim_load_path_step(r);
  std::memset(ps1_to_host(r + 0xBC), 0, 0x10);
  spawn_fx_pair(r);
  sw(wk + 0x28, k.rowtab_create(r, 2, static_cast<i32>(r + 0x14)));
  ps1_w8(r + kRecMode, c_u8(ps1_r8(r + kRecMode) + 1));
  ps1_w8(r + kRecState, 0);
  return 0;
}

// A 12-byte row holds a jump flag, two target speeds, a target heading, a frame count and a
// next-row code. Targets are copied to the work area so that the follower can land on them
// exactly.
i32 Stg_aim_load_path_step(Ps1Address r) {
  const Ps1Address wk = r + kWork;
  const Ps1Address row = ps1_r32(wk + 0x2C);
  const i32 duration = h(row + 8);
  sh(wk + 4, duration);
  for (u32 i = 0; i < 3; ++i) sh(wk + 6 + 2 * i, h(row + 2 + 2 * i));
  ps1_store<u16>(wk + 0x0C, ps1_load<u16>(row + 10));
  const i32 df = c_sub(h(row + 2), h(r + 0x44));
  const i32 ds = c_sub(h(row + 4), h(r + 0x48));
  // From heading 4000 to 100 the difference -3900 masks to 196, a turn of +196; the reverse gives
  // 3900, which becomes -196.
  const i32 e = c_s16(c_sub(h(row + 6), h(r + 0x56))) & 4095;
  const i32 dy = e > 2048 ? e - 4096 : e;  // the short way; half a turn goes +2048
  if (duration == 0) {
    // A row of no frames takes its targets at once.
    sw(wk + 0x18, 0);
    sw(wk + 0x1C, 0);
    sw(wk + 0x24, 0);
    sw(wk + 0x10, c_sll(h(row + 2), 16));
    sw(wk + 0x14, c_sll(h(row + 4), 16));
    sw(wk + 0x20, c_sll(h(row + 6), 16));
    return 0;
  }
  sw(wk + 0x18, per_frame(df, duration));
  sw(wk + 0x1C, per_frame(ds, duration));
  sw(wk + 0x24, per_frame(dy, duration));
  return 0;
}

namespace {

// A jump row: the follower and the player move by the same offset.
void jump_to(Ps1Address r, Ps1Address row) {
  // Jump rows use +2 and +4 as a target x and z. The previous positions shift too, so the jump
  // does not look like one frame of huge movement. With the record at x 1000 and a row x of 200, a
  // player at 1100 lands at 300.
  const i32 dx = c_sll(c_sub(h(row + 2), h(r + 0x14)), 16);
  const i32 dz = c_sll(c_sub(h(row + 4), h(r + 0x18)), 16);
  for (const Ps1Address o : {r, kPlayer}) {
    for (const u32 f : {0x1Cu, 0x34u}) {
      sw(o + f, c_add(w(o + f), dx));
      sw(o + f + 8, c_add(w(o + f + 8), dz));
    }
    func_80030150(o + 0x1C, o + 0x14);
    func_80030150(o + 0x34, o + 0x2C);
  }
}

// Only the larger of the two hit words counts, not their sum: 30 and 50 take 50. A word without an
// attacker bit is ignored, and while the lock word is set there is neither damage nor camera
// shake.
void take_damage(Ps1Address r) {
  const Ps1Address wk = r + kWork;
  i32 damage = 0;
  for (const u32 f : {0xBCu, 0xC4u}) {
    const u32 hit = ps1_r32(r + f);
    const i32 d = static_cast<i32>(hit & 0xFFFFFF);
    if (d != 0 && (hit & kAttackerBits) && d > damage) damage = d;
  }
  if (damage == 0 || h(kHealthBarLockWord) != 0) return;
  Camera_set_shake_from_distance(30, 1024, 10240, r + 0x14);
  i32 v = c_s16(c_sub(h(kHealthBar), damage));
  if (v < 0) v = 0;
  sh(kHealthBar, v);
  const Ps1Address table = ps1_r32(wk + 0x28);
  // MENDED: no sprite-row table was made (the maker found no record): the
  // half-health mark has nowhere to go and is skipped.
  if (v <= c_div(h(kHealthBarMax), 2) && table != 0) ps1_w8(table + 0x0C, ps1_r8(table + 0x0C) | 1);
}

}  // namespace

i32 Stg_aim_state_follow_path(Ps1Address r, const PathProps& k) {
  const Ps1Address wk = r + kWork;
  // Above 0 the row is still running, and at exactly 0 it has finished and its code picks the
  // next. Below 0 the row had no frames: it is loaded again unchanged, so a row of duration 0
  // holds.
  const i32 left = c_s16(h(wk + 4) - 1);
  sh(wk + 4, left);
  if (left <= 0) {
    Ps1Address row = ps1_r32(wk + 0x2C);
    if (left == 0) {
      // The per-frame changes are truncated, so the end is set exactly: a change of 10 over 3
      // frames adds 218453 three times, 655359 in all, one short of 10 << 16.
      sw(wk + 0x10, c_sll(h(wk + 6), 16));
      sw(wk + 0x14, c_sll(h(wk + 8), 16));
      sw(wk + 0x20, c_sll(h(wk + 0x0A), 16));
      const u16 next = ps1_load<u16>(wk + 0x0C);
      // Below 0x8000 the following row is next; 0x8003 means row 3 of the main path, even from a
      // start path; 0xFFFF loads the same row again.
      if (!(next & 0x8000))
        row += 12;
      else if (next != 0xFFFF)
        row = k.main_path + 12 * (next & 0x7F);
    }
    // The row after a jump is loaded without another test, so a jump row must be followed by an
    // ordinary one.
    if (h(row) != 0) {
      jump_to(r, row);
      row += 12;
    }
    ps1_w32(wk + 0x2C, row);
    Stg_aim_load_path_step(r);
  }
  for (const auto& [acc, change] : {std::pair{0x10u, 0x18u}, {0x14u, 0x1Cu}, {0x20u, 0x24u}})
    sw(wk + acc, c_add(w(wk + acc), w(wk + change)));
  sh(r + 0x44, c_sra(w(wk + 0x10), 16));
  sh(r + 0x48, c_sra(w(wk + 0x14), 16));
  sh(r + 0x56, c_sra(w(wk + 0x20), 16));
  func_8002FEA4(r, h(r + 0x44), 0, h(r + 0x48));
  if (ps1_r8(r + kRecState) == 0 && Math_horizontal_distance(r + 0x14, k.switch_point) <= 63) {
    ps1_w32(wk + 0x2C, k.main_path);
    // When the main path opens with a jump row, only its count is set here and the jump is left to
    // the row test above; a count of 0 brings it on the next call.
    if (h(k.main_path) != 0)
      sh(wk + 4, h(k.main_path + 8));
    else
      Stg_aim_load_path_step(r);
    ps1_w8(r + kRecState, 1);
  }
  take_damage(r);
  return 0;
}

// The second point lies 640 less in y than the first. Each has its own hit word, which lets
// take_damage compare them.
i32 Stg_actor_queue_near_pair(Ps1Address r) {
  if (!(ps1_r8(r) & 1)) return 0;
  const Ps1Address wk = r + kWork;
  std::memcpy(ps1_to_host(wk + 0x30), ps1_to_host(r + 0x14), 6);
  std::memcpy(ps1_to_host(wk + 0x38), ps1_to_host(r + 0x14), 6);
  sh(wk + 0x3A, h(wk + 0x3A) - 640);
  const i32 id = ps1_r8(r + 1);
  func_800341BC(wk + 0x30, 256, 0, 0, id, r + 0xBC, 0x02000000u, 0, 0);
  func_800341BC(wk + 0x38, 96, 0, 0, id, r + 0xC4, 0x02000000u, 0, 0);
  return 0;
}

i32 Stg_bob_init_spawn_fx_pair(Ps1Address r) {
  ps1_w8(r, ps1_r8(r) | 6);
  bind_model(r);
  sw(r + 0x10, 0);
  sw(r + 0xB4, 0x808080);
  ps1_store<u16>(r + kWork, 0);
  // The present height becomes the centre of the bob, so the record must be placed before this
  // runs.
  sh(r + kWork + 2, h(r + 0x16));
  sh(r + 0x44, 0);
  sh(r + 0x46, 0);
  sh(r + 0x48, 0);
  spawn_fx_pair(r);
  ps1_w8(r + kRecMode, c_u8(ps1_r8(r + kRecMode) + 1));
  return 0;
}

// State 0 bobs until the state byte is set to 1 elsewhere. From rest, gaining 8 a call reaches 400
// in 50 calls, and state 3 then gains 16 a call, reaching 768 in 23 more.
i32 Stg_bob_accelerate_step(Ps1Address r) {
  const i32 speed = h(r + 0x44);
  switch (ps1_r8(r + kRecState)) {
    case 0:
      bob(r);
      sw(r + 0x20, c_sll(h(r + 0x16), 16));
      break;
    case 1:
      ps1_w8(r + 0x0C, 1);
      ps1_w8(r + kRecState, 2);
      sh(r + 0x16, h(r + kWork + 2));
      sw(r + 0x20, c_sll(h(r + 0x16), 16));
      [[fallthrough]];
    case 2: {
      if (speed < 400) sh(r + 0x44, speed + 8);
      const u32 frames = ps1_r32(kSceneCueFrames);
      if (frames >= 20 && frames <= 119) sh(r + 0x56, h(r + 0x56) + 8);
      // Tests for exactly 120, so state 3 needs a call made on that very count.
      if (frames == 120) ps1_w8(r + kRecState, 3);
      break;
    }
    case 3:
      if (speed < 768) sh(r + 0x44, speed + 16);
      break;
    default:
      break;
  }
  func_8002FEA4(r, h(r + 0x44), 0, 0);
  func_80030150(r + 0x1C, r + 0x14);
  return 0;
}

i32 Stg_hover_bob_init(Ps1Address r, const PathProps& k) {
  ps1_w8(r, ps1_r8(r) | 6);
  bind_model(r);
  sw(r + 0xB4, 0x808080);
  ps1_w32(r + 0x10, k.hover_box);
  ps1_w8(r + 0x0C, 0);
  ps1_w8(r + 0x0E, 1);
  ps1_store<u16>(r + kWork, 0);
  sh(r + kWork + 2, h(r + 0x16));
  ps1_w8(r + kRecMode, c_u8(ps1_r8(r + kRecMode) + 1));
  sh(r + 0x44, 0);
  sh(r + 0x46, 0);
  sh(r + 0x48, 0);
  ps1_w8(r + kRecState, 0);
  return 0;
}

// A nonzero byte at +0x0C holds the prop at its base height. The phase stands still meanwhile, so
// the bob resumes at the same point of its cycle.
i32 Stg_bob_hover_or_hold(Ps1Address r) {
  if (ps1_r8(r + 0x0C) == 0)
    bob(r);
  else
    sh(r + 0x16, h(r + kWork + 2));
  rebuild_fixed(r);
  return 0;
}

}  // namespace stg
