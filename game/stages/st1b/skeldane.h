// Stage overlay 0x1B, the interior of the airship Skeldane: the stage words
// its area layer, scenes and actors share, and the small steps they are
// written with.
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st1b/st1b.h"

namespace st1b {

// Spawn lists (SpawnListPair) and one-off spawn records of the area layer.
inline constexpr Ps1Address kListFirstArea = 0x8010D940, kListSecondArea = 0x8010D948, kListOnce = 0x8010D938,
                            kListArea6 = 0x8010D920;
inline constexpr Ps1Address kRecordUptownReturn = 0x8010D974, kRecordEntry7Early = 0x8010D988,
                            kRecordEntry7Late = 0x8010DA8C;
// The flight-exit object's story flag by subtype (u32 each).
inline constexpr Ps1Address kExitFlagTable = 0x80113E5C;
// Frame routines' mode tables of this stage's copies of two shared families.
inline constexpr Ps1Address kFiveTileModes = 0x80113E48, kLifeRefillModes = 0x80113E50;

// The post-main-gate scene and the ending departure: camera script, six spawn records, cue script.
struct SceneScripts {
  Ps1Address camera, spawns, cues;
};
inline constexpr SceneScripts kPostMainGate{0x8010DB10, 0x8010DCF0, 0x8010DD68};
inline constexpr SceneScripts kEndingDeparture{0x8010DDC8, 0x8010DEB0, 0x8010DF28};
inline constexpr u32 kSceneSpawnCount = 6;
inline constexpr u32 kStreamPostMainGate = 0x20010009, kStreamEnding = 0x20000020;
inline constexpr u32 kPoolsAllButPlayers = 0x56;  // pool mask of the frees at a scene's end
inline constexpr u32 kClearFastFrames = 323999;

// Actors' tables (overlay data).
inline constexpr Ps1Address kGroupActorModes = 0x8010E6EC, kSceneCueActorStates = 0x8010E768;
inline constexpr Ps1Address kTalkingFaceCells = 0x8010E724, kStillFaceCells = 0x8010E764;
inline constexpr Ps1Address kVertexCueCursors = 0x80113EA4, kTrackCursors = 0x80113EBC;
inline constexpr Ps1Address kVertexCueScene72[2] = {0x8010E87C, 0x8010E89C}, kVertexCueOther[2] = {0x8010E8C0, 0x8010E8CC};
inline constexpr Ps1Address kTrackScene72[2] = {0x8010E9B0, 0x8010E9D0}, kTrackOther[2] = {0x8010EA14, 0x8010EA28};
inline constexpr Ps1Address kTalkActorModes = 0x8010E8FC, kTalkActorStates = 0x8010E908, kIdlePauses = 0x8010E91C,
                            kTalkSubStates = 0x8010E92C, kTalkActorWord = 0x8010E8F0;
inline constexpr Ps1Address kFacingActorModes = 0x8010E788;

// Record fields of the stage's actors.
inline constexpr u32 kRecYaw = 0x56, kRecTurnRate = 0x64, kAnimKeyframe = 0x98, kAnimControl = 0xA7,
                     kAnimWanted = 0xAC, kAnimRunning = 0xAD;
inline constexpr u32 kTalkSwitch = 0x0C, kHold = 0x0D, kFaceSet = 0x0E, kFaceFrame = 0x0F, kFaceCell = 0xFC;
// Talk actor (class 0x40).
inline constexpr u32 kTalkFlags = 0x4E0, kSavedClip = 0x4E2, kTalkSub = 0x4E3, kSavedYaw = 0x4E4, kTalkTurnRate = 0x4E6,
                     kIdleTimer = 0x4E8, kHomeYaw = 0x4EA;
inline constexpr u16 kTalkArmed = 2, kTalking = 4;

// Player words the scenes and talkers write.
inline constexpr u32 kPlayerModeWord = 0x08;
inline constexpr u16 kPlayerSceneWalk = 0x0103;  // mode 3, action 1
inline constexpr u32 kPlayerControl = 0xBD, kPlayerSelected = 0x184;
inline constexpr u8 kControlTakePose = 0x10, kControlNoInput = 0x40;
inline constexpr u32 kPoseFx = 0x428, kPose = 0x438, kPoseAngles = 0x440, kPoseYaw = 0x442, kPoseClip = 0x448;
inline constexpr Ps1Address kPlayerPosAddr = kPlayerRecordAddr + 0x14;

inline u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
inline void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
inline i32 h16(Ps1Address a) { return ps1_load<i16>(a); }
inline bool flag(u32 n) { return Sce_flag_test(n) != 0; }
inline void set_flag(u32 n) { func_8001DA8C(n); }
inline bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
inline bool talk_flag() { return (ps1_r32(kTextStatusWord) & (1u << 21)) != 0; }
inline bool fade_running() { return ps1_load<i16>(kFadeBusyWord) != 0; }
inline Ps1Address scene_slot(u32 n) { return ps1_r32(kSceneWorkAddr + 0x24 + 4 * n); }
inline u8 area_step(Ps1Address block) { return ps1_r8(block + 4); }
inline void set_area_step(Ps1Address block, i32 s) { ps1_w8(block + 4, c_u8(s)); }

// The player in a scene.
inline PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
inline bool hold_player() { return func_80042238(kPlayerRecordAddr) != 0; }
inline void release_player() { func_80042314(kPlayerRecordAddr); }
inline void player_scene_mode(u16 mode_action = kPlayerSceneWalk) { ps1_w16(kPlayerRecordAddr + kPlayerModeWord, mode_action); }
inline void show_player() { player().flags |= 2; }
inline void hide_player() { player().flags = static_cast<u8>(player().flags & ~2); }
inline void pose_clip(i32 clip) { ps1_w8(kPlayerRecordAddr + kPoseClip, c_u8(clip)); }
// The pose's position: 16.16 from whole units and its i16 copy.
void pose_position(i32 x, i32 y, i32 z);
// A stage change request with the position, heading 0 and place flag 0.
void request_stage(u8 mode, u8 stage, u8 area, i32 x, i32 y, i32 z, u8 fade_in, u8 fade_out);

// Class-0x20 actor steps shared by the stage's modules.
inline void bind(Ps1Address r) { func_8002F9C4(r, 0); }
inline void sync(Ps1Address r) { func_80030150(r + 0x1C, r + 0x14); }
inline void start_clip(Ps1Address r, i32 clip) { func_800322A8(r, clip, 0); }
inline void move_ahead(Ps1Address r, i32 d) { func_8002FEA4(r, d, 0, 0); }
inline void shadow(Ps1Address r) { func_8002C8CC(r, 50, 640, 0); }
inline void scale_and_colour(Ps1Address r) {
  for (u32 i = 0; i < 3; ++i) ps1_w16(r + 0x158 + 2 * i, 0x200);
  ps1_w16(r + 0x15E, 0x4210);
}
inline u8 keyframe_number(Ps1Address r) { return ps1_r8(ps1_r32(r + kAnimKeyframe)); }
// Copies position, 16.16 position and angles to their previous fields.
void keep_previous(Ps1Address r);

}  // namespace st1b
