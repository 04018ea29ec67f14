// Stage overlay 0x05: the four-legged walker of the downtown raid: its frame
// routine, set-up, run mode and scripted landing, the zone logic that picks
// where it goes and what it does, its nine body volumes, damage, stagger and
// defeat; then its moves and attacks: the dash between zones, the jumps, the
// shot bursts, the ground waves that break tiles, the ring of lobbed shots
// around the player and the spin.
#include "game/stages/st05/walker.h"

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/enemies/conventions.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {

using namespace walker;

constexpr Ps1Address kPlayer = kPlayerRecordAddr;
constexpr u32 kPlayerJoint = 0x3A8;  // the player's aim joint
// The i16 point of a ground wave, a shadow's point (console stack locals).
constexpr Ps1Address kLocalWalkerPoint = kGameLocalsAddr + 0xB80;  // 8 bytes

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
i32 h(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
void wh(Ps1Address r, u32 off, i32 v) { ps1_store<i16>(r + off, c_s16(v)); }
u16 flags(Ps1Address r) { return ps1_r16(r + kFlags); }
bool flag(Ps1Address r, u16 f) { return (flags(r) & f) != 0; }
void set_flags(Ps1Address r, u16 f) { ps1_w16(r + kFlags, c_u16(flags(r) | f)); }
void clear_flags(Ps1Address r, u16 f) { ps1_w16(r + kFlags, c_u16(flags(r) & ~f)); }
u32 rnd(Ps1Address r) { return ps1_r16(r + kRand); }
i32 timer(Ps1Address r) { return h(r, kTimer); }
void set_timer(Ps1Address r, i32 v) { wh(r, kTimer, v); }
// The timer counted down by one; the value it had.
i32 count_down(Ps1Address r) {
  // A test of `< 2` on the result acts on the very frame the timer reaches 0, and still acts if it
  // was 0 already; a test of `== 0` acts one frame later.
  const i32 t = timer(r);
  set_timer(r, c_sub(t, 1));
  return t;
}
i32 yaw(Ps1Address r) { return h(r, kYaw); }
void set_yaw(Ps1Address r, i32 v) { wh(r, kYaw, v); }
// Angles run 4096 to the full turn, so 1024 is a quarter and 2048 the opposite heading.
void turn(Ps1Address r, i32 by) { set_yaw(r, c_angle(c_add(yaw(r), by))); }
u8 state(Ps1Address r) { return rb(r, 0x09); }
u8 step(Ps1Address r) { return rb(r, 0x0A); }
void set_step(Ps1Address r, i32 s) { wb(r, 0x0A, s); }
// A new state with step and sub-step 0.
void enter(Ps1Address r, i32 s) {
  wb(r, 0x09, s);
  wb(r, 0x0A, 0);
  wb(r, 0x0B, 0);
}
void next_step(Ps1Address r, i32 s) {
  set_step(r, s);
  wb(r, 0x0B, 0);
}
bool clip_ended(Ps1Address r) { return rb(r, 0xA7) == 0xFF; }
void want_clip(Ps1Address r, i32 clip) { wb(r, 0xAC, clip); }
// The step's first frame (sub-step 0) chooses its clip; true on that frame.
// The clip in play is still the last step's then, so its end is looked at
// from the next frame on (see `ended_after`).
bool begin_step(Ps1Address r, i32 clip) {
  // Sub-step byte 0x0B is the latch. `enter` and `next_step` zero it; `set_step` leaves it alone,
  // so a step changed by `set_step` keeps the clip that is running.
  if (rb(r, 0x0B) != 0) return false;
  wb(r, 0x0B, 1);
  want_clip(r, clip);
  return true;
}
// The step's own clip has ended (never on the frame that chose it).
bool ended_after(Ps1Address r, i32 clip) { return !begin_step(r, clip) && clip_ended(r); }
void sound_at(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
// A joint record is 8 bytes: three i16 coordinates, then the colour halfword at offset 6.
Ps1Address joint(Ps1Address r, u32 j) { return r + 0x180 + 8 * j; }
void joint_colours(Ps1Address r, i32 c) {
  for (u32 j = 0; j < kJointCount; ++j) wh(joint(r, j), 6, c);
}
void copy3(Ps1Address to, Ps1Address from) {
  for (u32 i = 0; i < 6; i += 2) ps1_w16(to + i, ps1_r16(from + i));
}
void fx_from_i16(Ps1Address r) {
  // The 32-bit position at 0x1C carries the i16 one in its high half. Code that writes 0x14 to
  // 0x18 directly must follow up with this, or the two forms disagree; the old fraction is
  // dropped.
  for (u32 i = 0; i < 3; ++i) ps1_store<i32>(r + 0x1C + 4 * i, c_sll(h(r, 0x14 + 2 * i), 16));
}
void place(Ps1Address r, Ps1Address point) {
  copy3(r + 0x14, point);
  fx_from_i16(r);
}
void place_at(Ps1Address r, i32 x, i32 y, i32 z) {
  wh(r, 0x14, x);
  wh(r, 0x16, y);
  wh(r, 0x18, z);
  fx_from_i16(r);
}
void fy_from_y(Ps1Address r) { ps1_store<i32>(r + 0x20, c_sll(h(r, 0x16), 16)); }
u8 kind_byte(Ps1Address r, u32 off) { return ps1_r8(kind_param_row(kKindParamTable40, rb(r, 2), 0) + off); }

Ps1Address zone_point(u32 zone) { return kWalkerZonePoints + 8 * zone; }
bool on_point_xz(Ps1Address r, Ps1Address point) { return h(r, 0x14) == h(point, 0) && h(r, 0x18) == h(point, 4); }
// The first of `rows` zone rows that holds the i16 point, else `none`.
u8 zone_of(Ps1Address point, u32 rows, u8 none) {
  // The shift by 9 makes cells of 512 units and rounds down for negatives: x 1100 is cell 2, x -1
  // is cell -1. A row holds low x, low z, high x, high z as signed bytes. The high edges are
  // exclusive, and where rows overlap the lower row number wins.
  const i32 cx = c_sra(h(point, 0), 9), cz = c_sra(h(point, 4), 9);
  for (u32 k = 0; k < rows; ++k) {
    const Ps1Address row = kWalkerZoneRects + 4 * k;
    if (c_s8(ps1_r8(row)) <= cx && cx < c_s8(ps1_r8(row + 2)) && c_s8(ps1_r8(row + 1)) <= cz &&
        cz < c_s8(ps1_r8(row + 3)))
      return c_u8(k);
  }
  return none;
}

// A jump from where the walker stands to zone point `zone`, ending facing the player.
void jump_facing_player(Ps1Address r, u32 zone) {
  copy3(r + kStart, r + 0x14);
  copy3(r + kTarget, zone_point(zone));
  // The bearing is taken from the landing point to where the player stands now, so a player who
  // moves during the flight is no longer dead ahead at touchdown.
  wh(r, kTargetYaw, Bearing_between_svec(r + kTarget, kPlayer + 0x14));
  wh(r, kStartYaw, yaw(r));
  // Zero selects the short arc in Stg_step_targeted_jump.
  wb(r, kAttack, 0);
  enter(r, 5);
}

void move_forward(Ps1Address r, i32 speed) { func_8002FEA4(r, speed, 0, 0); }
void move_vertical(Ps1Address r) { func_8002FEA4(r, 0, h(r, kSpeedY), 0); }
void fall(Ps1Address r) {
  // Y grows downward, so adding pulls the walker to the ground. The speed changes before the move:
  // a jump begun at -1792 makes its first move at -1664.
  wh(r, kSpeedY, c_add(h(r, kSpeedY), 128));
  move_vertical(r);
}
void dust_on_odd_timer(Ps1Address r) {
  if (timer(r) & 1) St05_spawn_kind3_fx_at_four_points(r);
}
i32 turn_toward_player(Ps1Address r, i32 fast, i32 slow) {
  // The result is that of the direction probe, so a caller can also learn from bit value 2 that no
  // turn was needed.
  return St05_turn_by_direction_test(r, 2, flag(r, kLowerLife) ? fast : slow);
}

// An effect slot of kind and parameter `kind_param` with its i16 position at `at`.
Ps1Address effect(u8 fx_flags, u16 kind_param, u32 at, i32 x, i32 y, i32 z) {
  const Ps1Address e = func_80031618();
  // With no free slot the effect is dropped and 0 comes back; a caller that writes more fields
  // must test for that first.
  if (e == 0) return 0;
  ps1_w8(e, fx_flags);
  ps1_w16(e + 2, kind_param);
  wh(e, at, x);
  wh(e, at + 2, y);
  wh(e, at + 4, z);
  return e;
}

// A shot record as the attacks take it (nothing when the pool is full).
Ps1Address take_shot(bool lobbed) {
  const Ps1Address s = func_80031518();
  if (s == 0) return 0;
  ps1_w8(s, 3);
  ps1_w8(s + 2, 1);
  ps1_w8(s + 4, 0);
  ps1_w8(s + 0x0F, lobbed ? 1 : 0);
  return s;
}
void shot_start(Ps1Address s, i32 x, i32 y, i32 z) {
  wh(s, 0x14, x);
  wh(s, 0x16, y);
  wh(s, 0x18, z);
  fx_from_i16(s);
}

}  // namespace

// ---- the body ----

i32 St05_step_attack_actor_shadow(Ps1Address r) {
  // The wanted clip is saved before the mode runs, and the comparison further down spots a change.
  // A state can also put another value in 0xAD to restart a clip that is already the wanted one.
  wb(r, 0xAD, rb(r, 0xAC));
  // Last frame's position and angles are kept before anything moves;
  // St05_step_damage_limit_reaction restores the position from here when the ground height jumps.
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
  // Resetting the colours each frame makes a hit flash last one frame, and forces the darker
  // colour of the landing script to be written again every frame.
  joint_colours(r, 0x4210);
  // One random value serves the whole frame. Choices made in the same frame from the same low bits
  // are therefore linked, not independent.
  ps1_w16(r + kRand, c_u16(psyq_rand()));
  // QUIRK: the pool walker writes ~0 for a player far away; its root reads as 0.
  ps1_w32(r + kDistance, static_cast<u32>(SquareRoot0(static_cast<i32>(ps1_r32(r + 0x80)))));
  stg::call({kWalkerModes, 1}, rb(r, 0x08), r, "walker mode table");
  if (rb(r, 0xAC) != rb(r, 0xAD)) {
    func_800322A8(r, rb(r, 0xAC), 0);
  } else if (flag(r, kAnimates)) {
    func_80032488(r);
  } else {
    // The pose stays at the current keyframe.
    Actor_anim_unpack_pose(r);
    Actor_pose_build_yaw(r);
  }
  // The volumes and shadows are placed after the pose code, from the joint records as they stand
  // at that point.
  if (flag(r, kVolumes)) St05_append_attack_near_objects(r);
  // The player is looked up in 16 rows, with 16 meaning none. The walker uses just the first four
  // and falls back to 3, so its own zone stays within 0 to 3. Both are refreshed after the mode
  // has run, so the states decide on the zones of the previous frame.
  wb(r, kPlayerZone, zone_of(kPlayer + 0x14, 16, 16));
  wb(r, kOwnZone, zone_of(r + 0x14, 4, 3));
  if (flag(r, kBodyShadow)) {
    for (u32 i = 0; i < 8; i += 2) ps1_w16(kLocalWalkerPoint + i, ps1_r16(joint(r, 0) + i));
    // Positive Y is down, so this lowers the point below the joint before the shadow is queued.
    wh(kLocalWalkerPoint, 2, c_add(h(kLocalWalkerPoint, 2), 480));
    Shadow_queue_at_ground(kLocalWalkerPoint, 300, 512, 0);
  }
  if (flag(r, kLegShadows))
    for (u32 j : {3u, 6u, 9u, 12u}) {
      for (u32 i = 0; i < 8; i += 2) ps1_w16(kLocalWalkerPoint + i, ps1_r16(joint(r, j) + i));
      wh(kLocalWalkerPoint, 2, c_add(h(kLocalWalkerPoint, 2), 160));
      Shadow_queue_at_ground(kLocalWalkerPoint, 200, 341, yaw(r));
    }
  return 0;
}
PC_R4_OVL(st05, St05_step_attack_actor_shadow, PLACEHOLDER)

i32 St05_init_landing_actor(Ps1Address r) {
  wb(r, 0, rb(r, 0) | 2);
  wh(r, 0x54, 0);
  // The yaw comes from the spawn byte as it was before its low nibble is cleared.
  const u8 spawn = rb(r, 0x0C);
  wb(r, 0x0C, spawn & 0xF0);
  const u8 subtype = rb(r, 0x03);
  if (subtype == 0) {
    // The low three bits pick one of eight headings 512 apart, a 45 degree step: 3 gives 1536.
    set_yaw(r, (spawn & 7) * 512);
    func_8002F9C4(r, 0);
  } else if (subtype == 1) {
    Table_lookup_entry_alt(r, 0);
  } else {
    func_8002F9C4(r, 0);
  }
  wh(r, 0x64, 0);
  wh(r, 0x58, 0);
  for (u32 i = 0; i < 8; ++i) wb(r, kTimer + i, 0);
  ps1_w16(r + kFlags, kStartFlags);
  for (u32 i = 0; i < 3; ++i) wh(r, 0x158 + 2 * i, 1024);
  // Hit words left over from an earlier user of the record would be counted as damage on the first
  // frame.
  for (u32 k = 0; k < kVolumeCount; ++k) {
    ps1_w32(r + kHitWords + 16 * k, 0);
    ps1_w32(r + kHitWords + 16 * k + 4, 0);
  }
  Chase_init(r + kSight, 10, -500);
  // Life comes from the kind row in units of 64, so a row value of 50 gives 3200. The low-life
  // limits in Stg_actor_apply_hit_damage use the same unit.
  const i32 life = c_mul(kind_byte(r, 8), 64);
  for (u32 off : {kLife, 0xB0u, 0xB2u}) wh(r, off, life);
  ps1_w32(r + 0x78, kWalkerProbe);
  // Subtype 0 fights at once; the others wait in the scripted mode.
  wb(r, 0x08, subtype == 0 ? 1 : 3);
  enter(r, 0);
  func_800322A8(r, 0, 0);
  joint_colours(r, 0x4210);
  wh(r, 0x15E, 0);
  // Own and target zone start equal, which Stg_route_choose_move_state reads as having nowhere to
  // go.
  wb(r, kOwnZone, 1);
  wb(r, kTargetZone, 1);
  wb(r, kCountA, 0);
  wb(r, kCountB, 0);
  set_timer(r, 15);
  return 0;
}
PC_R4_OVL(st05, St05_init_landing_actor, PLACEHOLDER)

i32 St05_step_landing_actor_states(Ps1Address r) {
  if (ps1_r32(r + kDistance) <= 6144) Hud_life_gauge_blink_once();
  // Hits come before the state call, so a hit that switches to stagger or defeat has its new state
  // run in this same frame.
  if (flag(r, kTakesHits)) Stg_actor_apply_hit_damage(r);
  stg::call({kWalkerStates, 1}, state(r), r, "walker state table");
  // States signal their end with kDone and the route picks the successor. The step is zeroed even
  // if the route keeps the state, so the state starts over; a timer set by the route survives.
  if (flag(r, kDone)) {
    Stg_route_choose_move_state(r);
    clear_flags(r, kDone);
    set_step(r, 0);
    wb(r, 0x0B, 0);
  }
  // Stagger drains by one a frame, so only damage that arrives faster than that builds up to the
  // limit.
  if (h(r, kStagger) != 0) wh(r, kStagger, c_sub(h(r, kStagger), 1));
  func_80051B68(r, 1, 0, 0x1000008);
  // Clearing the words after they were read keeps one hit from being counted again on the next
  // frame.
  for (u32 k = 0; k < kVolumeCount; ++k) ps1_w32(r + kHitWords + 16 * k, 0);
  return 0;
}
PC_R4_OVL(st05, St05_step_landing_actor_states, PLACEHOLDER)

i32 St05_defer_class40_free_B094(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}
PC_R4_OVL(st05, St05_defer_class40_free_B094, PLACEHOLDER)

i32 Stg_landing_sequence_step(Ps1Address r) {
  // States 1 to 3 follow one another: crouch, hold, leap. States 4 and 5 put the walker at a fixed
  // place and hand over to 3; 6 drops it to the ground and 7 removes its shadows, both ending in
  // the idle state 0.
  switch (state(r)) {
    case 1:
      want_clip(r, 16);
      // The pose is frozen once the clip reaches this point, held for most of 120 frames, and
      // released when two frames remain, so the clip is moving again at the leap.
      if (rb(r, 0xA4) == 4) {
        clear_flags(r, kAnimates);
        set_timer(r, 120);
        wb(r, 0x09, 2);
      }
      break;
    case 2: {
      if (timer(r) & 1) St05_spawn_kind3_fx_at_four_points(r);
      const i32 t = c_sub(timer(r), 1);
      set_timer(r, t);
      if (t == 2) set_flags(r, kAnimates);
      if (t == 0) {
        wb(r, 0x09, 3);
        // At 128 a frame, this upward speed is used up after 32 frames.
        wh(r, kSpeedY, -4096);
      }
      turn(r, 6);
      break;
    }
    case 3:
      want_clip(r, 17);
      fall(r);
      fy_from_y(r);
      if (step(r) == 1) joint_colours(r, 0x2108);
      break;
    case 4: {
      place_at(r, 2048, -1, 10752);
      wb(r, 0x09, 3);
      // Any wanted clip other than 0 now counts as changed, so it restarts even if it was the one
      // playing.
      wb(r, 0xAD, 0);
      ps1_w16(r + kFlags, c_u16((flags(r) & ~0x190) | kAnimates));
      wh(r, kSpeedY, -5120);
      set_yaw(r, 0);
      break;
    }
    case 5: {
      set_flags(r, kLegShadows | kBodyShadow);
      place_at(r, 1024, -10240, 8448);
      wb(r, 0x09, 3);
      set_step(r, 1);
      wb(r, 0xAD, 0);
      wh(r, kSpeedY, 0);
      joint_colours(r, 0x2108);
      break;
    }
    case 6:
      fall(r);
      // Ground level is 0 and negative is above it; the walker is set down at -1 and its fall
      // speed cleared.
      if (h(r, 0x16) >= 0) {
        wb(r, 0x09, 0);
        wh(r, 0x16, -1);
        wh(r, 0x48, 0);
        ps1_w32(r + 0x44, 0);
        want_clip(r, 19);
        St05_spawn_kind3_fx_at_four_points(r);
      }
      fy_from_y(r);
      break;
    case 7:
      clear_flags(r, kLegShadows | kBodyShadow);
      wb(r, 0x09, 0);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st05, Stg_landing_sequence_step, PLACEHOLDER)

i32 St05_step_landing_actor_wait(Ps1Address r) {
  // The test is for exactly 0, so the timer must be positive on entry; St05_init_landing_actor
  // sets 15.
  const i32 t = c_sub(timer(r), 1);
  set_timer(r, t);
  if (t == 0) wb(r, 0x09, 1);
  return 0;
}
PC_R4_OVL(st05, St05_step_landing_actor_wait, PLACEHOLDER)

i32 St05_step_wait_for_actor_response(Ps1Address r) {
  switch (step(r)) {
    case 0:
      set_timer(r, c_sub(timer(r), 1));
      // Accepts 0 as well as a positive pause, because the route can restart this state with the
      // timer at 0.
      if (timer(r) <= 0) {
        want_clip(r, 0);
        set_step(r, 1);
      }
      break;
    case 1:
      set_timer(r, 150);
      ps1_w16(r + kContactDamage, 0);
      set_step(r, 2);
      break;
    case 2:
      // A weakened walker stops roaming and heads for zone 1, the one zone where
      // Stg_actor_apply_hit_damage lets it be defeated. Once there it keeps responding from that
      // zone.
      if (flag(r, kLowLife)) {
        if (rb(r, kOwnZone) == 1) {
          St05_step_actor_response_transition(r);
        } else {
          wb(r, kTargetZone, 1);
          set_flags(r, kDone);
        }
      } else if (St05_select_actor_response(r) == 1) {
        set_flags(r, kDone);
      } else {
        // The countdown from 150 lasts while the response call keeps answering that the player is
        // too far away; any nearer distance leaves this state. When it runs out the walker goes
        // back to zone 1.
        set_timer(r, c_sub(timer(r), 1));
        if (timer(r) > 0) {
          St05_step_actor_response_transition(r);
        } else {
          wb(r, kTargetZone, 1);
          set_flags(r, kDone);
        }
      }
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_wait_for_actor_response, PLACEHOLDER)

i32 St05_select_actor_response(Ps1Address r) {
  // Zone 1 is the hub: 0, 2 and 3 lead back to it alone, while from 1 each of them can be reached.
  // Zones marked with `chance` draw the walker on one frame in four. If nothing matches, 0 is
  // returned and the old target stays.
  const u8 b = rb(r, kPlayerZone);
  const bool chance = (rnd(r) & 3) == 0;
  i32 to = -1;
  switch (rb(r, kOwnZone)) {
    case 0:
      if (b == 1 || b == 5 || b == 8 || (b == 4 && chance)) to = 1;
      break;
    case 1:
      if (b == 0 || (b == 4 && chance))
        to = 0;
      else if (b == 2 || (b == 5 && chance))
        to = 2;
      else if (b == 3 || b == 14 || (b == 8 && chance))
        to = 3;
      break;
    case 2:
      if (b == 1 || b == 4 || b == 8 || (b == 5 && chance)) to = 1;
      break;
    case 3:
      if (b == 1 || b == 4 || b == 5 || (b == 8 && chance)) to = 1;
      break;
    default:
      break;
  }
  if (to < 0) return 0;
  wb(r, kTargetZone, to);
  return 1;
}
PC_R4_OVL(st05, St05_select_actor_response, PLACEHOLDER)

i32 St05_step_actor_response_transition(Ps1Address r) {
  const u32 d = ps1_r32(r + kDistance);
  // The table has six bands of 1024, so a distance of 6144 or more must leave here, or the index
  // would run past them.
  if (d >= 6144) {
    wb(r, 0x09, 1);
    return 0;
  }
  const u32 band = d / 1024;
  // Each band has four choices, picked by two random bits: a distance of 2500 is band 2, bytes 8
  // to 11 of the table.
  enter(r, ps1_r8(kWalkerResponses + 4 * band + (rnd(r) & 3)));
  // State 9 starts whatever way the walker faces. For the others the player has to be inside the
  // window; otherwise the chosen state is replaced by a jump that ends facing the player. The turn
  // amount of 0 makes the call a pure test.
  if (state(r) == 9) return 0;
  if (St05_turn_by_direction_test(r, 9, 0) & 2) return 0;
  jump_facing_player(r, rb(r, kTargetZone));
  return 0;
}
PC_R4_OVL(st05, St05_step_actor_response_transition, PLACEHOLDER)

i32 Stg_route_choose_move_state(Ps1Address r) {
  // Cleared first because the dash counts its opening turn upward from 0; cases that need a pause
  // set their own value afterwards.
  set_timer(r, 0);
  const u8 own = rb(r, kOwnZone), target = rb(r, kTargetZone);
  switch (state(r)) {
    case 1: {
      if (own == target) break;
      copy3(r + kStart, r + 0x14);
      wh(r, kStartYaw, yaw(r));
      copy3(r + kTarget, zone_point(own));
      // Headings follow from the zone numbers: 1 to 0 gives 5120, masked to 1024; 1 to 2 gives
      // 3072. The extra half turn for zone 3 makes 1 to 3 come out at 0, and 3 to 1 gives 2048,
      // the reverse.
      i32 to = c_mul(c_add(c_sub(own, target), 4), 1024);
      if (target == 3) to = c_add(to, 2048);
      to &= 0xFFF;
      // Since the turn is a plain blend, a target more than half a turn below the yaw is raised by
      // a full one: from 3584 to 1024 it becomes 5120, a turn of 1536 instead of 2560 the other
      // way.
      if (c_sub(yaw(r), to) > 2048) to = c_add(to, 4096);
      wh(r, kTargetYaw, to);
      // The dash runs for a fixed number of frames and so has to begin exactly on the zone point.
      // If the walker is elsewhere it first jumps to its own point, and kMoving tells case 5 that
      // the dash is still to come.
      if (on_point_xz(r, zone_point(own))) {
        enter(r, 3);
      } else {
        set_flags(r, kMoving);
        enter(r, 5);
        wb(r, kAttack, 0);
      }
      break;
    }
    case 3:
      set_timer(r, 10);
      St05_step_actor_response_transition(r);
      break;
    case 5:
      if (flag(r, kMoving)) {
        clear_flags(r, kMoving);
        enter(r, 3);
      } else {
        enter(r, 1);
        set_timer(r, 30);
      }
      break;
    case 6:
      enter(r, 1);
      set_timer(r, 15);
      break;
    case 7:
      enter(r, 1);
      set_timer(r, 30);
      break;
    case 8:
      enter(r, 1);
      set_timer(r, 90);
      break;
    case 9:
      // A weakened walker already on the centre point stays there after a short pause rather than
      // jumping in place.
      if (flag(r, kLowLife) && on_point_xz(r, zone_point(1))) {
        enter(r, 1);
        set_timer(r, 10);
      } else {
        jump_facing_player(r, target);
      }
      break;
    case 10:
      // A stagger can cut in while kMoving is set. Left on, it would make the next finished jump
      // go into a dash instead of the pause.
      clear_flags(r, kMoving);
      if (h(r, kLife) <= 0) {
        clear_flags(r, kMoving | kLegShadows);
        enter(r, 11);
      } else if (own != target) {
        // The move to the target is given up; the walker returns to the point of the zone it is
        // in.
        jump_facing_player(r, own);
      } else {
        enter(r, 1);
        set_timer(r, 1);
      }
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st05, Stg_route_choose_move_state, PLACEHOLDER)

i32 St05_turn_by_direction_test(Ps1Address r, i32 p0, i32 by) {
  // The probe is handed the two records, so the points to compare are first copied to 0xC4 in
  // each. Both fields are scratch and are overwritten by every call.
  copy3(kPlayer + 0xC4, kPlayer + kPlayerJoint);
  copy3(r + 0xC4, joint(r, 0));
  wh(r, kWindows, p0);
  wh(r, kWindows + 2, 9);
  wh(r, kWindows + 4, 4);
  const i32 f = Actor_probe_target_direction(r, kPlayer, r + kWindows, r + kDirection);
  // Bit value 2 means the player is inside the window and the yaw is kept; otherwise bit 1 chooses
  // the side to turn to.
  if ((f & 2) == 0) set_yaw(r, c_angle((f & 1) ? c_sub(yaw(r), by) : c_add(yaw(r), by)));
  return f;
}
PC_R4_OVL(st05, St05_turn_by_direction_test, PLACEHOLDER)

i32 St05_append_attack_near_objects(Ps1Address r) {
  const u16 damage = kind_byte(r, 10);
  ps1_w16(r + kContactDamage, damage);
  // Volumes 0 to 3 sit on the third joint of each leg and 4 to 7 on the second, in the same leg
  // order. Stg_actor_apply_hit_damage relies on this when it takes the leg as volume modulo 4.
  static constexpr u8 kJoints[8] = {3, 6, 9, 12, 2, 5, 8, 11};
  for (u32 k = 0; k < kVolumeCount; ++k) {
    for (u32 i = 0; i < 8; i += 2) ps1_w16(r + kWork + i, ps1_r16(joint(r, k < 8 ? kJoints[k] : 0) + i));
    if (k == 8) {
      // The ninth volume is joint 0 pushed out along yaw plus 2048, the heading the shots and
      // ground waves take. A sine of 4096 shifted by 5 is 128 units.
      const i32 a = c_add(yaw(r), 2048);
      wh(r, kWork, c_add(h(r, kWork), c_sra(rsin(a), 5)));
      wh(r, kWork + 4, c_add(h(r, kWork + 4), c_sra(rcos(a), 5)));
    }
    func_800341BC(r + kWork, 200, 0, 0x8000, rb(r, 1), r + kHitWords + 16 * k, 0x4880000u | damage, 0x800000, 0);
  }
  return 0;
}
PC_R4_OVL(st05, St05_append_attack_near_objects, PLACEHOLDER)

i32 Stg_actor_apply_hit_damage(Ps1Address r) {
  const i32 before = h(r, kLife);
  wh(r, 0xB2, before);
  auto counting = [&](u32 k) {
    // The low 24 bits are the damage, which counts if at least one of the two bits in 0x18000000
    // is set.
    const u32 w = ps1_r32(r + kHitWords + 16 * k);
    return (w & 0xFFFFFF) != 0 && (w & 0x18000000u) != 0 ? static_cast<i32>(w & 0xFFFFFF) : 0;
  };
  i32 stagger = 0;
  if (state(r) == 3) {
    // Mid-dash every hit glances off.
    for (u32 k = 0; k < kVolumeCount; ++k)
      if (counting(k) != 0) sound_at(r, kSoundEnemyNoDamage);
  } else {
    for (u32 k = 0; k < kVolumeCount; ++k) {
      const i32 d = counting(k);
      if (d == 0) continue;
      // Each volume subtracts its own amount, so several volumes hit in one frame add up.
      wh(r, kLife, c_sub(h(r, kLife), d));
      if (k == 8) {
        wh(joint(r, 0), 6, 0x7FFF);
        wh(joint(r, 13), 6, 0x7FFF);
        sound_at(r, kSoundEnemyHit);
        continue;
      }
      const u32 leg = k % 4;
      // Volume 5, for example, is leg 1, so joints 4, 5 and 6 flash.
      for (u32 j = 1; j <= 3; ++j) wh(joint(r, 3 * leg + j), 6, 0x7FFF);
      // These are the two volumes of leg 0, the only ones whose damage feeds the stagger.
      const bool front = k == 0 || k == 4;
      sound_at(r, front ? kSoundEnemyKnockBack : kSoundEnemyHit);
      if (front) stagger = c_add(stagger, d);
    }
    // A walker in the air cannot be staggered, so the jump is not cut off halfway; the life loss
    // stands.
    if (rb(r, kAirborne) == 1) stagger = 0;
  }
  if (h(r, kLife) == before) return 1;
  if (h(r, kLife) <= 0) {
    if (rb(r, kOwnZone) == 1) {
      ps1_w16(r + kFlags, c_u16((flags(r) & ~0x082) | kCountsStagger));
      enter(r, 11);
      return 1;
    }
    // Away from the centre zone the walker cannot fall.
    wh(r, kLife, 1);
  }
  if (flag(r, kCountsStagger)) {
    wh(r, kStagger, c_add(h(r, kStagger), stagger));
    // The limit is the row value times 4: a row value of 50 needs 200 points. The sum is zeroed as
    // stagger starts, so the next one has to be earned in full.
    if (h(r, kStagger) >= c_mul(kind_byte(r, 9), 4)) {
      enter(r, 10);
      wh(r, kStagger, 0);
    }
  }
  // The two limits are tested separately, so one heavy hit can set both flags at once.
  if (h(r, kLife) <= c_mul(kind_byte(r, 11), 64)) set_flags(r, kLowLife);
  if (h(r, kLife) <= c_mul(kind_byte(r, 12), 64)) set_flags(r, kLowerLife);
  return 1;
}
PC_R4_OVL(st05, Stg_actor_apply_hit_damage, PLACEHOLDER)

i32 St05_step_damage_limit_reaction(Ps1Address r) {
  if (step(r) == 0) {
    set_step(r, 1);
    ps1_w16(r + kContactDamage, 0);
    // Stagger is not counted while this reaction plays, so it cannot restart itself; the flag
    // returns together with kDone.
    clear_flags(r, kCountsStagger);
    want_clip(r, 32);
    wh(r, kSpeed, 0);
    set_timer(r, 27);
  } else if (step(r) == 1) {
    // Starting at 27, this fires on the 27th frame of the step.
    if (count_down(r) < 2) set_flags(r, kDone | kCountsStagger);
  }
  move_forward(r, c_mul(h(r, kSpeed), 8));
  func_8004B414(r);
  wh(r, 0x16, func_80048E6C(r));
  // 0x2E is last frame's height. A change of more than 32 either way is taken as a ledge or wall,
  // and both the i16 and the 32-bit position go back, since restoring one alone would leave them
  // apart.
  const i32 rise = c_sub(h(r, 0x16), h(r, 0x2E));
  if (rise > 32 || rise < -32) {
    for (u32 i = 0; i < 6; i += 2) ps1_w16(r + 0x14 + i, ps1_r16(r + 0x2C + i));
    for (u32 i = 0; i < 12; i += 4) ps1_w32(r + 0x1C + i, ps1_r32(r + 0x34 + i));
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_damage_limit_reaction, PLACEHOLDER)

i32 Stg_step_downtown_spark_sequence(Ps1Address r) {
  if (h(kPlayer, 0x6E) >= 0) {
    func_8001DA8C(1632);
    Sound_stop_used_slots();
  }
  switch (step(r)) {
    case 0:
      // Defeat plays out on the centre point, wherever in zone 1 the last hit came.
      place(r, zone_point(1));
      set_step(r, 1);
      break;
    case 1: {
      want_clip(r, 32);
      // Here 0x0B is a frame counter, not the clip latch, so the clip is requested directly. It
      // runs 0 to 47 with a spark on every fourth frame, reading table entries 0 to 11.
      const u8 c = rb(r, 0x0B);
      if (c % 4 == 0) {
        const u32 j = ps1_r8(kWalkerSparkJoints + c / 4);
        effect(7, 0x0280, 0x38, h(joint(r, j), 0), h(joint(r, j), 2), h(joint(r, j), 4));
        wb(r, 0xF8 + 4 * j + 1, 255);
      }
      if (c >= 47) {
        set_step(r, 2);
        wb(r, 0x0B, 0);
        wh(r, kSpeedY, 0);
      } else {
        wb(r, 0x0B, c + 1);
      }
      break;
    }
    case 2:
      fall(r);
      // The body's joint is watched rather than the root, so the fall ends when the body is near
      // the ground.
      if (h(joint(r, 0), 2) >= -100) set_step(r, 3);
      break;
    case 3:
      effect(7, 0x2480, 0x38, h(r, 0x14), -1, h(r, 0x18));
      // The halfword write sets mode 2 and clears the state byte beside it in one go, so the mode
      // table takes over from the next frame.
      ps1_w16(r + 0x08, 2);
      Contact_clear_carry_links(r);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st05, Stg_step_downtown_spark_sequence, PLACEHOLDER)

// ---- moves and attacks ----

i32 St05_idle_downtown_attack_2(Ps1Address) { return 0; }
PC_R4_OVL(st05, St05_idle_downtown_attack_2, PLACEHOLDER)
i32 St05_idle_downtown_attack_4(Ps1Address) { return 0; }
PC_R4_OVL(st05, St05_idle_downtown_attack_4, PLACEHOLDER)

i32 St05_step_dash_to_point_face_player(Ps1Address r) {
  switch (step(r)) {
    case 0: {
      const bool ended = ended_after(r, 2);
      const i32 n = timer(r);
      set_timer(r, c_add(n, 1));
      // The turn is spread over 14 frames: from 0 to 1024, n = 7 gives 512. When the clip ends the
      // exact target yaw is set, whatever the blend had reached.
      set_yaw(r, c_div(c_add(c_mul(c_sub(14, n), h(r, kStartYaw)), c_mul(n, h(r, kTargetYaw))), 14));
      if (ended) {
        set_yaw(r, h(r, kTargetYaw));
        next_step(r, 1);
        // Each zone point keeps a share of the travel time in its fourth halfword, and the two
        // ends add up to the frames of the dash.
        set_timer(r, c_add(h(zone_point(rb(r, kOwnZone)), 6), h(zone_point(rb(r, kTargetZone)), 6)));
      }
      break;
    }
    case 1: {
      if (begin_step(r, 3)) sound_at(r, 203);
      dust_on_odd_timer(r);
      wh(r, kSpeed, 1024);
      move_forward(r, 1024);
      set_timer(r, c_sub(timer(r), 1));
      if (timer(r) != 0) break;
      wh(r, kSpeed, 0);
      // Snapping to the point removes what the fixed speed and frame count leave over, so the next
      // move again starts exactly on it.
      place(r, zone_point(rb(r, kTargetZone)));
      copy3(r + 0xC4, r + 0x14);
      copy3(kPlayer + 0xC4, kPlayer + 0x14);
      wh(r, kWindows, 2);
      wh(r, kWindows + 2, 9);
      wh(r, kWindows + 4, 4);
      const i32 f = Actor_probe_target_direction(r, kPlayer, r + kWindows, r + kDirection);
      const i32 b = Bearing_between_svec(r + 0x14, kPlayer + 0x14);
      i32 amount;
      if (f & 1) {
        // The mask turns the difference into 0 to 4095 measured in the direction the probe chose.
        amount = c_sub(yaw(r), b) & 0xFFF;
        wb(r, kTurnDir, 0xFF);
      } else {
        amount = c_sub(b, yaw(r)) & 0xFFF;
        wb(r, kTurnDir, 1);
      }
      set_step(r, 2);
      // At 64 a frame, a difference of 1000 takes 15 frames and turns 960. Below 64 the count is
      // 0, yet the next step still makes one turn before it ends.
      set_timer(r, c_sra(amount, 6));
      break;
    }
    case 2:
      dust_on_odd_timer(r);
      turn(r, c_mul(c_s8(rb(r, kTurnDir)), 64));
      if (count_down(r) < 2) next_step(r, 3);
      break;
    case 3:
      if (ended_after(r, 4)) set_flags(r, kDone);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_dash_to_point_face_player, PLACEHOLDER)

i32 Stg_step_targeted_jump(Ps1Address r) {
  const bool lng = rb(r, kAttack) != 0;
  const u8 s = step(r);
  if (s == 0) {
    if (ended_after(r, 16)) {
      wb(r, kAirborne, 1);
      next_step(r, 1);
      set_timer(r, 0);
      // With 128 added each frame, the short jump's speeds sum to zero after 27 frames and the
      // long one's after 55, just inside the 28 and 56 frames of the blend. Changing the speed or
      // the gravity means changing those lengths too.
      wh(r, kSpeedY, lng ? -3584 : -1792);
    }
  }
  // Flight is kept apart from the steps: it starts on the take-off frame and runs on while steps 1
  // and 2 change clips.
  if (rb(r, kAirborne) == 1) {
    fall(r);
    const i32 e = lng ? 56 : 28, n = timer(r);
    // A straight blend from start to target: from 0 to 2800 over 28 frames, n = 7 gives 700.
    auto blend = [&](i32 a, i32 b) { return c_div(c_add(c_mul(a, c_sub(e, n)), c_mul(b, n)), e); };
    wh(r, 0x14, blend(h(r, kStart), h(r, kTarget)));
    wh(r, 0x18, blend(h(r, kStart + 4), h(r, kTarget + 4)));
    i32 from = h(r, kStartYaw), to = h(r, kTargetYaw);
    // Raising the smaller angle by a full turn picks the short way round: from 3900 to 100 becomes
    // 3900 to 4196.
    if (c_sub(from, to) > 2047) to = c_add(to, 4096);
    if (c_sub(to, from) > 2047) from = c_add(from, 4096);
    set_yaw(r, blend(from, to));
    set_timer(r, c_add(n, 1));
    if (h(r, 0x16) >= 0) {
      set_yaw(r, h(r, kTargetYaw));
      wh(r, 0x48, 0);
      // Touchdown is decided by height alone, so the blend may stop short of its end; the copy
      // puts the walker exactly on the target.
      copy3(r + 0x14, r + kTarget);
      copy3(r + kStart, r + kTarget);
      wh(r, 0x1A, 0);
      set_step(r, 3);
      ps1_w32(r + 0x44, 0);
      wb(r, kAirborne, 0);
      want_clip(r, 19);
      sound_at(r, 202);
      St05_spawn_kind3_fx_at_four_points(r);
      Camera_set_shake_from_distance(30, 1024, 10240, r + 0x14);
    }
    fx_from_i16(r);
  }
  // On such a frame the end mark still belongs to the previous clip and would finish the new step
  // at once.
  if (s != step(r)) return 0;  // took off or landed this frame
  if (s == 1) {
    if (begin_step(r, 17))
      sound_at(r, 201);
    else if (clip_ended(r))
      next_step(r, 2);
  } else if (s == 2) {
    begin_step(r, 18);
  } else if (s == 3) {
    if (clip_ended(r)) set_flags(r, kDone);
  }
  return 0;
}
PC_R4_OVL(st05, Stg_step_targeted_jump, PLACEHOLDER)

i32 Stg_step_downtown_burst_fire(Ps1Address r) {
  const u8 s = step(r);
  if (s == 0) {
    if (ended_after(r, 64)) {
      next_step(r, 1);
      const bool hard = flag(r, kLowerLife);
      // The low byte is the shot kind, where bit 1 means lobbed and bit value 2 the wider,
      // stronger form; the high byte is the number of shots. So 0x2002 is 32 straight shots and
      // 0x0401 four lobbed ones.
      u32 pattern;
      if (rnd(r) & 1) {
        const u8 a = rb(r, kCountA);
        if (a < 3) {
          pattern = hard ? 0x2002 : 0x0800;
          wb(r, kCountA, (a + 1) & 3);
        } else {
          // Every fourth burst of a kind is the hard one.
          wb(r, kCountA, 0);
          pattern = 0x2002;
        }
      } else {
        const u8 b = rb(r, kCountB);
        if (b < 3) {
          pattern = hard ? 0x0803 : 0x0401;
          wb(r, kCountB, (b + 1) & 3);
        } else {
          wb(r, kCountB, 0);
          pattern = 0x0803;
        }
      }
      wb(r, kAttack, pattern & 0xFF);
      wb(r, kShots, pattern >> 8);
    }
  } else if (s == 255) {
    if (ended_after(r, 66)) set_flags(r, kDone);
  } else {
    // Rapid fire shoots every frame; the other patterns once a clip.
    const bool ended = ended_after(r, 65);
    if (rb(r, kAttack) == 2 || ended) {
      wh(r, kRange, 0);
      Stg_spawn_downtown_actor_shot(r);
      // The step is the number of the shot, from 1: with 4 shots, steps 1 to 4 fire and the last
      // goes to 255. A shot lost to a full pool still counts.
      set_step(r, s < rb(r, kShots) ? s + 1 : 255);
      wb(r, 0x0B, 0);
      // The wanted clip is 65 again, so only a differing saved value makes it restart for the next
      // shot.
      wb(r, 0xAD, 0xFF);
    }
  }
  turn_toward_player(r, 24, 8);
  return 0;
}
PC_R4_OVL(st05, Stg_step_downtown_burst_fire, PLACEHOLDER)

i32 Stg_spawn_downtown_actor_shot(Ps1Address r) {
  const u8 attack = rb(r, kAttack);
  const bool lobbed = (attack & 1) != 0, wide = (attack & 2) != 0;
  const Ps1Address s = take_shot(lobbed);
  if (s == 0) return 0;
  // Straight shots scatter around the facing direction: by -64 to 63 in the wide form, by -16 to
  // 15 otherwise. Lobbed shots go dead ahead.
  const i32 a = lobbed ? 2048 : wide ? c_add(1984, rnd(r) & 0x7F) : c_add(2032, rnd(r) & 0x1F);
  const i32 heading = c_add(yaw(r), a);
  const i32 dist = static_cast<i32>(ps1_r32(r + kDistance));
  // The aim point lies at the player's distance along the shot's own heading, so a walker not yet
  // facing the player misses to the side.
  wh(r, 0xC4, c_add(h(r, 0x14), c_sra(c_mul(dist, rsin(heading)), 12)));
  wh(r, 0xC6, c_add(h(kPlayer, kPlayerJoint + 2), lobbed ? 80 : 0));
  wh(r, 0xC8, c_add(h(r, 0x18), c_sra(c_mul(dist, rcos(heading)), 12)));
  const Ps1Address j = joint(r, 0);
  if (lobbed)
    shot_start(s, c_add(h(j, 0), c_sra(c_mul(rsin(heading), 3), 5)), c_sub(h(j, 2), 60),
               c_add(h(j, 4), c_sra(c_mul(rcos(heading), 3), 5)));
  else
    shot_start(s, c_add(h(j, 0), c_sra(rsin(heading), 4)), c_add(h(j, 2), 256),
               c_add(h(j, 4), c_sra(rcos(heading), 4)));
  // The lob is aimed with the player's record as its target, so the point is put in that record's
  // 0xC4 before the call.
  copy3(kPlayer + 0xC4, r + 0xC4);
  if (lobbed) {
    Math_aim_at_target(s, kPlayer, wide ? 120 : 40, c_mul(h(r, kRange), 512));
    sound_at(r, 206);
  } else {
    Effect_set_velocity_toward_point(s, r + 0xC4, wide ? 128 : 96);
    sound_at(r, 227);
  }
  St05_spawn_shot_effect(s, lobbed ? 1 : 0);
  return 0;
}
PC_R4_OVL(st05, Stg_spawn_downtown_actor_shot, PLACEHOLDER)

i32 St05_spawn_shot_effect(Ps1Address shot, i32 lobbed) {
  const Ps1Address e = effect(1, lobbed ? 0x0383 : 0x0184, 0x1C, h(shot, 0x14), h(shot, 0x16), h(shot, 0x18));
  if (e != 0 && !lobbed) ps1_w8(e + 0x0C, 32);
  return 0;
}
PC_R4_OVL(st05, St05_spawn_shot_effect, PLACEHOLDER)

i32 St05_step_ground_wave_states(Ps1Address r) {
  const u8 s = step(r);
  if (s == 0) {
    if (ended_after(r, 8)) {
      next_step(r, 1);
      set_timer(r, 0);
      // During this attack kMoving means that the row of waves is still running;
      // St05_step_ground_wave clears it to end the row.
      set_flags(r, kMoving);
    }
  } else if (s == 255) {
    if (ended_after(r, 10)) set_flags(r, kDone);
  } else {
    if (begin_step(r, 9) && s == 1) sound_at(r, 207);
    // The step doubles as the distance counter, and it is raised before the wave is placed. The
    // sub-step stays set, so the clip is not chosen again.
    set_step(r, s + 1);
    const i32 t = timer(r);
    set_timer(r, c_add(t, 1));
    if (t & 1) St05_step_ground_wave(r);
    if (!flag(r, kMoving)) next_step(r, 255);
  }
  turn_toward_player(r, 6, 2);
  return 0;
}
PC_R4_OVL(st05, St05_step_ground_wave_states, PLACEHOLDER)

i32 St05_step_ground_wave(Ps1Address r) {
  // Each step is worth 64 units and waves come every second frame. The first is placed at step 3,
  // n = 7, so 448 units out, and the next at 576.
  const i32 n = c_add(step(r), 4), a = c_add(yaw(r), 2048);
  const Ps1Address p = kLocalWalkerPoint;
  wh(p, 0, c_add(h(r, 0x14), c_sra(c_mul(rsin(a), n), 6)));
  wh(p, 2, -1);
  wh(p, 4, c_add(h(r, 0x18), c_sra(c_mul(rcos(a), n), 6)));
  wh(p, 6, 0);
  if (const Ps1Address e = effect(7, 0xFE80, 0x38, h(p, 0), -1, h(p, 4))) wh(e, 0x3E, 0);
  // Both conditions must hold: the wave is 512 past the player's distance and the step is over 60,
  // some 4160 units out. A player close by therefore does not cut the row short.
  if (func_800302E4(p, r + 0x14) > c_add(static_cast<i32>(ps1_r32(r + kDistance)), 512) && step(r) > 60)
    clear_flags(r, kMoving);
  const u32 code = func_80049C54(p, p, 0, 0xFFFF);
  if (code == 0) return 0;
  // A breakable tile takes 400 and stops the row even if it survives the damage. A tile with no
  // points left falls through to the wall test.
  if (Stage_idx_hit_mask_hp(static_cast<i32>(code)) > 0) {
    Stage_idx_damage_hit_mask(static_cast<i32>(code), 400);
    clear_flags(r, kMoving);
  } else if (func_80048EA4(p, 0, 0, rb(r, 1)) < -128) {
    // A wall ends the row.
    clear_flags(r, kMoving);
  }
  return 0;
}
PC_R4_OVL(st05, St05_step_ground_wave, PLACEHOLDER)

i32 Stg_run_periodic_spawn(Ps1Address r) {
  const bool first = begin_step(r, 67);
  if (step(r) == 0) {
    // On the frame that requests the clip, 0xA4 still belongs to the old one and could match 16 by
    // chance.
    if (!first && rb(r, 0xA4) == 16) {
      set_step(r, 1);
      set_timer(r, 0);
    }
  } else if (step(r) == 1) {
    const i32 t = c_add(timer(r), 1);
    set_timer(r, t);
    // Shots fall at t = 4, 8 and so on to 60, fifteen in all, and the attack ends at 61.
    if (t % 4 == 0) Stg_spawn_player_orbit_shot(r);
    if (t > 60) set_flags(r, kDone);
  }
  turn_toward_player(r, 16, 4);
  return 0;
}
PC_R4_OVL(st05, Stg_run_periodic_spawn, PLACEHOLDER)

i32 Stg_spawn_player_orbit_shot(Ps1Address r) {
  const Ps1Address s = take_shot(true);
  if (s == 0) return 0;
  const u32 w = rnd(r);
  // Both values come from one random word: 0x1234 gives angle 0x234 and radius 0x123 + 128 = 419.
  // The radius runs from 128 to 1151, so no shot is aimed straight at the player's position.
  const i32 angle = static_cast<i32>(w & 0xFFF), radius = static_cast<i32>(((w >> 4) & 0x3FF) + 128);
  wh(r, 0xC4, c_add(h(kPlayer, 0x14), c_sra(c_mul(radius, rsin(angle)), 12)));
  wh(r, 0xC6, h(kPlayer, 0x16));
  wh(r, 0xC8, c_add(h(kPlayer, 0x18), c_sra(c_mul(radius, rcos(angle)), 12)));
  copy3(kPlayer + 0xC4, r + 0xC4);
  const Ps1Address j = joint(r, 0);
  shot_start(s, h(j, 0), c_sub(h(j, 2), 260), h(j, 4));
  Math_aim_at_target(s, kPlayer, 50, 0);
  sound_at(r, 206);
  return 0;
}
PC_R4_OVL(st05, Stg_spawn_player_orbit_shot, PLACEHOLDER)

i32 Stg_step_spinning_attack(Ps1Address r) {
  auto end = [&] {
    wh(r, kSpeed, 0);
    wh(r, kSpin, 0);
    next_step(r, 3);
  };
  switch (step(r)) {
    case 0:
      if (ended_after(r, 2)) {
        // The spin drifts about, so the starting zone is kept as the target for the jump that can
        // follow.
        wb(r, kTargetZone, rb(r, kOwnZone));
        if (flag(r, kLowerLife)) {
          // Zero shots here is the permission for the aimed volley of step 4: certain at the lower
          // life limit, one chance in four before it.
          wb(r, kShots, 0);
          set_timer(r, 120);
        } else {
          wb(r, kShots, rnd(r) & 3);
          set_timer(r, 60);
        }
        wh(r, kSpin, 0);
        next_step(r, 1);
      }
      break;
    case 1: {
      if (begin_step(r, 3)) sound_at(r, 204);
      dust_on_odd_timer(r);
      if (count_down(r) == 1) {
        next_step(r, 2);
        wb(r, kAttack, rnd(r) & 1);
        set_timer(r, rb(r, kAttack) == 1 ? 112 : 144);
      }
      const i32 f = turn_toward_player(r, 16, 8);
      // Tested after the countdown, so if both happen on one frame the volley replaces the spin
      // just set up. Kind 0 makes its shots straight.
      if ((f & 2) && rb(r, kShots) == 0) {
        wb(r, kAttack, 0);
        set_timer(r, 64);
        next_step(r, 4);
      }
      break;
    }
    case 2: {
      dust_on_odd_timer(r);
      if (timer(r) % 10 == 0) sound_at(r, 205);
      if (count_down(r) == 0) {
        end();
        break;
      }
      const bool fast = rb(r, kAttack) == 1;
      // Both forms reach full speed in 32 frames, 128 by fours or 64 by twos; drifting and
      // shooting wait for that.
      const i32 limit = fast ? 128 : 64;
      if (h(r, kSpin) < limit) {
        wh(r, kSpin, c_add(h(r, kSpin), fast ? 4 : 2));
      } else {
        wh(r, kSpeed, flag(r, kLowLife) ? 0 : static_cast<i32>(rnd(r) & (fast ? 0x3FF : 0x1FF)));
        const i32 t = timer(r);
        // The fast spin is at full speed from t = 79, so 48 to 79 is 32 frames at 128 each, one
        // whole turn of shots. The slow one fires from 80 to 48, about half a turn. The last 47
        // frames are free of shots.
        const bool in_window = fast ? t >= 48 : (t >= 48 && t <= 80);
        if (in_window && ps1_r32(r + kDistance) >= 768) {
          // The value matters to the lobbed shots of the fast spin; straight shots do not read it.
          wh(r, kRange, 5);
          Stg_spawn_downtown_actor_shot(r);
        }
      }
      turn(r, h(r, kSpin));
      move_forward(r, h(r, kSpeed));
      break;
    }
    case 3:
      if (ended_after(r, 4)) set_flags(r, kDone);
      break;
    case 4: {
      dust_on_odd_timer(r);
      turn_toward_player(r, 32, 16);
      const i32 t = count_down(r);
      if (t == 0) {
        end();
      } else if (t % 4 == 1) {
        Stg_spawn_downtown_actor_shot(r);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st05, Stg_step_spinning_attack, PLACEHOLDER)

i32 St05_spawn_kind3_fx_at_four_points(Ps1Address r) {
  // The height is fixed just above ground level instead of taken from the joint, so the dust stays
  // on the ground even when a foot is raised.
  for (u32 j : {3u, 6u, 9u, 12u}) effect(3, 0x0383, 0x1C, h(joint(r, j), 0), -20, h(joint(r, j), 4));
  return 0;
}
PC_R4_OVL(st05, St05_spawn_kind3_fx_at_four_points, PLACEHOLDER)

}  // namespace st05
