/*
 * Moves a townsperson one frame at a time. Stg_walker_run saves the old position, heading and
 * clip, calls the current mode's routine through the overlay's table, then advances the clip and
 * clears the hit word. The mode routines steer later frames by writing mode, state and sub-step in
 * the ActorRecord, while countdown, distance and home sit in WalkerFields. From the walk mode a
 * knock-back leads to the slide and a selection to the talk; the way back is set_mode with state
 * 0, which begins a new spell of walking. Stg_walker_init must run first, as it sets the turn
 * limit and home.
 */
#include "game/stage/town/walker.h"

#include <cstdlib>
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace stg {

namespace {

constexpr Ps1Address P = kPlayerRecordAddr;
constexpr Ps1Address kPlayerPos = kPlayerRecordAddr + 0x14;
constexpr u32 kTurnLimit = 0x64, kTurnRate = 0x66, kClipControl = 0xA7, kClip = 0xAC, kPrevClip = 0xAD;
// The hit word starts 0x0C into the walker's fields, so its top byte, the last of four in
// little-endian order, is at 0x0F.
constexpr u32 kHome = kWalkerFieldsAt + 0x24, kHitTop = kWalkerFieldsAt + 0x0F;
constexpr u8 kDrawn = 0x02, kHeld = 0x40;
constexpr u16 kColour = 0x4210;
constexpr u32 kFloor = 0x1000;
enum : i32 { kStand = 0, kWalkClip = 1, kRunClip = 2, kRestClip = 3, kReactClip = 4 };
// Walk states.
enum : u8 { kSpell = 0, kWalking = 1, kCycleEnd = 2, kStanding = 3, kTurnHome = 10, kGoHome = 11, kTurnAway = 20 };
// kNear is inclusive (299 still counts as near), kInTheWay is exclusive (99 is the largest
// distance that gets the direction probe).
constexpr i32 kNear = 299, kInTheWay = 100, kSlideRange = 4096;
constexpr u32 kAppearMessage = 5, kVanishFlag = 0x238, kAppearedFlag = 0x239;
constexpr i32 kVanishStage = 0x12;

ActorRecord& act(Ps1Address r) { return ps1_rec<ActorRecord>(r); }
WalkerFields& work(Ps1Address r) { return walker_fields(r); }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(P); }
u8 clip(Ps1Address r) { return ps1_r8(r + kClip); }
void start_clip(Ps1Address r, i32 c) { func_800322A8(r, c, 0); }
// The walk chooses its clip again on each moving frame; without the test the clip would be started
// anew every time.
void start_clip_unless_current(Ps1Address r, i32 c) {
  if (clip(r) != c) start_clip(r, c);
}
bool clip_ended(Ps1Address r) { return (ps1_r8(r + kClipControl) & 0x80) != 0; }
u8 hit_top(Ps1Address r) { return ps1_r8(r + kHitTop); }
i16 turn_limit(Ps1Address r) { return ps1_load<i16>(r + kTurnLimit); }
bool camera_moving() { return func_8003A13C() != 0; }
// State 0 is the entry state of the mode routines. The step and sub-step keep their values, so
// code that also starts a clip clears the sub-step itself.
void set_mode(Ps1Address r, u8 mode) {
  act(r).mode = mode;
  act(r).state = 0;
}
void add_yaw(Ps1Address r, i32 step) { act(r).angle[1] = c_s16(c_angle(c_add(act(r).angle[1], step))); }
i32 home_distance(Ps1Address r) { return func_800302E4(r + 0x14, r + kHome); }
// Back where the frame began. MENDED: the fixed-point position goes back as
// well; with only the short form put back, a knock-back held at its range
// kept moving the fixed-point one, and the next walking frame jumped there.
void stay(Ps1Address r) {
  // The saved copies date from the start of Stg_walker_run, so this undoes the current frame's
  // movement alone. The heading keeps any change made to it.
  ActorRecord& a = act(r);
  std::memcpy(a.pos, a.prev_pos, 8);
  std::memcpy(a.pos_fx, a.prev_pos_fx, 16);
}
// Forward by the speed, then the map: the collide flags.
u32 move_and_collide(Ps1Address r) {
  func_8002FEA4(r, act(r).vel[0], 0, 0);
  return func_8004B414(r);
}
// Undoes what Stg_walker_wait_select did to the player, who was hidden and held for the talk.
void release_player() {
  PlayerRecord& p = player();
  p.control_flags &= c_u8(~kHeld);
  p.flags |= kDrawn;
}

}  // namespace

i32 Stg_walker_run(Ps1Address r, const TownWalker& k) {
  {
    // Must come before the mode routine: stay() goes back to these copies.
    ActorRecord& a = act(r);
    std::memcpy(a.prev_pos, a.pos, 8);
    std::memcpy(a.prev_pos_fx, a.pos_fx, 16);
    std::memcpy(a.prev_angle, a.angle, 8);
    ps1_w8(r + kPrevClip, clip(r));
  }
  call(Table{k.modes, 1}, act(r).mode, r, "walker mode table");
  ActorRecord& a = act(r);
  // Code that starts a clip can leave the sub-step at 0 to have the clip shown from its start for
  // one frame; advancing it at once would skip that. Stg_walker_check_player_behind also counts on
  // from the 1 set here.
  if (a.sub_step == 0)
    a.sub_step = 1;  // the clip was just started on its first frame
  else
    func_80032488(r);
  if (a.flags & kDrawn) func_8002C8CC(r, 48, 512, 0);
  if (a.mode != kWalkerAppear) {
    func_80051B68(r, 2, -1, 0);
    // The mode is tested after its routine ran, so a walker that has just gone over to talking or
    // sliding leaves its marker where it was.
    if (a.mode == kWalkerWalk) {
      WalkerFields& w = work(r);
      std::memcpy(w.marker, a.pos, 8);
      w.marker[1] = c_s16(w.marker[1] - 30);
    }
  }
  // Cleared after the mode routine, so a hit bit set between two frames is seen by exactly one
  // call of it.
  work(r).hit = 0;
  return 0;
}

i32 Stg_walker_init(Ps1Address r, const TownWalker& k) {
  ActorRecord& a = act(r);
  a.flags |= kDrawn;
  a.angle[0] = a.angle[1] = a.angle[2] = 0;
  ps1_store<i16>(r + kTurnLimit, 64);
  func_8002F9C4(r, 0);
  // spawn[2] is the index into the u16 scale table, for example 3 reads the bytes at +6. It has to
  // be read here, since it is zeroed further down.
  const u16 s = ps1_load<u16>(c_add(k.scales, c_mul(2, c_s8(a.spawn[2]))));
  for (i16& v : a.scale) v = static_cast<i16>(s);
  a.colour = kColour;
  a.collision_vec = k.probe;
  const i32 h = func_80048E6C(r);
  // The short and the 16.16 height are set together, and home is copied afterwards so that it
  // holds the ground height rather than the spawn height.
  a.pos[1] = c_s16(h);
  a.pos_fx[1] = c_sll(h, 16);
  WalkerFields& w = work(r);
  std::memcpy(w.home, a.pos, 8);
  a.unk_10 = static_cast<i32>(k.reach);
  ps1_store<i16>(r + 0x6E, 0);
  ps1_w32(r + 0xB0, 0);
  ps1_w32(r + 0x44, 0);  // forward and vertical speed
  a.vel[2] = 0;
  a.airborne = 0;
  a.spawn[2] = a.spawn[3] = 0;
  // Has to precede the switch, which sets the real mode. The zero sub-step also covers the clip
  // started there.
  ps1_w32(r + 0x08, 0);  // mode, state, step, sub-step
  w.blocked = 0;
  w.hit = 0;
  w.unk_358 = 0;
  // Larger than every threshold, so the player does not count as near before the first
  // measurement.
  w.distance = 0x7FFFFFFF;
  switch (a.subtype) {
    case 1:
      start_clip(r, kRestClip);
      a.mode = kWalkerWake;
      break;
    case 2:
      start_clip(r, kRunClip);
      // Takes back the drawn flag set above; Stg_walker_appear_at_player sets it again once the
      // fade is over.
      a.flags &= c_u8(~kDrawn);
      a.mode = kWalkerAppear;
      break;
    default:
      start_clip(r, kWalkClip);
      a.mode = kWalkerWalk;
      break;
  }
  return 0;
}

// Heights grow downwards, so falling adds to y and y > h means below the ground. From -100 at rest
// over ground at -90, the speed becomes 4 and y -96, then 8 and y -88, which is past -90: y is set
// to -90 and the speed to 0. On level ground the same step overshoots by 4 and is set back each
// frame. Landing exactly on h counts as falling for one more frame.
i32 Stg_walker_fall_to_ground(Ps1Address r, i32 flags) {
  ActorRecord& a = act(r);
  const i32 h = func_80048E6C(r);
  bool landed = true;
  if (static_cast<u32>(flags) & kFloor) {
    a.pos[1] = c_s16(h);
    a.vel[1] = 0;
  } else {
    a.vel[1] = c_s16(a.vel[1] + 4);
    const i32 y = c_add(a.pos[1], a.vel[1]);
    if (y > h) {
      a.pos[1] = c_s16(h);
      a.vel[1] = 0;
    } else {
      a.pos[1] = c_s16(y);
      landed = false;
    }
  }
  // The fixed-point height is rebuilt from the short one, so both agree and no fraction is carried
  // over.
  a.pos_fx[1] = c_sll(a.pos[1], 16);
  return landed ? 0 : h;
}

// With no collide flags the rate is one of 16 values from -32 to 28 in steps of 4: low bits of 5
// give 5 * 4 - 32 = -12. With flags, a 0x500 bit sets 16, otherwise the last rate stays, and a
// 0xA00 bit then negates it, so both together give -16. The rate is stored in the record, and
// walk_on adds it to the heading.
i32 Stg_walker_pick_turn_rate(Ps1Address r, i32 flags) {
  const u32 f = static_cast<u32>(flags);
  i32 rate;
  if (f == 0) {
    rate = c_sub(c_mul(c_mul(psyq_rand(), frame_counter()) & 0xF, 4), 32);
  } else {
    rate = (f & 0x500) ? 16 : ps1_load<i16>(r + kTurnRate);
    if (f & 0xA00) rate = c_sub(0, rate);
  }
  ps1_store<i16>(r + kTurnRate, c_s16(rate));
  return 0;
}

// Any flag counts, the floor bit included. The 61st counted frame resets the count and asks for a
// turn of 2000 to 2063, about half of the 4096 units in a full circle, so the new course varies a
// little.
i32 Stg_walker_turn_back_after_hits(Ps1Address r, i32 flags) {
  if (flags == 0) return 0;
  WalkerFields& w = work(r);
  w.blocked = c_u16(w.blocked + 1);
  if (w.blocked > 60) {
    w.blocked = 0;
    act(r).state = kTurnAway;
    w.target_yaw = c_s16(c_angle(c_add(c_add(act(r).angle[1], 2000), psyq_rand() & 0x3F)));
  }
  return 0;
}

i32 Stg_walker_check_player_behind(Ps1Address r) {
  // Uses the distance Stg_walker_step measured earlier in the same frame, and saves the direction
  // probe for a player closer than 100.
  if (work(r).distance >= kInTheWay) return 1;
  std::memcpy(&ps1_rec<u8>(r + 0xC4), &ps1_rec<u8>(r + 0x180), 8);
  std::memcpy(&ps1_rec<u8>(P + 0xC4), &ps1_rec<u8>(kPlayerPos), 8);
  ps1_store<i16>(kLocalWalkerWindow, 0x0002);
  ps1_store<i16>(kLocalWalkerWindow + 2, 0x0009);
  ps1_store<i16>(kLocalWalkerWindow + 4, 4);
  // Bit 0x10 in the answer lets the walker go on although the player is close.
  if (Actor_probe_target_direction(r, P, kLocalWalkerWindow, kLocalWalkerWay) & 0x10) return 1;
  stay(r);
  ActorRecord& a = act(r);
  if (clip(r) != kStand) {
    start_clip(r, kStand);
    a.sub_step = 0;
  } else {
    // The sub-step serves as the waiting time. The frame that stops the walker leaves it at 1, 60
    // more blocked frames bring it to 61, and then the walker turns half round and leaves.
    a.sub_step = c_u8(a.sub_step + 1);
    if (a.sub_step > 60) {
      start_clip(r, kWalkClip);
      a.state = kTurnAway;
      work(r).target_yaw = c_s16(c_angle(c_add(a.angle[1], 2048)));
    }
  }
  return 0;
}

i32 Stg_walker_wait_select(Ps1Address r, Ps1Address camera) {
  PlayerRecord& p = player();
  if (p.reach_target != r) return 0;
  p.flags &= c_u8(~kDrawn);
  p.control_flags |= kHeld;
  // Clearing the target makes the selection count once; otherwise it would be taken again when the
  // walk mode returns.
  p.reach_target = 0;
  // The camera looks at the first joint, raised by 32, from the bearing of player to walker turned
  // by half a circle. The three shorts are widened to the 12 bytes of the camera point.
  const i16* joint = reinterpret_cast<const i16*>(act(r).joint_pos[0]);
  ps1_store<i32>(camera, joint[0]);
  ps1_store<i32>(camera + 4, c_sub(joint[1], 32));
  ps1_store<i32>(camera + 8, joint[2]);
  Camera_move_start_scene_hold(camera, 256, c_add(Bearing_between_svec(kPlayerPos, r + 0x14), 2048),
                               ps1_rec<CameraRecord>(kCameraRecordAddr).pitch);
  return 1;
}

namespace {

// Walk state 1: walk or run on, unless the player is in the way.
void walk_on(Ps1Address r) {
  // A blocked frame ends here, so neither the spell's countdown nor the count of map hits moves
  // on.
  if (Stg_walker_check_player_behind(r) == 0) return;
  ActorRecord& a = act(r);
  WalkerFields& w = work(r);
  if (w.distance > kNear) {
    a.vel[0] = 64;
    start_clip_unless_current(r, kWalkClip);
  } else {
    a.vel[0] = 128;
    start_clip_unless_current(r, kRunClip);
  }
  const u32 flags = move_and_collide(r);
  Stg_walker_fall_to_ground(r, static_cast<i32>(flags));
  // A radius of 0 means no limit. One unit is 128 of home distance: with radius 5, 767 gives 5 and
  // is allowed, 768 gives 6 and sends the walker home. The countdown of 4 * 5 = 20 is then used up
  // in kGoHome, not during the turn.
  const i32 radius = c_s8(a.spawn[1]);
  if (radius != 0 && c_sra(home_distance(r), 7) > radius) {
    a.vel[0] = 128;
    start_clip_unless_current(r, kRunClip);
    a.state = kTurnHome;
    w.countdown = c_s16(radius * 4);
    return;
  }
  Stg_walker_pick_turn_rate(r, static_cast<i32>(flags));
  add_yaw(r, ps1_load<i16>(r + kTurnRate));
  Stg_walker_turn_back_after_hits(r, static_cast<i32>(flags));
  if (a.vel[1] != 0) return;  // the spell runs only on the ground
  if (w.countdown != 0) {
    w.countdown = c_s16(w.countdown - 1);
  } else {
    a.state = kCycleEnd;  // over a turn-away started this frame
    // At least 1, because count_down_to_spell subtracts before it tests for 0; starting from 0 it
    // would go negative and miss the end.
    w.countdown = c_s16((psyq_rand() & 0x1F) + 1);
  }
}

void count_down_to_spell(Ps1Address r) {
  WalkerFields& w = work(r);
  w.countdown = c_s16(w.countdown - 1);
  if (w.countdown == 0) act(r).state = kSpell;
}

}  // namespace

i32 Stg_walker_step(Ps1Address r, const TownWalker& k) {
  // A knock-back wins over a selection of the same frame.
  if (hit_top(r) & kWalkerKnocked) {
    Scene_add_fade_step(2);
    // One u16 store covers two bytes: the mode becomes kWalkerSlide and the state 0.
    ps1_store<u16>(r + 0x08, kWalkerSlide);
    return 0;
  }
  if (Stg_walker_wait_select(r, k.camera) == 1) {
    set_mode(r, kWalkerTalk);
    return 0;
  }
  ActorRecord& a = act(r);
  WalkerFields& w = work(r);
  w.distance = Actor_position_distance(P, r);
  switch (a.state) {
    case kSpell:
      // A value of n gives n + 1 moving frames on the ground, so even 0 yields one.
      w.countdown = c_s16(psyq_rand() & 0xFF);
      a.state = kWalking;
      [[fallthrough]];
    case kWalking:
      walk_on(r);
      break;
    // The pause is counted while the clip plays out, so a short one can start the next spell
    // before the walker has come to a stand.
    case kCycleEnd:
      if (clip_ended(r)) {
        start_clip(r, kStand);
        a.state = kStanding;
        a.vel[0] = 0;
        a.vel[1] = 0;
      }
      [[fallthrough]];
    case kStanding:
      count_down_to_spell(r);
      break;
    // Turns on the spot by at most the turn limit a frame; a step of 0 means it faces home.
    case kTurnHome: {
      const i32 s = func_80031BEC(r + 0x14, r + kHome, a.angle[1], turn_limit(r));
      add_yaw(r, s);
      if (s == 0) a.state = kGoHome;
      break;
    }
    case kGoHome:
      // After a long block the check sets kTurnAway, which gives up the way home.
      if (Stg_walker_check_player_behind(r) == 0) break;
      Stg_walker_fall_to_ground(r, static_cast<i32>(move_and_collide(r)));
      count_down_to_spell(r);
      break;
    case kTurnAway: {
      const i32 s = func_80031D5C(w.target_yaw, a.angle[1], turn_limit(r));
      add_yaw(r, s);
      // Goes to kWalking rather than kSpell, so the countdown left from before the turn carries
      // on.
      if (s == 0) a.state = kWalking;
      break;
    }
    default:
      break;  // other states, and every state above 20, do nothing
  }
  return 0;
}

// Each state waits for one thing: the camera to arrive, window 0 to close, the camera to return.
// The player is let go last, so he cannot act while the view is still moving.
i32 Stg_intro_step(Ps1Address r) {
  ActorRecord& a = act(r);
  switch (a.state) {
    case 0:
      // A walker in its resting clip keeps it, and stays in this state
      // while the talk goes on through state 1's work.
      if (clip(r) != kRestClip) {
        start_clip(r, kStand);
        a.state = 1;
        a.sub_step = 0;
      }
      [[fallthrough]];
    case 1:
      a.angle[1] = c_s16(c_angle(a.angle[1]));
      if (!camera_moving()) {
        func_80053A08(0, c_s8(a.spawn[0]));
        a.state = 2;
      }
      break;
    case 2:
      if (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) break;
      // The low byte is the last choice's answer, a stale one as well.
      if (game_block().stage == kVanishStage && a.spawn[0] == 0 && ps1_r8(kTextStatusWord) == 0)
        a.state = 20;
      else
        a.state = 3;
      break;
    case 3:
      Camera_move_end_scene_restore();
      a.state = 4;
      break;
    case 4:
      if (camera_moving()) break;
      release_player();
      if (clip(r) != kRestClip) set_mode(r, kWalkerWalk);
      break;
    // The walker leaves after the choice: it is hidden first, then the camera goes back, and once
    // that is still the player is freed and shown here, since no return to the walk mode follows.
    case 20:
      a.flags &= c_u8(~kDrawn);
      a.state = 21;
      break;
    case 21:
      Camera_move_end_scene_restore();
      a.state = 22;
      break;
    case 22:
      if (camera_moving()) break;
      player().control_flags &= c_u8(~kHeld);
      func_8001DA8C(kVanishFlag);
      player().flags |= kDrawn;
      func_80031824(r);
      break;
    default:
      break;
  }
  return 0;
}

// Selections and hits are not looked at while it rests or plays its reaction; both wait for the
// walk mode.
i32 Stg_walker_wake_when_near(Ps1Address r) {
  ActorRecord& a = act(r);
  work(r).distance = Actor_position_distance(P, r);
  if (a.state == 0) {
    if (work(r).distance <= kNear) {
      start_clip(r, kReactClip);
      a.state = 1;
      a.sub_step = 0;
    }
  } else if (a.state == 1 && clip_ended(r)) {
    start_clip(r, kStand);
    a.sub_step = 0;
    set_mode(r, kWalkerWalk);
  }
  return 0;
}

i32 Stg_walker_enter_step(Ps1Address r) {
  set_mode(r, kWalkerWalk);
  return 0;
}

// The speed starts at 512 and loses 24 a frame: without a bounce it is 8 after 21 frames, and the
// 22nd sets it to 0. The end of the clip, not of the movement, finishes the slide.
i32 Stg_walker_slide_on_player_heading(Ps1Address r) {
  ActorRecord& a = act(r);
  WalkerFields& w = work(r);
  switch (a.state) {
    case 0:
      a.angle[1] = player().angle[1];
      ps1_w32(r + 0x44, 0x02000200);  // forward and vertical speed 512
      w.unk_368 = 0;
      w.decay = 24;
      start_clip(r, kReactClip);
      a.state = 1;
      a.sub_step = 0;
      [[fallthrough]];
    case 1: {
      // A held walker returns early with its speed and decay untouched, so the slide resumes from
      // there when the bit is gone.
      if (hit_top(r) & kWalkerHold) {
        stay(r);
        if (clip(r) != kStand) {
          start_clip(r, kStand);
          a.sub_step = 0;
        }
        return 0;
      }
      const u32 flags = move_and_collide(r);
      if (flags != 0) Contact_reflect_speed(r + 0x44, flags);
      const i16 speed = a.vel[0];
      if (std::abs(static_cast<i32>(w.decay)) >= std::abs(static_cast<i32>(speed))) {
        a.vel[0] = 0;
        w.decay = 0;
      } else {
        // A bounce can make the speed negative, so the decay works towards 0 from either side.
        a.vel[0] = c_s16(speed >= 0 ? speed - w.decay : speed + w.decay);
      }
      // Beyond the range the step is taken back but the speed stays, and the slide still runs
      // until its clip ends.
      if (home_distance(r) > kSlideRange) stay(r);
      Stg_walker_fall_to_ground(r, static_cast<i32>(flags));
      if (clip_ended(r)) {
        start_clip(r, kStand);
        a.sub_step = 0;
        a.vel[2] = 0;
        a.vel[0] = 0;
        a.vel[1] = 0;
        set_mode(r, kWalkerWalk);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

i32 Stg_walker_appear_at_player(Ps1Address r) {
  ActorRecord& a = act(r);
  WalkerFields& w = work(r);
  switch (a.state) {
    case 0:
      // Tried again each frame until the player can be taken over for the scene.
      if (func_80042238(P) != 0) {
        ps1_w32(P + 0x0C, 0);
        ps1_store<u16>(P + 0x08, 3);  // scripted mode, action 0
        a.state = 1;
      }
      break;
    case 1:
      ps1_w8(P + 0x448, 48);
      a.state = 2;
      [[fallthrough]];
    case 2: {
      if (ps1_load<i16>(kFadeBusyWord) != 0) break;
      func_80063BC8(r + 0x14, 2, 0, kAppearMessage);
      a.flags |= kDrawn;
      a.vel[0] = 512;
      a.angle[1] = 0xA8C;
      w.countdown = 180;
      const PlayerRecord& p = player();
      std::memcpy(a.pos, p.pos, 8);
      // The previous position is set as well, so stay() cannot throw the walker back to its spawn
      // point. Home moves too, and later straying is measured from here.
      std::memcpy(a.prev_pos, p.pos, 8);
      std::memcpy(w.home, p.pos, 8);
      std::memcpy(a.pos_fx, p.pos_fx, 16);
      std::memcpy(a.prev_pos_fx, p.pos_fx, 16);
      a.pos[1] = c_s16(a.pos[1] - 50);
      a.state = 3;
      break;
    }
    // State 3 shares the work of state 4, so the scene ends when the message request is 0, even
    // with some of the 180 frames left.
    case 3:
      w.countdown = c_s16(w.countdown - 1);
      if (w.countdown == 0) a.state = 4;
      [[fallthrough]];
    case 4:
      Stg_walker_fall_to_ground(r, static_cast<i32>(move_and_collide(r)));
      if (ps1_r8(kPlayerMessageRequestAddr) == 0) {
        func_80042314(P);
        player().flags |= kDrawn;
        func_8001DA8C(kAppearedFlag);
        set_mode(r, kWalkerWalk);
      }
      break;
    default:
      break;  // states above 4 do nothing
  }
  return 0;
}

}  // namespace stg
