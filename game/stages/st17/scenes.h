// Stage overlay 0x17, the air battle's cut scenes: the stage data they read,
// SceneWork's bytes of these scenes and the small steps their set-ups, rows,
// closings and cue handlers share.
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st17/air_battle.h"
#include "game/stages/st17/st17.h"

namespace st17 {

// SceneWork: +4 the scene's phase (set-up, rows, closing), +5 its step, +6 a
// cue handler's own step; +0x0A these scenes' flags, +0x0B the darkening
// tile's level, +0x0C a delay.
inline constexpr u32 kScenePhase = 0x04, kSceneStep = 0x05, kSceneCueStep = 0x06, kSceneCue = 0x08,
                     kSceneFlags = 0x0A, kSceneTileLevel = 0x0B, kSceneDelay = 0x0C, kSceneFrames = 0x10;
inline constexpr u8 kSkipAsked = 0x01, kSkipped = 0x02, kRowsHeld = 0x80;
inline constexpr u8 kCueNone = 0xFF;

// The backdrop layers the scenes scroll and their presets (8-byte rows: i16
// scroll position, then an unaligned word for the layer's +0x20).
inline constexpr Ps1Address kBackdropPresets = 0x801219C8;
inline constexpr Ps1Address kSceneCameraJitter = 0x800BC7D4;  // added to the scene camera's eye y

// The opening scene.
inline constexpr u32 kOpeningStream = 0x20010002;
inline constexpr Ps1Address kOpeningCameraFirst = 0x80121318, kOpeningCamera = 0x80121368;
inline constexpr Ps1Address kOpeningCuesFirst = 0x801218D0, kOpeningCues = 0x801218E0;
inline constexpr Ps1Address kOpeningSpawnA = 0x8012123C, kOpeningSpawnB = 0x80121250, kOpeningSpawnC = 0x80121278,
                            kOpeningSpawnD = 0x8012128C, kOpeningSpawnE = 0x801212A0, kOpeningSpawnF = 0x801212B4,
                            kOpeningSpawnG = 0x801212C8, kOpeningSpawnH = 0x801212DC, kOpeningSpawnI = 0x801212F0,
                            kOpeningSpawnJ = 0x80121304;
inline constexpr Ps1Address kOpeningPlayerScripts = 0x801219B0;  // rows n and n + 3: the pair's two scripts
inline constexpr Ps1Address kOpeningJitter = 0x80121978;         // 4 x i16
inline constexpr Ps1Address kPlayerPairWork = 0x80122B68;        // the player's byte-script pair
inline constexpr Ps1Address kPresetRowA28 = 0x80121A28, kPresetRowA30 = 0x80121A30,
                            kPresetRowA08 = 0x80121A08, kPresetRowA10 = 0x80121A10,
                            kPresetRowA18 = 0x80121A18, kPresetRowA20 = 0x80121A20;

// The scene on stream 0x20010003.
inline constexpr u32 kScene03Stream = 0x20010003, kScene03StreamB = 0x20010004;
inline constexpr Ps1Address kScene03CameraFirst = 0x80121ABC, kScene03Camera = 0x80121B18;
inline constexpr Ps1Address kScene03CuesFirst = 0x80121B08, kScene03Cues = 0x80121F08;
inline constexpr Ps1Address kScene03SpawnA = 0x80121A44, kScene03SpawnB = 0x80121A58, kScene03SpawnC = 0x80121A6C,
                            kScene03SpawnD = 0x80121A80, kScene03SpawnE = 0x80121A94, kScene03SpawnF = 0x80121AA8;
inline constexpr Ps1Address kBytePairScriptsA = 0x80121FBC, kBytePairScriptsB = 0x80121FCC;
inline constexpr i32 kScene03Pack = 176;

// The scene on streams 0x20010006 and 0x20010007.
inline constexpr u32 kScene06Stream = 0x20010006, kScene06StreamB = 0x20010007;
inline constexpr Ps1Address kScene06CameraFirst = 0x80122088, kScene06Camera = 0x801220E4;
inline constexpr Ps1Address kScene06CuesFirst = 0x801220D4, kScene06Cues = 0x80122628;
inline constexpr Ps1Address kScene06SpawnA = 0x80121FE8, kScene06SpawnB = 0x80121FFC, kScene06SpawnC = 0x80122010,
                            kScene06SpawnD = 0x80122024, kScene06SpawnE = 0x80122038, kScene06SpawnF = 0x8012204C,
                            kScene06SpawnG = 0x80122060, kScene06SpawnH = 0x80122074;
inline constexpr i32 kScene06Pack = 177;

// The tinted scene and the player scene it hands over to.
inline constexpr Ps1Address kTintSpawnA = 0x801226F0, kTintSpawnB = 0x80122704, kTintSpawnC = 0x80122718,
                            kTintSpawnD = 0x80122740, kTintSpawnE = 0x80122754;
inline constexpr Ps1Address kTintEmitterPoints = 0x80122A04;  // 8 bytes a point
inline constexpr Ps1Address kColourScriptsA = 0x801226A4, kColourScriptsB = 0x801226D0;
inline constexpr Ps1Address kColourPairWork = 0x80122B88;
inline constexpr Ps1Address kSceneGate = 0x80122B98;  // bit 7 while a hand-over fade runs
inline constexpr Ps1Address kSavedSpecialWeapon = 0x80122B9C;
inline constexpr u8 kGateFading = 0x80;

// The last scene.
inline constexpr u32 kLastStream = 0x20010005;
inline constexpr Ps1Address kLastCameraFirst = 0x80122768, kLastCamera = 0x801227D4;
inline constexpr Ps1Address kLastCuesFirst = 0x801227C4, kLastCues = 0x80122A34;
inline constexpr Ps1Address kLastSpawn = 0x801226DC;
inline constexpr u32 kLastFlag = 42;
inline constexpr u8 kLastStage = 0x1B, kLastArea = 8;

// Player words the scenes write.
inline constexpr u32 kPlayerCollision = 0x74, kPlayerSceneWord = 0x318;
inline constexpr u32 kPoseFx = 0x428, kPose = 0x438, kPoseAngles = 0x440, kPoseClip = 0x448;
inline constexpr u16 kModeScenePose = 0x0103;  // mode 3, action 1: the record follows the pose block

inline u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
inline void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
inline i32 rh(Ps1Address r, u32 off) { return static_cast<i16>(ps1_r16(r + off)); }
inline void wh(Ps1Address r, u32 off, i32 v) { ps1_w16(r + off, c_u16(v)); }
inline u32 cue_frame(Ps1Address w) { return ps1_r32(w + kSceneFrames); }
inline u8 scene_flags(Ps1Address w) { return rb(w, kSceneFlags); }
inline void set_scene_flags(Ps1Address w, u8 f) { wb(w, kSceneFlags, f); }

// The scene's step within its phase, and the next phase from step 0.
inline u8 scene_step(Ps1Address w) { return rb(w, kSceneStep); }
inline void set_scene_step(Ps1Address w, i32 s) { wb(w, kSceneStep, s); }
inline void next_scene_step(Ps1Address w) { set_scene_step(w, scene_step(w) + 1); }
void next_scene_phase(Ps1Address w);
// A Start press marks the skip; the camera script and the cue record step.
void mark_skip(Ps1Address w);
void step_scene_scripts();

// A scene slot's record (0: its spawn found the pool full, and nothing is
// done through it).
inline Ps1Address slot_record(u32 n) { return ps1_r32(kSceneWorkAddr + 0x24 + 4 * n); }
void slot_shown(u32 n, bool shown);
void slot_mode(u32 n, i32 mode);
void slot_mode_up(u32 n);
void slot_state(u32 n, i32 state);  // state and step 0, one halfword
void slot_byte(u32 n, u32 off, i32 v);
void slot_byte_up(u32 n, u32 off);
void slot_at(u32 n, i32 x, i32 y, i32 z);
// The record freed (class 0x20 or 0x40); with `forget` its slot word cleared.
void free20(u32 n, bool forget = false);
void free40(u32 n, bool forget = false);

// The player's pose block: position (i16 and 16.16), angles, clip byte.
void player_pose(i32 x, i32 y, i32 z);
void player_angles(i32 x, i32 y, i32 z);
void player_clip(i32 clip);
void player_drawn(bool drawn);
// The player back on the carrier's deck: pose (0, -1473, 0) facing 2048,
// clip and scene word cleared, view and camera back to play.
void player_back_on_deck();

// Backdrop layer n: on (scroll and draw) or off, from a preset row, its draw
// slot byte and the low half of its word +0x20.
void layer_on(u32 n, bool on);
void layer_from_row(u32 n, Ps1Address row);
void layer_preset(u32 n, u32 preset);
void layer_slot(u32 n, i32 slot);
void layer_speed(u32 n, i32 v);

// A move to area n at the origin (St17_request_entry's fill).
void request_area(i32 n);
// A move to area n at (0, y, 0) facing `heading`.
void request_area_at(i32 n, i32 y, i32 heading);

// The full-screen rectangle of the darkening tile and the tint: a draw-mode
// primitive with texture page word `tpage` and a 320 x 240 rectangle of
// colour (r, g, b) at the front of the ordering table.
void full_screen_rect(u32 tpage, u8 r, u8 g, u8 b);
inline constexpr u32 kTpageAdd = 47, kTpageSubtract = 79;

}  // namespace st17
