// Movement, bearing and geometry helpers shared by every object routine.
// Angles are 4096 to a turn; a bearing of 0 points toward -z, 1024 toward -x,
// 2048 toward +z, 3072 toward +x. Positions are i16 triples (x +0, y +2,
// z +4) or s32 triples (x +0, y +4, z +8); records keep both forms.
#pragma once
#include "game/actors/records.h"

// HeadingQuadrantTable: the base heading of each quadrant (disc data).
inline constexpr Ps1Address kHeadingQuadrantTableAddr = 0x800891F0;
// The fixed i16 point hits without a source are seen from (disc data).
inline constexpr Ps1Address kHitReferencePointAddr = 0x80097CF4;
// Work words of Math_steer_direction.
inline constexpr Ps1Address kSteerMatrixAddr = 0x8009857C;
inline constexpr Ps1Address kSteerStepPlusAddr = 0x800985FC;
inline constexpr Ps1Address kSteerStepMinusAddr = 0x80098604;
inline constexpr Ps1Address kSteerDesiredLongAddr = 0x8009860C;  // later the step toward +sine
inline constexpr Ps1Address kSteerCurrentLongAddr = 0x8009861C;  // later the step toward -sine
inline constexpr Ps1Address kSteerNormalAddr = 0x8009863C;
inline constexpr Ps1Address kSteerAcrossAddr = 0x8009864C;

// A 16.16 value rounded to its coordinate: halves round up.
inline constexpr i16 fx_round(i32 v) { return c_s16(c_add(c_sra(v, 16), c_sra(v, 15) & 1)); }

i32 Bearing_between_svec(Ps1Address a, Ps1Address b);
i32 Bearing_between_vec(Ps1Address a, Ps1Address b);
i32 Math_bearing_between_positions(Ps1Address a, Ps1Address b);
i32 Math_heading_xz(i32 x1, i32 z1, i32 x2, i32 z2);
i32 Math_pitch_between_positions(Ps1Address a, Ps1Address b);
i32 Bearing_in_windows_vec(Ps1Address a, i32 h1, i32 w1, Ps1Address b, i32 h2, i32 w2);
i32 Bearing_in_opposed_windows_vec(Ps1Address a, i32 h1, i32 w1, Ps1Address b, i32 h2, i32 w2);
i32 Bearing_in_opposed_windows_svec(Ps1Address a, i32 h1, i32 w1, Ps1Address b, i32 h2, i32 w2);
i32 func_80031BEC(Ps1Address a, Ps1Address b, i32 yaw, i32 limit);
i32 Bearing_step_pitch(Ps1Address a, Ps1Address b, i32 pitch, i32 limit);
i32 func_80031D5C(i32 a, i32 b, i32 limit);
i32 func_80031F84(Ps1Address a, Ps1Address p, i32 yaw, i32 four_sides);
void Math_steer_direction(Ps1Address out, Ps1Address desired, Ps1Address current, i32 sine, i32 cosine);
i32 Math_test_horizontal_view(Ps1Address a, Ps1Address b, Ps1Address width, i32 yaw);
void Actor_turn_heading(Ps1Address record, i32 stick, i32 animate);

void Offset_rotate_y(Ps1Address out, i32 yaw, i32 x, i32 y, i32 z);
void Position_add_rotated_offset(Ps1Address out, Ps1Address position, i32 yaw, i32 x, i32 y, i32 z);
void func_8002FEA4(Ps1Address record, i32 x, i32 y, i32 z);
void func_80030150(Ps1Address triple, Ps1Address out);
void Math_rotate_point_about_pivot(Ps1Address matrix, Ps1Address point, Ps1Address pivot);

i32 Math_distance_3s16(Ps1Address a, Ps1Address b);
i32 func_800302E4(Ps1Address a, Ps1Address b);
i32 Actor_position_distance(Ps1Address a, Ps1Address b);
i32 Math_horizontal_distance(Ps1Address a, Ps1Address b);
i32 Math_horizontal_distance_squared(Ps1Address a, Ps1Address b);

i32 Math_compute_launch_velocity(Ps1Address from, Ps1Address to, Ps1Address velocity, Ps1Address frames, i32 s, i32 r,
                                 i32 g);
i32 Math_aim_at_target(Ps1Address record, Ps1Address target, i32 s, i32 r);
i32 Math_aim_at_target_with_lead(Ps1Address record, Ps1Address target, i32 s, i32 r, i32 g);
i32 Math_compute_launch_pitch(Ps1Address from, Ps1Address to, i32 s, i32 r, i32 g);
i32 Math_compute_target_launch_pitch(Ps1Address record, Ps1Address target, i32 s, i32 r, i32 g);
i32 Math_compute_target_launch_pitch_default(Ps1Address record, Ps1Address target, i32 s, i32 r);
void Effect_set_velocity_toward_point(Ps1Address record, Ps1Address point, i32 s);

u32 Math_pack_divmod_scaled(u32 n, i32 w, i32 h, u32 columns);
