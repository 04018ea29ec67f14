// Stage overlay 0x05: the two downtown characters whose faces swap texture
// rows: the watching character (idle phases, its reaction to the companion's
// neighbour, the scripted phases, a dusty curve walk and its two-shot talk)
// and the scene-driven talking actor (frame-exact timelines and the mouth).
#include "game/stages/st05/downtown.h"
#include "game/stages/st05/st05.h"

namespace st05 {
namespace {

constexpr Ps1Address kPlayer = kPlayerRecordAddr;

// Watching character.
constexpr Ps1Address kWatcherModes = 0x80131A5C, kPhaseRows = 0x80131A70, kFaceRows = 0x80131B00;
// One face index word is shared by the watching character's steps, so it belongs to the overlay
// and not to the record. It picks a two-byte row in kFaceRows.
constexpr Ps1Address kWatcherData10 = 0x80131B04, kFaceIndex = 0x8013807C, kWatcherAddr = 0x80138088;
constexpr Ps1Address kActorPool = 0x8009F108;  // 16 class-0x20 records, 960 bytes apart
constexpr u8 kWatchedKind = 42;
// Byte offsets in the character's own record. The talking actor below uses some of the same
// offsets under other names, so a helper written for one actor must not be run on the other's
// record.
constexpr u32 kTalk = 0x09, kCamStep = 0x0A, kYaw16 = 0x0C, kPhase = 0x0D, kCounter = 0x0E, kMoveCount = 0x0F;
constexpr u32 kWatched = 0x520, kScripted = 0x524;

// Talking actor.
constexpr Ps1Address kActorModes = 0x80131B10, kTimelines = 0x80131B1C;
constexpr Ps1Address kMouthList = 0x80137F84, kMouthListBefore = 0x80137F8C;
constexpr Ps1Address kWordF80 = 0x80137F80, kWordF80Before = 0x80137F88;
constexpr u32 kState = 0x09, kStep = 0x0A, kStarted = 0x0B, kPending = 0x0D, kPendingStep = 0x0E;
// Current and "before" halfwords sit side by side. Stg_step_animation_block copies current to
// before at the top of a frame, and the later comparisons depend on that copy.
constexpr u32 kFlags = 0x500, kFlagsBefore = 0x502, kTime = 0x504, kMouthCount = 0x50A;
constexpr u32 kEye = 0x50C, kEyeBefore = 0x50E, kMouth = 0x510, kMouthBefore = 0x512, kRandom = 0x514;
constexpr u16 kAdvance = 0x01, kTalking = 0x04;
constexpr u32 kEyeRows = 0x10000F, kMouthRows = 0x120011;

// Bytes come back unsigned. Callers that need a signed count, yaw or phase wrap the result in c_s8
// themselves.
u8 b(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void set_b(Ps1Address r, u32 off, u32 v) { ps1_w8(r + off, c_u8(v)); }
i16 h(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
void set_h(Ps1Address r, u32 off, i32 v) { ps1_store<i16>(r + off, c_s16(v)); }
u16 uh(Ps1Address r, u32 off) { return ps1_r16(r + off); }

// Copies position, the three words at 0x1C and rotation into their previous-frame fields. It has
// to run before the frame's step changes them, or the old and new poses come out the same.
void save_previous_pose(Ps1Address r) {
  for (u32 i = 0; i < 3; ++i) {
    ps1_w16(r + 0x2C + 2 * i, ps1_r16(r + 0x14 + 2 * i));
    ps1_w32(r + 0x34 + 4 * i, ps1_r32(r + 0x1C + 4 * i));
    ps1_w16(r + 0x5C + 2 * i, ps1_r16(r + 0x54 + 2 * i));
  }
}

// Atlas frame n of the face (5 columns of 51 x 55 texels) into a section pair.
void show_face_frame(Ps1Address r, u32 rows, i32 frame) {
  // With five columns, frame 7 is column 2 of row 1, so its source offset is 102 texels across and
  // 55 down.
  Model_rows_copy_with_delta(ps1_r32(r + 0x88), rows,
                             static_cast<i32>(Math_pack_divmod_scaled(static_cast<u32>(frame), 51, 55, 5)));
}

// A phase row is 8 bytes, the clip word and then the length word, so phase 3 reads its clip at +24
// and its length at +28. A clip word of 0xFFFFFFFF means the phase has no clip to advance.
u32 phase_clip(i32 phase) { return ps1_r32(kPhaseRows + 8 * static_cast<u32>(phase)); }
i32 phase_length(i32 phase) { return static_cast<i32>(ps1_r32(kPhaseRows + 8 * static_cast<u32>(phase) + 4)); }
void start_clip(Ps1Address r, u32 clip, i32 frame = 0) { func_800322A8(r, static_cast<i32>(clip), frame); }
// Leaves the counter alone, so the caller must zero it. Without with_clip the clip already loaded
// stays in place for the new phase.
void enter_phase(Ps1Address r, i32 phase, bool with_clip) {
  set_b(r, kPhase, static_cast<u32>(phase));
  if (with_clip) start_clip(r, phase_clip(phase));
}
i16 face_index() { return ps1_load<i16>(kFaceIndex); }
void set_face_index(i32 v) { ps1_store<i16>(kFaceIndex, c_s16(v)); }
bool camera_moving() { return func_8003A13C() != 0; }
i32 camera_pitch() { return ps1_rec<CameraRecord>(kCameraRecordAddr).pitch; }

// The held camera point: joint 0 of a record with y moved by dy.
Ps1Address joint0_point(Ps1Address r, i32 dy) {
  // Writes to one shared scratch point and returns its address. A second call overwrites the
  // first, so the result should be used before another point is built.
  ps1_store<i32>(kLocalCameraPoint, h(r, 0x180));
  ps1_store<i32>(kLocalCameraPoint + 4, c_add(h(r, 0x182), dy));
  ps1_store<i32>(kLocalCameraPoint + 8, h(r, 0x184));
  return kLocalCameraPoint;
}

// Scans all 16 slots without stopping early, so with several matches the highest slot wins.
// Returns 0 when no live record has the kind.
Ps1Address last_live_watched_record() {
  Ps1Address found = 0;
  for (u32 i = 0; i < 16; ++i) {
    const Ps1Address a = kActorPool + 960 * i;
    if ((ps1_r8(a) & 1) && ps1_r8(a + 2) == kWatchedKind) found = a;
  }
  return found;
}

// The talking actor's timeline: whether this frame starts its step (the
// counter then restarts) and otherwise the counter value of this frame.
bool timeline_starts(Ps1Address r) {
  // Returns true once, until kStarted is zeroed again. Whoever selects a new step must clear that
  // byte, or use the pending request that Stg_step_animation_state handles, to have the step's
  // opening values applied.
  if (b(r, kStarted) != 0) return false;
  set_b(r, kStarted, 1);
  ps1_w16(r + kTime, 0);
  return true;
}
u32 timeline_tick(Ps1Address r) {
  // The start frame counts as 0, so the first tick returns 1. The counter is 16 bits wide and
  // wraps from 65535 to 0, after which the marks would match again.
  const u32 t = c_u16(uh(r, kTime) + 1u);
  ps1_w16(r + kTime, static_cast<u16>(t));
  return t;
}
void set_flag_bits(Ps1Address r, u16 bits, bool on) {
  ps1_w16(r + kFlags, on ? uh(r, kFlags) | bits : uh(r, kFlags) & ~bits);
}
void talk_on(Ps1Address r) { set_flag_bits(r, kTalking, true); }
// The closing mouth frame is set here because the cue step stops writing the mouth once the talk
// bit is clear; otherwise the last talking frame would stay on the face.
void talk_off(Ps1Address r, i32 mouth) {
  set_flag_bits(r, kTalking, false);
  set_h(r, kMouth, mouth);
}
void eye(Ps1Address r, i32 v) { set_h(r, kEye, v); }
void mouth(Ps1Address r, i32 v) { set_h(r, kMouth, v); }
// Only records the clip number. Stg_step_animation_block starts the clip later in the same frame,
// when it sees 0xAC differ from 0xAD.
void wanted(Ps1Address r, u32 clip) { set_b(r, 0xAC, clip); }
// Takes the address of a word that holds the list pointer, not the list itself. A changed pointer
// also makes the cue step restart its count.
void mouth_list(Ps1Address list_word) { ps1_w32(kMouthList, ps1_r32(list_word)); }
// Matches exact counter values, so a mark acts on a single frame and is lost if the counter never
// takes that value.
template <size_t N>
bool at(u32 t, const u32 (&marks)[N]) {
  for (u32 m : marks)
    if (t == m) return true;
  return false;
}

}  // namespace

i32 St05_update_kind9_scene_actor(Ps1Address r) {
  stg::call({kWatcherModes, 1}, b(r, 8), r, "watching character mode table");
  // kScripted is set when scripted phase 15 ends, so this extra call stays off until then, and
  // also while the drawn bit is clear.
  if ((ps1_r8(r) & 2) && ps1_r32(r + kScripted) != 0) func_8002C8CC(r, 32, 512, 0);
  return 0;
}

i32 St05_init_kind9_scene_actor(Ps1Address r) {
  ps1_w8(r, ps1_r8(r) | 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  // The placement byte is signed and counts in steps of 16 angle units: 0x40 gives 1024 and 0xC0
  // gives -1024.
  set_h(r, 0x56, c_s8(b(r, kYaw16)) * 16);
  set_face_index(0);
  func_8002F9C4(r, 0);
  ps1_w32(r + 0x78, 0);
  for (u32 i = 0; i < 3; ++i) set_h(r, 0x158 + 2 * i, 512);
  ps1_w16(r + 0x15E, 0x4210);
  ps1_w32(r + 0x10, kWatcherData10);
  set_h(r, 0x16, func_80048E6C(r));
  set_b(r, kPhase, 0);
  // Starting the counter at the full length makes the first St05_step_kind9_animation call see
  // phase 0 as finished and go straight to phase 1.
  set_b(r, kCounter, static_cast<u32>(phase_length(0)));
  start_clip(r, phase_clip(0));
  // MENDED: the area data place the watched record before this one; with none
  // in the pool the word is 0 and the character never takes its reaction
  // (the console kept whatever the word held and read its mode from there).
  ps1_w32(r + kWatched, last_live_watched_record());
  set_b(r, kTalk, 0);
  ps1_w32(r + kScripted, 0);
  ps1_w32(kWatcherAddr, r);
  set_b(r, 8, b(r, 8) + 1u);
  return 0;
}

// Idle phases run 0, 1, 2, 9 and back to 0. The reaction runs 3, 4, 5, 6 and then 0, and phases 7
// and 8 lead into 3. Phase end is tested first, so a reaction due on that frame waits for the next
// call.
i32 St05_step_kind9_animation(Ps1Address r) {
  save_previous_pose(r);
  // The old value is compared, so a phase of length 10 advances on ten calls (0 to 9) and changes
  // on the eleventh. The counter is a signed byte, so a length above 127 would never match.
  const i32 old = c_s8(b(r, kCounter));
  set_b(r, kCounter, static_cast<u32>(old + 1));
  const i32 phase = c_s8(b(r, kPhase));
  const Ps1Address watched = ps1_r32(r + kWatched);
  if (old == phase_length(phase)) {
    switch (phase) {
      case 0: enter_phase(r, 1, true); break;
      case 1: enter_phase(r, 2, true); break;
      case 2: enter_phase(r, 9, false); break;
      case 3: enter_phase(r, 4, false); break;
      case 4:
        enter_phase(r, 5, true);
        set_face_index(0);
        break;
      case 5: enter_phase(r, 6, false); break;
      case 6:
      case 9: enter_phase(r, 0, true); break;
      case 7: enter_phase(r, 8, true); break;
      case 8:
        enter_phase(r, 3, true);
        set_face_index(1);
        break;
      default: break;
    }
    set_b(r, kCounter, 0);
  } else if (watched != 0 && ps1_r8(watched + 8) == 2 && face_index() != 1) {
    // Taken when the watched record's mode byte is 2. Face index 1 then blocks a new trigger
    // through phases 3 and 4; the change to phase 5 sets it back to 0 and lets the reaction start
    // again.
    enter_phase(r, 3, true);
    set_b(r, kCounter, 0);
    set_face_index(1);
  } else if (phase_clip(phase) != 0xFFFFFFFFu) {
    func_80032488(r);
  }
  // A row is an eye frame followed by a mouth frame, so face index 1 reads its pair at +2 and +3.
  const Ps1Address face = kFaceRows + 2 * static_cast<u32>(face_index());
  show_face_frame(r, kEyeRows, c_s8(ps1_r8(face)));
  show_face_frame(r, kMouthRows, c_s8(ps1_r8(face + 1)));
  // The player's word at 0x184 names the record it wants to talk to. It is zeroed below so that
  // the request is taken once, and the camera step already runs in this same call.
  if (ps1_r32(kPlayer + 0x184) == r) {
    set_b(r, kTalk, 1);
    set_b(r, kCamStep, 0);
    set_b(r, kMoveCount, 0);
    ps1_w8(kPlayer + 0xBD, ps1_r8(kPlayer + 0xBD) | 0x20);
    // QUIRK: the player's drawn bit is toggled here; the talk's first step
    // clears it and its end sets it.
    ps1_w8(kPlayer, ps1_r8(kPlayer) ^ 2);
    ps1_w32(kPlayer + 0x184, 0);
  }
  if (b(r, kTalk) == 1) St05_step_kind9_camera(r);
  return 0;
}

// The talk's sequence: shot of this character, first message, shot of the companion, second
// message, camera restore, release of the player. A waiting step returns without changing anything
// until the camera or the window is done.
i32 St05_step_kind9_camera(Ps1Address r) {
  switch (b(r, kCamStep)) {
    case 0:
      ps1_w8(kPlayer, ps1_r8(kPlayer) & ~2);
      ps1_w8(kSceneWorkAddr, 1);
      ps1_w8(kSceneWorkAddr + 1, 0xFF);
      Camera_move_start_scene_hold(joint0_point(r, 16), 256, 3072, camera_pitch());
      set_b(r, kCamStep, 1);
      set_b(r, kMoveCount, 0);
      break;
    case 1:
      if (camera_moving()) break;
      func_80053A08(0, 1);
      set_b(r, kCamStep, 2);
      break;
    case 2: {
      if (window0_open()) break;
      set_b(r, kMoveCount, 0);
      // The step moves on before the companion is looked up, so the second message follows whether
      // or not a new shot was started.
      set_b(r, kCamStep, 3);
      const Ps1Address companion = ps1_r32(kCompanionAddr);
      // MENDED: with no companion in the area (its word 0) the camera stays on
      // this character for the second message; the console read a joint
      // position from low memory.
      if (companion != 0) Camera_move_start_scene_hold(joint0_point(companion, 0), 256, 1024, 256);
      break;
    }
    case 3:
      if (camera_moving()) break;
      func_80053A08(0, 11);
      set_b(r, kCamStep, 4);
      break;
    case 4:
      if (window0_open()) break;
      set_b(r, kCamStep, 5);
      Camera_move_end_scene_restore();
      break;
    case 5:
      if (camera_moving()) break;
      // The player's bits are given back only after the restoring camera move has ended. Clearing
      // kTalk stops the calls to this function until the next request.
      ps1_w8(kPlayer + 0xBD, ps1_r8(kPlayer + 0xBD) & ~0x20);
      ps1_w8(kPlayer, ps1_r8(kPlayer) | 2);
      set_b(r, kTalk, 0);
      ps1_w8(kSceneWorkAddr + 1, 0);
      ps1_w8(kSceneWorkAddr, 0);
      break;
    default: break;
  }
  return 0;
}

// Scripted phases step from 9 up to 17 and stay there, since 17 has no successor and just restarts
// its counter. Phase 9 goes on to 10 here, while St05_step_kind9_animation sends it back to 0.
i32 St05_step_kind9_animation_rows(Ps1Address r) {
  const i32 old = c_s8(b(r, kCounter));
  set_b(r, kCounter, static_cast<u32>(old + 1));
  const i32 phase = c_s8(b(r, kPhase));
  if (old != phase_length(phase)) {
    if (phase_clip(phase) != 0xFFFFFFFFu)
      func_80032488(r);
    else
      start_clip(r, b(r, 0xAC), b(r, 0xA4));
    return 0;
  }
  set_b(r, kCounter, 0);
  switch (phase) {
    case 9:
    case 10:
    case 11:
    case 13: enter_phase(r, phase + 1, true); break;
    case 12:
    case 14:
    case 16: enter_phase(r, phase + 1, false); break;
    case 15:
      enter_phase(r, 16, true);
      // Switches on the extra call in St05_update_kind9_scene_actor from here on.
      ps1_w32(r + kScripted, 1);
      break;
    default: break;
  }
  return 0;
}

i32 Stg_step_downtown_spark_trail(Ps1Address r) {
  const u8 key = b(r, 0xA4);
  // Tested before the phase check, so these two animation frames still trigger the call after the
  // walk has ended in phase 4.
  if (key == 4 || key == 10) func_8001A050(274, r + 0x14);
  const u8 phase = b(r, kPhase);
  if (phase >= 4) return 0;
  const u32 count = b(r, kMoveCount) + 1u;
  switch (phase) {
    case 0:
      start_clip(r, 6, 4);
      set_b(r, kPhase, 1);
      set_b(r, kMoveCount, 0);
      break;
    case 1:
      func_80032488(r);
      set_b(r, kMoveCount, count);
      if (count >= 60) {
        set_b(r, kPhase, 2);
        set_b(r, kMoveCount, 0);
      }
      break;
    default: {
      func_80032488(r);
      // Phases 2 and 3 turn by 16 units a call, so the 60 calls of phase 2 turn 960 units and the
      // 120 of phase 3 turn 1920. Both then end in phase 4.
      set_h(r, 0x56, c_angle(h(r, 0x56) - 16));
      set_b(r, kMoveCount, count);
      if (count >= (phase == 2 ? 60u : 120u)) {
        set_b(r, kPhase, 4);
        set_b(r, kMoveCount, 0);
      }
      break;
    }
  }
  func_8002FEA4(r, 358, 0, 0);
  const Ps1Address fx = func_80031618();
  // A result of 0 means no effect slot was given; that frame's puff is dropped and the walk goes
  // on.
  if (fx != 0) {
    auto& e = ps1_rec<EffectSlot>(fx);
    e.flags = 1;
    e.kind = 0x83;
    e.subtype = 0;
    // The masks give offsets of -31 to 32 on the first and third axes and -15 to 16 on the second,
    // around the character's position.
    const i32 dx = (psyq_rand() & 63) - 31;
    const i32 dy = (psyq_rand() & 31) - 15;
    const i32 dz = (psyq_rand() & 63) - 31;
    e.pos_a[0] = c_s16(h(r, 0x14) + dx);
    e.pos_a[1] = c_s16(h(r, 0x16) + dy);
    e.pos_a[2] = c_s16(h(r, 0x18) + dz);
  }
  return 0;
}

i32 St05_start_animation_2_once(Ps1Address r) {
  // kMoveCount serves as a latch here: the clip starts when it is 0, and zeroing it again allows
  // another start.
  if (b(r, kMoveCount) != 0) return 0;
  start_clip(r, 2);
  set_b(r, kMoveCount, 1);
  return 0;
}

// The order matters: the before copies are taken first, then the mode handler changes the current
// values, and the differences decide whether a clip starts and which face parts are redrawn. A
// handler may also edit a before value to force one of these.
i32 Stg_step_animation_block(Ps1Address r) {
  set_b(r, 0xAD, b(r, 0xAC));
  save_previous_pose(r);
  u16 colour = 0x4210;
  // In state 0 the colour alternates every frame between two values; in other states it is the
  // fixed one set above.
  if (b(r, kState) == 0) colour = (frame_counter() & 1) ? 0x3126 : 0x3547;
  ps1_w16(r + 0x15E, colour);
  ps1_w16(r + kFlagsBefore, uh(r, kFlags));
  ps1_w16(r + kEyeBefore, uh(r, kEye));
  ps1_w16(r + kMouthBefore, uh(r, kMouth));
  ps1_w16(r + kRandom, c_u16(psyq_rand()));
  ps1_w32(kWordF80Before, ps1_r32(kWordF80));
  ps1_w32(kMouthListBefore, ps1_r32(kMouthList));
  stg::call({kActorModes, 1}, b(r, 8), r, "talking actor mode table");
  // A changed clip number starts that clip from frame 0. Otherwise kAdvance decides between moving
  // the clip on and reloading it at its current frame, which freezes the pose.
  if (b(r, 0xAC) != b(r, 0xAD))
    start_clip(r, b(r, 0xAC));
  else if (uh(r, kFlags) & kAdvance)
    func_80032488(r);
  else
    start_clip(r, b(r, 0xAD), b(r, 0xA4));
  if (uh(r, kEye) != uh(r, kEyeBefore)) show_face_frame(r, kEyeRows, h(r, kEye));
  if (uh(r, kMouth) != uh(r, kMouthBefore)) show_face_frame(r, kMouthRows, h(r, kMouth));
  return 0;
}

i32 Stg_init_animation_block(Ps1Address r) {
  ps1_w8(r, ps1_r8(r) | 2);
  set_h(r, 0x54, 0);
  set_h(r, 0x58, 0);
  set_h(r, 0x64, 0);
  ps1_w16(r + kFlags, 1);
  ps1_w16(r + kFlagsBefore, 1);
  // Clears the eight halfwords from kTime through kMouthBefore, including the mouth count and both
  // face frames. kRandom, just after them, is left alone.
  for (u32 off = kTime; off < 0x514; off += 2) ps1_w16(r + off, 0);
  func_8002F9C4(r, 0);
  for (u32 i = 0; i < 3; ++i) set_h(r, 0x158 + 2 * i, 512);
  ps1_w16(r + 0x15E, 0);
  start_clip(r, 0);
  set_b(r, 8, 1);
  // Runs the first timeline step during set-up, after the fields are cleared, so the step's
  // opening values are not wiped.
  stg::call({kTimelines, 1}, b(r, kState), r, "talking actor state table");
  St05_step_animation_block_cue(r);
  return 0;
}

i32 St05_update_animation_block_actor(Ps1Address r) {
  // The timeline goes before the cue step so that a talk mark moves the mouth on the same frame.
  stg::call({kTimelines, 1}, b(r, kState), r, "talking actor state table");
  St05_step_animation_block_cue(r);
  return 0;
}

i32 St05_defer_class40_free_EBFC(Ps1Address r) {
  Pool_defer_class40_free(r);
  return 0;
}

// Animates the mouth from the current list while the talk bit is set. A new list, or the talk bit
// turning on or off, restarts the count at the first entry.
i32 St05_step_animation_block_cue(Ps1Address r) {
  const bool talking = (uh(r, kFlags) & kTalking) != 0;
  const bool changed =
      ps1_r32(kMouthList) != ps1_r32(kMouthListBefore) || talking != ((uh(r, kFlagsBefore) & kTalking) != 0);
  if (changed) ps1_w16(r + kMouthCount, 0);
  if (!talking) return 0;
  const u32 n = uh(r, kMouthCount);
  // A new entry is taken every third count: counts 0, 3, 6, 9, 12 and 15 read entries 0 to 5. The
  // count wraps after 15, so a list needs six halfwords and the sixth shows for one frame.
  if (n % 3 == 0) set_h(r, kMouth, ps1_load<i16>(ps1_r32(kMouthList) + 2 * (n / 3)));
  ps1_w16(r + kMouthCount, static_cast<u16>((n + 1) & 15));
  return 0;
}

i32 Stg_step_actor_anim_timeline(Ps1Address r) {
  const u8 step = b(r, kStep);
  if (timeline_starts(r)) {
    switch (step) {
      case 0:
      case 1:
      case 2:
        // Steps 0 to 2 hold clip 1 on its frame; step 3 turns advancing back on.
        set_flag_bits(r, kAdvance, false);
        wanted(r, 1);
        mouth_list(step == 0 ? 0x80131B90 : 0x80131B84);
        eye(r, step == 0 ? 7 : step - 1);
        mouth(r, step == 0 ? 12 : 3);
        break;
      case 3:
        set_flag_bits(r, kAdvance, true);
        mouth_list(0x80131B88);
        eye(r, 4);
        mouth(r, 4);
        break;
      case 4:
        wanted(r, 2);
        mouth_list(0x80131B8C);
        eye(r, 6);
        mouth(r, 9);
        break;
      default: break;
    }
    return 0;
  }
  const u32 t = timeline_tick(r);
  switch (step) {
    case 0:
      // The mouth moves from tick 10 through 209 and rests on frame 12 from tick 210.
      if (t == 10) talk_on(r);
      if (t == 210) talk_off(r, 12);
      break;
    case 1:
      if (t == 40) talk_on(r);
      if (t == 70) talk_off(r, 3);
      break;
    case 2:
      if (at(t, {15, 115})) talk_on(r);
      if (at(t, {85, 195})) talk_off(r, 3);
      // The eye shows frame 2 at tick 220, frame 3 from 221 to 223, then frame 2 again from 224.
      if (at(t, {220, 224})) eye(r, 2);
      if (t == 221) eye(r, 3);
      break;
    case 3:
      if (at(t, {20, 100})) talk_on(r);
      if (at(t, {80, 210})) talk_off(r, 4);
      if (t == 255) {
        eye(r, 5);
        mouth(r, 5);
      }
      break;
    case 4:
      // These marks set the mouth directly, which holds while the talk bit is off; once it is on,
      // the cue step writes the mouth instead.
      if (t == 10) mouth(r, 7);
      if (t == 35) mouth(r, 8);
      if (at(t, {45, 115, 190})) talk_on(r);
      if (t == 100) talk_off(r, 9);
      if (t == 110) {
        wanted(r, 3);
        mouth(r, 12);
        eye(r, 7);
        mouth_list(0x80131B90);
      }
      if (at(t, {170, 382})) talk_off(r, 12);
      break;
    default: break;
  }
  return 0;
}

i32 Stg_step_animation_state(Ps1Address r) {
  bool starts;
  // A pending request replaces the current step even in the middle of its timeline. It sets
  // kStarted and zeroes the time itself, as timeline_starts would, and is cleared so that it
  // starts the step once.
  if (b(r, kPending) != 0) {
    set_b(r, kPending, 0);
    set_b(r, kStep, b(r, kPendingStep));
    set_b(r, kStarted, 1);
    ps1_w16(r + kTime, 0);
    starts = true;
  } else {
    starts = timeline_starts(r);
  }
  const u8 step = b(r, kStep);
  if (starts) {
    switch (step) {
      case 0:
        set_flag_bits(r, kAdvance, false);
        wanted(r, 4);
        mouth_list(0x80131B90);
        eye(r, 7);
        mouth(r, 12);
        // No eye or mouth frame used here is 0xFF, so the comparison at the end of
        // Stg_step_animation_block sees a change and draws both parts, even if their numbers are
        // the same as before.
        ps1_w16(r + kEyeBefore, 0xFF);
        ps1_w16(r + kMouthBefore, 0xFF);
        break;
      case 3:
        wanted(r, 5);
        eye(r, 8);
        break;
      case 5:
      case 6:
        wanted(r, step == 5 ? 6 : 7);
        set_b(r, 0x108, step == 5 ? 19 : 4);
        // Step 6 sets no list, mouth or eye of its own and keeps what the earlier step left.
        if (step == 5) {
          mouth_list(0x80131B94);
          mouth(r, 15);
          eye(r, 9);
        }
        break;
      case 8:
        mouth_list(0x80131B90);
        mouth(r, 4);
        eye(r, 11);
        break;
      case 9:
        eye(r, 7);
        talk_on(r);
        mouth_list(0x80131B8C);
        break;
      default: break;
    }
    return 0;
  }
  const u32 t = timeline_tick(r);
  switch (step) {
    case 0:
      if (t == 16) {
        set_flag_bits(r, kAdvance, true);
        // From the next frame the state table is indexed with 1, and the alternating colour of
        // state 0 stops.
        set_b(r, kState, 1);
      }
      if (t == 40) talk_on(r);
      if (t == 75) talk_off(r, 12);
      break;
    case 1:
      if (t == 10) talk_on(r);
      if (t == 80) talk_off(r, 12);
      break;
    case 3:
      if (at(t, {5, 50, 90})) talk_on(r);
      if (at(t, {30, 85, 148})) talk_off(r, 12);
      break;
    case 5:
      if (t == 10) talk_on(r);
      if (at(t, {50, 180})) eye(r, 10);
      if (at(t, {54, 184})) eye(r, 9);
      if (t == 170) talk_off(r, 15);
      break;
    case 6:
      if (at(t, {5, 170})) talk_on(r);
      if (at(t, {40, 200})) eye(r, 10);
      if (at(t, {44, 204})) eye(r, 9);
      if (at(t, {135, 255})) talk_off(r, 15);
      break;
    case 8:
      if (t == 30) {
        talk_on(r);
        wanted(r, 8);
        eye(r, 7);
      }
      if (at(t, {65, 115})) talk_off(r, 12);
      if (t == 70) {
        talk_on(r);
        wanted(r, 9);
      }
      // Zeroing the copy of the clip number makes clip 9 look newly chosen, so it starts again
      // from frame 0 at ticks 90 and 125. Writing 9 to 0xAC again would not be noticed as a
      // change.
      if (at(t, {90, 125})) set_b(r, 0xAD, 0);
      if (at(t, {120, 200})) talk_on(r);
      if (at(t, {185, 255})) talk_off(r, 12);
      if (t == 210) wanted(r, 10);
      break;
    case 9:
      if (t == 1) wanted(r, 11);
      // Clip 12 is used twice: from tick 190 until clip 13 takes over at 245, and again from 275.
      if (at(t, {190, 275})) wanted(r, 12);
      if (t == 245) {
        talk_off(r, 16);
        wanted(r, 13);
        eye(r, 12);
      }
      break;
    default: break;
  }
  return 0;
}

}  // namespace st05

PC_R4_OVL(st05, St05_update_kind9_scene_actor, PLACEHOLDER)
PC_R4_OVL(st05, St05_init_kind9_scene_actor, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_kind9_animation, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_kind9_animation_rows, PLACEHOLDER)
PC_R4_OVL(st05, Stg_step_downtown_spark_trail, PLACEHOLDER)
PC_R4_OVL(st05, St05_start_animation_2_once, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_kind9_camera, PLACEHOLDER)
PC_R4_OVL(st05, Stg_step_animation_block, PLACEHOLDER)
PC_R4_OVL(st05, Stg_init_animation_block, PLACEHOLDER)
PC_R4_OVL(st05, St05_update_animation_block_actor, PLACEHOLDER)
PC_R4_OVL(st05, St05_defer_class40_free_EBFC, PLACEHOLDER)
PC_R4_OVL(st05, Stg_step_actor_anim_timeline, PLACEHOLDER)
PC_R4_OVL(st05, Stg_step_animation_state, PLACEHOLDER)
PC_R4_OVL(st05, St05_step_animation_block_cue, PLACEHOLDER)
