// Stage overlay 0x06, the city hall: the words its area layer, scenes and
// actors share, and the small steps they are all written with.
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st06/st06.h"

namespace st06 {

// CityHallSlotTable: the record of each scene slot its lists filled, and the
// stage's SpawnedMask of those slots (bit 0x80000000 >> slot).
inline constexpr Ps1Address kCityHallSlotTable = 0x8012BE88;
inline constexpr Ps1Address kCityHallSpawnedMask = 0x801228A4;
// CityHallPairWords: the two records of the last actor pair spawned.
inline constexpr Ps1Address kCityHallPairWords = 0x8012BEC8;
// The table of SpawnListPair rows by list number.
inline constexpr Ps1Address kCityHallSpawnLists = 0x80123194;
// ActorSourceRows: the default pair, the alternative pair, the single actor.
inline constexpr Ps1Address kDefaultPair = 0x8012271C, kAlternativePair = 0x80123F4C, kSingleSource = 0x80122688;

// Player words the scenes write (PlayerRecord, PlayerScenePose).
inline constexpr u32 kPlayerModeWord = 0x08;     // mode and action as one halfword
inline constexpr u16 kPlayerSceneWalk = 0x0103;  // scene mode 3, action 1
inline constexpr u32 kPlayerControl = 0xBD;
inline constexpr u8 kControlTakePose = 0x10, kControlScripted = 0x20, kControlNoInput = 0x40, kControlTalking = 0x80;
inline constexpr u32 kPoseFx = 0x428, kPose = 0x438, kPoseAngles = 0x440, kPoseYaw = 0x442, kPoseClip = 0x448;
inline constexpr u32 kPlayerSelected = 0x184;

// Record fields of the stage's actors.
inline constexpr u32 kRecYaw = 0x56, kRecSpeed = 0x44, kRecTurnRate = 0x64, kRecClipStart = 0x0D, kRecClip = 0x0E;
inline constexpr u32 kAnimWanted = 0xAC, kAnimRunning = 0xAD;

// Fixed console words.
inline constexpr Ps1Address kGameSubState = kGameStateBlockAddr + 0x01;
inline constexpr Ps1Address kScriptedHeld = 0x800C0F96;
inline constexpr u32 kTextTalkBit = 1u << 21, kWindow0OpenBit = 1u << 27;

inline bool flag(u32 n) { return Sce_flag_test(n) != 0; }
inline void set_flag(u32 n) { func_8001DA8C(n); }
inline bool window0_open() { return (ps1_r32(kTextStatusWord) & kWindow0OpenBit) != 0; }
inline bool talk_bit() { return (ps1_r32(kTextStatusWord) & kTextTalkBit) != 0; }
inline bool fade_running() { return ps1_load<i16>(kFadeBusyWord) != 0; }
inline void message(i32 n) { func_80053A08(0, n); }
inline void sound(i32 id) { Sound_queue_command(id, 0, 0); }
inline i16 h16(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
inline Ps1Address slot_table_record(u32 s) { return ps1_r32(kCityHallSlotTable + 4 * s); }
inline Ps1Address scene_slot(u32 s) { return ps1_r32(kSceneWorkAddr + 0x24 + 4 * s); }

// The scene's own bytes and its cue script.
inline u8 sbyte(Ps1Address w, u32 off) { return ps1_r8(w + off); }
inline void set_sbyte(Ps1Address w, u32 off, i32 v) { ps1_w8(w + off, c_u8(v)); }
inline u32 cue_frame(Ps1Address w) { return ps1_r32(w + 0x10); }
inline bool cue_row_last(Ps1Address w) { return ps1_r8(ps1_r32(w + 0xA4)) == 0xFF; }
inline void end_scene(Ps1Address w) { ps1_w8(w, 0); }
// The current cue row's handler, unless the row is the last.
void run_cue_row(Ps1Address w);
// The camera script, then the cue record.
void step_scripts();
// Counters reset, camera motion from the current view, the two scripts.
void start_scripts(Ps1Address camera, Ps1Address cues);

// The player in a scene.
inline PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
inline bool hold_player() { return func_80042238(kPlayerRecordAddr) == 1; }
inline void release_player() { func_80042314(kPlayerRecordAddr); }
inline void player_control_set(u8 bits) { player().control_flags |= bits; }
inline void player_control_clear(u8 bits) { player().control_flags = static_cast<u8>(player().control_flags & ~bits); }
inline void show_player() { player().flags |= 2; }
inline void hide_player() { player().flags = static_cast<u8>(player().flags & ~2); }
inline void pose_clip(i32 clip) { ps1_w8(kPlayerRecordAddr + kPoseClip, c_u8(clip)); }
inline i32 pose_yaw() { return h16(kPlayerRecordAddr + kPoseYaw); }
inline void set_pose_yaw(i32 yaw) { ps1_w16(kPlayerRecordAddr + kPoseYaw, c_u16(yaw)); }
inline void camera_follow() { ps1_w8(kCameraModeByte, 1); }
// The pose's 16.16 position from whole units and its i16 copy.
void pose_position(i32 x, i32 y, i32 z);
// The pose placed (angles 0, yaw, 0; the clip), mode and action 3, 1 and
// the take-pose control bit.
void place_player(i32 x, i32 y, i32 z, i32 yaw, i32 clip);

// Scene slot records. A slot word of 0 names no record (its spawn found the
// pool full) and every write is skipped; a stale non-zero word is kept.
void place_record(Ps1Address r, i32 x, i32 y, i32 z, i32 yaw);
void clip_on(Ps1Address r, i32 clip);
void set_speed(Ps1Address r, i32 speed);
// Frees a class-0x20 record at the frame's end (a 0 word is skipped).
void free_actor(Ps1Address r);

// The area layer's spawns, also used by the scenes.
i32 St06_spawn_list_into_slots(i32 n);
void St06_set_spawned_actors_state_2();
void St06_spawn_actor_pair_from_sources(Ps1Address rows);
Ps1Address St06_spawn_actor_from_source(Ps1Address row);

}  // namespace st06
