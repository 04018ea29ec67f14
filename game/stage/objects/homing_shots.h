// Three projectiles that stage objects fire at a target and steer toward it,
// each a 268-byte class-0x60 record: the homing shot (a model launched along
// its owner's facing, turning by a limited angle a frame while it speeds up
// to a cap, trailing four glowing sprites), the homing orb (a green ball that
// grows inside closing ring bands, waits for its owner, flies at the player
// and fades out in rings when it hits) and stage 0x1A's homing trail (nine
// steering steps, then straight, with a smoke record every eighth step).
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// A shot's row of overlay data, by the record's subtype (room for 7).
struct HomingShotRow {
  /* 0x00 */ u8 model_kind;  // the kind the model is bound by
  /* 0x01 */ u8 variant;
  /* 0x02 */ i16 launch_speed;  // world units a frame
  /* 0x04 */ i16 acceleration;
  /* 0x06 */ u16 speed_cap;
  /* 0x08 */ i32 turn_sine;    // of the largest turn a frame, 4096 = 1.0
  /* 0x0C */ i32 turn_cosine;  // that angle's cosine in bits 16-31: the steering threshold
  /* 0x10 */ u8 probe[12];     // the record's collision probe
  /* 0x1C */ u8 routine_set;   // index into the start, per-frame and end tables
  /* 0x1D */ u8 pad_1d[2];
  /* 0x1F */ u8 radius;
  /* 0x20 */ u8 lifetime;
  /* 0x21 */ u8 damage;      // carried in the sphere's value
  /* 0x22 */ u8 map_damage;  // dealt to a breakable map cell
  /* 0x23 */ u8 pad_23;
  /* 0x24 */ u32 contact_mask;  // a contact sharing a bit with it ends the shot
  /* 0x28 */ u8 pad_28[4];
};
QOR_AT(HomingShotRow, variant, 0x01);
QOR_AT(HomingShotRow, launch_speed, 0x02);
QOR_AT(HomingShotRow, acceleration, 0x04);
QOR_AT(HomingShotRow, speed_cap, 0x06);
QOR_AT(HomingShotRow, turn_sine, 0x08);
QOR_AT(HomingShotRow, turn_cosine, 0x0C);
QOR_AT(HomingShotRow, probe, 0x10);
QOR_AT(HomingShotRow, routine_set, 0x1C);
QOR_AT(HomingShotRow, radius, 0x1F);
QOR_AT(HomingShotRow, lifetime, 0x20);
QOR_AT(HomingShotRow, damage, 0x21);
QOR_AT(HomingShotRow, map_damage, 0x22);
QOR_AT(HomingShotRow, contact_mask, 0x24);
QOR_SIZE(HomingShotRow, 44);

// An overlay's homing-shot data after its rows: three routine tables by the
// routine set, the trail's texel pairs and the dispatcher's state table.
inline constexpr u32 kHomingShotStarts = 0x134;
inline constexpr u32 kHomingShotPerFrame = 0x13C;
inline constexpr u32 kHomingShotEnds = 0x144;
inline constexpr u32 kHomingShotTexels = 0x14C;
inline constexpr u32 kHomingShotStates = 0x154;

// The shot, and stage 0x1A's trail, which keeps the same fields.
struct HomingShotRecord {
  QOR_OBJECT_HEADER_FIELDS  // sub_step: lifetime left (the trail's spin); spawn[0]: delayed-sound countdown
  QOR_OBJECT_MOTION_HEAD    // vel in 1/256 units a frame; accel: direction x acceleration >> 4
  /* 0x64 */ u8 pad_64[10];
  /* 0x6E */ i16 speed;  // world units a frame
  /* 0x70 */ u8 pad_70[4];
  QOR_OBJECT_MOTION_TAIL
  /* 0x80 */ u8 pad_80[8];
  /* 0x88 */ u32 model;
  /* 0x8C */ GteMatrix matrix;  // the owner's facing at launch, then along the velocity
  /* 0xAC */ i16 draw_pos[3];
  /* 0xB2 */ i16 size;  // the trail's
  /* 0xB4 */ u32 colour;
  /* 0xB8 */ u32 target;  // console address of three i16
  /* 0xBC */ u8 pad_bc[8];
  /* 0xC4 */ u32 hit_word;
  /* 0xC8 */ u32 link_word;
  /* 0xCC */ i16 dir[4];  // unit, 4096 = 1.0
  /* 0xD4 */ i16 trail[4][4];  // the last four positions, newest first
  /* 0xF4 */ u8 pad_f4[0x18];
};
QOR_CHECK_OBJECT_MOTION(HomingShotRecord);
QOR_AT(HomingShotRecord, speed, 0x6E);
QOR_AT(HomingShotRecord, model, 0x88);
QOR_AT(HomingShotRecord, matrix, 0x8C);
QOR_AT(HomingShotRecord, draw_pos, 0xAC);
QOR_AT(HomingShotRecord, size, 0xB2);
QOR_AT(HomingShotRecord, colour, 0xB4);
QOR_AT(HomingShotRecord, target, 0xB8);
QOR_AT(HomingShotRecord, hit_word, 0xC4);
QOR_AT(HomingShotRecord, dir, 0xCC);
QOR_AT(HomingShotRecord, trail, 0xD4);
QOR_SIZE(HomingShotRecord, 268);

inline constexpr u32 kShotTrailPoints = 4;
inline constexpr i32 kHomingFar = 26750;  // an offset beyond it is quartered first
inline constexpr u32 kHomingShotValue = 0x040A0000;
inline constexpr u32 kHomingShotLaunchSound = 321;
inline constexpr u32 kHomingShotSecondSound = 322;
inline constexpr i8 kHomingShotSoundDelay = 10;
inline constexpr u32 kHomingShotQuadColour = 0x2E808080;
inline constexpr u32 kHomingContact = 0x7FFF;  // Contact_probe_and_damage: the hit word holds a contact

// The orb.
struct HomingOrbRecord {
  // sub_step: bands to finish, flight timer, bands to fade; spawn[0]: the
  // launch byte; spawn[1]: the damage index (signed).
  QOR_OBJECT_HEADER_FIELDS
  QOR_OBJECT_MOTION_HEAD
  /* 0x64 */ u8 pad_64[0x10];
  QOR_OBJECT_MOTION_TAIL
  /* 0x80 */ u8 pad_80[8];
  /* 0x88 */ BillboardSprite sprite;  // the draw part; its position is the rings' centre
  /* 0x9C */ u32 hit_word;  // top byte +0x9F
  /* 0xA0 */ u32 link_word;
  /* 0xA4 */ i16 dir[4];
  /* 0xAC */ u8 pad_ac[0x20];
  /* 0xCC */ u32 age;
  /* 0xD0 */ u8 pad_d0[4];
  /* 0xD4 */ i16 trail[6][4];  // the last six positions, newest first
  /* 0x104 */ u8 pad_104[8];
};
QOR_CHECK_OBJECT_MOTION(HomingOrbRecord);
QOR_AT(HomingOrbRecord, sprite, 0x88);
QOR_AT(HomingOrbRecord, hit_word, 0x9C);
QOR_AT(HomingOrbRecord, dir, 0xA4);
QOR_AT(HomingOrbRecord, age, 0xCC);
QOR_AT(HomingOrbRecord, trail, 0xD4);
QOR_SIZE(HomingOrbRecord, 268);

inline constexpr u32 kHomingOrbTrailPoints = 6;
inline constexpr u8 kOrbGrow = 1, kOrbFly = 2, kOrbFade = 3;
inline constexpr u8 kOrbBands = 24;
inline constexpr u8 kOrbReleased = 0x80;  // the owner's bit in the launch byte
inline constexpr u32 kOrbSpriteTexture = 0x3D48002E;
inline constexpr u32 kOrbColour = 0x2E40E040;
inline constexpr i32 kOrbSpeedQuarters = 25;  // 100 world units a frame
inline constexpr i32 kOrbRadius = 192;
inline constexpr u32 kOrbValueBits = 0x49000000;
inline constexpr u32 kOrbStartSound = 240, kOrbFlySound = 241, kOrbEndSound = 242;

// The trail's smoke: a class-0x60 record of kind 0x33, subtype 0xFE.
inline constexpr u16 kTrailSmokeKind = 0xFE33;
inline constexpr u8 kTrailSteerSteps = 9;
inline constexpr u8 kTrailLastStep = 59;

// Console stack locals of the steering (see kGameLocalsAddr).
inline constexpr Ps1Address kLocalHomingDesired = kGameLocalsAddr + 0x540;  // 8 bytes: GteVectorShort

namespace stg {

// An overlay's homing-shot data: the row table, which the routine tables,
// texel pairs and state table follow.
struct HomingShots {
  Ps1Address table;
};

// An overlay's orb tables (s32 by damage index) and its routines of the
// other share that the orb calls directly.
struct HomingOrb {
  Ps1Address values;     // the near-object value
  Ps1Address hit_masks;  // the map-cell hit mask
  i32 (*ring_expand)(Ps1Address record);
  i32 (*ring_fade)(Ps1Address record);
  i32 (*trail_sprites)(Ps1Address record);
  i32 (*dir_to_player)(i32 out, Ps1Address record);
};

// Stage 0x1A's trail: its acceleration and cap (i16 words of the overlay) and
// the stage script's helpers.
struct HomingTrail {
  Ps1Address acceleration;
  Ps1Address cap;
  void (*set_matrix)(Ps1Address record);
  void (*queue_near)(Ps1Address record);
};

i32 Stg_dispatch_homing_shot_state(Ps1Address record, const HomingShots& k);
i32 Stg_homing_shot_init(Ps1Address record, const HomingShots& k);
i32 Stg_homing_shot_step(Ps1Address record, const HomingShots& k);
i32 Stg_homing_shot_add_near_entry(Ps1Address record, const HomingShots& k);
i32 Stg_homing_shot_face_velocity(Ps1Address record);
i32 Stg_homing_shot_draw_quads(Ps1Address record, const HomingShots& k);
i32 Stg_homing_shot_launch_sound_141(Ps1Address record);
i32 Stg_homing_shot_delayed_sound_142(Ps1Address record);
i32 Stg_idle_homing_shot_sound_0(Ps1Address record);
i32 Stg_idle_homing_shot_2(Ps1Address record);

i32 Stg_homing_orb_init(Ps1Address record);
i32 Stg_homing_orb_grow(Ps1Address record, const HomingOrb& k);
i32 Stg_homing_orb_fly(Ps1Address record, const HomingOrb& k);
i32 Stg_homing_orb_fade(Ps1Address record, const HomingOrb& k);

i32 Stg_homing_trail_step(Ps1Address record, const HomingTrail& k);

}  // namespace stg
