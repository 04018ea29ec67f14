// Stage overlay 0x04: the kind-13 person. Its mode routines run one of six
// states (a countdown, the talk with a close camera when the player selects
// it, a tour of four boxes, an idle clip chain, a turn toward a tour point, a
// quarter turn and walk) and pick the next state when one finishes; it can
// be hit and defeated.
#include <cstdlib>

#include "game/stage/objects/pickups.h"
#include "game/stages/st04/north_gate.h"

namespace st04 {
namespace {

// kModes and kStates are 0x18 bytes apart, as are kStates and kProbe: room for six words each, so
// a mode or state above 5 reads into the next block.
constexpr Ps1Address kModes = 0x8010CA34, kStates = 0x8010CA4C, kProbe = 0x8010CA64, kAnims = 0x8010CA70;
// Four boxes of 8 bytes (x, z, width, depth) end exactly where the weight rows begin. Those take 3
// bytes each, indexed by the same kBoxIndex.
constexpr Ps1Address kTourBoxes = 0x8010CA7C, kWeightRows = 0x8010CA9C;
// One pair of bytes for the whole overlay, not kept per record: a second talk begun before the
// first ends would overwrite the saved camera.
constexpr Ps1Address kSavedCameraBlend = 0x80111D60, kSavedCameraBase = 0x80111D64;
constexpr Ps1Address kScratchHeadTurn = 0x1F800132;
constexpr u32 kFlags = 0x348, kRandom = 0x34A, kCountdown = 0x34C, kCountdownB = 0x34E, kNearValue = 0x350,
              kTimer = 0x352, kAim = 0x354, kResult = 0x35C, kSight = 0x36C, kBoxTarget = 0x37C, kBoxIndex = 0x384,
              kHeadTurn = 0x386;
// The two life bits are read together: a live record has both (0x06), a defeated one has 0x04
// alone. Testing kDefeated by itself is therefore also true for a live one.
constexpr u16 kFinished = 0x01, kLifeBits = 0x06, kDefeated = 0x04, kHittable = 0x08, kSelectable = 0x10,
              kTurnLeft = 0x40;
constexpr u32 kTurnRate = 0x64, kSpeed = 0x44, kWanted = 0xAC, kRunning = 0xAD;
// CameraRecord words the talk's close camera sets.
constexpr u32 kCamBlend = 0x02, kCamBase = 0x03, kCamDistance = 0x0C, kCamPitch = 0x14, kCamHoldDistance = 0x30,
              kCamHoldYaw = 0x34, kCamHoldPitch = 0x38, kCamPoint = 0x78;
// Holds the address of the selected record; the talk writes 0 to drop the selection.
constexpr u32 kPlayerSelected = 0x184;
constexpr u8 kPlayerTalking = 0x80;

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
u16 flags(Ps1Address r) { return ps1_r16(r + kFlags); }
void set_bits(Ps1Address r, u16 b) { ps1_w16(r + kFlags, c_u16(flags(r) | b)); }
void clear_bits(Ps1Address r, u16 b) { ps1_w16(r + kFlags, c_u16(flags(r) & ~b)); }
void finish(Ps1Address r) { set_bits(r, kFinished); }
// Nothing starts here: the clip changes after the mode routine, when St04_step_kind_13 finds
// kWanted different from kRunning.
void want(Ps1Address r, i32 clip) { wb(r, kWanted, clip); }
u8 rec_step(Ps1Address r) { return rb(r, kRecStep); }
void set_rec_step(Ps1Address r, i32 s) { wb(r, kRecStep, s); }
i16 countdown(Ps1Address r) { return h16(r + kCountdown); }
void set_countdown(Ps1Address r, i32 v) { ps1_w16(r + kCountdown, c_u16(v)); }
// One frame off the countdown: its new value.
i16 tick(Ps1Address r) {
  // Callers test for a value below 0, so a start of n runs out on tick n + 1: 19 lasts 20 ticks.
  // The signed read makes that test work.
  set_countdown(r, c_sub(countdown(r), 1));
  return countdown(r);
}
// Drawn once per frame before the mode routine, so repeated reads within a frame give the same
// number.
u16 random_word(Ps1Address r) { return ps1_r16(r + kRandom); }
void head_turn_by(Ps1Address r, i32 d) { ps1_w16(r + kHeadTurn, c_u16(c_add(h16(r + kHeadTurn), d))); }
void yaw_by(Ps1Address r, i32 d) { ps1_w16(r + 0x56, c_u16(c_add(h16(r + 0x56), d))); }
bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
bool selected(Ps1Address r) { return ps1_r32(kPlayerRecordAddr + kPlayerSelected) == r; }

// One step toward the point at the record's turn rate (or `limit`): the step.
i32 turn_toward(Ps1Address r, Ps1Address point, i32 limit) {
  const i16 yaw = h16(r + 0x56);
  const i32 s = func_80031BEC(r + 0x14, point, yaw, limit);
  ps1_w16(r + 0x56, c_u16(c_angle(c_add(yaw, s))));
  return s;
}
// One eighth of the angle still to turn, with 4096 units to the circle: a gap of 800 gives 100 per
// frame, about eight frames. A gap under 8 gives 0.
i32 rate_toward(Ps1Address r, Ps1Address point) {
  return c_sra(std::abs(func_80031BEC(r + 0x14, point, h16(r + 0x56), 2048)), 3);
}
// The target: the centre of tour box `index` (halves by arithmetic shift).
void box_centre(Ps1Address r, u32 index) {
  const Ps1Address b = kTourBoxes + 8 * index;
  ps1_w16(r + kBoxTarget, c_u16(c_add(h16(b), c_sra(h16(b + 4), 1))));
  ps1_w16(r + kBoxTarget + 2, 0);
  ps1_w16(r + kBoxTarget + 4, c_u16(c_add(h16(b + 2), c_sra(h16(b + 6), 1))));
}
// One unsigned compare per axis covers both edges: a position before the box gives a negative
// difference that turns huge. With x 100 and width 50, 100 to 149 are inside, 99 and 150 are not.
bool in_box(Ps1Address r, u32 index) {
  const Ps1Address b = kTourBoxes + 8 * index;
  const u32 dx = static_cast<u32>(c_sub(h16(r + 0x14), h16(b)));
  const u32 dz = static_cast<u32>(c_sub(h16(r + 0x18), h16(b + 2)));
  return dx < static_cast<u32>(static_cast<i32>(h16(b + 4))) && dz < static_cast<u32>(static_cast<i32>(h16(b + 6)));
}
// Has to run before anything moves the record: the tour compares the new floor height with the
// copy at 0x2E, which comes from 0x16.
void keep_previous(Ps1Address r) {
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
}

// The mode routines' shared frame: a selection starts the talk, the state
// runs, the timer counts down, and a finished state gives way to `next`.
template <class Next>
i32 mode_frame(Ps1Address r, Next next) {
  // Checked before the state call, so a selection cuts the current state short and the talk's
  // first step runs in this same frame.
  St04_start_face_player_message_when_bound(r);
  stg::call({kStates, 1}, rb(r, kRecState), r, "kind-13 state table");
  if (h16(r + kTimer) > 0) ps1_w16(r + kTimer, c_u16(h16(r + kTimer) - 1));
  // `next` still sees the state that finished. Clearing the steps afterwards makes the following
  // frame begin at step 0, even when `next` leaves the state unchanged, which simply repeats it.
  if (flags(r) & kFinished) {
    next(r);
    wb(r, kRecStep, 0);
    wb(r, kRecSubStep, 0);
    clear_bits(r, kFinished);
  }
  return 0;
}

}  // namespace

i32 St04_step_kind_13(Ps1Address r) {
  // Sampled before the mode routine runs, so a clip wanted during this frame shows up as a
  // difference below.
  wb(r, kRunning, rb(r, kWanted));
  keep_previous(r);
  // Puts back the base value, so the 0x7FFF stored by a hit does not last past the next step.
  ps1_w16(r + 0x15E, 0x4210);
  ps1_w16(r + kRandom, c_u16(psyq_rand()));
  stg::call({kModes, 1}, rb(r, kRecMode), r, "kind-13 mode table");
  // Against the running clip, so a mode routine that sets it to 255 restarts the clip.
  if (rb(r, kWanted) != rb(r, kRunning))
    Actor_anim_select_no_yaw_pose(r, rb(r, kWanted), 0);
  else
    Actor_anim_step_pose(r);
  // The scratch word is shared, so it is loaded right before the pose is built.
  ps1_w16(kScratchHeadTurn, ps1_r16(r + kHeadTurn));
  Actor_pose_build_yaw(r);
  // Comes after the pose so that the aim point is copied from this frame's position at 0x180. The
  // near value is read unsigned, which keeps it out of the upper half of the combined argument.
  if (flags(r) & kHittable) {
    for (u32 i = 0; i < 6; i += 2) ps1_w16(r + kAim + i, ps1_r16(r + 0x180 + i));
    func_800341BC(r + kAim, 32, 0, 0x8000, rb(r, 1), r + kResult, 0x04880000u | ps1_r16(r + kNearValue),
                  0x00800000u, 128);
  }
  func_8002C8CC(r, 48, 512, 0);
  func_80051B68(r, 1, -1, 0);
  // Cleared at the end of the step so that a hit already handled is not subtracted again next
  // frame; damage must be applied before this.
  ps1_w32(r + kResult, 0);
  return 0;
}

i32 St04_init_kind_13(Ps1Address r) {
  ps1_w16(r + 0x54, 0);
  ps1_w16(r + 0x58, 0);
  ps1_w8(r, c_u8(ps1_r8(r) | 2));
  ps1_w16(r + kTurnRate, 0);
  // The low three bits of the byte choose one of eight headings: 3 gives 1536.
  ps1_w16(r + 0x56, c_u16((rb(r, 0x0C) & 7) * 512));
  func_8002F9C4(r, r + kRecSubtype);
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x158 + 2 * i, 512);
  // 30 is 0x1E: both life bits, hittable and selectable.
  ps1_w16(r + kFlags, 30);
  // Clears four neighbouring halfwords: kCountdown, kCountdownB, kNearValue and kTimer.
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + kCountdown + i, 0);
  ps1_w32(r + kResult, 0);
  Chase_init(r + kSight, 0, -96);
  ps1_w16(r + kBoxIndex, 0);
  // Two lookups: the global holds the address of a table of pointers, and the byte at 0x02 picks
  // the parameter record.
  const Ps1Address params = ps1_r32(ps1_r32(kKindParamTable20) + 4u * rb(r, 0x02));
  const u8 life = ps1_r8(params + offsetof(KindParamRecord, hit_points));
  // 0x6E is the life that hits reduce; 0xB2 later receives the life from just before the latest
  // hit.
  ps1_w16(r + 0x6E, life);
  ps1_w16(r + 0xB0, life);
  ps1_w16(r + 0xB2, life);
  ps1_w32(r + 0x78, kProbe);
  ps1_w32(r + 0x10, kAnims);
  struct Start {
    u8 mode, state, clip;
  };
  // Indexed by subtype: 0 tours the boxes, 1 idles on the countdown, 2 starts in the idle clip
  // chain. A subtype of 3 or more keeps the mode, state and clip it already has.
  static constexpr Start kStarts[3] = {{1, 2, 1}, {5, 0, 0}, {4, 3, 0}};
  if (rb(r, kRecSubtype) < 3) {
    const Start& s = kStarts[rb(r, kRecSubtype)];
    wb(r, kRecMode, s.mode);
    wb(r, kRecState, s.state);
    want(r, s.clip);
    func_800322A8(r, s.clip, 0);
  }
  ps1_w16(r + 0x15E, 0x4210);
  return 0;
}

i32 St04_start_face_player_message_when_bound(Ps1Address r) {
  // kSelectable is dropped below because the player's selection keeps pointing at this record
  // during the talk; without that, the talk would restart at step 0 each frame. The talk's last
  // step gives the bit back.
  if ((flags(r) & kSelectable) == 0 || !selected(r)) return 0;
  wb(r, kRecSubStep, 0);
  wb(r, kRecState, 1);
  wb(r, kRecStep, 0);
  player().control_flags |= kPlayerTalking;
  clear_bits(r, kSelectable);
  return 1;
}

i32 Stg_pick_weighted_branch(Ps1Address r) {
  const Ps1Address row = kWeightRows + 3u * ps1_r16(r + kBoxIndex);
  // A draw from 0 to 15 against running sums: weights 4, 6, 6 give idle for 0 to 3, a left turn
  // for 4 to 9, a right turn for 10 to 15. If the sum is below 16, the leftover draws keep the
  // state, which then repeats.
  const i32 n = random_word(r) & 15;
  const i32 a = ps1_r8(row), b = a + ps1_r8(row + 1), c = b + ps1_r8(row + 2);
  if (n < a) {
    wb(r, kRecState, 3);
  } else if (n < b) {
    set_bits(r, kTurnLeft);
    wb(r, kRecState, 5);
  } else if (n < c) {
    clear_bits(r, kTurnLeft);
    wb(r, kRecState, 5);
  }
  return 0;
}

i32 St04_step_actor_action_dispatch(Ps1Address r) {
  // The tour follows itself, with the next box. After a talk the person first turns back toward
  // the tour point (4), then walks on (2).
  return mode_frame(r, [](Ps1Address x) {
    const u8 s = rb(x, kRecState);
    if (s == 2 || s == 4) wb(x, kRecState, 2);
    else if (s == 1) wb(x, kRecState, 4);
  });
}
i32 St04_step_sentinel_gate_dispatch(Ps1Address r) {
  // Alternates idling with quarter-turn walks: a walk (5) leads to the idle chain (3), and the
  // idle chain or the turn after a talk draws the next branch.
  return mode_frame(r, [](Ps1Address x) {
    const u8 s = rb(x, kRecState);
    if (s == 1) wb(x, kRecState, 4);
    else if (s == 3 || s == 4) Stg_pick_weighted_branch(x);
    else if (s == 5) wb(x, kRecState, 3);
  });
}
i32 St04_step_actor_action_dispatch_reset(Ps1Address r) {
  // Any finished state, the talk included, falls back to the countdown.
  return mode_frame(r, [](Ps1Address x) { wb(x, kRecState, 0); });
}
i32 St04_defer_record_3C0_free_6BCC(Ps1Address r) {
  func_80031824(r);
  return 0;
}

i32 St04_step_countdown_flag(Ps1Address r) {
  if (rec_step(r) == 0) {
    want(r, 0);
    ps1_w16(r + kNearValue, 0);
    // Runs out on the 30th tick, the first of which comes a frame after this set-up.
    set_countdown(r, 29);
    set_rec_step(r, 1);
  } else if (rec_step(r) == 1 && tick(r) < 0) {
    finish(r);
  }
  return 0;
}

i32 St04_step_face_player_message(Ps1Address r) {
  const Ps1Address c = kCameraRecordAddr;
  switch (rec_step(r)) {
    case 0: {
      set_rec_step(r, 1);
      want(r, 1);
      ps1_w16(r + kTurnRate, c_u16(rate_toward(r, kPlayerPosAddr)));
      // The talk can interrupt a quarter turn, which would leave the head turned.
      ps1_w16(r + kHeadTurn, 0);
      // Saved before the writes below replace them; step 3 restores both.
      ps1_w8(kSavedCameraBlend, rb(c, kCamBlend));
      ps1_w8(kSavedCameraBase, rb(c, kCamBase));
      player().flags &= c_u8(~2);
      wb(c, kCamBlend, 0x10);
      wb(c, kCamBase, 0xF0);
      for (u32 a = 0; a < 3; ++a) ps1_store<i32>(c + kCamPoint + 4 * a, h16(r + 0x180 + 2 * a));
      ps1_store<i32>(c + kCamHoldDistance, 256);
      // Bearing from the player to this record plus half a circle.
      ps1_store<i32>(c + kCamHoldYaw, c_add(Bearing_between_svec(kPlayerPosAddr, r + 0x14), 2048));
      ps1_store<i32>(c + kCamHoldPitch, ps1_load<i32>(c + kCamPitch));
      break;
    }
    case 1: {
      if (rb(c, kCamBlend) > 0) wb(c, kCamBlend, rb(c, kCamBlend) - 1);
      const i32 s = turn_toward(r, kPlayerPosAddr, h16(r + kTurnRate));
      if (s == 0 && rb(c, kCamBlend) == 1) {
        set_rec_step(r, 2);
        want(r, 8);
        func_80053A08(0, rb(r, 0x0D));
        set_countdown(r, 120);
      }
      break;
    }
    case 2:
      if (tick(r) < 0) {
        // 255 differs from the wanted clip 8, so the comparison after the mode routine starts clip
        // 8 over.
        wb(r, kRunning, 255);  // the talk clip starts again
        set_countdown(r, 120);
      }
      if (!window0_open()) set_rec_step(r, 3);
      break;
    case 3:
      // Climbs back to 16 one per frame; control and the saved camera bytes return on the frame
      // after it gets there.
      if (rb(c, kCamBlend) < 16) {
        wb(c, kCamBlend, rb(c, kCamBlend) + 1);
        break;
      }
      player().control_flags &= c_u8(~kPlayerTalking);
      wb(c, kCamBlend, ps1_r8(kSavedCameraBlend));
      wb(c, kCamBase, ps1_r8(kSavedCameraBase));
      player().flags |= 2;
      // The selection must be gone once kSelectable is set again, or the next frame would open the
      // same talk.
      ps1_w32(kPlayerRecordAddr + kPlayerSelected, 0);
      set_bits(r, kFinished | kSelectable);
      ps1_store<i32>(c + kCamHoldDistance, ps1_load<i32>(c + kCamDistance));
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_step_waypoint_box_tour(Ps1Address r) {
  // Read once, so the arrival test uses the box that was aimed at even though the index advances
  // below.
  const u32 index = ps1_r16(r + kBoxIndex);
  if (rec_step(r) == 0) {
    set_rec_step(r, 1);
    ps1_w16(r + kSpeed, 49);
    want(r, 1);
    box_centre(r, index);
    ps1_w16(r + kNearValue, 0);
    return 0;
  }
  if (rec_step(r) != 1) return 0;
  turn_toward(r, r + kBoxTarget, 8);
  func_8002FEA4(r, h16(r + kSpeed), 0, 0);
  const u32 hit = func_8004B414(r);
  const i32 y = func_80048E6C(r), before = h16(r + 0x2E);
  // A floor change of more than 32 in either direction counts as a ledge: the old height is put
  // back and the person turns around. This frame skips the arrival test.
  if (std::abs(c_sub(y, before)) > 32) {
    ps1_w16(r + 0x16, c_u16(before));
    ps1_w32(r + 0x20, static_cast<u32>(c_sll(before, 16)));
    yaw_by(r, 2048);
    return 0;
  }
  ps1_w16(r + 0x16, c_u16(y));
  ps1_w32(r + 0x20, static_cast<u32>(c_sll(y, 16)));
  // Half a turn away from the obstacle; later frames steer back to the box by up to 8 units each.
  if (hit & 0xF00) yaw_by(r, 2048);
  if (in_box(r, index)) {
    finish(r);
    // Cycles 0, 1, 2, 3, 0; the compare also brings a larger index back to 0.
    ps1_w16(r + kBoxIndex, c_u16(index >= 3 ? 0 : index + 1));
  }
  return 0;
}

i32 St04_step_anim_chain_10_11_17(Ps1Address r) {
  switch (rec_step(r)) {
    case 0:
      want(r, 16);
      ps1_w16(r + kNearValue, 0);
      set_countdown(r, 19);
      set_rec_step(r, 1);
      break;
    case 1:
      if (tick(r) >= 0) break;
      want(r, 17);
      set_rec_step(r, 2);
      // Draws 0 to 3 give -1, 22, 45 or 68, so clip 17 runs for 0, 23, 46 or 69 ticks. At -1 the
      // request for clip 17 is replaced before the animation code sees it.
      set_countdown(r, c_sub(c_mul(random_word(r) & 3, 23), 1));
      if (countdown(r) >= 0) break;
      // No clip 17 this time: straight on to clip 23.
      want(r, 23);
      set_countdown(r, 19);
      set_rec_step(r, 3);
      break;
    case 2:
      if (tick(r) >= 0) break;
      want(r, 23);
      set_countdown(r, 19);
      set_rec_step(r, 3);
      break;
    case 3:
      if (tick(r) < 0) finish(r);
      break;
    default:
      break;
  }
  return 0;
}

i32 Stg_step_face_tour_waypoint(Ps1Address r) {
  if (rec_step(r) == 0) {
    set_rec_step(r, 1);
    want(r, 1);
    // Other subtypes have no tour, so they face a point 256 units toward lower z from where they
    // stand.
    if (rb(r, kRecSubtype) != 0) {
      ps1_w16(r + kBoxTarget, ps1_r16(r + 0x14));
      ps1_w16(r + kBoxTarget + 2, ps1_r16(r + 0x16));
      ps1_w16(r + kBoxTarget + 4, c_u16(c_sub(h16(r + 0x18), 256)));
    } else {
      box_centre(r, ps1_r16(r + kBoxIndex));
    }
    ps1_w16(r + kTurnRate, c_u16(rate_toward(r, r + kBoxTarget)));
    ps1_w16(r + kNearValue, 0);
    // The turn below also runs on this set-up frame, so seven more make eight turns at one eighth
    // of the angle. A gap of 803 gives 8 times 100, leaving 3.
    set_countdown(r, 7);
  } else if (rec_step(r) == 1) {
    const i16 before = countdown(r);
    set_countdown(r, c_sub(before, 1));
    // Tests the value before the decrement, unlike the users of tick, so 7 means seven frames.
    if (before == 1) finish(r);
  }
  turn_toward(r, r + kBoxTarget, h16(r + kTurnRate));
  return 0;
}

i32 St04_step_quarter_turn_hit_check(Ps1Address r) {
  const bool left = (flags(r) & kTurnLeft) != 0;
  const i32 sweep = left ? -11 : 11;
  switch (rec_step(r)) {
    case 0:
      set_rec_step(r, 1);
      // Snaps the yaw to a multiple of 256 with 16 units of tolerance below it: 1010 becomes 1024,
      // but 1000 becomes 768.
      ps1_w16(r + 0x56, c_u16(c_add(h16(r + 0x56), 16) & 0xF00));
      ps1_w16(r + kNearValue, 0);
      set_countdown(r, 38);
      want(r, left ? 18 : 19);
      // This step plus 38 more while the countdown stays at 0 or above make 39 times 11, or 429.
      head_turn_by(r, sweep);
      break;
    case 1:
      if (tick(r) >= 0) {
        head_turn_by(r, sweep);
        break;
      }
      yaw_by(r, left ? 1024 : -1024);
      // The same angle the sweep reached, kept within one circle: 429 to the right, 4096 - 429 =
      // 3667 to the left. Change the sweep or the countdown and these must follow.
      ps1_w16(r + kHeadTurn, left ? 3667 : 429);
      set_rec_step(r, 2);
      want(r, 20);
      ps1_w16(r + kSpeed, 38);
      // Gives 32, 64, 96 or 128. The first move happens in this same frame through the
      // fallthrough, so 32 means 33 moves unless a wall ends the walk.
      set_countdown(r, c_mul(c_add(random_word(r) & 3, 1), 32));
      ps1_w16(r + kCountdownB, ps1_r16(r + kCountdown));
      [[fallthrough]];
    case 2: {
      func_8002FEA4(r, h16(r + kSpeed), 0, 0);
      const u32 hit = func_8004B414(r);
      const bool ended = tick(r) < 0, wall = (hit & 0xF00) != 0;
      if (ended || wall) {
        set_rec_step(r, 3);
        // 39 steps back at 11 undo the 429 exactly.
        set_countdown(r, 39);
        // Not a tour box here: it selects the weight row for the next draw. 0 is a walk that ran
        // its length, 1 a wall after a left turn, 2 a wall after a right turn.
        ps1_w16(r + kBoxIndex, wall ? (left ? 1 : 2) : 0);
        // The opposite clip turns the person back; step 3 then undoes the quarter turn in the yaw.
        want(r, left ? 19 : 18);
      }
      break;
    }
    case 3:
      if (tick(r) >= 0) {
        head_turn_by(r, -sweep);
        break;
      }
      want(r, 0);
      yaw_by(r, left ? -1024 : 1024);
      ps1_w16(r + kHeadTurn, 0);
      finish(r);
      break;
    default:
      break;
  }
  return 0;
}

i32 St04_apply_hit_damage(Ps1Address r) {
  const u32 hit = ps1_r32(r + kResult);
  // The low 24 bits are the damage, and at least one of the two bits in 0x18000000 must be set.
  // 0x08000005 takes 5: life 20 becomes 15, with 20 kept at 0xB2.
  if ((hit & 0x00FFFFFF) != 0 && (hit & 0x18000000) != 0) {
    ps1_w16(r + 0xB2, ps1_r16(r + 0x6E));
    const i32 life = c_sub(h16(r + 0x6E), static_cast<i32>(hit & 0x00FFFFFF));
    ps1_w16(r + 0x6E, c_u16(life));
    // Tested as a signed halfword, so life may go below zero: 3 minus 5 leaves -2 and counts as
    // defeated. The flags go from 0x1E to 0x1C.
    if (c_s16(life) <= 0) ps1_w16(r + kFlags, c_u16((flags(r) & ~kLifeBits) | kDefeated));
    ps1_w16(r + 0x15E, 0x7FFF);
  }
  return 1;
}

}  // namespace st04

PC_R4_OVL(st04, St04_step_kind_13, PLACEHOLDER)
PC_R4_OVL(st04, St04_init_kind_13, PLACEHOLDER)
PC_R4_OVL(st04, St04_start_face_player_message_when_bound, PLACEHOLDER)
PC_R4_OVL(st04, Stg_pick_weighted_branch, PLACEHOLDER)
PC_R4_OVL(st04, St04_step_actor_action_dispatch, PLACEHOLDER)
PC_R4_OVL(st04, St04_step_sentinel_gate_dispatch, PLACEHOLDER)
PC_R4_OVL(st04, St04_step_actor_action_dispatch_reset, PLACEHOLDER)
PC_R4_OVL(st04, St04_defer_record_3C0_free_6BCC, PLACEHOLDER)
PC_R4_OVL(st04, St04_step_countdown_flag, PLACEHOLDER)
PC_R4_OVL(st04, St04_step_face_player_message, PLACEHOLDER)
PC_R4_OVL(st04, Stg_step_waypoint_box_tour, PLACEHOLDER)
PC_R4_OVL(st04, St04_step_anim_chain_10_11_17, PLACEHOLDER)
PC_R4_OVL(st04, Stg_step_face_tour_waypoint, PLACEHOLDER)
PC_R4_OVL(st04, St04_step_quarter_turn_hit_check, PLACEHOLDER)
PC_R4_OVL(st04, St04_apply_hit_damage, PLACEHOLDER)
