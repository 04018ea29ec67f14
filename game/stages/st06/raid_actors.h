// Stage overlay 0x06: the raid's machines and the flyer: their stage data and
// the small record steps their state machines share.
#pragma once
#include "game/stage/enemies/conventions.h"
#include "game/stages/st06/city_hall.h"

namespace st06 {

// The raid machine's stage data: routine table ([mode], [5 + state] of the
// run mode, [12 + state] of the drop-in mode) and collision probe row.
inline constexpr Ps1Address kRaidMachineTable = 0x80125204;
inline constexpr Ps1Address kRaidMachineProbe = 0x80125240;
// The hover machine's: routine table ([mode], [4 + state]), probe row and
// path rows (80 bytes by subtype).
inline constexpr Ps1Address kHoverMachineTable = 0x8012524C;
inline constexpr Ps1Address kHoverMachineProbe = 0x8012526C;
inline constexpr Ps1Address kHoverPathRows = 0x80125278;
// The scene walker's: routine table ([mode], [3 + state]), probe row, draw
// word, the walks' points, turn rates and arrival distances by variant, the
// head's target point and the 16.16 copy its start point is built in.
inline constexpr Ps1Address kWalkerTable = 0x80125368;
inline constexpr Ps1Address kWalkerProbe = 0x80125384;
inline constexpr Ps1Address kWalkerDrawWord = 0x80125390;
inline constexpr Ps1Address kWalkerTargetX = 0x8012539C, kWalkerTargetZ = 0x801253A0, kWalkerTurnRate = 0x801253A2;
inline constexpr Ps1Address kWalkerArrival = 0x801253B4;
inline constexpr Ps1Address kWalkerHeadPoint = 0x801253AC;
inline constexpr Ps1Address kWalkerFrontFx = 0x8012BA50;

// The raid machine's fields (ActorRecord).
inline constexpr u32 kMachSpeed = 0x44, kMachVSpeed = 0x46, kMachLife = 0x6E, kMachProbe = 0x78,
                     kMachLifeStart = 0xB0, kMachLifeBefore = 0xB2, kMachColour = 0x15E, kMachLink = 0x328,
                     kMachFlags = 0x32C, kMachRand = 0x32E, kMachTimer = 0x330, kMachCounter = 0x332,
                     kMachHitValue = 0x334, kMachHitPoint = 0x338, kMachHit = 0x340, kMachWheels = 0x360,
                     kMachTurnDir = 0x365, kMachTarget = 0x366;
// Its state flags (+0x32C).
inline constexpr u16 kMachDone = 1u << 0, kMachTakeHits = 1u << 1, kMachDestroyed = 1u << 2,
                     kMachHitVolume = 1u << 3, kMachPoseMode = 1u << 4, kMachTurned = 1u << 6,
                     kMachGroundTest = 1u << 7, kMachSpinning = 1u << 8, kMachTileHit = 1u << 9,
                     kMachCharge = 1u << 10, kMachStraight = 1u << 11, kMachBlocked = 1u << 12;
inline constexpr u16 kMachStartFlags = 0x5E;

// The flyer's ray test, reached by its console address through the stage's
// function table: 1 when the ray ahead finds a breakable tile with hit
// points left.
inline constexpr Ps1Address kRayTestAddr = 0x80118708;
i32 pc_hook_st06_ray_hit(Ps1Address record);

// Record bytes and words.
inline u8 rb(Ps1Address r, u32 off) { return ps1_r8(r + off); }
inline void wb(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
inline i32 rh(Ps1Address r, u32 off) { return static_cast<i16>(ps1_r16(r + off)); }
inline void wh(Ps1Address r, u32 off, i32 v) { ps1_w16(r + off, c_u16(v)); }
inline u16 flags16(Ps1Address r, u32 off) { return ps1_r16(r + off); }
inline void set_bits16(Ps1Address r, u32 off, u16 set, u16 clear = 0) {
  ps1_w16(r + off, static_cast<u16>((ps1_r16(r + off) & ~clear) | set));
}
inline bool scene_active() { return ps1_r8(kSceneWorkAddr) != 0; }
inline Ps1Address joint_at(Ps1Address r, u32 k) { return r + 0x180 + 8 * k; }
inline bool clip_held(Ps1Address r) { return rb(r, 0xA7) == 0xFF; }
inline bool strike_frame(Ps1Address r) { return rb(r, 0xA6) == 1; }
inline void sound_at(Ps1Address r, i32 id) { func_8001A050(id, r + 0x14); }
inline void shake_near(Ps1Address r) { Camera_set_shake_from_distance(16, 1024, 8192, r + 0x14); }

// Position, 16.16 position and angles kept as the previous frame's.
void keep_previous_pose(Ps1Address r);
// The previous position and 16.16 position put back.
void restore_previous_position(Ps1Address r);
// The i16 y and its 16.16 copy.
void set_y(Ps1Address r, i32 y);
// The 16.16 position rebuilt from the i16 one.
void fx_from_position(Ps1Address r);
// The random halfword of the frame at `off`.
void draw_random(Ps1Address r, u32 off);
// The requested clip started when it changed, else the pose stepped.
void play_requested_clip(Ps1Address r);
// A clip step of the requested clip: started when it changed, else advanced
// in pose mode or restarted at its current frame.
void step_requested_clip(Ps1Address r, bool pose_mode);
// A radius-128 hit volume at joint 0: the value byte of the kind row into
// `value_off`, the point into `point_off`, the hit word at `hit_off`.
void machine_hit_volume(Ps1Address r);
// The kind's KindParamRecord of class 0x20 or 0x40.
inline Ps1Address kind_row20(Ps1Address r) { return kind_param_row(kKindParamTable20, rb(r, 2), 0); }
inline Ps1Address kind_row40(Ps1Address r) { return kind_param_row(kKindParamTable40, rb(r, 2), 0); }

}  // namespace st06
