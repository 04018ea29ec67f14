// Stage overlay 0x0D, the boat shop: the words its area layer, scenes and
// scene actors share, and the small steps they are written with.
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st0d/st0d.h"

namespace st0d {

// Where the stage's requests put the player.
inline constexpr i32 kBoat[3] = {1792, -604, -1194};
inline constexpr i32 kLanding[3] = {1800, -129, -40};
inline constexpr i32 kPreview[3] = {-415, -129, -237};
// The point whose map tile is the shop's door.
inline constexpr Ps1Address kDoorPoint = 0x80100004;
inline constexpr u32 kDoorShut = 0x1100, kDoorOpen = 0x1200;
// The pools a scene frees at its end (mask for func_8002EE90).
inline constexpr u32 kScenePools = 86;

// Player words the scenes write.
inline constexpr u32 kPlayerModeWord = 0x08;  // mode and action as one halfword
inline constexpr u16 kPlayerSceneIdle = 0x0003, kPlayerScenePose = 0x0103;
inline constexpr u32 kPlayerCarried = 0x76, kPlayerCarryByte = 0x74, kPlayerCarrier = 0xC0;
inline constexpr u32 kPlayerSelected = 0x184;
inline constexpr u32 kPoseFx = 0x428, kPose = 0x438, kPoseAngles = 0x440, kPoseClip = 0x448;

// SceneWork bytes of these scenes.
inline constexpr u32 kSceneState = 0x04, kSceneSub = 0x05, kSceneFlags = 0x0A, kSceneVisit = 0x0B;
inline constexpr u8 kSkipRequested = 0x01, kSkipBlocked = 0x80;

inline bool flag(u32 n) { return Sce_flag_test(n) != 0; }
inline void set_flag(u32 n) { func_8001DA8C(n); }
inline u8 sb(Ps1Address w, u32 off) { return ps1_r8(w + off); }
inline void set_sb(Ps1Address w, u32 off, i32 v) { ps1_w8(w + off, c_u8(v)); }
inline u32 cue_frame(Ps1Address w) { return ps1_r32(w + 0x10); }
inline Ps1Address slot_word(Ps1Address w, u32 n) { return ps1_r32(w + 0x24 + 4 * n); }
inline bool fade_running() { return ps1_r16(kFadeBusyWord) != 0; }
inline bool mix_fade_pending() { return ps1_r8(kMixerFadeByte) != 0; }
inline bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }
inline void camera_and_cue_steps() {
  Camera_step_scene_script();
  Scene_step_script_record();
}

// The player in a scene.
inline PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
inline bool hold_player() { return func_80042238(kPlayerRecordAddr) != 0; }
inline void release_player() { func_80042314(kPlayerRecordAddr); }
inline void player_mode(u16 mode_action) { ps1_w16(kPlayerRecordAddr + kPlayerModeWord, mode_action); }
inline void show_player() { player().flags |= 2; }
inline void hide_player() { player().flags = static_cast<u8>(player().flags & ~2); }
// The player's pose block: position (i16 and 16.16), angles (0, yaw, 0), clip
// byte 0, the take-pose bit and scene mode 3 action 1.
void pose_player(const i32 (&at)[3], i32 yaw);

// A StageChangeRequest: position, heading 0 unless given, place flag 0.
void request(u8 mode, u8 stage, u8 area, const i32 (&at)[3], u8 fade_out, u8 fade_in, i32 heading = 0);

// The current cue record's handler (variant 1), unless its cue byte is 255.
void run_cue(Ps1Address w);

// A class-0x60 record as the boat (forms 2 and 3; none free: no boat), then
// the door tile's part list.
i32 Stg_configure_boat_shop_tile(i32 form);

}  // namespace st0d
