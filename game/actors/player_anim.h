// The player records' animation: a whole-body and an upper-body clip layer
// from weapon-dependent clip banks, compact packed poses, the fixed 15-joint
// skeleton whose torso and arms take either layer's angles, the scripted pose
// that holds the player while a scene plays clips, and the face cells.
#pragma once
#include "game/actors/records.h"

// PlayerClipBanks: where clip n's frame-0 pointer and pose-list pointer lie
// (boot executable and weapon data).
inline constexpr Ps1Address kPlayerClipsBase = 0x800D9D00;           // clips 0-63: + 4n
inline constexpr Ps1Address kPlayerClipsSpecial = 0x800DC300;        // 64-95 without a special weapon: + 4n
inline constexpr Ps1Address kPlayerClipsSpecialArmed = 0x800DC780;   // with one
inline constexpr Ps1Address kPlayerClipsNormal = 0x800DCB80;         // 96-127 without a normal weapon: + 4n
inline constexpr Ps1Address kPlayerClipsNormalArmed = 0x800DD000;    // with one
inline constexpr Ps1Address kPlayerClipsScene = 0x800DB800;          // 128-255: + 4n
inline constexpr Ps1Address kPlayerPosesBase = 0x800DD604;           // 0-63: + 4n
inline constexpr Ps1Address kPlayerPosesSpecial = 0x800ED600;        // + 4(n - 64)
inline constexpr Ps1Address kPlayerPosesSpecialArmed = 0x800EF600;
inline constexpr Ps1Address kPlayerPosesNormal = 0x800F1600;         // + 4(n - 96)
inline constexpr Ps1Address kPlayerPosesNormalArmed = 0x800F3600;
inline constexpr Ps1Address kPlayerPosesScene = 0x800E9600;          // + 4(n - 128)
// PlayerSkeleton: pointer to 15 joint offset vectors. PlayerModelScale: 4096 = 1.0.
inline constexpr Ps1Address kPlayerSkeletonAddr = 0x800DD600;
inline constexpr Ps1Address kPlayerModelScaleAddr = 0x80097CFC;
inline constexpr u32 kPlayerJoints = 15;

// PlayerPackedPose unpacked: the whole-body pose (16 entries) and the
// upper-body pose (9 entries), each after its packed copy.
inline constexpr Ps1Address kPlayerPoseWhole = 0x1F800120;
inline constexpr Ps1Address kPlayerPoseWholeCopy = 0x1F800164;  // 72 bytes
inline constexpr Ps1Address kPlayerPoseUpper = 0x1F8001A0;
inline constexpr Ps1Address kPlayerPoseUpperCopy = 0x1F8001D0;  // 48 bytes
inline constexpr u32 kPlayerPoseWholeEntries = 16;
inline constexpr u32 kPlayerPoseUpperEntries = 9;

// FaceCellDescriptor: two descriptors of the player's face parts (player model data).
struct FaceCellDescriptor {
  /* 0x00 */ u8 tri_count;
  /* 0x01 */ u8 quad_count;
  /* 0x02 */ u8 pad_02[2];
  /* 0x04 */ u32 tris;   // 68 bytes each: a word and two 32-byte textured triangles
  /* 0x08 */ u32 quads;  // 84 bytes each: a word and two 40-byte textured quads
};
QOR_AT(FaceCellDescriptor, quad_count, 1);
QOR_AT(FaceCellDescriptor, tris, 4);
QOR_AT(FaceCellDescriptor, quads, 8);
QOR_SIZE(FaceCellDescriptor, 12);
inline constexpr Ps1Address kFaceCellsA = 0x800F7820;
inline constexpr Ps1Address kFaceCellsB = 0x800F7830;

// Step sound of a scripted pose's cue byte.
inline constexpr i32 kScriptedStepSound = 144;

// The clip pointer and the pose-list pointer addresses of clip n for a record.
Ps1Address player_clip_word(Ps1Address record, u32 clip);
Ps1Address player_pose_list_word(Ps1Address record, u32 clip);

void Actor_anim_request(Ps1Address record, i32 clip, i32 frame, i32 force);
void Actor_anim_start(Ps1Address record, i32 clip, i32 frame);
void Actor_anim_step_primary(Ps1Address record);
void Actor_anim_select(Ps1Address record, i32 mode, i32 clip, i32 frame);
void Actor_anim_step_secondary(Ps1Address record, i32 mix_mode);
void Actor_anim_decode_frames(Ps1Address record);
void Actor_pose_build(Ps1Address record);
void Actor_bone_pose_build(Ps1Address record, i32 joint, Ps1Address angles, Ps1Address offset);
void Actor_step_scripted_pose(Ps1Address record);
void Actor_texture_select_cells(Ps1Address record, i32 a, i32 b);
void Actor_texture_apply_uv_offset(Ps1Address descriptor, u32 offset);
