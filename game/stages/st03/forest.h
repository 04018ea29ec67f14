// Stage overlay 0x03, the forest by the city: the words its area layer,
// scenes and actors share, and the small steps they are all written with.
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st03/st03.h"

namespace st03 {

// ForestSlotTable: the scene slot records of the stage's spawn lists (slot n
// at +4 n), and the mask of the slots its lists filled.
inline constexpr Ps1Address kForestSlotTable = 0x8011CB30;
inline constexpr Ps1Address kForestSpawnedMask = 0x8011536C;
// ForestLandingEmitters: four effect-slot addresses, and whether they live.
inline constexpr Ps1Address kForestLandingEmitters = 0x8011CA70;
inline constexpr Ps1Address kForestEmittersLive = 0x801152E0;
inline constexpr u32 kLandingEmitterCount = 4;

// LandingEmitterRow: one warmed particle emitter of the landing site.
struct LandingEmitterRow {
  /* 0x00 */ i16 pos[3];
  /* 0x06 */ i16 unk_06;
  /* 0x08 */ u8 a;
  /* 0x09 */ u8 b;
  /* 0x0A */ i16 warm_up;
  /* 0x0C */ u32 word;
};
QOR_AT(LandingEmitterRow, pos, 0x00);
QOR_AT(LandingEmitterRow, a, 0x08);
QOR_AT(LandingEmitterRow, b, 0x09);
QOR_AT(LandingEmitterRow, warm_up, 0x0A);
QOR_AT(LandingEmitterRow, word, 0x0C);
QOR_SIZE(LandingEmitterRow, 16);
inline constexpr Ps1Address kLandingEmitterRows[2] = {0x80115148, 0x80115188};

// The stage's AreaLockRows: the lock numbers, the state rows by sub-area and
// the three chapter rows of sub-area 0.
inline constexpr Ps1Address kForestLockNumbers = 0x801152E4;
inline constexpr Ps1Address kForestLockStates = 0x801152EC;  // + 8 x sub-area
inline constexpr Ps1Address kForestChapterRowFlag2 = 0x8011535C;
inline constexpr Ps1Address kForestChapterRowFlag14 = 0x80115354;
inline constexpr Ps1Address kForestChapterRowFlag0 = 0x8011534C;

// Trigger rectangles: s8 first cell x, s8 first cell z, u8 width, u8 depth.
inline constexpr Ps1Address kLandingTrigger = 0x80114F2C;  // cells of 512 units
inline constexpr Ps1Address kForestTrigger = 0x80114F30;   // cells of 256 units
inline constexpr Ps1Address kArea2SingleSpawn = 0x80116754;
// The phase scenes' skip bytes (1: the scene was skipped).
inline constexpr Ps1Address kTurnSkippedAddr = 0x8011CA88, kNorthSkippedAddr = 0x8011CA90;

// Player words the scenes write (PlayerRecord, PlayerScenePose).
inline constexpr u32 kPlayerModeWord = 0x08;       // mode and action as one halfword
inline constexpr u16 kPlayerSceneWalk = 0x0103;    // scene mode 3, action 1
inline constexpr u32 kPlayerControl = 0xBD;
inline constexpr u8 kControlTakePose = 0x10, kControlScripted = 0x20, kControlNoInput = 0x40;
inline constexpr u32 kPoseFx = 0x428, kPose = 0x438, kPoseAngles = 0x440, kPoseYaw = 0x442, kPoseClip = 0x448;
inline constexpr u32 kPlayerSelected = 0x184;
inline constexpr u32 kPlayerDirMaskA = 0x128, kPlayerDirMaskB = 0x12A;
inline constexpr Ps1Address kPlayerPosAddr = kPlayerRecordAddr + 0x14;

// Record fields of the stage's actors.
inline constexpr u32 kRecYaw = 0x56, kRecSpeed = 0x44, kRecTurnRate = 0x64;
inline constexpr u32 kAnimKeyframe = 0xA4, kAnimEvent = 0xA6, kAnimEnded = 0xA7, kAnimWanted = 0xAC,
                     kAnimRunning = 0xAD;

// Fixed console words.
inline constexpr Ps1Address kGameSubState = kGameStateBlockAddr + 0x01;
inline constexpr Ps1Address kGameResultRequest = 0x800C1B91;
inline constexpr Ps1Address kTalkFlagByte = 0x80098A5A;     // TextStatusWord bit 21
inline constexpr Ps1Address kWindow0OpenByte = 0x80098A5B;  // TextStatusWord bit 27
inline constexpr Ps1Address kScriptedHeld = 0x800C0F96, kScriptedPressed = 0x800C0F9A;

inline Ps1Address slot_record(u32 n) { return ps1_r32(kForestSlotTable + 4 * n); }
inline Ps1Address scene_slot_word(u32 n) { return ps1_r32(kSceneWorkAddr + 0x24 + 4 * n); }
inline u8 area_step() { return ps1_r8(kAreaOneShotWord); }
inline void set_area_step(u32 s) { ps1_w8(kAreaOneShotWord, c_u8(static_cast<i32>(s))); }
inline bool flag(u32 n) { return Sce_flag_test(n) != 0; }
inline bool window0_open() { return (ps1_r8(kWindow0OpenByte) & 0x08) != 0; }
inline bool talk_flag() { return (ps1_r8(kTalkFlagByte) & 0x20) != 0; }
inline void message(i32 n) { func_80053A08(0, n); }
inline void sound(i32 id) { Sound_queue_command(id, 0, 0); }
inline void sound_at(i32 id, Ps1Address record) { func_8001A050(id, record + 0x14); }
inline i16 h16(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }

// The scene's fields: +4 step or variant, +5, +6 and +7 bytes, +0x0C delay.
inline u8 sbyte(Ps1Address w, u32 off) { return ps1_r8(w + off); }
inline void set_sbyte(Ps1Address w, u32 off, i32 v) { ps1_w8(w + off, c_u8(v)); }
inline i32 delay(Ps1Address w) { return static_cast<i32>(ps1_r32(w + 0x0C)); }
inline void set_delay(Ps1Address w, i32 v) { ps1_w32(w + 0x0C, static_cast<u32>(v)); }
// One less on the delay; the new value.
inline i32 count_down(Ps1Address w) {
  set_delay(w, c_sub(delay(w), 1));
  return delay(w);
}
inline void end_scene(Ps1Address w) { ps1_w8(w, 0); }

// The scene's cue script: the current SceneCueRecord's cue and sub-cue.
inline u8 record_cue(Ps1Address w) { return ps1_r8(ps1_r32(w + 0xA4)); }
inline u8 record_sub_cue(Ps1Address w) { return ps1_r8(ps1_r32(w + 0xA4) + 1); }
inline bool cue_ended(Ps1Address w) { return record_cue(w) == 0xFF; }
void run_cue(Ps1Address w);
// Scene camera motion from the current view, then the two scripts.
void start_scripts(Ps1Address camera, Ps1Address cues);
// What every scene skip does before its own steps.
void skip_common();

// The player in a scene.
inline PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
inline bool hold_player() { return func_80042238(kPlayerRecordAddr) != 0; }
inline void release_player() { func_80042314(kPlayerRecordAddr); }
inline void player_control_set(u8 bits) { player().control_flags |= bits; }
inline void player_control_clear(u8 bits) { player().control_flags = static_cast<u8>(player().control_flags & ~bits); }
inline void player_scene_mode() { ps1_w16(kPlayerRecordAddr + kPlayerModeWord, kPlayerSceneWalk); }
inline void show_player() { player().flags |= 2; }
inline void hide_player() { player().flags = static_cast<u8>(player().flags & ~2); }
inline void pose_clip(i32 clip) { ps1_w8(kPlayerRecordAddr + kPoseClip, c_u8(clip)); }
inline i32 pose_yaw() { return h16(kPlayerRecordAddr + kPoseYaw); }
inline void set_pose_yaw(i32 yaw) { ps1_w16(kPlayerRecordAddr + kPoseYaw, c_u16(yaw)); }
inline void camera_follow() { ps1_w8(kCameraModeByte, 1); }
// The pose's position (16.16 and its rounded copy), angles untouched.
void pose_position(i32 x, i32 y, i32 z);
// The player placed: position, angles (0, yaw, 0) and the take-pose bit.
void place_player(i32 x, i32 y, i32 z, i32 yaw);

// Slot records written by scenes. MENDED: a slot word of 0 names no record
// (its spawn found the pool full) and the write is skipped; the console wrote
// into the first bytes of RAM. A stale non-zero word is written as it was.
void slot_state(u32 n, u32 state);
void slot_restart(u32 n, u32 routine_set);
void slot_yaw(u32 n, i32 yaw);
void slot_byte(u32 n, u32 off, u32 v);
u8 slot_id(u32 n);
// The spawned lists' records released when any are marked.
void release_queued();

// Class-0x20 actors.
inline void free_actor(Ps1Address r) { func_80031824(r); }
// A contact request with value 0 (the floater's hook).
inline void pc_hook_hit_queue(Ps1Address record, i32 type, i32 parameter) { func_80051B68(record, type, parameter, 0); }
// The frame's contact request of the stage's actors.
inline void contact(Ps1Address r, i32 type) { func_80051B68(r, type, -1, 0); }
// Turn the record toward a point by at most `limit`; the step taken.
i32 turn_toward(Ps1Address r, Ps1Address point, i32 limit);
// Squared x/z distance below 2048.
bool arrived(Ps1Address r, Ps1Address point);
// Ground height under the record into its i16 and 16.16 y.
void settle_on_ground(Ps1Address r);
// Clip +0x0E requested by +0x0D (cleared), else the clip goes on.
void clip_request_or_advance(Ps1Address r);
// The frame's running clip +0xAD: the clip the record plays (+0xAC) as the
// frame begins; a state that writes another wanted clip makes them differ.
inline void keep_running_clip(Ps1Address r) { ps1_w8(r + kAnimRunning, ps1_r8(r + kAnimWanted)); }
// Wanted clip +0xAC started when it differs from the running one, else advanced.
void wanted_clip_or_advance(Ps1Address r);
// Copies position, 16.16 position and angles to their previous fields.
void keep_previous(Ps1Address r);
// Scale halfwords (s, s, s) and the colour word 0x4210.
void scale_words(Ps1Address r, i32 s);

}  // namespace st03
