// Stage overlay 0x19: the boss fight's streamed scenes, the cue-table scene
// and the group scene actors: the stage data they read and the small steps
// their handlers share (the player's scripted pose, scene slot records).
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/framework/framework.h"

namespace st19 {

// ---- the fight's opening and closing scenes ----
inline constexpr Ps1Address kFightCameraFirst = 0x8011856C, kFightCameraMain = 0x801185BC;
inline constexpr Ps1Address kFightCuesFirst = 0x80118D98, kFightCuesMain = 0x80118DA8;
inline constexpr Ps1Address kFightSpawnSlot0 = 0x8011851C, kFightSpawnSlot1 = 0x80118530,
                            kFightSpawnPairA = 0x80118544, kFightSpawnPairB = 0x80118558;
inline constexpr Ps1Address kFightJitterTable = 0x80118E88;  // 4 x i16
inline constexpr Ps1Address kFightEntryRows = 0x80100468;    // 3 x FightEntryRow
inline constexpr Ps1Address kFightPairSlots = 0x8011F4A8;    // the kind-0x1F pair's effect slots
inline constexpr Ps1Address kSceneCameraJitter = 0x800BC7D4;  // added to the scene camera's eye
inline constexpr u32 kFightStreamFirst = 0x20000019, kFightStreamClosing = 0x2000001C;
inline constexpr i32 kFightPack = 181;

// An in-stage move target of the closing cues.
struct FightEntryRow {
  /* 0x00 */ i16 x;
  /* 0x02 */ i16 y;
  /* 0x04 */ i16 z;
  /* 0x06 */ i16 heading;
};
QOR_AT(FightEntryRow, heading, 0x06);
QOR_SIZE(FightEntryRow, 8);

// ---- the cue-table scene ----
inline constexpr Ps1Address kCuedCues = 0x801197C0, kCuedCamera = 0x801190D8;
inline constexpr Ps1Address kCuedSpawns[3] = {0x8011909C, 0x801190B0, 0x801190C4};
inline constexpr Ps1Address kCuedActorStates = 0x80119858;
inline constexpr Ps1Address kCuedWeaponSave[2] = {0x8011F4DC, 0x8011F4E0};
inline constexpr u32 kCuedStream = 0x20010014;
inline constexpr i32 kCuedPack = 182;

// ---- the group scene actors ----
inline constexpr Ps1Address kGroup09States = 0x80119D20, kGroup0AStates = 0x80119D50,
                            kGroupHalfwordStates = 0x80119D68, kGroup0BStates = 0x8011A3A8;
// Group 0B's script words: the tables its starters index.
inline constexpr Ps1Address kGroup0BScriptsA = 0x8011A378, kGroup0BScriptsB = 0x8011A308;

// Scene record fields these scenes use.
inline constexpr u32 kScenePhase = 0x04, kSceneStep = 0x05, kSceneOwnStep = 0x06, kSceneFlags = 0x0A,
                     kSceneCounter = 0x0B, kSceneDelay = 0x0C, kSceneHalf0E = 0x0E;
inline constexpr u8 kSceneSkip = 0x01;

// Actor fields of the scene actors.
inline constexpr u32 kActorHold = 0x0D, kActorSlide = 0x0E, kActorCursor = 0x4E0, kActorFrames = 0x4E0;
// A joint's model part byte (first byte of its 4-byte entry from +0xF8).
inline constexpr u32 joint_part(u32 joint) { return 0xF8 + 4 * joint; }

// The player's fields the scenes write.
inline constexpr u32 kPlayerControlFlags = 0xBD, kPlayerWeapons = 0x170;
inline constexpr u32 kPoseFx = 0x428, kPose = 0x438, kPoseAngles = 0x440, kPoseClip = 0x448;

inline u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
inline void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
inline i32 rh(Ps1Address r, u32 off) { return static_cast<i16>(ps1_r16(r + off)); }
inline void wh(Ps1Address r, u32 off, i32 v) { ps1_w16(r + off, c_u16(v)); }
inline bool fade_running() { return ps1_load<i16>(kFadeBusyWord) != 0; }
// Frames since the current cue record began.
inline u32 cue_frame(Ps1Address w) { return ps1_r32(w + 0x10); }
// The scene's cue byte and frames-in-cue counter, as scene actors read them.
inline u8 scene_cue() { return ps1_r8(kSceneWorkAddr + 0x08); }
inline u32 scene_frames() { return ps1_r32(kSceneWorkAddr + 0x10); }

// The player's scripted pose: coordinate `axis` (0 x, 1 y, 2 z) in its i16
// copy and the 16.16 copy that follows it.
inline i32 pose_at(u32 axis) { return rh(kPlayerRecordAddr, kPose + 2 * axis); }
inline void set_pose(u32 axis, i32 v) {
  wh(kPlayerRecordAddr, kPose + 2 * axis, v);
  ps1_w32(kPlayerRecordAddr + kPoseFx + 4 * axis, static_cast<u32>(c_sll(c_s16(v), 16)));
}
inline void move_pose(u32 axis, i32 d) { set_pose(axis, c_add(pose_at(axis), d)); }
inline void set_pose_angles(i32 x, i32 y, i32 z) {
  wh(kPlayerRecordAddr, kPoseAngles, x);
  wh(kPlayerRecordAddr, kPoseAngles + 2, y);
  wh(kPlayerRecordAddr, kPoseAngles + 4, z);
}
inline void pose_clip(i32 clip) { wb(kPlayerRecordAddr, kPoseClip, clip); }

// A scene slot's record (0: its spawn found the pool full, and every write
// through it is skipped).
inline Ps1Address slot_record(u32 n) { return ps1_r32(kSceneWorkAddr + 0x24 + 4 * n); }
// Slot n's record restarted in state `s` with step 0 (one halfword at +0x09).
inline void slot_restart(u32 n, i32 s) {
  if (const Ps1Address r = slot_record(n)) wh(r, kRecState, s);
}
inline void slot_step(u32 n, i32 s) {
  if (const Ps1Address r = slot_record(n)) wb(r, kRecStep, s);
}
inline void slot_shown(u32 n, bool shown) {
  if (const Ps1Address r = slot_record(n)) wb(r, 0, shown ? (rb(r, 0) | 2) : (rb(r, 0) & ~2));
}
inline void slot_byte(u32 n, u32 off, i32 v) {
  if (const Ps1Address r = slot_record(n)) wb(r, off, v);
}

// A scene actor's i16 position coordinate with its 16.16 copy following.
inline void set_actor_at(Ps1Address r, u32 axis, i32 v) {
  wh(r, 0x14 + 2 * axis, v);
  ps1_w32(r + 0x1C + 4 * axis, static_cast<u32>(c_sll(c_s16(v), 16)));
}
inline void move_actor(Ps1Address r, u32 axis, i32 d) { set_actor_at(r, axis, c_add(rh(r, 0x14 + 2 * axis), d)); }
inline void scale_and_colour(Ps1Address r) {
  for (u32 i = 0; i < 3; ++i) wh(r, 0x158 + 2 * i, 0x200);
  wh(r, 0x15E, 0x4210);
}
// The clip's current pose unpacked and built, the clip not advanced.
inline void hold_pose(Ps1Address r) {
  Actor_anim_unpack_pose(r);
  Actor_pose_build_yaw(r);
}

}  // namespace st19
