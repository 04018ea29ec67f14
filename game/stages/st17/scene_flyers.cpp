// Stage overlay 0x17: the ships and props the air battle's scenes move: the
// flyby and entry ships, the descender over its eighteen points, the scene
// ship and the linked-points ship with their row tables, the depth, straight
// and roll movers and the small movers timed by the scene.
#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/stages/st17/air_battle.h"
#include "game/stages/st17/scene_cast.h"

namespace st17 {
namespace {

using stg::foe::b;
using stg::foe::h;
using stg::foe::set_b;
using stg::foe::set_h;
using stg::foe::set_w;
using stg::foe::w;

// Positions, speeds and angles are signed halfwords in the record. kZFx is different: it is a
// 32-bit word holding the depth shifted left by 16, so code that moves kZ and needs that word
// current must rewrite it.
constexpr u32 kX = 0x14, kY = 0x16, kZ = 0x18, kZFx = 0x24;
constexpr u32 kVelX = 0x44, kVelY = 0x46, kVelZ = 0x48, kAccY = 0x4E, kAccZ = 0x50;
constexpr u32 kPitch = 0x54, kYaw = 0x56, kRoll = 0x58;
// Four adjacent byte counters that each mover uses in its own way: as a frame count, a switch, a
// table index or a lap number. Check the mover's own use before sharing one.
constexpr u32 kCount = 0x0C, kCount2 = 0x0D, kIndex = 0x0E, kLap = 0x0F;
constexpr u32 kKeyframe = 0xA4, kWanted = 0xAC, kPlaying = 0xAD;
// Written to kPlaying so that it differs from the wanted clip number, which makes the next
// comparison start the clip even when the same number was already playing.
constexpr u8 kRestart = 0xFF;

constexpr Ps1Address kFlybyStates = 0x8011AEF0, kEntryStates = 0x8011BF78, kPointStates = 0x8011BED8;
constexpr Ps1Address kSceneShipModes = 0x8011BDBC, kAxisStates = 0x8011AEE4;

constexpr u8 kJointFlashKind = 26;
constexpr u32 kFlybyFlashes = 24;
constexpr u32 kSparkJoints = 9, kLinkedPointCount = 7, kEighteen = 18;

u32 t() { return ps1_r32(kSceneWorkAddr + 0x10); }
// The signed view is for sums that subtract from the clock; with t() a time before the subtracted
// value would wrap to a huge number.
i32 ts() { return static_cast<i32>(t()); }
u8 cue() { return ps1_r8(kSceneWorkAddr + 0x08); }
u8 sub_cue() { return ps1_r8(kSceneWorkAddr + 0x09); }
u16 f() { return frame_counter(); }
// The mask wraps any counter into the 64 entries, so callers can pass a free-running frame count
// or the scene clock directly.
i32 sine(u32 n) { return ps1_load<i16>(kSceneSineTable + 2 * (n & 63)); }

u8 mode(Ps1Address r) { return b(r, kRecMode); }
void set_mode(Ps1Address r, i32 m) { set_b(r, kRecMode, m); }
u8 state(Ps1Address r) { return b(r, kRecState); }
void set_state(Ps1Address r, i32 s) { set_b(r, kRecState, s); }
void add_h(Ps1Address r, u32 off, i32 d) { set_h(r, off, c_add(h(r, off), d)); }
void shown(Ps1Address r) { set_b(r, 0, b(r, 0) | 2); }
// True on one call only: it sets the step byte, and nothing here clears it again. Ask once per
// frame and keep the answer, because a second call in the same frame returns false.
bool first_frame(Ps1Address r) {
  if (b(r, kRecStep) != 0) return false;
  set_b(r, kRecStep, 1);
  return true;
}

void scale(Ps1Address r, i32 s) {
  for (u32 i = 0; i < 3; ++i) set_h(r, 0x158 + 2 * i, s);
  ps1_w16(r + 0x15E, 0x4210);
}
void own_model(Ps1Address r) { func_8002F9C4(r, 0); }
void subtype_model(Ps1Address r) { func_8002F9C4(r, r + kRecSubtype); }
void area_model(Ps1Address r) { Table_lookup_entry_alt(r, 0); }

// The pose at the current keyframe, with all three angles so rolls show.
void pose_yxz(Ps1Address r) {
  Actor_anim_unpack_pose(r);
  Actor_pose_build_yxz(r);
}
// The requested clip started at `from` when it is not the one playing, else
// the playing one advanced.
void run_clip(Ps1Address r, i32 from) {
  // kPlaying must be updated along with the start. Otherwise the two bytes would still differ on
  // the next frame and the clip would restart every time instead of advancing.
  if (b(r, kWanted) != b(r, kPlaying)) {
    func_800322A8(r, b(r, kWanted), from);
    set_b(r, kPlaying, b(r, kWanted));
  } else {
    func_80032488(r);
  }
}
// Starts the clip unconditionally and writes kPlaying but not kWanted. If kWanted names another
// clip, the next run_clip switches to that one.
void start_clip(Ps1Address r, i32 n, i32 from) {
  func_800322A8(r, n, from);
  set_b(r, kPlaying, n);
}
// The clip advanced one frame with a root built from all three angles.
void step_clip_yxz(Ps1Address r) {
  Actor_anim_step_pose(r);
  Actor_pose_build_yxz(r);
}

// Slots are consecutive words from +0x24 of the scene work, so slot 2 is at +0x2C and slot 31 at
// +0xA0.
Ps1Address scene_slot(u32 n) { return kSceneWorkAddr + 0x24 + 4 * n; }

// Offsets (8-byte rows of i16 x, y, z) turned by `m` and added to the
// record's position, written as 8-byte points.
void place_points(Ps1Address r, const GteMatrix& m, Ps1Address offsets, Ps1Address out, u32 n) {
  for (u32 i = 0; i < n; ++i) {
    const GteVectorShort o = ps1_load<GteVectorShort>(offsets + 8 * i);
    GteVectorShort turned{};
    ApplyMatrixSV(&m, &o, &turned);
    for (u32 a = 0; a < 3; ++a) {
      const i16 c = a == 0 ? turned.vx : a == 1 ? turned.vy : turned.vz;
      set_h(out + 8 * i, 2 * a, c_add(h(r, kX + 2 * a), c));
    }
  }
}
GteMatrix yxz_matrix(Ps1Address r) {
  const GteVectorShort angles{h(r, kPitch), h(r, kYaw), h(r, kRoll), 0};
  GteMatrix m{};
  RotMatrixYXZ(&angles, &m);
  return m;
}

// A row table, or 0 when the class-0x40 pool was full.
Ps1Address row_table(Ps1Address owner, i32 type, Ps1Address points) {
  return static_cast<Ps1Address>(St17_alloc_kind_effect(owner, type, static_cast<i32>(points)));
}

// The depth movers: past base + step x n the mover closes in at 4n - 20 a
// frame; short of it a closing speed brakes by 8 a frame to a stop.
void depth_move(Ps1Address r, i32 base, i32 step) {
  const i32 n = b(r, kCount);
  i32 v = h(r, kVelZ);
  if (n >= 5) {
    add_h(r, kZ, v);
  } else if (h(r, kZ) > c_add(base, c_mul(step, n))) {
    v = 4 * n - 20;
    set_h(r, kVelZ, v);
    add_h(r, kZ, v);
  } else if (v <= -8) {
    v += 8;
    set_h(r, kVelZ, v);
    add_h(r, kZ, v);
  } else if (v < 0) {
    set_h(r, kVelZ, 0);
  } else {
    add_h(r, kZ, v);
  }
  // The 32-bit depth is refreshed in every branch, even when the ship stands still, so it agrees
  // with kZ after each call.
  ps1_w32(r + kZFx, static_cast<u32>(c_sll(h(r, kZ), 16)));
}
// Shared by two ships that differ in model binding and spacing. Setup falls through into the first
// move, and the restart value in kPlaying makes run_clip start clip 0 in that same frame. kCount
// is only read here, so the depth is chosen by whoever writes it.
i32 depth_mover(Ps1Address r, void (*bind)(Ps1Address), i32 base, i32 step) {
  keep_previous_pose(r);
  if (mode(r) == 0) {
    set_b(r, 0, b(r, 0) | 0x42);
    bind(r);
    set_b(r, kWanted, 0);
    set_b(r, kPlaying, kRestart);
    set_mode(r, 1);
    scale(r, 0xC00);
    ps1_w32(r + 0x78, 0);
    set_h(r, kVelZ, 0);
    set_state(r, 0);
  }
  depth_move(r, base, step);
  run_clip(r, 0);
  return 0;
}

void queue_contact(Ps1Address r) { func_80051B68(r, 1, -1, 0); }

}  // namespace

// ---- the flyby ship ----

i32 St17_spawn_flyby_fx_set_18(Ps1Address r) {
  for (u32 j = 0; j < kFlybyFlashes; ++j) {
    const Ps1Address e = func_80031618();
    // With no free record this index is skipped, not retried. The others keep their own j in byte
    // 0x0D, so a shortage leaves gaps without renumbering the rest.
    if (e == 0) continue;
    set_b(e, 0, 1);
    set_b(e, 2, kJointFlashKind);
    set_b(e, kRecSubtype, 1);
    set_b(e, 0x0C, b(r, 1));
    set_b(e, 0x0D, static_cast<i32>(j));
  }
  return 0;
}

// The scene cue picks the state that St17_step_flyby_actor dispatches on from the next frame. Cue
// 0 and unlisted cues share state 1, but cue 0 also starts with a roll of 32; cues 5 and 7 spawn
// the flashes as well.
i32 St17_init_flyby_actor(Ps1Address r) {
  shown(r);
  switch (cue()) {
    case 0:
      set_h(r, kRoll, 32);
      set_state(r, 1);
      break;
    case 5:
      St17_spawn_flyby_fx_set_18(r);
      set_state(r, 2);
      break;
    case 7:
      St17_spawn_flyby_fx_set_18(r);
      set_state(r, 3);
      break;
    case 10:
      set_h(r, kRoll, 64);
      set_state(r, 4);
      break;
    default:
      set_state(r, 1);
      break;
  }
  set_position(r, 0, -8000, 0);
  subtype_model(r);
  scale(r, 512);
  start_clip(r, 0, 0);
  return 0;
}

i32 St17_step_flyby_actor(Ps1Address r) {
  // The old pose is kept before the state function moves the ship, and the new one is built after
  // it, so this frame's position and roll show without a frame's delay.
  keep_previous_pose(r);
  stg::call({kFlybyStates, 1}, state(r), r, "flyby state table");
  pose_yxz(r);
  return 0;
}

i32 St17_step_flyby_bob_and_roll(Ps1Address r) {
  // The shift rounds towards minus infinity: an entry of 1023 adds 0, while -1 adds -1. The bob
  // follows the frame counter; the roll below follows the scene clock, so its phase restarts with
  // the scene, and it needs a non-zero kCount.
  add_h(r, kY, sine(f()) >> 10);
  if (b(r, kCount) != 0) add_h(r, kRoll, -(sine(t()) >> 10));
  return 0;
}

i32 St17_step_flyby_bob_and_rock(Ps1Address r) {
  const u32 n = t();
  // kCount serves as a switch: the ship rocks from 10 to 24, 40 to 59 and 70 to 89 on the scene
  // clock. The tests are for equality, so a clock value that is jumped over leaves the switch as
  // it was.
  if (n == 10 || n == 40 || n == 70) set_b(r, kCount, b(r, kCount) + 1);
  if (n == 25 || n == 60 || n == 90) set_b(r, kCount, 0);
  add_h(r, kY, sine(f()) >> 10);
  if (b(r, kCount) != 0) add_h(r, kRoll, ps1_load<i16>(kRockTable + 2 * (f() & 3u)));
  return 0;
}

i32 St17_step_flyby_right_turn(Ps1Address r) {
  // With the clock rising by one a frame from 0, the roll falls by 96 over 24 frames, then climbs
  // by 192 over the next 32, ending 96 above its start. X gains 320 during the climb and then
  // moves at a steady 20.
  if (t() < 24) {
    add_h(r, kRoll, -4);
  } else if (t() < 56) {
    add_h(r, kRoll, 6);
    add_h(r, kX, 10);
  } else {
    add_h(r, kX, 20);
  }
  return 0;
}

i32 St17_step_flyby_right_then_back(Ps1Address r) {
  if (t() < 100) {
    add_h(r, kX, 16);
  } else if (t() < 124) {
    add_h(r, kRoll, -4);
    add_h(r, kX, 8);
  } else {
    add_h(r, kZ, -48);
  }
  return 0;
}

i32 St17_step_flyby_back_with_level_rotation(Ps1Address r) {
  if (first_frame(r)) {
    // One word write sets both halfwords: the low half makes X 0 and the high half, 0xF830, makes
    // Y -2000. The return keeps this exact placement for one frame before the ship starts moving.
    ps1_w32(r + kX, 0xF8300000);
    set_h(r, kZ, -1232);
    set_h(r, kRoll, 0);
    set_h(r, kPitch, 0);
    return 0;
  }
  add_h(r, kZ, -32);
  return 0;
}

i32 St17_step_flyby_left_exit(Ps1Address r) {
  // Unlike the previous state, placement falls through, so the first motion step is applied in the
  // same frame. Later, 24 frames of +3 and 32 of -6 leave the roll 120 below its start.
  if (first_frame(r)) {
    set_h(r, kX, 0);
    set_h(r, kY, -8000);
    set_h(r, kZ, -7000);
  }
  if (t() < 110) {
    add_h(r, kY, sine(f()) >> 10);
  } else if (t() < 134) {
    add_h(r, kRoll, 3);
  } else if (t() < 166) {
    add_h(r, kRoll, -6);
    add_h(r, kX, -10);
  } else {
    add_h(r, kX, -25);
  }
  return 0;
}

// ---- the entry ship ----

i32 St17_init_actor_at_entry_position(Ps1Address r) {
  shown(r);
  u32 place = 0;
  switch (cue()) {
    case 9:
      place = 1;
      break;
    case 10:
      place = 2;
      set_h(r, kRoll, 48);
      break;
    case 0:
      set_h(r, kYaw, -48);
      set_h(r, kRoll, 64);
      set_b(r, kCount, 0);
      break;
    default:
      break;
  }
  const Ps1Address row = kEntryPlaces + 8 * place;
  set_position(r, ps1_load<i16>(row), ps1_load<i16>(row + 2), ps1_load<i16>(row + 4));
  set_state(r, static_cast<i32>(place + 1));
  subtype_model(r);
  scale(r, 0xC00);
  start_clip(r, 0, 0);
  return 0;
}

i32 St17_step_entry_actor(Ps1Address r) {
  keep_previous_pose(r);
  stg::call({kEntryStates, 1}, state(r), r, "entry ship state table");
  pose_yxz(r);
  return 0;
}

i32 St17_step_entry_actor_x_by_f0C_mode(Ps1Address r) {
  switch (b(r, kCount)) {
    case 1:
      // The speed drops by 15 for each full 20 frames after 390: 110 at 390, still 110 at 409, 95
      // at 410. The division truncates towards zero, so 371 to 389 also give 110. From 550 the
      // result is negative and the ship moves back.
      add_h(r, kX, c_add(c_mul(c_div(c_sub(ts(), 390), -20), 15), 110));
      break;
    case 2:
      add_h(r, kX, 8);
      add_h(r, kRoll, -1);
      break;
    default:
      break;
  }
  return 0;
}

i32 St17_step_entry_actor_right_roll_until_30(Ps1Address r) {
  // Over clock values 0 to 47 this adds 96 to the roll and 240 to X; after that the roll is held
  // and X goes at 24 a frame.
  if (t() < 48) {
    add_h(r, kRoll, 2);
    add_h(r, kX, 5);
  } else {
    add_h(r, kX, 24);
  }
  return 0;
}

i32 St17_step_entry_actor_right_then_bob(Ps1Address r) {
  if (t() < 100) {
    add_h(r, kX, 40);
  } else if (t() < 140) {
    add_h(r, kRoll, -2);
    add_h(r, kX, 12);
  } else {
    // The shift is one larger than in the flyby states, so the bob is about half as deep for the
    // same table entry.
    add_h(r, kY, sine(f()) >> 11);
  }
  return 0;
}

i32 St17_place_above_origin_and_step_negative_z(Ps1Address r) {
  if (first_frame(r)) {
    // A single word write gives X 0 and, from the high half 0xF448, Y -3000.
    ps1_w32(r + kX, 0xF4480000);
    set_h(r, kRoll, 0);
    set_h(r, kZ, -48);
    return 0;
  }
  add_h(r, kZ, -48);
  return 0;
}

// ---- the descender over its eighteen points ----

i32 St17_transform_18_model_points(Ps1Address r) {
  // The matrix is scaled in place after the rotation is built, so the offsets are both turned and
  // sized before the position is added. ScaleMatrix takes 4096 as one.
  GteMatrix m = yxz_matrix(r);
  const GteVectorLong s = ps1_load<GteVectorLong>(kPointScale);
  ScaleMatrix(&m, &s);
  place_points(r, m, kEighteenOffsets, r + kEighteenPointsAt, kEighteen);
  return 0;
}

i32 St17_step_state_and_transform_points(Ps1Address r) {
  keep_previous_pose(r);
  stg::call({kPointStates, 1}, mode(r), r, "eighteen-point mode table");
  // Runs after the mode function so the points match this frame's position and angles. They fill
  // 0x400 to 0x48F of the record, a range that overlaps the scene ship's work area at 0x440, so
  // one record cannot play both parts at once.
  St17_transform_18_model_points(r);
  return 0;
}

i32 St17_init_scene_descender(Ps1Address r) {
  area_model(r);
  set_b(r, kCount, 0);
  for (u32 a = 0; a < 3; ++a) set_h(r, kVelX + 2 * a, 0);
  scale(r, 0xC00);
  // The nine points of each side trail a row table; nothing keeps their
  // addresses: the tables live for the rest of the stage.
  row_table(r, 1, r + kEighteenPointsAt);
  // The second table starts 72 bytes on, at point 9, so each table has nine points of its own.
  // Both get an address inside this record, so the points must stay at that place.
  row_table(r, 1, r + kEighteenPointsAt + 8 * kEighteen / 2);
  start_clip(r, 0, 0);
  set_mode(r, 1);
  return 0;
}

i32 St17_tick_anim_until_scene_step_1(Ps1Address r) {
  if (sub_cue() == 1) {
    set_mode(r, 2);
    return 0;
  }
  func_80032488(r);
  return 0;
}

i32 St17_step_descend_until_scene_step_4(Ps1Address r) {
  if (sub_cue() == 4) {
    set_mode(r, 3);
    set_b(r, kCount, 0);
    return 0;
  }
  // The ship sinks while the sub-cue is 1 or 3 and holds its height at 2. kCount is not reset
  // between those cues, so the pitch gains at most 120 over both stretches together while the
  // descent goes on.
  if (sub_cue() == 1 || sub_cue() == 3) {
    add_h(r, kY, 8);
    if (b(r, kCount) < 120) {
      add_h(r, kPitch, 1);
      set_b(r, kCount, b(r, kCount) + 1);
    }
  }
  pose_yxz(r);
  return 0;
}

i32 St17_descender_tick_anim_pose_yxz(Ps1Address r) {
  pose_yxz(r);
  return 0;
}

// ---- the scene ship ----

i32 St17_copy_scene_actor_spark_points(Ps1Address r, Ps1Address work) {
  for (u32 j = 0; j < kSparkJoints; ++j)
    for (u32 a = 0; a < 3; ++a) set_h(work + 4 + 8 * j, 2 * a, h(r, 0x180 + 8 * (j + 1) + 2 * a));
  return 0;
}

i32 St17_init_scene_actor(Ps1Address r, Ps1Address, Ps1Address work) {
  shown(r);
  own_model(r);
  ps1_w32(r + 0x78, 0);
  set_h(r, kVelZ, 0);
  start_clip(r, 0, 0);
  set_h(r, kVelX, 768);
  // The result is stored even when it is 0, because the approach mode tests this word before
  // freeing. The points behind the address are filled later in the frame, once the pose exists.
  set_w(work, 0, row_table(r, 2, work + 4));
  set_mode(r, 1);
  set_state(r, 0);
  return 0;
}

i32 St17_step_scene_actor_approach(Ps1Address r, Ps1Address, Ps1Address work) {
  switch (state(r)) {
    case 0:
      if (sub_cue() == 0 && t() >= 60) func_8002FEA4(r, 256, 0, 0);
      if (sub_cue() == 1 && t() == 1) set_state(r, 1);
      break;
    case 1:
      // MENDED: a full class-0x40 pool gave no row table; freeing word 0
      // ended the run. Only a table the ship was given is freed.
      if (w(work, 0) != 0) Pool_defer_class40_free(w(work, 0));
      // Leaving this state at once is what keeps the free to a single call, since word 0 still
      // holds the old table address afterwards.
      set_state(r, 2);
      break;
    case 2:
      if (sub_cue() == 5) {
        set_mode(r, mode(r) + 1);
        // The state goes back to 0 with the mode change, since the next mode function counts its
        // own states from there.
        set_state(r, 0);
      }
      break;
    default:
      break;
  }
  return 0;
}

i32 St17_step_scene_actor_brake_and_descend(Ps1Address r, Ps1Address, Ps1Address) {
  switch (state(r)) {
    case 0:
      func_8002FEA4(r, h(r, kVelX), h(r, kVelY), 0);
      set_b(r, kCount, b(r, kCount) + 1);
      if (b(r, kCount) >= 32) {
        set_b(r, kCount, 0);
        set_state(r, 1);
      }
      break;
    case 1:
      // Over the 64 frames of this state the X speed loses 768, exactly the value set at init, so
      // it ends at 0. The Y speed falls by the same amount.
      add_h(r, kVelX, -12);
      add_h(r, kVelY, -12);
      set_b(r, kCount, b(r, kCount) + 1);
      if (b(r, kCount) == 16) set_b(r, kWanted, 5);
      if (b(r, kCount) >= 64) set_state(r, 2);
      break;
    case 2:
      start_clip(r, 4, 0);
      set_state(r, 3);
      break;
    case 3:
      set_h(r, kVelY, t() > 150 ? -1024 : 0);
      func_8002FEA4(r, h(r, kVelX), h(r, kVelY), 0);
      break;
    default:
      break;
  }
  return 0;
}

i32 St17_step_scene_actor(Ps1Address r) {
  using SceneShipMode = i32(Ps1Address, Ps1Address, Ps1Address);
  const Ps1Address work = r + kSceneShipWork;
  keep_previous_pose(r);
  game_table_fn<SceneShipMode>(kSceneShipModes, mode(r), "scene ship mode table", 1)(r, kSceneWorkAddr, work);
  // The mode function goes first so that a clip it asks for starts in the same frame. The spark
  // points are copied last, from the pose rows as they stand after the clip has run.
  run_clip(r, 0);
  St17_copy_scene_actor_spark_points(r, work);
  return 0;
}

// ---- the ship with seven linked points ----

i32 St17_init_stage_actor_and_link(Ps1Address r) {
  keep_previous_pose(r);
  switch (mode(r)) {
    case 0: {
      shown(r);
      own_model(r);
      for (u32 a = 0; a < 3; ++a) set_h(r, kVelX + 2 * a, 0);
      start_clip(r, 9, 0);
      // MENDED: with the class-0x40 pool full there is no table: the enable
      // bit was set on record 0 and slot 31 named it. The slot now stays
      // empty (0), as for a scene spawn that found its pool full.
      const Ps1Address table = row_table(r, 3, kLinkedPoints);
      if (table != 0) {
        set_b(table, 6, b(table, 6) | 0x20);
        ps1_w32(scene_slot(kLinkedTableSlot), table);
      }
      set_mode(r, 1);
      break;
    }
    case 1:
      func_80032488(r);
      break;
    case 3:
      set_h(r, kRoll, 40);
      pose_yxz(r);
      set_mode(r, 4);
      break;
    case 4:
      // Bit 3 of the clock flips every 8 frames, so the ship swings 80 one way and 80 back, with
      // no net roll over 16 frames.
      add_h(r, kRoll, (t() & 8) != 0 ? 10 : -10);
      if (t() == 90) {
        set_h(r, kVelX, -20);
        set_h(r, kVelY, 64);
        set_h(r, kVelZ, -320);
        set_h(r, kAccY, 4);
        set_h(r, kAccZ, -4);
        set_mode(r, 5);
      }
      pose_yxz(r);
      break;
    case 5:
      // The roll uses the depth speed from before this frame's change: at first (-4 - 320) >> 4
      // gives -21. The Y speed counts in sixteenths and is stepped before use, so 64 becomes 68
      // and moves the ship by 4.
      add_h(r, kRoll, (h(r, kAccZ) + h(r, kVelZ)) >> 4);
      add_h(r, kX, -20);
      add_h(r, kVelY, 4);
      add_h(r, kVelZ, -4);
      add_h(r, kY, h(r, kVelY) >> 4);
      add_h(r, kZ, 15);
      pose_yxz(r);
      break;
    default:
      break;
  }
  place_points(r, yxz_matrix(r), kLinkedOffsets, kLinkedPoints, kLinkedPointCount);
  return 0;
}

// ---- depth movers ----

i32 St17_step_actor_z_velocity_limit(Ps1Address r) { return depth_mover(r, &area_model, 7680, 1344); }
i32 St17_step_actor_depth_braking(Ps1Address r) { return depth_mover(r, &own_model, 7680, 944); }

// ---- straight movers ----

i32 St17_step_actor_positive_x_and_roll(Ps1Address r) {
  keep_previous_pose(r);
  switch (mode(r)) {
    case 0:
      shown(r);
      area_model(r);
      ps1_w32(r + 0x78, 0);
      set_b(r, kCount, 0);
      set_b(r, kCount2, 0);
      set_h(r, kVelX, -270);
      set_h(r, kVelZ, -270);
      // Wanted and playing clip are both made 1, so the later run_clip calls advance the clip from
      // frame 46 rather than starting it again.
      set_b(r, kWanted, 1);
      start_clip(r, 1, 46);
      set_mode(r, 1);
      break;
    case 2:
      add_h(r, kX, 12);
      run_clip(r, 46);
      break;
    case 4:
      // The turn and the speed-up have separate counters because they end at different times. From
      // zero counts the roll changes by -192 over 64 frames, while both speeds go from -270 to
      // -810 over 60 and then stay there.
      if (b(r, kCount) < 64) {
        add_h(r, kRoll, -3);
        set_b(r, kCount, b(r, kCount) + 1);
      }
      if (b(r, kCount2) < 60) {
        add_h(r, kVelX, -9);
        add_h(r, kVelZ, -9);
        set_b(r, kCount2, b(r, kCount2) + 1);
      }
      func_8002FEA4(r, h(r, kVelX), 0, h(r, kVelZ));
      step_clip_yxz(r);
      break;
    default:
      run_clip(r, 46);
      break;
  }
  queue_contact(r);
  return 0;
}

i32 St17_step_actor_positive_z_and_roll(Ps1Address r) {
  keep_previous_pose(r);
  switch (mode(r)) {
    case 0:
      shown(r);
      area_model(r);
      ps1_w32(r + 0x78, 0);
      set_h(r, kVelX, 0);
      set_h(r, kVelZ, 192);
      set_b(r, kWanted, 1);
      start_clip(r, 1, 46);
      set_mode(r, 1);
      break;
    case 1:
      run_clip(r, 46);
      break;
    case 2:
      func_8002FEA4(r, h(r, kVelX), 0, h(r, kVelZ));
      run_clip(r, 46);
      break;
    case 3:
      // From zero counts the roll gains 192 over 64 frames. Over 60 frames the X speed goes from 0
      // to -480 and the Z speed from 192 to 1152, bending the path to one side as it speeds up.
      if (b(r, kCount) < 64) {
        add_h(r, kRoll, 3);
        set_b(r, kCount, b(r, kCount) + 1);
      }
      if (b(r, kCount2) < 60) {
        add_h(r, kVelX, -8);
        add_h(r, kVelZ, 16);
        set_b(r, kCount2, b(r, kCount2) + 1);
      }
      func_8002FEA4(r, h(r, kVelX), 0, h(r, kVelZ));
      step_clip_yxz(r);
      break;
    default:
      break;
  }
  queue_contact(r);
  return 0;
}

i32 St17_step_actor_negative_x(Ps1Address r) {
  keep_previous_pose(r);
  switch (mode(r)) {
    case 0:
      shown(r);
      area_model(r);
      for (u32 i = 0x0C; i < 0x10; ++i) set_b(r, i, 0);
      ps1_w32(r + 0x78, 0);
      // A word write here clears the X and Y speeds together.
      ps1_w32(r + kVelX, 0);
      set_h(r, kVelZ, 0);
      start_clip(r, 0, 0);
      set_mode(r, 1);
      break;
    case 1: {
      add_h(r, kX, -5);
      ps1_w32(r + 0x1C, static_cast<u32>(c_sll(h(r, kX), 16)));
      // The slot is read again each frame and may be empty. The carry comes after X and its 32-bit
      // copy are updated, so the carried actor is given this frame's position.
      const Ps1Address carried = ps1_r32(scene_slot(2));
      if (carried != 0) Contact_carry_actor_pose(carried, r);
      run_clip(r, 0);
      break;
    }
    case 2:
      run_clip(r, 0);
      break;
    default:
      break;
  }
  return 0;
}

// ---- roll by cue and roll by table ----

i32 St17_step_scene_cued_actor_roll(Ps1Address r) {
  keep_previous_pose(r);
  // The mode is taken once at entry, and the cue test after the switch uses that copy. A mode set
  // inside the switch is therefore not tested against the cue byte until the next frame.
  const u8 m = mode(r);
  switch (m) {
    case 0:
      set_b(r, kRecSubtype, 1);
      subtype_model(r);
      // As a signed halfword this is -319, which mode 1 holds until the first cue.
      ps1_w16(r + kRoll, 0xFEC1);
      set_mode(r, 1);
      break;
    case 5:
      set_b(r, kRecSubtype, 0);
      subtype_model(r);
      // The swap frame turns by the same -171 as modes 4 and 6, so the spin does not pause while
      // the model changes.
      add_h(r, kRoll, -171);
      set_mode(r, 6);
      break;
    case 2:
      add_h(r, kRoll, 63);
      break;
    case 3:
      set_h(r, kRoll, 500);
      break;
    case 4:
    case 6:
      add_h(r, kRoll, -171);
      break;
    default:
      break;
  }
  // Modes 1-4 move on when the character's cue byte names the mode.
  if (m >= 1 && m <= 4 && ps1_r8(kRollCueByte) == m) set_mode(r, m + 1);
  pose_yxz(r);
  return 0;
}

i32 St17_step_table_roll_actor(Ps1Address r) {
  keep_previous_pose(r);
  auto roll_entry = [](u32 n) { return c_sub(ps1_load<i16>(kRollTable + 2 * n), 546); };
  switch (mode(r)) {
    case 0:
      shown(r);
      set_b(r, kRecSubtype, 1);
      subtype_model(r);
      set_b(r, kCount, 0);
      set_b(r, kCount2, 1);
      scale(r, 512);
      ps1_w32(r + 0x78, 0);
      set_b(r, kWanted, 0);
      set_b(r, kPlaying, kRestart);
      set_h(r, kRoll, roll_entry(56));
      set_b(r, kIndex, 57);
      set_b(r, kLap, 0);
      set_mode(r, 1);
      break;
    case 1: {
      const u8 used = b(r, kIndex);
      set_h(r, kRoll, roll_entry(used));
      set_b(r, kIndex, used + 1);
      const u8 lap = b(r, kLap);
      // The index starts at 57, so lap 0 uses entries 57 to 67, lap 1 uses 0 to 67 and the last
      // lap runs on to 102: 11 + 68 + 103 = 182 frames. The resets must follow the increment
      // above, as they replace the index it wrote.
      if (lap < 2 && used == 67) {
        set_b(r, kIndex, 0);
        set_b(r, kLap, lap + 1);
      } else if (lap == 2 && used == 102) {
        set_mode(r, 2);
      }
      break;
    }
    case 2:
      set_b(r, kWanted, 8);
      set_b(r, kCount, 0);
      // Clearing this switches the pose build at the end of the function from all three angles to
      // yaw alone, so the table's last roll no longer shows.
      set_b(r, kCount2, 0);
      set_mode(r, 3);
      break;
    case 3:
      if (b(r, kKeyframe) == 8) {
        set_b(r, kRecSubtype, 0);
        subtype_model(r);
        set_b(r, kCount, 8);
        scale(r, 512);
        ps1_w32(r + 0x78, 0);
        set_b(r, kWanted, 8);
        // Clip 8 is already the wanted clip, so only this value makes the selection below start it
        // afresh on the newly bound model.
        set_b(r, kPlaying, kRestart);
        set_mode(r, 4);
      }
      break;
    default:
      break;
  }
  if (b(r, kWanted) != b(r, kPlaying)) {
    Actor_anim_select_no_yaw_pose(r, b(r, kWanted), 0);
    set_b(r, kPlaying, b(r, kWanted));
  } else {
    Actor_anim_step_pose(r);
  }
  if (b(r, kCount2) != 0)
    Actor_pose_build_yxz(r);
  else
    Actor_pose_build_yaw(r);
  return 0;
}

// ---- simple movers ----

i32 St17_dispatch_axis_motion_phase(Ps1Address r) {
  keep_previous_pose(r);
  return stg::call({kAxisStates, 1}, state(r), r, "axis motion state table");
}

i32 St17_step_actor_axis_motion(Ps1Address r) {
  if (first_frame(r)) {
    subtype_model(r);
    start_clip(r, b(r, kRecSubtype), 0);
  }
  // kCount picks the axis and speed; 0 or anything above 3 leaves the actor in place. The first
  // frame falls through to here, so a count set beforehand acts at once.
  switch (b(r, kCount)) {
    case 1:
      add_h(r, kX, 1);
      break;
    case 2:
      add_h(r, kZ, -6);
      break;
    case 3:
      add_h(r, kZ, 2);
      break;
    default:
      break;
  }
  return 0;
}

namespace {
// The clip movers: model and clip by subtype on the first frame, then the
// clip runs while the record moves `dz` a frame.
i32 clip_mover(Ps1Address r, i32 dz) {
  keep_previous_pose(r);
  // The state byte marks setup as done, and the early return means neither the depth nor the clip
  // advances on the setup frame.
  if (state(r) == 0) {
    subtype_model(r);
    start_clip(r, b(r, kRecSubtype), 0);
    set_state(r, 1);
    return 0;
  }
  add_h(r, kZ, dz);
  func_80032488(r);
  return 0;
}
}  // namespace

i32 St17_init_and_step_model_clip(Ps1Address r) { return clip_mover(r, 0); }
i32 St17_init_and_step_model_negative_z(Ps1Address r) { return clip_mover(r, -24); }

i32 St17_init_timed_model_animation(Ps1Address r) {
  shown(r);
  own_model(r);
  start_clip(r, 1, 0);
  set_state(r, 1);
  return 0;
}

i32 St17_step_timed_model_animation(Ps1Address r) {
  // Clip 2 is started at 20 and again from its beginning at 80, and clip 3 at 100. Each start
  // takes the place of that frame's advance.
  if (t() == 20 || t() == 80)
    start_clip(r, 2, 0);
  else if (t() == 100)
    start_clip(r, 3, 0);
  else
    func_80032488(r);
  return 0;
}

i32 St17_dispatch_timed_model_animation_phase(Ps1Address r) {
  keep_previous_pose(r);
  // State 0 means not yet set up. The init sets state 1, so the timed step takes over from the
  // next frame and the clip's first frame is not skipped.
  return state(r) == 0 ? St17_init_timed_model_animation(r) : St17_step_timed_model_animation(r);
}

}  // namespace st17

// Each line ties one of the St17_ functions to its address in the st17 overlay. The helpers in the
// unnamed namespaces have no entry and are reached only through these functions.
PC_R4_OVL(st17, St17_init_flyby_actor, 0x80101534)
PC_R4_OVL(st17, St17_step_flyby_actor, 0x8010147C)
PC_R4_OVL(st17, St17_step_flyby_bob_and_roll, 0x80101630)
PC_R4_OVL(st17, St17_step_flyby_bob_and_rock, 0x801016B4)
PC_R4_OVL(st17, St17_step_flyby_right_turn, 0x801017A0)
PC_R4_OVL(st17, St17_step_flyby_right_then_back, 0x80101808)
PC_R4_OVL(st17, St17_step_flyby_back_with_level_rotation, 0x80101870)
PC_R4_OVL(st17, St17_step_flyby_left_exit, 0x801018BC)
PC_R4_OVL(st17, St17_spawn_flyby_fx_set_18, 0x80101990)
PC_R4_OVL(st17, St17_init_actor_at_entry_position, 0x8010F7DC)
PC_R4_OVL(st17, St17_step_entry_actor, 0x8010F724)
PC_R4_OVL(st17, St17_step_entry_actor_x_by_f0C_mode, 0x8010F944)
PC_R4_OVL(st17, St17_step_entry_actor_right_roll_until_30, 0x8010F9C8)
PC_R4_OVL(st17, St17_step_entry_actor_right_then_bob, 0x8010FA14)
PC_R4_OVL(st17, St17_place_above_origin_and_step_negative_z, 0x8010FAA0)
PC_R4_OVL(st17, St17_init_scene_descender, 0x8010F41C)
PC_R4_OVL(st17, St17_tick_anim_until_scene_step_1, 0x8010F4D4)
PC_R4_OVL(st17, St17_step_descend_until_scene_step_4, 0x8010F520)
PC_R4_OVL(st17, St17_descender_tick_anim_pose_yxz, 0x8010F5D0)
PC_R4_OVL(st17, St17_step_state_and_transform_points, 0x8010F35C)
PC_R4_OVL(st17, St17_transform_18_model_points, 0x8010F600)
PC_R4_OVL(st17, St17_init_scene_actor, 0x8010C014)
PC_R4_OVL(st17, St17_step_scene_actor, 0x8010BF20)
PC_R4_OVL(st17, St17_step_scene_actor_approach, 0x8010C0C0)
PC_R4_OVL(st17, St17_step_scene_actor_brake_and_descend, 0x8010C1C4)
PC_R4_OVL(st17, St17_copy_scene_actor_spark_points, 0x8010C30C)
PC_R4_OVL(st17, St17_init_stage_actor_and_link, 0x8010C36C)
PC_R4_OVL(st17, St17_step_actor_z_velocity_limit, 0x8010C6DC)
PC_R4_OVL(st17, St17_step_actor_depth_braking, 0x801050C8)
PC_R4_OVL(st17, St17_step_actor_positive_x_and_roll, 0x80100F10)
PC_R4_OVL(st17, St17_step_actor_positive_z_and_roll, 0x80101130)
PC_R4_OVL(st17, St17_step_actor_negative_x, 0x8010130C)
PC_R4_OVL(st17, St17_step_scene_cued_actor_roll, 0x80102B28)
PC_R4_OVL(st17, St17_step_table_roll_actor, 0x80102D3C)
PC_R4_OVL(st17, St17_dispatch_axis_motion_phase, 0x8010093C)
PC_R4_OVL(st17, St17_step_actor_axis_motion, 0x80100978)
PC_R4_OVL(st17, St17_init_and_step_model_clip, 0x80100828)
PC_R4_OVL(st17, St17_init_and_step_model_negative_z, 0x8010F23C)
PC_R4_OVL(st17, St17_dispatch_timed_model_animation_phase, 0x80102FD8)
PC_R4_OVL(st17, St17_init_timed_model_animation, 0x80103014)
PC_R4_OVL(st17, St17_step_timed_model_animation, 0x80103084)
