// The records of the object pools and the player records, at their console
// layouts. Stage overlays and stage data address these fields directly, so
// every named field sits at its console offset.
#pragma once
#include "console/gte/geom.h"
#include "game/core/gamecode.h"

// The common head of every pool record and of the player records.
#define QOR_OBJECT_HEADER_FIELDS                                                                  \
  /* 0x00 */ u8 flags;     /* bit 0 live, bit 1 drawn, bits 2-4 draw routine */                   \
  /* 0x01 */ u8 id;        /* ObjectId, written only by the pool reset */                         \
  /* 0x02 */ u8 kind;                                                                             \
  /* 0x03 */ u8 subtype;                                                                          \
  /* 0x04 */ u8 slot;      /* second kind-table index of classes 0x20 and 0x40 */                 \
  /* 0x05 */ u8 unk_05;                                                                           \
  /* 0x06 */ u8 enable;    /* bit 0 step, bit 1 draw, bit 5 kept across an area change, bit 6 */  \
  /* 0x07 */ u8 unk_07;                                                                           \
  /* 0x08 */ u8 mode;                                                                             \
  /* 0x09 */ u8 state;                                                                            \
  /* 0x0A */ u8 step;                                                                             \
  /* 0x0B */ u8 sub_step;                                                                         \
  /* 0x0C */ u8 spawn[4];                                                                         \
  /* 0x10 */ i32 unk_10;

// Position, motion and angle fields shared by the 268-byte records, the actor
// records and the player records.
// Position, motion and angle fields shared by the 268-byte records, the actor
// records and the player records: the part up to +0x63, then the tail.
#define QOR_OBJECT_MOTION_HEAD                                   \
  /* 0x14 */ i16 pos[3]; /* y grows downward */                  \
  /* 0x1A */ i16 unk_1a;                                         \
  /* 0x1C */ i32 pos_fx[3]; /* 16.16 */                          \
  /* 0x28 */ i32 unk_28;                                         \
  /* 0x2C */ i16 prev_pos[3];                                    \
  /* 0x32 */ i16 unk_32;                                         \
  /* 0x34 */ i32 prev_pos_fx[3];                                 \
  /* 0x40 */ i32 unk_40;                                         \
  /* 0x44 */ i16 vel[3]; /* 8.8 per frame */                     \
  /* 0x4A */ i16 frames_to_point; /* Effect_set_velocity_toward_point */ \
  /* 0x4C */ i16 accel[3]; /* 8.8 per frame, y is gravity */     \
  /* 0x52 */ i16 unk_52;                                         \
  /* 0x54 */ i16 angle[3]; /* x, yaw, z; 4096 to a turn */       \
  /* 0x5A */ i16 unk_5a;                                         \
  /* 0x5C */ i16 prev_angle[3];                                  \
  /* 0x62 */ i16 unk_62;

#define QOR_OBJECT_MOTION_TAIL                                   \
  /* 0x74 */ u8 airborne;                                        \
  /* 0x75 */ u8 unk_75; /* airborne at the start of the frame */ \
  /* 0x76 */ u8 carried;                                         \
  /* 0x77 */ u8 unk_77; /* carried at the start of the frame */  \
  /* 0x78 */ u32 collision_vec; /* the collision probe record */ \
  /* 0x7C */ i16 hit_result;                                     \
  /* 0x7E */ i16 unk_7e;

#define QOR_OBJECT_MOTION_FIELDS \
  QOR_OBJECT_MOTION_HEAD         \
  /* 0x64 */ u8 pad_64[0x10];    \
  QOR_OBJECT_MOTION_TAIL

// From +0x80 on, the pooled 268-byte and actor records agree up to the carrier word.
#define QOR_OBJECT_POOL_FIELDS                                                \
  /* 0x80 */ u32 dist_player0; /* squared horizontal distance, ~0u when far */ \
  /* 0x84 */ u32 dist_player1;                                                \
  /* 0x88 */ u32 model;        /* the draw part begins here */                 \
  /* 0x8C */ u8 anim[52];    /* AnimState */                                  \
  /* 0xC0 */ u32 carrier;

struct ObjectHeader {
  QOR_OBJECT_HEADER_FIELDS
};
QOR_AT(ObjectHeader, flags, 0x00);
QOR_AT(ObjectHeader, id, 0x01);
QOR_AT(ObjectHeader, kind, 0x02);
QOR_AT(ObjectHeader, subtype, 0x03);
QOR_AT(ObjectHeader, slot, 0x04);
QOR_AT(ObjectHeader, enable, 0x06);
QOR_AT(ObjectHeader, mode, 0x08);
QOR_AT(ObjectHeader, state, 0x09);
QOR_AT(ObjectHeader, step, 0x0A);
QOR_AT(ObjectHeader, sub_step, 0x0B);
QOR_AT(ObjectHeader, spawn, 0x0C);
QOR_AT(ObjectHeader, unk_10, 0x10);
QOR_SIZE(ObjectHeader, 20);

#define QOR_CHECK_OBJECT_MOTION(T)      \
  QOR_AT(T, pos, 0x14);                 \
  QOR_AT(T, pos_fx, 0x1C);              \
  QOR_AT(T, prev_pos, 0x2C);            \
  QOR_AT(T, prev_pos_fx, 0x34);         \
  QOR_AT(T, vel, 0x44);                 \
  QOR_AT(T, frames_to_point, 0x4A);     \
  QOR_AT(T, accel, 0x4C);               \
  QOR_AT(T, angle, 0x54);               \
  QOR_AT(T, prev_angle, 0x5C);          \
  QOR_AT(T, airborne, 0x74);            \
  QOR_AT(T, carried, 0x76);             \
  QOR_AT(T, collision_vec, 0x78);       \
  QOR_AT(T, hit_result, 0x7C)

#define QOR_CHECK_OBJECT_POOL(T)   \
  QOR_AT(T, dist_player0, 0x80);   \
  QOR_AT(T, dist_player1, 0x84);   \
  QOR_AT(T, model, 0x88);          \
  QOR_AT(T, anim, 0x8C);           \
  QOR_AT(T, carrier, 0xC0)

// Classes 0x10 and 0x60.
struct ObjectRecord {
  QOR_OBJECT_HEADER_FIELDS
  QOR_OBJECT_MOTION_FIELDS
  QOR_OBJECT_POOL_FIELDS
  /* 0xC4 */ u8 pad_c4[0x48];
};
QOR_CHECK_OBJECT_MOTION(ObjectRecord);
QOR_CHECK_OBJECT_POOL(ObjectRecord);
QOR_SIZE(ObjectRecord, 268);

// Class 0x20: the object fields, then the joint block.
struct ActorRecord {
  QOR_OBJECT_HEADER_FIELDS
  QOR_OBJECT_MOTION_FIELDS
  QOR_OBJECT_POOL_FIELDS
  /* 0x0C4 */ u8 pad_c4[0x34];
  /* 0x0F8 */ u8 joint_table[24][4];
  /* 0x158 */ i16 scale[3];
  /* 0x15E */ u16 colour;
  /* 0x160 */ GteMatrix root;
  /* 0x180 */ u8 joint_pos[13][8];
  /* 0x1E8 */ GteMatrix joints[13];
  /* 0x388 */ u8 joint_scale[14][4];
};
QOR_CHECK_OBJECT_MOTION(ActorRecord);
QOR_CHECK_OBJECT_POOL(ActorRecord);
QOR_AT(ActorRecord, joint_table, 0xF8);
QOR_AT(ActorRecord, scale, 0x158);
QOR_AT(ActorRecord, colour, 0x15E);
QOR_AT(ActorRecord, root, 0x160);
QOR_AT(ActorRecord, joint_pos, 0x180);
QOR_AT(ActorRecord, joints, 0x1E8);
QOR_AT(ActorRecord, joint_scale, 0x388);
QOR_SIZE(ActorRecord, 960);

// Class 0x40: as the actor record up to +0x1E7, with room for 24 joints.
struct BigActorRecord {
  QOR_OBJECT_HEADER_FIELDS
  QOR_OBJECT_MOTION_FIELDS
  QOR_OBJECT_POOL_FIELDS
  /* 0x0C4 */ u8 pad_c4[0x34];
  /* 0x0F8 */ u8 joint_table[24][4];
  /* 0x158 */ i16 scale[3];
  /* 0x15E */ u16 colour;
  /* 0x160 */ GteMatrix root;
  /* 0x180 */ u8 joint_pos[24][8];
  /* 0x240 */ GteMatrix joints[24];
  /* 0x540 */ u8 joint_scale[25][4];
};
QOR_CHECK_OBJECT_MOTION(BigActorRecord);
QOR_CHECK_OBJECT_POOL(BigActorRecord);
QOR_AT(BigActorRecord, joint_table, 0xF8);
QOR_AT(BigActorRecord, scale, 0x158);
QOR_AT(BigActorRecord, root, 0x160);
QOR_AT(BigActorRecord, joint_pos, 0x180);
QOR_AT(BigActorRecord, joints, 0x240);
QOR_AT(BigActorRecord, joint_scale, 0x540);
QOR_SIZE(BigActorRecord, 1444);

// Effect slots and class 0xE0 share their first 72 bytes. Flags bit 2 says
// which position set the record uses.
#define QOR_EFFECT_FIELDS                        \
  QOR_OBJECT_HEADER_FIELDS                       \
  /* 0x14 */ u32 model; /* the draw part begins here */ \
  /* 0x18 */ u8 pad_18[4];                       \
  /* 0x1C */ i16 pos_a[3]; /* flags bit 2 clear */ \
  /* 0x22 */ u8 pad_22[0x16];                    \
  /* 0x38 */ i16 pos_b[3]; /* flags bit 2 set */   \
  /* 0x3E */ u8 pad_3e[6];                       \
  /* 0x44 */ u32 collision_vec;

struct EffectSlot {
  QOR_EFFECT_FIELDS
};
QOR_AT(EffectSlot, model, 0x14);
QOR_AT(EffectSlot, pos_a, 0x1C);
QOR_AT(EffectSlot, pos_b, 0x38);
QOR_AT(EffectSlot, collision_vec, 0x44);
QOR_SIZE(EffectSlot, 72);

// The 20-byte camera-facing sprite the billboard draw routine reads as a
// record's draw part (+0x14 of an effect slot, +0x88 of a 268-byte record).
struct BillboardSprite {
  /* 0x00 */ u16 tpage;
  /* 0x02 */ u16 clut;
  /* 0x04 */ u32 colour;  // red, green, blue, GPU command byte
  /* 0x08 */ i16 pos[3];
  /* 0x0E */ u8 cell[2];  // texel u, v of the 32 x 32 cell
  /* 0x10 */ i16 half_size;
  /* 0x12 */ u16 angle;   // 64 steps a turn, with flags bit 5
};
QOR_AT(BillboardSprite, tpage, 0x00);
QOR_AT(BillboardSprite, clut, 0x02);
QOR_AT(BillboardSprite, colour, 0x04);
QOR_AT(BillboardSprite, pos, 0x08);
QOR_AT(BillboardSprite, cell, 0x0E);
QOR_AT(BillboardSprite, half_size, 0x10);
QOR_AT(BillboardSprite, angle, 0x12);
QOR_SIZE(BillboardSprite, 20);

// The two ways the main effect kinds lay out an effect slot past its head.
// Models (kinds 0x80, 0x81, 0x86, 0x87): the bound model, its matrix, motion
// and size; `data` is the kind's own word (growth speed and acceleration,
// a model word, or the colour row the model draws with).
struct EffectModelSlot {
  QOR_OBJECT_HEADER_FIELDS
  /* 0x14 */ u32 model;
  /* 0x18 */ i16 matrix[9];  // 4096 = 1.0, row by row
  /* 0x2A */ u8 pad_2a[2];
  /* 0x2C */ i16 vel[3];     // y grows downward
  /* 0x32 */ i16 accel[3];
  /* 0x38 */ i16 pos[3];
  /* 0x3E */ i16 size;       // the scale on the matrix diagonal
  /* 0x40 */ u32 colour;
  /* 0x44 */ u32 data;
};
QOR_AT(EffectModelSlot, model, 0x14);
QOR_AT(EffectModelSlot, matrix, 0x18);
QOR_AT(EffectModelSlot, vel, 0x2C);
QOR_AT(EffectModelSlot, accel, 0x32);
QOR_AT(EffectModelSlot, pos, 0x38);
QOR_AT(EffectModelSlot, size, 0x3E);
QOR_AT(EffectModelSlot, colour, 0x40);
QOR_AT(EffectModelSlot, data, 0x44);
QOR_SIZE(EffectModelSlot, 72);

// Sprites (kinds 0x82 to 0x85): the billboard draw part, then the shot
// effect's motion and launch angle.
struct EffectSpriteSlot {
  QOR_OBJECT_HEADER_FIELDS
  /* 0x14 */ BillboardSprite sprite;
  /* 0x28 */ i16 accel[3];
  /* 0x2E */ u8 pad_2e[2];
  /* 0x30 */ i16 vel[3];
  /* 0x36 */ u8 pad_36[10];
  /* 0x40 */ u32 launch_angle;  // 12-bit; 0xFFFF: no launch
  /* 0x44 */ u8 pad_44[4];
};
QOR_AT(EffectSpriteSlot, sprite, 0x14);
QOR_AT(EffectSpriteSlot, accel, 0x28);
QOR_AT(EffectSpriteSlot, vel, 0x30);
QOR_AT(EffectSpriteSlot, launch_angle, 0x40);
QOR_SIZE(EffectSpriteSlot, 72);

struct PropRecord {
  QOR_EFFECT_FIELDS
  /* 0x48 */ u8 pad_48[8];
};
QOR_AT(PropRecord, model, 0x14);
QOR_AT(PropRecord, pos_a, 0x1C);
QOR_AT(PropRecord, pos_b, 0x38);
QOR_AT(PropRecord, collision_vec, 0x44);
QOR_SIZE(PropRecord, 80);

// Class 0xC0.
struct ControlRecord {
  QOR_OBJECT_HEADER_FIELDS
  /* 0x14 */ i16 pos[3];
  /* 0x1A */ u8 pad_1a[10];
};
QOR_AT(ControlRecord, pos, 0x14);
QOR_SIZE(ControlRecord, 36);

// One player weapon slot (by weapon id).
struct WeaponSlot {
  /* 0x00 */ u8 levels[5];  // byte 1 energy level, byte 3 rate level, byte 4 special level
  /* 0x05 */ u8 unk_05;
  /* 0x06 */ i16 energy;
};
QOR_AT(WeaponSlot, levels, 0);
QOR_AT(WeaponSlot, energy, 6);
QOR_SIZE(WeaponSlot, 8);

// The pad masks by the role the actions give them, copied from the pad layout table.
using PlayerPadMasks = u16[16];
// Per travel quadrant: axis A, direction A, axis B, direction B, derived from
// the forward, back and two side masks.
using QuadrantMoveMasks = u16[4][4];

// The player and the second player-type character.
struct PlayerRecord {
  QOR_OBJECT_HEADER_FIELDS  // sub_step +0x0B: the action parameter
  QOR_OBJECT_MOTION_HEAD    // vel: forward, vertical, sideways; accel[1]: vertical companion
  /* 0x064 */ u8 pad_64[8];
  /* 0x06C */ i16 unk_6c;         // 60 after the mode init
  /* 0x06E */ i16 life;           // negative: dead
  /* 0x070 */ u8 pad_70;
  /* 0x071 */ u8 hit_side;        // low 7 bits 0 or 1-4; bit 7: the attacker gave it
  /* 0x072 */ u8 pad_72;
  /* 0x073 */ i8 stagger;
  QOR_OBJECT_MOTION_TAIL           // collision_vec: the probe record (foot offset at +10)
  /* 0x080 */ u8 pad_80[8];
  /* 0x088 */ u32 model;          // the draw part begins here
  /* 0x08C */ u8 anim[0x24];      // the body clip layer (AnimState)
  /* 0x0B0 */ i16 max_life;
  /* 0x0B2 */ i16 prev_life;
  /* 0x0B4 */ i16 turn_speed;     // the yaw rate
  /* 0x0B6 */ i16 turn_accel;     // the last yaw acceleration step
  /* 0x0B8 */ u8 pad_b8[5];
  /* 0x0BD */ u8 control_flags;  // bit 3 released, 4 restore the saved block, 5 scripted input, 6 no input, 7 no action step
  /* 0x0BE */ u8 pad_be[2];
  /* 0x0C0 */ u32 carrier;
  /* 0x0C4 */ u8 pad_c4[0x34];
  /* 0x0F8 */ u32 upper_clip_start;  // the upper-body clip layer
  /* 0x0FC */ u32 upper_frame;
  /* 0x100 */ u8 upper_word[4];      // keyframe, frames left, cue, control
  /* 0x104 */ u8 upper_clip;
  /* 0x105 */ u8 upper_clip_last;
  /* 0x106 */ i16 mix_mode;          // which layer drives the torso and arms
  /* 0x108 */ i16 aim_pitch;
  /* 0x10A */ i16 held_heading;      // also the bearing to the aim target
  /* 0x10C */ i16 aim_pitch_rate;
  /* 0x10E */ i16 aim_pitch_accel;
  /* 0x110 */ i8 hit_state;          // > 0 blinking after a hit; < 0 no hit reactions, no blink
  /* 0x111 */ u8 blink_frames;
  /* 0x112 */ u8 travel_quadrant;    // 0-3
  /* 0x113 */ u8 prev_quadrant;
  /* 0x114 */ u8 pad_114[2];
  /* 0x116 */ i16 body_yaw_offset;   // quadrant x 1024, included in the yaw
  /* 0x118 */ u8 pad_118[4];
  /* 0x11C */ u16 input[4];          // held, newly pressed, released, double-tapped
  /* 0x124 */ PlayerPadMasks pad_masks;  // by role: 9 reach (the trigger button), 10 jump, 11 normal, 12 special, ...
  /* 0x144 */ QuadrantMoveMasks quadrant_masks;
  /* 0x164 */ u16 snap_turn_mask;
  /* 0x166 */ u8 pad_166[2];
  /* 0x168 */ u8 face_cells[2];
  // +0x16A/+0x16B: the stagger threshold and ability bits (bit 0 high jump,
  // bit 1 dash); the debug pages and the sound packs know them as the
  // headgear and size bytes.
  /* 0x16A */ i8 stagger_threshold;
  /* 0x16B */ u8 abilities;
  /* 0x16C */ u8 armour;             // a hit of d loses d x armour / 4
  /* 0x16D */ u8 pad_16d[3];
  /* 0x170 */ i8 special_weapon;
  /* 0x171 */ u8 normal_weapon;      // the arm weapon id; non-zero: an arm weapon is present
  /* 0x172 */ u8 weapon_selected;
  /* 0x173 */ u8 unk_173;
  /* 0x174 */ u8 weapon_action;      // bit 6 special running, bit 7 normal running
  /* 0x175 */ u8 weapon_ready;
  /* 0x176 */ u8 weapon_press;
  /* 0x177 */ u8 weapon_followup;
  /* 0x178 */ u8 weapon_sub_state;   // 2: a sustained weapon sound runs
  /* 0x179 */ u8 pad_179[9];
  /* 0x182 */ i16 reach_distance;
  /* 0x184 */ u32 reach_target;      // non-zero also keeps the trigger button from the map triggers
  /* 0x188 */ u32 hit_word;
  /* 0x18C */ u32 hit_sight;
  /* 0x190 */ i16 hit_source[3];
  /* 0x196 */ i16 hit_source_is_point;
  /* 0x198 */ u8 pad_198[0x10];
  /* 0x1A8 */ GteMatrix root;
  /* 0x1C8 */ GteMatrix joints[15];
  /* 0x3A8 */ i16 joint_pos[15][4];  // x, y, z; the fourth is not written by the pose build
  /* 0x420 */ u8 pad_420[8];
  /* 0x428 */ i32 saved_pos_fx[4];   // the saved block: scripted poses, scene holds
  /* 0x438 */ i16 saved_pos[4];
  /* 0x440 */ i16 saved_angle[4];
  /* 0x448 */ u8 scripted_clip;      // 0xFF: none
  /* 0x449 */ u8 no_hit;
  /* 0x44A */ u8 dash_counter;
  /* 0x44B */ u8 dash_disabled;
  /* 0x44C */ u8 shield_requests;
  /* 0x44D */ u8 camera_flag;  // the camera follow request: 1 the follow camera tests its eye against the map
  // +0x44E/+0x44F: kept from the save as one halfword.
  /* 0x44E */ i8 arming;  // negative: the area entry leaves the weapon bytes alone
  /* 0x44F */ u8 arming_special;
  /* 0x450 */ u32 arm_parts;         // equipped arm-weapon parts
  /* 0x454 */ u8 owned_parts[32];
  /* 0x474 */ u8 saved_474[128];     // kept from the save
  /* 0x4F4 */ WeaponSlot weapons[32];  // 16 by weapon id, then 128 bytes saved with them
};
QOR_CHECK_OBJECT_MOTION(PlayerRecord);
QOR_AT(PlayerRecord, unk_6c, 0x6C);
QOR_AT(PlayerRecord, life, 0x6E);
QOR_AT(PlayerRecord, hit_side, 0x71);
QOR_AT(PlayerRecord, stagger, 0x73);
QOR_AT(PlayerRecord, unk_75, 0x75);
QOR_AT(PlayerRecord, unk_77, 0x77);
QOR_AT(PlayerRecord, model, 0x88);
QOR_AT(PlayerRecord, anim, 0x8C);
QOR_AT(PlayerRecord, max_life, 0xB0);
QOR_AT(PlayerRecord, prev_life, 0xB2);
QOR_AT(PlayerRecord, turn_speed, 0xB4);
QOR_AT(PlayerRecord, turn_accel, 0xB6);
QOR_AT(PlayerRecord, control_flags, 0xBD);
QOR_AT(PlayerRecord, carrier, 0xC0);
QOR_AT(PlayerRecord, upper_clip_start, 0xF8);
QOR_AT(PlayerRecord, upper_frame, 0xFC);
QOR_AT(PlayerRecord, upper_word, 0x100);
QOR_AT(PlayerRecord, upper_clip, 0x104);
QOR_AT(PlayerRecord, upper_clip_last, 0x105);
QOR_AT(PlayerRecord, mix_mode, 0x106);
QOR_AT(PlayerRecord, aim_pitch, 0x108);
QOR_AT(PlayerRecord, held_heading, 0x10A);
QOR_AT(PlayerRecord, aim_pitch_rate, 0x10C);
QOR_AT(PlayerRecord, aim_pitch_accel, 0x10E);
QOR_AT(PlayerRecord, hit_state, 0x110);
QOR_AT(PlayerRecord, blink_frames, 0x111);
QOR_AT(PlayerRecord, travel_quadrant, 0x112);
QOR_AT(PlayerRecord, prev_quadrant, 0x113);
QOR_AT(PlayerRecord, body_yaw_offset, 0x116);
QOR_AT(PlayerRecord, input, 0x11C);
QOR_AT(PlayerRecord, pad_masks, 0x124);
QOR_AT(PlayerRecord, quadrant_masks, 0x144);
QOR_AT(PlayerRecord, snap_turn_mask, 0x164);
QOR_AT(PlayerRecord, face_cells, 0x168);
QOR_AT(PlayerRecord, stagger_threshold, 0x16A);
QOR_AT(PlayerRecord, abilities, 0x16B);
QOR_AT(PlayerRecord, armour, 0x16C);
QOR_AT(PlayerRecord, special_weapon, 0x170);
QOR_AT(PlayerRecord, normal_weapon, 0x171);
QOR_AT(PlayerRecord, weapon_selected, 0x172);
QOR_AT(PlayerRecord, unk_173, 0x173);
QOR_AT(PlayerRecord, weapon_action, 0x174);
QOR_AT(PlayerRecord, weapon_ready, 0x175);
QOR_AT(PlayerRecord, weapon_press, 0x176);
QOR_AT(PlayerRecord, weapon_followup, 0x177);
QOR_AT(PlayerRecord, weapon_sub_state, 0x178);
QOR_AT(PlayerRecord, reach_distance, 0x182);
QOR_AT(PlayerRecord, reach_target, 0x184);
QOR_AT(PlayerRecord, hit_word, 0x188);
QOR_AT(PlayerRecord, hit_source, 0x190);
QOR_AT(PlayerRecord, hit_source_is_point, 0x196);
QOR_AT(PlayerRecord, root, 0x1A8);
QOR_AT(PlayerRecord, joints, 0x1C8);
QOR_AT(PlayerRecord, joint_pos, 0x3A8);
QOR_AT(PlayerRecord, saved_pos_fx, 0x428);
QOR_AT(PlayerRecord, saved_pos, 0x438);
QOR_AT(PlayerRecord, saved_angle, 0x440);
QOR_AT(PlayerRecord, scripted_clip, 0x448);
QOR_AT(PlayerRecord, no_hit, 0x449);
QOR_AT(PlayerRecord, dash_counter, 0x44A);
QOR_AT(PlayerRecord, dash_disabled, 0x44B);
QOR_AT(PlayerRecord, shield_requests, 0x44C);
QOR_AT(PlayerRecord, camera_flag, 0x44D);
QOR_AT(PlayerRecord, arming, 0x44E);
QOR_AT(PlayerRecord, arming_special, 0x44F);
QOR_AT(PlayerRecord, arm_parts, 0x450);
QOR_AT(PlayerRecord, owned_parts, 0x454);
QOR_AT(PlayerRecord, saved_474, 0x474);
QOR_AT(PlayerRecord, weapons, 0x4F4);
QOR_SIZE(PlayerRecord, 1524);

// Byte offsets of the life, hit side and stagger fields, for code that reaches them by address.
inline constexpr u32 kPlayerLifeAt = offsetof(PlayerRecord, life), kPlayerHitSideAt = offsetof(PlayerRecord, hit_side),
                     kPlayerStaggerAt = offsetof(PlayerRecord, stagger);

inline constexpr Ps1Address kPlayerRecordAddr = 0x800B51B0;   // id 0
inline constexpr Ps1Address kPlayerRecord1Addr = 0x800B57A4;  // id 1
inline constexpr u32 kPlayerRecordSize = 1524;
// PlayerPresenceMask: bit 31 player record 0 in use, bit 30 record 1.
inline constexpr Ps1Address kPlayerPresenceMaskAddr = 0x8009888C;
