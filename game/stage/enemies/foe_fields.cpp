/*
 * Advances turns, ground placement, effect bursts and a hop on the foe record passed as `r`, one
 * frame per call. The hop keeps its whole progress in that record, so hop_start has to run first:
 * the two step routines read the step and timer it leaves, and the wind-up and flight leave new
 * ones for the step that follows.
 */
#include "game/stage/enemies/foe_fields.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/render/render.h"

namespace stg::foe {

i32 turn_to_player(Ps1Address r, i32 limit) {
  const i32 d = func_80031BEC(r + 0x14, kPlayerPos, yaw(r), limit);
  set_yaw(r, c_add(yaw(r), d));
  return d;
}

bool turn_toward(Ps1Address r, i32 target, i32 by) {
  const i32 y = yaw(r);
  // Only an exact match ends the turn, so the gap must be a whole number of `by`: 0 to 96 by 32
  // moves on three calls and returns true on the fourth.
  if (y == target) return true;
  set_yaw(r, target < y ? c_sub(y, by) : c_add(y, by));
  return false;
}

bool faces_player(Ps1Address r, i32 foe_window, i32 player_window) {
  return Bearing_in_opposed_windows_vec(r + 0x1C, yaw(r), foe_window, kPlayerPosFx, h(kPlayerYaw, 0),
                                        player_window) != 0;
}

Ps1Address burst_at(Ps1Address point, i32 subtype) {
  const Ps1Address fx = func_80031618();
  if (fx == 0) return 0;
  auto& e = ps1_rec<EffectSlot>(fx);
  e.flags = 5;
  e.kind = 0x80;
  e.subtype = c_u8(subtype);
  std::memcpy(e.pos_b, ps1_to_host(point), 6);
  return fx;
}

void put_on_ground(Ps1Address r, i32 ground) {
  set_h(r, 0x16, ground);
  set_w(r, 0x20, static_cast<u32>(c_sll(ground, 16)));
}

u32 map_move_ground_flags(Ps1Address r) {
  u32 f = 0;
  if (func_8004B414(r) & 0xF00) f |= 1;
  if (b(r, 0x74) != 0) return f;
  const i32 g = func_80048E6C(r);
  if (g == h(r, 0x2E)) {
    put_on_ground(r, g);
  } else if (b(r, 0x75) == 0) {
    // The ground is not at the previous y, so the i16 and the 16.16 position both go back;
    // restoring one alone would leave them disagreeing. The result is 6, or 7 with a wall.
    std::memcpy(ps1_to_host(r + 0x14), ps1_to_host(r + 0x2C), 6);
    std::memcpy(ps1_to_host(r + 0x1C), ps1_to_host(r + 0x34), 12);
    f |= 4;
  }
  return f | 2;
}

namespace {

constexpr u32 kHopTimer = 0x34C;

i32 hop_tick(Ps1Address r) {
  set_h(r, kHopTimer, h(r, kHopTimer) - 1);
  return h(r, kHopTimer);
}
// A wind-up frame; true once it leaves the ground (the flight then starts
// with `clip` and `timer`).
bool hop_windup(Ps1Address r, i32 clip, i32 timer) {
  const i32 t = hop_tick(r);
  // From a timer of 3 the calls see 2, 1, 0 and -1: the middle two move, the fourth starts the
  // flight.
  if (t == 1 || t == 0) {
    func_8002FEA4(r, h(r, 0x44), h(r, 0x46), 0);
    func_8004B414(r);
  }
  if (t >= 0) return false;
  set_b(r, 0xAC, clip);
  set_h(r, kHopTimer, timer);
  set_step(r, 2);
  return true;
}
// A flight frame: `arc` is the apex count (4 for the short hop, 8 for the
// hop back); landing starts step 3 with `land_timer` and `land_clip`.
void hop_air(Ps1Address r, i32 arc, i32 land_timer, i32 land_clip) {
  const i32 t = hop_tick(r);
  // In the short hop the 7 from the wind-up is ticked to 6 in the same frame, giving (4 - 6) * 8 =
  // -16; at 4 the speed is 0, and landing counts only from 0 down.
  set_h(r, 0x46, (arc - t) * 8);
  func_8002FEA4(r, h(r, 0x44) * 16, (arc - t) * 128, 0);
  const u32 res = func_8004B414(r);
  if (res & 0xF00) set_h(r, 0x44, 0);
  if ((res & 0x1000) && t <= 0) {
    set_step(r, 3);
    set_h(r, kHopTimer, land_timer);
    set_b(r, 0xAC, land_clip);
  }
}

}  // namespace

void hop_start(Ps1Address r, i32 clip, i32 forward) {
  clr_uh(r, 0x348, 0x0008);
  set_b(r, 0xAC, clip);
  set_h(r, 0x44, forward);
  set_h(r, 0x46, -24);
  set_b(r, 0x110, 7);
  set_h(r, kHopTimer, 3);
  set_step(r, 1);
}

bool hop_short_steps(Ps1Address r) {
  switch (step(r)) {
    case 1:
      if (!hop_windup(r, 34, 7)) return false;
      [[fallthrough]];
    case 2:
      hop_air(r, 4, 18, 35);
      return false;
    case 3:
      return hop_tick(r) < 0;
    default:
      return false;
  }
}

bool hop_back_steps(Ps1Address r) {
  switch (step(r)) {
    case 1:
      // The flight's first frame counts 10.
      if (!hop_windup(r, 38, 11)) return false;
      [[fallthrough]];
    case 2:
      hop_air(r, 8, 38, 39);
      return false;
    case 3:
      if (hop_tick(r) < 0) {
        set_b(r, 0xAC, 40);
        set_h(r, kHopTimer, 16);
        set_step(r, 4);
      }
      return false;
    case 4:
      return hop_tick(r) < 0;
    default:
      return false;
  }
}

}  // namespace stg::foe
