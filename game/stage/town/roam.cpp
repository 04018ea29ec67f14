/*
 * Drives two evasive creatures as state machines kept in their ActorRecord: one is a switch over
 * mode in roam(), the other goes through an overlay mode table. For the roaming one, state counts
 * frames, the spin halfwords at 0x360 carry the turn from frame to frame, and both player distance
 * and map hits decide what follows. y grows downward, so negative vertical speeds climb. A move
 * can free the record, after which roam() must not write to it.
 */
#include "game/stage/town/roam.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/core/sound_driver.h"
#include "game/render/map_collision.h"
#include "game/render/map_grid.h"

namespace stg {

namespace {

constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;
constexpr u32 kBumps = 0x0C, kTurnRate = 0x64, kTurnTarget = 0x66, kKeyframe = 0xA4, kClipControl = 0xA7;
constexpr u32 kScratch = 0x348, kSpin = 0x360;
constexpr u8 kLive = 0x01;
constexpr i32 kTakeOffSound = 265, kRise = -256;
constexpr u32 kFloorHit = 0x1000, kCeilingHit = 0x2000;

ActorRecord& act(Ps1Address r) { return ps1_rec<ActorRecord>(r); }
i16 spin(Ps1Address r, u32 i) { return ps1_load<i16>(r + kSpin + 2 * i); }
void set_spin(Ps1Address r, i32 x, i32 y, i32 z) {
  ps1_store<i16>(r + kSpin, c_s16(x));
  ps1_store<i16>(r + kSpin + 2, c_s16(y));
  ps1_store<i16>(r + kSpin + 4, c_s16(z));
}
// Gives -32 to 28 in steps of 4: a masked draw of 0 yields -32, 8 yields 0 and 15 yields 28.
i32 random_rate() { return c_sub(c_mul(static_cast<i32>((c_mul(psyq_rand(), frame_counter())) & 0xF), 4), 32); }
void turn(Ps1Address r, i32 step) { act(r).angle[1] = c_s16(c_angle(c_add(act(r).angle[1], step))); }
void to_ground(Ps1Address r) {
  const i32 h = func_80048E6C(r);
  act(r).pos[1] = c_s16(h);
  act(r).pos_fx[1] = c_sll(h, 16);
}
// The move with the map-edge free: false when the record was freed.
bool move(Ps1Address r, u32& flags) {
  // The edge test sits between the move and the map collision, so func_8004B414 never gets a freed
  // record, and flags is left unwritten when false is returned.
  func_8002FEA4(r, act(r).vel[0], act(r).vel[1], 0);
  if (Map_test_point_outside(r + 0x14)) {
    func_80031824(r);
    return false;
  }
  flags = func_8004B414(r);
  return true;
}
void walk_look(Ps1Address r) {
  Stg_set_slot01_flags(r, 0);
  Stg_set_slot2_flag(r, 1);
}
void flight_look(Ps1Address r) {
  Stg_set_slot01_flags(r, 1);
  Stg_set_slot2_flag(r, 0);
}
void start_clip(Ps1Address r, i32 n) { func_800322A8(r, n, 0); }
// 32-bit sign-extended values compared as unsigned.
bool below_u(i32 a, i32 b) { return static_cast<u32>(a) < static_cast<u32>(b); }

// False when the record was freed.
bool roam(Ps1Address r, const Roam& k) {
  ActorRecord& a = act(r);
  u32 flags = 0;
  switch (a.mode) {
    case 0:
      k.setup(r);
      start_clip(r, 1);
      walk_look(r);
      a.mode = 1;
      break;
    case 1:
      for (u32 i = 0; i < 3; ++i) a.angle[i] = c_s16(c_angle(c_add(a.angle[i], spin(r, i))));
      if (!move(r, flags)) return false;
      to_ground(r);
      if (flags != 0) Stg_npc_set_turn_rate(r, static_cast<i32>(flags));
      Stg_npc_pick_mode_by_distance(r);
      func_80032488(r);
      // A walk that runs out pauses whatever the distance chose.
      if (a.state != 0)
        --a.state;
      else
        a.mode = 2;
      break;
    case 2:
      // A pause begins with state at 0, so this test succeeds on its eleventh frame. The walk
      // length drawn is 0 to 63, and the increment at the end of the case makes it 1 to 64.
      if (a.state == 10) {
        a.mode = 1;
        set_spin(r, 0, random_rate(), 0);
        a.state = c_u8(psyq_rand() & 0x3F);
      }
      Stg_npc_pick_mode_by_distance(r);
      a.state = c_u8(a.state + 1);
      break;
    case 3:
      turn(r, func_80031BEC(kPlayerPos, r + 0x14, a.angle[1], ps1_load<i16>(r + kTurnRate)));
      if (!move(r, flags)) return false;
      to_ground(r);
      if (flags != 0) Stg_npc_set_turn_rate(r, static_cast<i32>(flags));
      Stg_npc_pick_mode_by_distance(r);
      func_80032488(r);
      break;
    case 4:
      // Take-off waits until the keyframe byte is 0 or 8, the two values that the mask 0xF7 turns
      // to zero. Distance is not tested in this mode, so a player who backs away no longer stops
      // it.
      if ((ps1_r8(r + kKeyframe) & 0xF7) != 0) {
        func_80032488(r);
      } else {
        func_8001A050(kTakeOffSound, r + 0x14);
        start_clip(r, 4);
        a.mode = 5;
        Stg_set_slot01_flags(r, 1);
        Stg_set_slot2_flag(r, 1);
        a.vel[1] = kRise;
        a.airborne = 1;
      }
      if (!move(r, flags)) return false;
      // This still applies in the take-off frame and undoes its first rise; the climb shows from
      // mode 5 on, which has no ground snap.
      to_ground(r);
      if (flags != 0) Stg_npc_set_turn_rate(r, static_cast<i32>(flags));
      break;
    case 5:
      if (ps1_r8(r + kClipControl) & 0x80) {
        start_clip(r, 3);
        a.mode = 6;
        flight_look(r);
      } else {
        func_80032488(r);
      }
      if (!move(r, flags)) return false;
      if (flags != 0) Stg_npc_set_turn_rate(r, static_cast<i32>(flags));
      break;
    case 6: {
      turn(r, spin(r, 1));
      const i32 target = c_sub(func_80048E6C(r), 600);
      // With the ground at -1000 the target is -1600: at y -1500 the creature rises, at -1700 it
      // sinks at 64, and at -1600 it holds.
      a.vel[1] = below_u(target, a.pos[1]) ? kRise : below_u(a.pos[1], target) ? 64 : 0;
      if (!move(r, flags)) return false;
      if (flags != 0) {
        Stg_npc_set_turn_rate(r, static_cast<i32>(flags));
        Stg_npc_turn_back_after_hits(r, static_cast<i32>(flags));
      } else if ((a.state & 0x3F) == 0) {
        Stg_npc_set_turn_rate(r, 0);  // a new random turn every 64 frames
      }
      a.state = c_u8(a.state + 1);
      func_80032488(r);
      break;
    }
    // No move is made here, so the creature turns on the spot; a zero step means the heading is
    // reached.
    case 8: {
      const i32 step = func_80031D5C(ps1_load<i16>(r + kTurnTarget), a.angle[1], ps1_load<i16>(r + kTurnRate));
      turn(r, step);
      if (step == 0) a.mode = 6;
      func_80032488(r);
      break;
    }
    default:
      break;  // mode 7 and unknown modes stand
  }
  return true;
}

}  // namespace

i32 Stg_roaming_npc_step(Ps1Address r, const Roam& k) {
  if (roam(r, k)) ps1_w32(r + kScratch, 0);
  return 0;
}

i32 Stg_npc_rise_away_run(Ps1Address r, const Roam& k) {
  ActorRecord& a = act(r);
  std::memcpy(a.prev_pos, a.pos, 8);
  std::memcpy(a.prev_pos_fx, a.pos_fx, 16);
  std::memcpy(a.prev_angle, a.angle, 8);
  return call(Table{k.modes, 1}, a.mode, r, "rise-away mode list");
}

i32 Stg_npc_rise_away_init(Ps1Address r, const Roam& k) {
  ActorRecord& a = act(r);
  // Must come first: a talk set-up such as Stg_talk_npc_setup grounds y and clears vel[1] and
  // airborne, which the lines below replace.
  k.setup(r);
  func_800322A8(r, 3, static_cast<i32>(psyq_rand() & 3));
  a.mode = c_u8(a.mode + 1);
  a.vel[1] = -16;
  a.pos[1] = c_s16(a.pos[1] - 80);
  a.pos_fx[1] = c_sll(a.pos[1], 16);
  flight_look(r);
  a.airborne = 1;
  func_8001A050(kTakeOffSound, r + 0x14);
  return 0;
}

i32 Stg_npc_rise_away_step(Ps1Address r) {
  ActorRecord& a = act(r);
  // The height test is unsigned over sign-extended values: it turns round
  // where y and the limit straddle 0.
  if (below_u(a.pos[1], c_sub(func_80048E6C(r), 2000))) func_80031824(r);
  // QUIRK: the climb speeds up with no bound; held under a ceiling the i16
  // wraps after about 2,048 frames and the climb becomes a plunge.
  a.vel[1] = c_s16(a.vel[1] - 16);
  func_8002FEA4(r, a.vel[0], a.vel[1], 0);
  if (Map_test_point_outside(r + 0x14)) {
    func_80031824(r);
    return 0;
  }
  func_8004B414(r);
  func_80032488(r);
  return 0;
}

// The early returns keep a running clip from being restarted every frame. A distance of 600 walks,
// 599 runs and 399 selects take-off, which starts no clip because mode 4 first waits on the
// present one's keyframe.
i32 Stg_npc_pick_mode_by_distance(Ps1Address r) {
  ActorRecord& a = act(r);
  const i32 d = Actor_position_distance(kPlayerRecordAddr, r);
  if (d >= 600) {
    if (a.mode == 1 || a.mode == 2) return 0;
    a.mode = 1;
    start_clip(r, 1);
    walk_look(r);
  } else if (d >= 400) {
    if (a.mode == 3) return 0;
    a.mode = 3;
    start_clip(r, 2);
    walk_look(r);
  } else {
    a.mode = 4;
  }
  return 0;
}

// kFloorHit alone gives 16, both bits give -16, kCeilingHit alone reverses the present yaw spin,
// and other hits keep it. The x and z spins are zeroed in every case.
i32 Stg_npc_set_turn_rate(Ps1Address r, i32 flags) {
  const u32 f = static_cast<u32>(flags);
  i32 t;
  if (f != 0) {
    t = (f & kFloorHit) ? 16 : spin(r, 1);
    if (f & kCeilingHit) t = c_neg(t);
  } else {
    t = random_rate();
  }
  set_spin(r, 0, t, 0);
  return c_s16(t);
}

// The count is not reset by frames without a hit, so the hits need not be consecutive. The 61st
// clears it and sets a heading 2000 to 2063 units on, near the half turn of 2048, for mode 8 to
// reach.
i32 Stg_npc_turn_back_after_hits(Ps1Address r, i32 flags) {
  if (flags == 0) return 0;
  ActorRecord& a = act(r);
  const u8 n = c_u8(ps1_r8(r + kBumps) + 1);
  if (c_s8(n) > 60) {
    ps1_w8(r + kBumps, 0);
    a.mode = 8;
    ps1_store<i16>(r + kTurnTarget, c_s16(c_angle(c_add(c_add(a.angle[1], static_cast<i32>(psyq_rand() & 0x3F)), 2000))));
  } else {
    ps1_w8(r + kBumps, n);
  }
  return 0;
}

i32 Stg_npc_move_or_free(Ps1Address r, i32 out) {
  u32 flags = 0;
  if (!move(r, flags)) return 1;
  ps1_w32(static_cast<Ps1Address>(out), flags);
  return 0;
}

i32 Stg_set_slot01_flags(Ps1Address r, i32 show) {
  const u8 v = show != 0 ? 0 : 0xFF;
  ps1_w8(r + 0xFF, v);
  ps1_w8(r + 0x103, v);
  return 0;
}

i32 Stg_set_slot2_flag(Ps1Address r, i32 show) {
  ps1_w8(r + 0x107, show != 0 ? 0 : 0xFF);
  return 0;
}

// From level, the tilt reaches its cap of 1024, a quarter turn, in 32 frames. The speed gains 4
// per frame with no cap here, and the position itself is not moved.
i32 Stg_step_tilt_and_vertical_speed(Ps1Address r) {
  ActorRecord& a = act(r);
  a.vel[1] = c_s16(a.vel[1] + 4);
  const i16 x = c_s16(a.angle[0] + 32);
  a.angle[0] = x > 1024 ? i16{1024} : x;
  Actor_anim_step_pose(r);
  Actor_pose_build_yxz(r);
  return 0;
}

}  // namespace stg
