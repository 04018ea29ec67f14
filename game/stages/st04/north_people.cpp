// Stage overlay 0x04: the north gate's remaining people and things: the
// walker that runs to its mark while its message shows, the talking
// townsperson's set-up and message choice, the watcher's mode dispatch, the
// music object that plays the XA track a message answer picks while the
// player listens, the child-scene object that holds the player for two
// messages once its child stands in a box, the throwable the player knocks
// away, and the release rows.
#include "console/gte/geom.h"
#include "game/stages/st04/north_gate.h"

namespace st04 {
namespace {

// Drives the north gate's walker, townsperson, music object, child scene and throwable, which are
// records in console memory. For four of them a mode byte selects a handler from a table in the
// stage data, and a state byte then carries that handler from call to call. The music object and
// the child scene take hold of the player before showing messages and release him once the camera
// has stopped moving. The throwable reads its hits one update late, from a result word that its
// update refills after the movement.
constexpr Ps1Address kMarkWalkerModes = 0x8010C974, kMarkWalkerStates = 0x8010C980;
constexpr Ps1Address kTalkerAnims = 0x8010C98C;
// The addresses bound the tables: 16 track bytes end where the stream words start, and 7 stream
// words end where the level bytes start. A track number used as an index therefore has to lie
// between 0 and 6.
constexpr Ps1Address kMusicModes = 0x80111D14, kMusicTracks = 0x80111CE0, kMusicLevels = 0x80111D0C,
                     kMusicStreams = 0x80111CF0;
constexpr Ps1Address kChildSceneModes = 0x80111D20, kChildSpawn = 0x80111D2C, kChildBoxMax = 0x80111D40,
                     kChildBoxMin = 0x80111D48;
constexpr Ps1Address kThrownModes = 0x8010CBB0, kThrownProbe = 0x8010CBA4;
constexpr Ps1Address kCdAudioLevel = 0x800AD146;  // i16, 0-127
constexpr Ps1Address kRequestMessage = kPlayerMessageRequestAddr + 5;
constexpr u32 kPlayerSelected = 0x184, kPlayerSpeedWord = 0x70;
constexpr u32 kAnimEvent = 0xA6, kAnimWanted = 0xAC, kAnimRunning = 0xAD;
constexpr u32 kWalkerFlags = 0x368, kMark = 0x374;
// Bits of the halfword at kWalkerFlags: arrival, which is consumed by the step, and message
// already requested, which stays set until the walker is initialised again.
constexpr u16 kWalkerDone = 1, kWalkerSpoke = 2;
constexpr u32 kChildWord = 0x1C;
// The 32-byte matrix at 0x8C ends exactly where the kept position at 0xAC begins, so neither can
// grow without moving the other.
constexpr u32 kThrownKept = 0xAC, kThrownMatrix = 0x8C, kThrownColour = 0xB4, kThrownResult = 0xBC;
constexpr u32 kThrownFlying = 0x0A, kThrownFlyingCopy = 0x74, kThrownSpin = 0x64;

u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
bool drawn(Ps1Address r) { return (ps1_r8(r) & 2) != 0; }
bool camera_moving() { return func_8003A13C() == 1; }
bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
bool request_pending() { return ps1_r8(kPlayerMessageRequestAddr) != 0; }
void sound_at(i32 id, Ps1Address r) { func_8001A050(id, r + 0x14); }
void show_player() { player().flags |= 2; }
void clear_selection() { ps1_w32(kPlayerRecordAddr + kPlayerSelected, 0); }
// Held, out of his own control: cue word 0, scene mode 3 with action 0.
void player_to_scene() {
  ps1_w32(kPlayerRecordAddr + kPlayerCueWord, 0);
  player_mode(kPlayerSceneIdle);
}

void scale_words(Ps1Address r, i32 s) {
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x158 + 2 * i, c_u16(s));
  ps1_w16(r + 0x15E, 0x4210);
}
// Copies position, 16.16 position and angles to their previous-value fields. It has to run before
// the state handler moves the walker, or old and new would be equal.
void keep_previous(Ps1Address r) {
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  for (u32 i = 0; i < 8; i += 2) ps1_w16(r + 0x5C + i, ps1_r16(r + 0x54 + i));
}

// The object's matrix: the angles' rotation scaled by 512 on each axis; a
// fresh one starts from the identity, else its translation words stay.
void thrown_matrix(Ps1Address r, bool fresh) {
  const GteVectorShort angles{h16(r + 0x54), h16(r + 0x56), h16(r + 0x58), 0};
  // RotMatrixYXZ writes the rotation part alone, so loading the stored matrix first is what
  // preserves its translation.
  GteMatrix m = fresh ? GteMatrix{} : ps1_rec<GteMatrix>(r + kThrownMatrix);
  RotMatrixYXZ(&angles, &m);
  // In GTE fixed point 4096 is 1.0, so 512 scales the object to one eighth.
  const GteVectorLong s{512, 512, 512, 0};
  ScaleMatrix(&m, &s);
  ps1_rec<GteMatrix>(r + kThrownMatrix) = m;
}

}  // namespace

// ---- the mark walker ----
i32 St04_dispatch_scene_mark_walker(Ps1Address r) {
  return stg::call({kMarkWalkerModes, 1}, rb(r, kRecMode), r, "mark walker mode table");
}

// Sets the mark to walk to, clears motion and flags, starts clip 2 and enters mode 1 at state 0.
// The first step runs in the same call, so the walker is already moving when this returns.
i32 St04_init_scene_mark_walker(Ps1Address r) {
  ps1_w8(r, c_u8(ps1_r8(r) | 2));
  func_8002F9C4(r, rb(r, kRecSubtype) != 0 ? r + kRecSubtype : 0);
  ps1_w16(r + kMark, c_u16(-3580));
  ps1_w16(r + kMark + 2, 0);
  ps1_w16(r + kMark + 4, 2960);
  scale_words(r, 512);
  ps1_w16(r + kWalkerFlags, 0);
  ps1_w16(r + 0x54, 0);
  ps1_w16(r + 0x58, 0);
  ps1_w32(r + 0xB0, 0);
  ps1_w32(r + 0x36C, 0);
  for (u32 i = 0; i < 8; ++i) ps1_w8(r + 0x44 + i, 0);
  ps1_w32(r + 0x78, 0);
  ps1_w32(r + 0x10, 0);
  wb(r, kRecMode, 1);
  wb(r, kRecState, 0);
  func_800322A8(r, 2, 0);
  // Flag 15 is one of the flags the gate's area handler tests; from now on it selects list 4 there
  // unless flag 9 is set.
  set_flag(15);
  return St04_step_scene_mark_walker(r);
}

i32 St04_step_scene_mark_walker(Ps1Address r) {
  // Records the clip in use before the state handler runs. If the handler asks for another clip,
  // the comparison below sees the difference and starts it; otherwise the current clip advances.
  wb(r, kAnimRunning, rb(r, kAnimWanted));
  keep_previous(r);
  ps1_w16(r + 0x15E, 0x4210);
  ps1_w16(r + 0x36A, c_u16(psyq_rand()));
  stg::call({kMarkWalkerStates, 1}, rb(r, kRecState), r, "mark walker state table");
  // Arrival hands the record to the release routine. The bit is cleared at once so that another
  // pass does not release it a second time, and the rest of this call still uses the record.
  if (ps1_r16(r + kWalkerFlags) & kWalkerDone) {
    func_80031824(r);
    ps1_w16(r + kWalkerFlags, c_u16(ps1_r16(r + kWalkerFlags) & ~kWalkerDone));
    wb(r, kRecStep, 0);
    wb(r, kRecSubStep, 0);
  }
  if (rb(r, kAnimWanted) != rb(r, kAnimRunning))
    func_800322A8(r, rb(r, kAnimWanted), 0);
  else
    func_80032488(r);
  if (drawn(r)) func_8002C8CC(r, 48, 512, 0);
  func_80051B68(r, 1, -1, 0x01000000);
  return 0;
}

// Walks the record toward its mark, turning before it moves and testing the distance afterwards.
// The step 0 set-up falls into step 1, so the first call moves as well.
i32 St04_step_walk_to_scene_mark(Ps1Address r) {
  if (rb(r, kRecStep) == 0) {
    wb(r, kRecStep, 1);
    ps1_w16(r + 0x44, 448);
    func_80063BC8(r + 0x14, 2, 0, rb(r, 0x0C));
  }
  if (rb(r, kRecStep) == 1) {
    const i16 yaw = h16(r + 0x56);
    ps1_w16(r + 0x56, c_u16(c_angle(c_add(yaw, func_80031BEC(r + 0x14, r + kMark, yaw, 32)))));
    func_8002FEA4(r, h16(r + 0x44), 0, 0);
    const i32 dx = c_sub(h16(r + 0x14), h16(r + kMark)), dz = c_sub(h16(r + 0x18), h16(r + kMark + 4));
    // The squared distance on x and z must be below 2048, a radius of about 45: 45 units away on
    // one axis gives 2025 and arrives, 46 gives 2116 and does not. Height is ignored.
    if (c_add(c_mul(dx, dx), c_mul(dz, dz)) < 2048)
      ps1_w16(r + kWalkerFlags, c_u16(ps1_r16(r + kWalkerFlags) | kWalkerDone));
  }
  if (rb(r, kAnimEvent) == 1) sound_at(274, r);
  // Requests message 0 once, when the player's halfword at +0x70 is negative. The spoken bit stops
  // later calls from requesting it again.
  if (h16(kPlayerRecordAddr + kPlayerSpeedWord) < 0 && (ps1_r16(r + kWalkerFlags) & kWalkerSpoke) == 0) {
    ps1_w16(r + kWalkerFlags, c_u16(ps1_r16(r + kWalkerFlags) | kWalkerSpoke));
    func_80053A08(0, 0);
  }
  return 0;
}

// ---- the talking townsperson's stage parts ----
void St04_init_talk_npc(Ps1Address r) {
  ps1_w8(r, c_u8(ps1_r8(r) | 2));
  ps1_w16(r + 0x64, 128);
  func_8002F9C4(r, r + kRecSubtype);
  ps1_w32(r + 0x78, 0);
  scale_words(r, 512);
  const i32 y = func_80048E6C(r);
  // The height is stored both as i16 and as 16.16 so that the two forms of the position agree.
  ps1_w16(r + 0x16, c_u16(y));
  ps1_w32(r + 0x20, static_cast<u32>(c_sll(y, 16)));
  ps1_w32(r + 0xB0, 0);
  ps1_w32(r + 0x10, kTalkerAnims);
  func_800322A8(r, 0, 0);
  wb(r, kRecState, 0);
}

// Returns the message number, or 0 when the sub-area has none to offer. In sub-area 0, flag 32
// outranks flag 1550. It is not a pure query: choosing message 32 in sub-area 3 also sets flag
// 524.
i32 St04_select_talk_message() {
  switch (stg::sub_area()) {
    case 0:
      return flag(32) ? 64 : flag(1550) ? 63 : 62;
    case 3:
      if (!flag(529) && flag(523)) {
        set_flag(524);
        return 32;
      }
      return 0;
    default:
      return 0;
  }
}

// ---- the music object ----
i32 St04_dispatch_held_player_message_music(Ps1Address r) {
  return stg::call({kMusicModes, 0}, rb(r, kRecMode), r, "music object mode table");
}

i32 St04_read_request_selection(Ps1Address r) {
  if (!request_pending()) return 0;
  const u8 index = ps1_r8(kRequestMessage);
  // The track table holds 16 bytes, so an answer above 15 is ignored before it is used as an
  // index.
  if (index > 15) return 0;
  const u8 track = ps1_r8(kMusicTracks + index);
  wb(r, 0x0C, track);
  // Track 0 means the answer plays nothing, and the object keeps polling. Any other track switches
  // to mode 2 at state 0; the track stays at +0x0C for the playing steps.
  if (track != 0) {
    wb(r, 0x0F, 0);
    wb(r, kRecMode, 2);
    wb(r, kRecState, 0);
  }
  return 0;
}

// Holds the player, fades the mix out, plays the chosen stream under message 11, then fades,
// restores the level and lets him go. Each state waits for its condition and returns, so a call
// advances one state at most.
i32 St04_step_held_player_message_music(Ps1Address r) {
  const u8 track = rb(r, 0x0C);
  const auto fading = [] { return ps1_r8(kSoundFadeByte) != 0; };
  switch (rb(r, kRecState)) {
    case 0:
      if (!hold_player()) break;
      player_to_scene();
      wb(r, kRecState, 1);
      break;
    case 1:
      pose_clip(48);
      wb(r, kRecState, 2);
      break;
    case 2:
      if (window0_open()) break;
      // With window 0 closed, a nonzero low status byte skips the music entirely and goes straight
      // to the release.
      if (ps1_r8(kTextStatusWord) != 0) {
        wb(r, kRecState, 10);
      } else {
        Sound_request_mix_fade(16);
        wb(r, kRecState, 3);
      }
      break;
    case 3:
      // The level and the stream are changed after the fade has finished, not during it.
      if (fading()) break;
      func_80053A08(0, 11);
      ps1_w16(kCdAudioLevel, ps1_r8(kMusicLevels + track));
      // Stream entries are words, hence the factor 4: track 3 reads 0x80111CF0 + 12 = 0x80111CFC.
      Cd_enqueue_4_id(ps1_r32(kMusicStreams + 4u * track));
      wb(r, kRecState, 4);
      break;
    case 4:
      // Waits for the drive to start reading. Without this state, the next one would take a drive
      // that has not started yet for a finished track and stop at once.
      if (Cd_is_reading()) wb(r, kRecState, 5);
      break;
    case 5:
      // A held button, a closed window or the end of the reading each ends the listening.
      if (ps1_r16(kPad1HeldMask) != 0 || !window0_open() || !Cd_is_reading()) {
        pose_clip(49);
        Moji_stop_slot(0);
        Sound_request_mix_fade(64);
        wb(r, kRecState, 6);
      }
      break;
    case 6:
      if (fading()) break;
      // Puts the CD level back to full, 127, once the fade-out is over, undoing the per-track
      // level set in state 3.
      ps1_w16(kCdAudioLevel, 127);
      wb(r, kRecState, 7);
      break;
    case 7:
      Sound_request_mix_fade(32);
      wb(r, kRecState, 10);
      break;
    case 10:
      if (camera_moving()) break;
      release_player();
      show_player();
      clear_selection();
      // Back to mode 1 at state 0, ready for another hold from the start.
      wb(r, kRecMode, 1);
      wb(r, kRecState, 0);
      break;
    default:
      break;
  }
  return 0;
}

// ---- the child-scene object ----
i32 St04_dispatch_child_scene_messages(Ps1Address r) {
  return stg::call({kChildSceneModes, 0}, rb(r, kRecMode), r, "child scene mode table");
}

i32 St04_spawn_scene_child_actor(Ps1Address r) {
  const Ps1Address c = Scene_spawn_record(kChildSpawn);
  // MENDED: a full pool gives no child; the console cleared a bit of the
  // first bytes of RAM and then waited on them. The word stays 0 and the
  // object waits.
  if (c != 0) wb(c, 0x06, rb(c, 0x06) & ~0x20);
  ps1_w32(r + kChildWord, c);
  wb(r, kRecMode, 1);
  return 0;
}

// Returns 1 if x, y and z all lie within the box. Both limits count as inside, and the first axis
// outside ends the test.
i32 St04_actor_in_scene_bounds(Ps1Address r) {
  for (u32 a = 0; a < 3; ++a) {
    const i16 v = h16(r + 0x14 + 2 * a);
    if (v < h16(kChildBoxMin + 2 * a) || v > h16(kChildBoxMax + 2 * a)) return 0;
  }
  return 1;
}

i32 St04_wait_child_in_scene_bounds(Ps1Address r) {
  const Ps1Address c = ps1_r32(r + kChildWord);
  // The child has to be at step 0 as well as inside the box. A child word of 0 fails the first
  // test, so address 0 is not read as a record.
  if (c != 0 && rb(c, kRecStep) == 0 && St04_actor_in_scene_bounds(c) == 1) wb(r, kRecMode, 2);
  return 0;
}

i32 St04_step_held_player_messages_D2_D3(Ps1Address r) {
  switch (rb(r, kRecState)) {
    case 0:
      // The scene starts when bits 23 to 27 of the text status word are all clear; until then the
      // player is not touched.
      if ((ps1_r32(kTextStatusWord) & 0x0F800000u) == 0) wb(r, kRecState, 1);
      break;
    case 1:
      if (!hold_player()) break;
      player_to_scene();
      wb(r, kRecState, 2);
      break;
    case 2:
      pose_clip(48);
      wb(r, kRecState, 3);
      break;
    case 3:
      pose_clip(53);
      func_80053A08(0, 210);
      wb(r, kRecState, 4);
      break;
    case 4:
      // Message 211 waits for both the end of clip 53 and the closing of window 0, whichever comes
      // last.
      if (player_clip_ended() && !window0_open()) {
        func_80053A08(0, 211);
        wb(r, kRecState, 5);
      }
      break;
    case 5:
      if (!window0_open()) wb(r, kRecState, 6);
      break;
    case 6:
      if (camera_moving()) break;
      release_player();
      show_player();
      Scene_add_fade_step(26);
      // State 7 has no case, so the object idles from here and the scene plays once.
      wb(r, kRecState, 7);
      break;
    default:
      break;
  }
  return 0;
}

// ---- the throwable ----
i32 St04_thrown_object_update(Ps1Address r) {
  stg::call({kThrownModes, 0}, rb(r, kRecMode), r, "throwable mode table");
  for (u32 i = 0; i < 6; i += 2) ps1_w16(r + kThrownKept + i, ps1_r16(r + 0x14 + i));
  ps1_w32(r + kThrownResult, 0);
  func_800341BC(r + 0x14, 32, 0, 0x8000, rb(r, 1), r + kThrownResult, 0x04000000, 0, 128);
  func_8002C8CC(r, 20, 512, 0);
  return 0;
}

i32 St04_init_collision_actor_matrix(Ps1Address r) {
  ps1_w8(r, c_u8(ps1_r8(r) | 6));
  func_8002F9C4(r, 0);
  ps1_w16(r + 0x54, 1024);
  // Angles count 4096 to a full turn, so 1024 is a quarter. The signed byte at +0x0F is scaled by
  // 16 to match: 64 becomes 1024 and -64 becomes -1024.
  ps1_w16(r + 0x56, c_u16(c_mul(static_cast<i8>(rb(r, 0x0F)), 16)));
  ps1_w16(r + 0x58, 0);
  thrown_matrix(r, true);
  for (u32 a = 0; a < 3; ++a) {
    const i16 v = h16(r + 0x14 + 2 * a);
    ps1_w16(r + 0x2C + 2 * a, c_u16(v));
    ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_sll(v, 16)));
  }
  for (u32 i = 0x44; i < 0x52; i += 2) ps1_w16(r + i, 0);
  ps1_w16(r + kThrownSpin, 512);
  ps1_w16(r + kThrownSpin + 2, 128);
  ps1_w32(r + kThrownColour, 0x808080);
  for (u32 i = 0; i < 16; i += 4) ps1_w32(r + kThrownResult + i, 0);
  ps1_w32(r + 0x78, kThrownProbe);
  func_8004B414(r);
  wb(r, kRecMode, 1);
  wb(r, kThrownFlyingCopy, 0);
  return 0;
}

i32 Stg_step_thrown_object(Ps1Address r) {
  for (u32 i = 0; i < 6; i += 2) ps1_w16(r + 0x2C + i, ps1_r16(r + 0x14 + i));
  for (u32 i = 0; i < 12; i += 4) ps1_w32(r + 0x34 + i, ps1_r32(r + 0x1C + i));
  Stg_integrate_thrown_object(r);
  if (rb(r, kThrownFlying) != 0) {
    // Masking keeps the angle between 0 and 4095. A spin of 512 makes a full turn in eight flying
    // steps.
    ps1_w16(r + 0x54, c_u16(c_add(h16(r + 0x54), h16(r + kThrownSpin)) & 0xFFF));
    ps1_w16(r + 0x56, c_u16(c_add(h16(r + 0x56), h16(r + kThrownSpin + 2)) & 0xFFF));
    ps1_w16(r + 0x58, 0);
    wb(r, kThrownFlyingCopy, rb(r, kThrownFlying));
    thrown_matrix(r, false);
    Stg_collide_thrown_object(r);
  }
  // Byte 3 of the little-endian result word is tested, so 0x20 here is bit 29 of the word. It
  // comes from the previous update's probe, and a hit in flight launches the object again.
  if (ps1_r8(r + kThrownResult + 3) & 0x20) {
    // The speed factor a is 32 to 47, and vy is -(40 to 55) x 256, that is -10240 to -14080.
    // Horizontally the launch follows minus sine and minus cosine of the player's yaw: a = 32 at
    // yaw 1024 gives x = -(32 x 4096) >> 4 = -8192. The integration above has already run, so the
    // new velocity is first used on the next call.
    const i32 a = (psyq_rand() & 15) | 32;
    const i32 vy = c_neg(c_mul(c_add(psyq_rand() & 15, 40), 256));
    const i32 yaw = h16(kPlayerRecordAddr + 0x56);
    ps1_w16(r + 0x44, c_u16(c_sra(c_neg(c_mul(a, rsin(yaw))), 4)));
    ps1_w16(r + 0x46, c_u16(vy));
    ps1_w16(r + 0x48, c_u16(c_sra(c_neg(c_mul(a, rcos(yaw))), 4)));
    wb(r, kThrownFlying, 1);
    ps1_w16(r + 0x4E, 768);
    sound_at(312, r);
  }
  // The i16 position is rebuilt from the 16.16 one at the end, after integration and collision,
  // and is what the update then keeps and probes with.
  func_80030150(r + 0x1C, r + 0x14);
  return 0;
}

// ---- release rows ----
i32 St04_defer_record_3C0_free_4E08(Ps1Address r) {
  // The same release routine that the mark walker calls on arrival.
  func_80031824(r);
  return 0;
}
i32 St04_defer_record_3C0_free_5794(Ps1Address r) {
  func_80031824(r);
  return 0;
}
i32 St04_defer_record_10C_free_7F60(Ps1Address r) {
  // This record goes through a different release routine from the two rows above, so the rows are
  // not interchangeable.
  func_800318D8(r);
  return 0;
}

}  // namespace st04

// Registers the handlers for the overlay. The two motion steps that Stg_step_thrown_object calls
// are registered in motion_rows.cpp instead.
PC_R4_OVL(st04, St04_dispatch_scene_mark_walker, PLACEHOLDER)
PC_R4_OVL(st04, St04_init_scene_mark_walker, PLACEHOLDER)
PC_R4_OVL(st04, St04_step_scene_mark_walker, PLACEHOLDER)
PC_R4_OVL(st04, St04_step_walk_to_scene_mark, PLACEHOLDER)
PC_R4_OVL(st04, St04_init_talk_npc, PLACEHOLDER)
PC_R4_OVL(st04, St04_select_talk_message, PLACEHOLDER)
PC_R4_OVL(st04, St04_dispatch_held_player_message_music, PLACEHOLDER)
PC_R4_OVL(st04, St04_read_request_selection, PLACEHOLDER)
PC_R4_OVL(st04, St04_step_held_player_message_music, PLACEHOLDER)
PC_R4_OVL(st04, St04_dispatch_child_scene_messages, PLACEHOLDER)
PC_R4_OVL(st04, St04_spawn_scene_child_actor, PLACEHOLDER)
PC_R4_OVL(st04, St04_actor_in_scene_bounds, PLACEHOLDER)
PC_R4_OVL(st04, St04_wait_child_in_scene_bounds, PLACEHOLDER)
PC_R4_OVL(st04, St04_step_held_player_messages_D2_D3, PLACEHOLDER)
PC_R4_OVL(st04, St04_thrown_object_update, PLACEHOLDER)
PC_R4_OVL(st04, St04_init_collision_actor_matrix, PLACEHOLDER)
PC_R4_OVL(st04, Stg_step_thrown_object, PLACEHOLDER)
PC_R4_OVL(st04, St04_defer_record_3C0_free_4E08, PLACEHOLDER)
PC_R4_OVL(st04, St04_defer_record_3C0_free_5794, PLACEHOLDER)
PC_R4_OVL(st04, St04_defer_record_10C_free_7F60, PLACEHOLDER)
