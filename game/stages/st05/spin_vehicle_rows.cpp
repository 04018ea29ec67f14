// Stage overlay 0x05: the spinning vehicle that drives its loop of
// waypoints, spins and talks when the player hits it, hops under a standing
// player, and once its hits are used up holds the player, makes him jump
// off, speeds away, bursts and gives the camera back.
#include <algorithm>
#include <cstdlib>

#include "game/stages/st05/downtown.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {

constexpr Ps1Address kPlayer = kPlayerRecordAddr;
// The modes are indexed by kMode, the drive states by kState and the phases by kPhase.
// kPlayerSteps is indexed by kHits, which has changed meaning by then.
constexpr Ps1Address kModes = 0x801323AC, kDriveStates = 0x801323C0, kPhases = 0x801323CC;
constexpr Ps1Address kPlayerSteps = 0x801323E4, kF0cHandlersA = 0x801322C4;
// A waypoint row is four bytes and a point is two signed bytes. From 0x801322E4 to 0x8013231C
// there are 56 bytes, or 14 rows, which is why the waypoint counter wraps after 13.
constexpr Ps1Address kWaypointRows = 0x801322E4, kPoints = 0x801322CC, kStartRows = 0x8013231C;
constexpr Ps1Address kMessagesA = 0x801323A0, kMessagesB = 0x801323A8, kHopSteps = 0x80132390;
constexpr Ps1Address kBurstPieces = 0x80132354, kBurstMark = 0x80132368, kBurstSide = 0x8013237C;
constexpr Ps1Address kScriptedPadA = 0x800C0F96, kScriptedPadB = 0x800C0F9A;
// Scratch locals: the point driven to, and the direction test's window and result.
constexpr Ps1Address kLocalPoint = kLocalSavedMove, kLocalWindow = kLocalSavedMove + 8;
constexpr Ps1Address kLocalProbe = kLocalCameraTarget;

// kHits has two lives: hits left while the phase is 0, then, having run down to 0, the index of
// the player-sequence step, which its handlers count up.
constexpr u32 kMode = 0x08, kState = 0x09, kWaypoint = 0x0A, kPhase = 0x0B, kHits = 0x0C, kPuff = 0x0D,
              kHop = 0x0E, kMessage = 0x0F;
// kLinked also changes meaning: first a linked actor, then the burst's effect slot. kTurnLimit
// doubles as the amount the spin loses each frame.
constexpr u32 kSpeed = 0x44, kAccel = 0x4C, kTurnLimit = 0x64, kMatrix = 0x8C, kPosCopy = 0xAC, kColour = 0xB4,
              kLinked = 0xB8, kHitWord = 0xBC, kSpin = 0xCC;
constexpr i32 kTopSpeed = 768;

u8 b(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void set_b(Ps1Address r, u32 off, u32 v) { ps1_w8(r + off, c_u8(v)); }
i16 h(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
void set_h(Ps1Address r, u32 off, i32 v) { ps1_store<i16>(r + off, c_s16(v)); }
void sound_at(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
void copy_position(Ps1Address r) { ps1_store<u64>(r + kPosCopy, ps1_load<u64>(r + 0x14)); }

// The draw matrix from the angles with an extra yaw, scaled 512.
void draw_matrix(Ps1Address r, i32 extra_yaw) {
  // The extra yaw goes only into the matrix, so the vehicle can spin visibly while the heading at
  // 0x56 keeps following the route.
  GteVectorShort a{h(r, 0x54), c_s16(h(r, 0x56) + extra_yaw), h(r, 0x58), 0};
  GteMatrix& m = ps1_rec<GteMatrix>(r + kMatrix);
  RotMatrix(&a, &m);
  const GteVectorLong scale{512, 512, 512, 0};
  ScaleMatrix(&m, &scale);
}

// Route point n (s8 x, s8 z in units of 256) as a point to turn toward.
Ps1Address route_point(u32 n) {
  // The bytes are signed: 0xF0 is -16 and becomes -4096. The result lives in shared scratch memory
  // that vehicle_sphere also overwrites, so use it at once.
  ps1_store<i16>(kLocalPoint, c_s16(c_s8(ps1_r8(kPoints + 2 * n)) * 256));
  ps1_store<i16>(kLocalPoint + 2, 0);
  ps1_store<i16>(kLocalPoint + 4, c_s16(c_s8(ps1_r8(kPoints + 2 * n + 1)) * 256));
  return kLocalPoint;
}
u32 waypoint_byte(Ps1Address r, u32 k) { return ps1_r8(kWaypointRows + 4 * b(r, kWaypoint) + k); }
i32 turn_toward(Ps1Address r, Ps1Address point) {
  // Turns the heading by at most the record's own limit; 0 means it already points there.
  const i32 t = func_80031BEC(r + 0x14, point, h(r, 0x56), h(r, kTurnLimit));
  set_h(r, 0x56, c_angle(h(r, 0x56) + t));
  return t;
}

// The last hit is used up: the scripted end starts (no message).
void hits_used_up(Ps1Address r) {
  // A non-zero phase closes the hit and hop handling for subtype 0 and opens the scripted sequence
  // in Stg_hit_spin_step, still within the same frame.
  set_b(r, kPhase, 1);
  ps1_w32(r + 0x58, 0);
}

// The near-object sphere under the vehicle (y - 80, radius 128) on its hit word.
void vehicle_sphere(Ps1Address r) {
  for (u32 i = 0; i < 3; ++i) ps1_w16(kLocalPoint + 2 * i, ps1_r16(r + 0x14 + 2 * i));
  set_h(kLocalPoint, 2, h(r, 0x16) - 80);
  func_800341BC(kLocalPoint, 128, 0, 0x8000, b(r, 1), r + kHitWord, 0x8880000, 0, 128);
  // Cleared once its address has been handed over, so the word must be read before this call;
  // whatever is found there next frame arrived afterwards.
  ps1_w32(r + kHitWord, 0);
}

void copy_pose(Ps1Address to, Ps1Address from) {
  // Copies the s16 position, its 16.16 counterpart and the angles together, because the two
  // position forms must not disagree.
  ps1_store<u64>(to + 0x14, ps1_load<u64>(from + 0x14));
  for (u32 i = 0; i < 3; ++i) ps1_w32(to + 0x1C + 4 * i, ps1_r32(from + 0x1C + 4 * i));
  ps1_store<u64>(to + 0x54, ps1_load<u64>(from + 0x54));
}

}  // namespace

i32 St05_update_hit_spin_actor(Ps1Address r) {
  stg::save_previous_pose(r);
  stg::call({kModes, 1}, b(r, kMode), r, "spinning vehicle mode table");
  // Clearing the hit word after every mode, including those that do not look at it, keeps an old
  // hit from being seen a frame late.
  ps1_w32(r + kHitWord, 0);
  return 0;
}

// Byte 3 chooses an 8-byte start row, whose x, y, z are stored in both s16 and 16.16 form before
// the height is replaced.
i32 St05_init_placed_model_actor(Ps1Address r) {
  ps1_w8(r, ps1_r8(r) | 6);
  const Ps1Address start = kStartRows + 8 * b(r, 3);
  for (u32 i = 0; i < 3; ++i) {
    ps1_w16(r + 0x14 + 2 * i, ps1_r16(start + 2 * i));
    ps1_store<i32>(r + 0x1C + 4 * i, c_sll(ps1_load<i16>(start + 2 * i), 16));
  }
  // Word stores: the one at 0x54 also clears the yaw at 0x56, so the vehicle starts with heading
  // 0.
  for (u32 off : {0x48u, 0x50u, 0x54u, 0x58u}) ps1_w32(r + off, 0);
  set_h(r, kTurnLimit, 64);
  set_h(r, kSpeed, 0);
  // At 16 a frame the top speed of 768 is reached after 48 frames.
  set_h(r, kAccel, 16);
  ps1_w32(r + kSpin, 0);
  ps1_w32(r + 0x78, 0);
  // The ground height overrides the row's y, in both forms. It needs x and z already in place, and
  // the matrix and position copy come after it.
  const i32 y = Map_ground_height(r + 0x14);
  set_h(r, 0x16, y);
  ps1_store<i32>(r + 0x20, c_sll(y, 16));
  copy_position(r);
  draw_matrix(r, 0);
  ps1_w32(r + kColour, 0x808080);
  func_8002F9C4(r, r + 3);
  set_b(r, kMode, 1);
  return 0;
}

i32 St05_set_mode_waypoint_approach(Ps1Address r) {
  set_b(r, kState, 1);
  return 0;
}

// Adding 511 and comparing unsigned tests both ends at once: a difference of -511 becomes 0 and
// passes, 511 becomes 1022 and passes, -512 wraps to a huge value and fails. The area is a square,
// not a circle.
i32 Stg_route_point_reached(Ps1Address r, u32 point) {
  const i32 px = c_s8(ps1_r8(kPoints + 2 * point)) * 256, pz = c_s8(ps1_r8(kPoints + 2 * point + 1)) * 256;
  const u32 dx = static_cast<u32>(c_add(c_sub(px, h(r, 0x14)), 511));
  const u32 dz = static_cast<u32>(c_add(c_sub(pz, h(r, 0x18)), 511));
  return dx <= 1022 && dz <= 1022 ? 1 : 0;
}

// Accelerates up to the cap and steers at the row's first point. It only sets speed and heading;
// Stg_hit_spin_step does the moving.
i32 St05_step_actor_waypoint_approach(Ps1Address r) {
  set_h(r, kSpeed, std::min<i32>(h(r, kSpeed) + h(r, kAccel), kTopSpeed));
  const u32 point = waypoint_byte(r, 0);
  turn_toward(r, route_point(point));
  if (Stg_route_point_reached(r, point)) set_b(r, kState, 2);
  return 0;
}

i32 St05_step_actor_turn_to_next_waypoint(Ps1Address r) {
  // Steers toward the row's fourth byte. The speed is untouched, so the vehicle keeps driving
  // through the turn; the waypoint advances only once it faces the point.
  if (turn_toward(r, route_point(waypoint_byte(r, 3))) != 0) return 0;
  set_b(r, kState, 1);
  set_b(r, kWaypoint, b(r, kWaypoint) >= 13 ? 0u : b(r, kWaypoint) + 1u);
  return 0;
}

// One driving frame: steer, take hits and hops, run the scripted end if it has begun, then move,
// draw, let the spin decay and register the sphere at the new position. Subtypes other than 0
// never use up hits and never enter the sequence.
i32 Stg_hit_spin_step(Ps1Address r) {
  stg::call({kDriveStates, 1}, b(r, kState), r, "spinning vehicle drive table");
  const u8 subtype = b(r, 3);
  if (b(r, kPhase) == 0 || subtype != 0) {
    const u32 hit = ps1_r32(r + kHitWord);
    // Counts only with bit 27 set, bit 29 clear and something in the low 24 bits.
    if ((hit & 0x08000000) && !(hit & 0x20000000) && (hit & 0xFFFFFF)) {
      ps1_w32(r + kSpin, ps1_r32(r + kSpin) + 256);
      // While a message shows, a hit only adds spin.
      if (!window0_open()) {
        // The message index cycles through 0 to 5 here and 0 to 3 for other subtypes. A zero in
        // the table means the hit shows no message.
        const i32 index = c_s8(b(r, kMessage));
        if (subtype == 0) {
          const u8 message = ps1_r8(kMessagesA + static_cast<u32>(index));
          set_b(r, kHits, c_s8(b(r, kHits)) - 1);
          set_b(r, kMessage, static_cast<u32>(c_rem(index + 1, 6)));
          if (c_s8(b(r, kHits)) <= 0)
            hits_used_up(r);
          else if (message != 0)
            func_80053A08(0, message);
        } else {
          const u8 message = ps1_r8(kMessagesB + static_cast<u32>(index));
          // Other subtypes add a fade step here instead of losing a hit.
          Scene_add_fade_step(28);
          set_b(r, kMessage, static_cast<u32>(c_rem(index + 1, 4)));
          if (message != 0) func_80053A08(0, message);
        }
      }
    }
    const i32 hop = c_s8(b(r, kHop));
    if (hop != 0) {
      // Counts 24 down to 9 rock the heading for 16 frames, walking the 8-entry step table twice
      // through the low three bits. The last 8 counts leave it alone.
      if (hop > 8) {
        set_h(r, 0x56, h(r, 0x56) + ps1_load<i16>(kHopSteps + 2 * static_cast<u32>(hop & 7)));
        St05_spawn_timed_offset_effect(r, 0);
      }
      set_b(r, kHop, static_cast<u32>(hop - 1));
    }
    // The counter that runs out this frame lets the next hop start at once:
    // one hop per 24 frames while the player stands on it.
    if (c_s8(b(r, kHop)) == 0 && (hit & 0x02000000) && std::abs(c_sub(h(kPlayer, 0x16), h(r, 0x16))) <= 15) {
      bool last = false;
      // For subtype 0 every hop costs a hit too, so merely standing on the vehicle can also start
      // the scripted end.
      if (subtype == 0) {
        set_b(r, kHits, c_s8(b(r, kHits)) - 1);
        last = c_s8(b(r, kHits)) <= 0;
      }
      if (last) {
        hits_used_up(r);
      } else {
        set_b(r, kHop, 24);
        sound_at(r, 393);
      }
    }
  }
  if (b(r, kPhase) != 0 && subtype == 0) {
    // The phase handler runs before the player step, so a phase it has just advanced is already
    // visible to St05_step_actor_camera_cut.
    stg::call({kPhases, 1}, b(r, kPhase), r, "spinning vehicle sequence table");
    St05_dispatch_f0C_handler_b(r);
  }
  func_8002FEA4(r, h(r, kSpeed), 0, 0);
  copy_position(r);
  draw_matrix(r, static_cast<i32>(ps1_r32(r + kSpin) & 0xFFF));
  // The spin drains by 64 a frame and stops at 0. One hit adds 256 and is drawn as 256, 192, 128,
  // 64, then 0, back on the driving heading.
  const u32 spin = ps1_r32(r + kSpin), decay = static_cast<u32>(h(r, kTurnLimit));
  ps1_w32(r + kSpin, spin > decay ? spin - decay : 0);
  func_80051B68(r, 1, -1, 0x1000008);
  vehicle_sphere(r);
  return 0;
}

i32 St05_idle_placed_hit_spin_actor_2(Ps1Address) { return 0; }

i32 St05_step_actor_append_near_object(Ps1Address r) {
  func_80051B68(r, 1, -1, 0);
  vehicle_sphere(r);
  return 0;
}

i32 St05_clear_carry_links_and_free(Ps1Address r) {
  // The carry links go first, while the record still belongs to this actor.
  Contact_clear_carry_links(r);
  func_800318D8(r);
  return 0;
}

i32 St05_spawn_timed_offset_effect(Ps1Address r, i32 kind) {
  // The counter spaces the effects out: kind 1 reloads 8 and spawns on every ninth call, other
  // kinds reload 2 and spawn on every third. It is reloaded even when no slot was free.
  if (b(r, kPuff) != 0) {
    set_b(r, kPuff, b(r, kPuff) - 1u);
    return 0;
  }
  const Ps1Address fx = func_80031618();
  if (kind == 1) {
    if (fx != 0) {
      auto& e = ps1_rec<EffectSlot>(fx);
      e.flags = 1;
      e.kind = 0x0B;
      e.subtype = 3;
      ps1_w32(fx + 0x0C, 0x8140000);
      e.pos_a[0] = h(r, 0x14);
      e.pos_a[1] = c_s16(h(r, 0x16) - 80);
      e.pos_a[2] = c_s16(h(r, 0x18) - 40);
      e.state = 4;
    }
    set_b(r, kPuff, 8);
    return 0;
  }
  // Toward the player: a difference below 16 as it is, else 100 units his way.
  auto toward = [&](u32 off) {
    // The difference is read as unsigned 16 bits: 10 stays 10, 300 gives 100, and -5 gives -100.
    const u32 d = c_u16(c_sub(h(kPlayer, off), h(r, off)));
    return d < 16 ? static_cast<i32>(d) : (d & 0x8000) ? -100 : 100;
  };
  if (fx != 0) {
    auto& e = ps1_rec<EffectSlot>(fx);
    e.flags = 3;
    e.kind = 0x83;
    e.subtype = 0;
    e.pos_a[0] = c_s16(h(r, 0x14) + toward(0x14));
    e.pos_a[1] = c_s16(h(r, 0x16) - 80);
    e.pos_a[2] = c_s16(h(r, 0x18) + toward(0x18));
  }
  set_b(r, kPuff, 2);
  return 0;
}

i32 St05_wait_hit_and_set_spin_speed(Ps1Address r) {
  St05_spawn_timed_offset_effect(r, 1);
  const u32 hit = ps1_r32(r + kHitWord);
  // Unlike the ordinary hit test, this one needs bit 27 set with all of the low 24 bits clear.
  if ((hit & 0xFFFF) != 0 || !(hit & 0x08000000) || (hit & 0x00FF0000)) return 0;
  const Ps1Address linked = ps1_r32(r + kLinked);
  // MENDED: without a linked record (its spawn found the pool full) nothing
  // is stopped; the console wrote into low memory.
  if (linked != 0) {
    // Stops the linked actor and switches its mode before this vehicle starts off at top speed.
    set_h(linked, kAccel, 0);
    set_h(linked, kSpeed, 0);
    set_b(linked, kMode, 4);
  }
  set_b(r, kPhase, b(r, kPhase) + 1u);
  set_h(r, kSpeed, kTopSpeed);
  set_h(r, 0x50, 0);
  set_h(r, kAccel, 0);
  sound_at(r, 394);
  return 0;
}

// Sheds 32 a call: from 768 the speed reaches 0 after 24 calls, and the next one advances the
// phase.
i32 St05_step_hit_spin_slowdown(Ps1Address r) {
  St05_spawn_timed_offset_effect(r, 1);
  const i32 speed = h(r, kSpeed);
  if (speed >= 32) {
    set_h(r, kSpeed, speed - 32);
    // QUIRK: from 768 in steps of 32 the speed meets 256 exactly, so this
    // sound, asked for only when the speed passes 256 from above to below,
    // does not play in the vehicle's own sequence.
    if (speed > 256 && speed - 32 < 256) sound_at(r, 395);
    return 0;
  }
  set_b(r, kPhase, b(r, kPhase) + 1u);
  set_h(r, kSpeed, 0);
  set_h(r, kAccel, 0);
  return 0;
}

i32 Stg_step_downtown_object_burst(Ps1Address r) {
  St05_spawn_timed_offset_effect(r, 1);
  // Goes on slowing and turning until the speed is below 32 or func_8004B414 reports non-zero;
  // whichever comes first triggers the burst.
  if (h(r, kSpeed) >= 32 && func_8004B414(r) == 0) {
    set_h(r, kSpeed, h(r, kSpeed) - 32);
    set_h(r, 0x56, h(r, 0x56) + 64);
    return 0;
  }
  // A spread of 0 to 511 from the frame counter, mirrored for the two pieces: 100 sends one to
  // heading + 100 and the other to heading - 100.
  const i32 spread = frame_counter() & 0x1FF;
  for (const i32 side : {1, -1}) {
    const Ps1Address piece = Scene_spawn_preserving_slot(kBurstPieces);
    if (piece == 0) continue;
    copy_pose(piece, r);
    set_h(piece, 0x46, -192);
    set_h(piece, 0x56, h(r, 0x56) + side * spread);
  }
  const Ps1Address mark = Scene_spawn_preserving_slot(kBurstMark);
  if (mark != 0) {
    ps1_store<u64>(mark + 0x38, ps1_load<u64>(r + 0x14));
    set_b(mark, 0x0F, (ps1_r8(r + 0x56)) >> 6);
  }
  // Read before the effect is allocated, because the same field is overwritten with the effect
  // slot below.
  const Ps1Address linked = ps1_r32(r + kLinked);
  const Ps1Address side = Scene_spawn_preserving_slot(kBurstSide);
  // MENDED: as above, a missing linked record leaves the piece where its
  // spawn record put it.
  if (side != 0 && linked != 0) {
    copy_pose(side, linked);
    func_8002FEA4(side, 0, 0, -3200);
  }
  const Ps1Address fx = func_80031618();
  if (fx == 0) return 0;
  auto& e = ps1_rec<EffectSlot>(fx);
  e.flags = 5;
  e.kind = 0x80;
  e.subtype = 0x41;
  e.pos_b[0] = h(r, 0x14);
  e.pos_b[1] = c_s16(h(r, 0x16) - 100);
  e.pos_b[2] = h(r, 0x18);
  ps1_w8(r, ps1_r8(r) & ~2);
  set_b(r, kPhase, b(r, kPhase) + 1u);
  // From here kLinked is the effect slot; St05_wait_burst_effect_free polls its first byte.
  ps1_w32(r + kLinked, fx);
  set_h(r, kSpeed, 0);
  return 0;
}

i32 St05_wait_burst_effect_free(Ps1Address r) {
  St05_spawn_timed_offset_effect(r, 1);
  // The slot's flags were set non-zero at the burst, so a zero first byte means the effect has
  // ended and the camera can go back to the player.
  if (ps1_r8(ps1_r32(r + kLinked)) != 0) return 0;
  ps1_w8(kCameraModeByte, 1);
  Camera_reset_to_player();
  set_b(r, kPhase, b(r, kPhase) + 1u);
  return 0;
}

i32 St05_finish_hit_spin_and_reset_player(Ps1Address r) {
  St05_spawn_timed_offset_effect(r, 1);
  if (func_8003A13C() != 0) return 0;
  func_80042314(kPlayer);
  ps1_w8(kPlayer, ps1_r8(kPlayer) | 2);
  // Leaving for mode 3 ends the scripted sequence; the bit set just above in the player's first
  // byte is the one the burst clears on the vehicle.
  set_b(r, kMode, 3);
  return 0;
}

i32 St05_idle_hit_spin_0(Ps1Address) { return 0; }

i32 St05_hold_player_when_free(Ps1Address r) {
  // Retries each frame until the player can be taken. Clearing the word at 0x0C resets both the
  // step and the frame count that St05_step_player_pad_sequence uses.
  if (func_80042238(kPlayer) != 1) return 0;
  ps1_w32(kPlayer + 0x0C, 0);
  ps1_w8(kPlayer + 8, 3);
  ps1_w8(kPlayer + 9, 0);
  set_b(r, kHits, b(r, kHits) + 1u);
  return 0;
}

i32 St05_step_player_pad_sequence(Ps1Address r) {
  // Both pads are emptied on every call, so a button stays down only in the frames where a step
  // presses it again.
  ps1_w16(kScriptedPadA, 0);
  ps1_w16(kScriptedPadB, 0);
  const u8 s = ps1_r8(kPlayer + 0x0C);
  u8 n = ps1_r8(kPlayer + 0x0D);
  // The jump with the direction away from the vehicle's side.
  auto press = [](bool left) {
    const u16 mask = ps1_r16(kPlayer + (left ? 0x128 : 0x12A)) | ps1_r16(kPlayer + 0x138);
    ps1_w16(kScriptedPadA, mask);
    ps1_w16(kScriptedPadB, mask);
  };
  // Steps run 0, 1, 2, then 10 and 11 for left or 20 and 21 for right. The buttons are held for
  // two frames, at step 2 and at step 10 or 20.
  switch (s) {
    case 0:
      ps1_w8(kPlayer + 9, ps1_r8(kPlayer + 9) + 1u);
      ps1_w8(kPlayer + 0x0C, 1);
      break;
    case 1:
      ps1_w8(kPlayer + 0xBD, ps1_r8(kPlayer + 0xBD) | 0x20);
      ps1_w8(kPlayer + 0x0C, 2);
      break;
    case 2: {
      ps1_store<i16>(kLocalWindow, 2);
      ps1_store<i16>(kLocalWindow + 2, 9);
      ps1_store<i16>(kLocalWindow + 4, 2);
      const bool left = (Actor_probe_player_from_heading(kPlayer, r, kLocalWindow, kLocalProbe) & 0x01) != 0;
      press(left);
      ps1_w8(kPlayer + 0x0C, left ? 10 : 20);
      break;
    }
    case 10:
    case 20:
      press(s == 10);
      ps1_w8(kPlayer + 0x0C, s + 1u);
      ps1_w8(kPlayer + 0x0D, ++n);
      break;
    case 11:
    case 21: ps1_w8(kPlayer + 0x0D, ++n); break;
    default: break;
  }
  // Counting starts at step 10 or 20, so this is reached on the 14th call. The word store clears
  // step and count together, and kHits moves on to the next handler.
  if (n > 10) {
    ps1_w32(kPlayer + 0x0C, 0);
    set_b(r, kHits, b(r, kHits) + 1u);
  }
  return 0;
}

i32 St05_step_actor_camera_cut(Ps1Address r) {
  // Holds the player sequence until the phase sequence has passed 3, which keeps the two in step.
  if (b(r, kPhase) <= 3) return 0;
  Camera_init_scene_motion(0, 0, 0);
  auto& m = ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr);
  // Motion values are 16.16. The camera takes the vehicle's position with y less 300, and its
  // first angle is the heading plus 1536, or 135 degrees.
  m.base[0] = c_sll(h(r, 0x14), 16);
  m.base[1] = c_sll(h(r, 0x16) - 300, 16);
  m.base[2] = c_sll(h(r, 0x18), 16);
  m.angles[0] = c_sll(h(r, 0x56) + 1536, 16);
  m.angles[1] = c_sll(256, 16);
  m.angles[2] = c_sll(768, 16);
  set_b(r, kHits, b(r, kHits) + 1u);
  return 0;
}

i32 St05_dispatch_f0C_handler_a(Ps1Address r) {
  // Indexed by the same byte as St05_dispatch_f0C_handler_b but through another table;
  // Stg_hit_spin_step uses only the b version.
  return stg::call({kF0cHandlersA, 1}, static_cast<u32>(c_s8(b(r, kHits))), r, "vehicle handler table");
}

i32 St05_dispatch_f0C_handler_b(Ps1Address r) {
  return stg::call({kPlayerSteps, 1}, static_cast<u32>(c_s8(b(r, kHits))), r, "vehicle player-sequence table");
}

}  // namespace st05

// The mode, state and phase handlers are not called by name above but reached through address
// tables, so a function without a visible caller is not dead code.
PC_R4_OVL(st05, St05_update_hit_spin_actor, PLACEHOLDER)
PC_R4_OVL(st05, St05_init_placed_model_actor, PLACEHOLDER)
PC_R4_OVL(st05, St05_set_mode_waypoint_approach, PLACEHOLDER)
PC_R4_OVL(st05, Stg_route_point_reached, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_actor_waypoint_approach, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_actor_turn_to_next_waypoint, PLACEHOLDER)
PC_R4_OVL(st05, Stg_hit_spin_step, PLACEHOLDER)
PC_R4_OVL(st05, St05_idle_placed_hit_spin_actor_2, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_actor_append_near_object, PLACEHOLDER)
PC_R4_OVL(st05, St05_clear_carry_links_and_free, PLACEHOLDER)
PC_R4_OVL(st05, St05_spawn_timed_offset_effect, PLACEHOLDER)
PC_R4_OVL(st05, St05_wait_hit_and_set_spin_speed, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_hit_spin_slowdown, PLACEHOLDER)
PC_R4_OVL(st05, Stg_step_downtown_object_burst, PLACEHOLDER)
PC_R4_OVL(st05, St05_wait_burst_effect_free, PLACEHOLDER)
PC_R4_OVL(st05, St05_finish_hit_spin_and_reset_player, PLACEHOLDER)
PC_R4_OVL(st05, St05_idle_hit_spin_0, PLACEHOLDER)
PC_R4_OVL(st05, St05_hold_player_when_free, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_player_pad_sequence, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_actor_camera_cut, PLACEHOLDER)
PC_R4_OVL(st05, St05_dispatch_f0C_handler_a, PLACEHOLDER)
PC_R4_OVL(st05, St05_dispatch_f0C_handler_b, PLACEHOLDER)
