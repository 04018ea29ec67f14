// The player's shots: the shot-overlay window, the class-0x10 shot record and
// the steps every shot overlay's set-up and flight share.
#pragma once
#include "console/gte/geom.h"
#include "game/actors/near_objects.h"
#include "game/actors/records.h"

// The shot-overlay window: its first word is the loaded overlay's id (shot
// overlay NN serves special weapon NN and has id NN + 3); every overlay's
// entry routine sits at the same address, which the main kind table names.
inline constexpr Ps1Address kShotWindowAddr = 0x800D8800;
inline constexpr Ps1Address kShotEntryAddr = 0x800D8804;
inline constexpr u32 shot_overlay_id(u32 weapon) { return weapon + 3; }

// One player shot, kick or weapon effect of pool 0x10.
struct ShotRecord {
  /* 0x00 */ u8 flags;  // bit 0 live; the set-up ORs in 2, 6, 0x0A or 0x22
  /* 0x01 */ u8 id;
  /* 0x02 */ u8 kind;
  /* 0x03 */ u8 subtype;  // bit 7 holds a marker slot; bit 6 a foe's copy (overlay 02)
  /* 0x04 */ u8 slot;
  /* 0x05 */ u8 unk_05;
  /* 0x06 */ u8 enable;  // the set-up ORs in 0x20: kept across an area change
  /* 0x07 */ u8 unk_07;
  /* 0x08 */ u8 mode;
  /* 0x09 */ u8 count_09;  // counters per overlay
  /* 0x0A */ u8 count_0a;
  /* 0x0B */ u8 count_0b;
  /* 0x0C */ u8 owner;   // the player record that fired (0 or 1), or the spawning record
  /* 0x0D */ i8 marker;  // lock-on marker slot: 0 without a target, -1 when none was free
  /* 0x0E */ u8 count_0e;
  /* 0x0F */ u8 count_0f;
  /* 0x10 */ i32 unk_10;
  /* 0x14 */ i16 pos[3];
  /* 0x1A */ u16 side;  // 1 special, 0 normal as created
  /* 0x1C */ i32 pos_fx[4];
  /* 0x2C */ i16 prev_pos[3];
  /* 0x32 */ u16 prev_side;
  /* 0x34 */ i32 prev_pos_fx[4];
  /* 0x44 */ i16 vel[3];  // 256 = one unit a frame
  /* 0x4A */ i16 unk_4a;
  /* 0x4C */ i16 accel[3];
  /* 0x52 */ i16 unk_52;
  /* 0x54 */ i16 angle[3];
  /* 0x5A */ u8 pad_5a[10];
  /* 0x64 */ i16 yaw;    // the player's yaw when fired
  /* 0x66 */ i16 pitch;  // overlay 02's foe shots
  /* 0x68 */ u8 pad_68[12];
  /* 0x74 */ u8 airborne;
  /* 0x75 */ u8 pad_75[3];
  /* 0x78 */ u32 probe;       // the collision probe record (overlay data)
  /* 0x7C */ i16 hit_result;  // written by the contact pass; non-zero ends most shots
  /* 0x7E */ i16 unk_7e;
  /* 0x80 */ u32 dist_player[2];
  // The draw part: a sprite, or for model shots a GteMatrix at +0x8C
  // (kShotMatrix) with the fields from +0xAC.
  /* 0x88 */ u32 sprite_word;
  /* 0x8C */ u32 sprite_colour;
  /* 0x90 */ i16 sprite_pos[3];
  /* 0x96 */ u8 sprite_cell[2];
  /* 0x98 */ u16 radius;
  /* 0x9A */ u8 pad_9a[10];
  /* 0xA4 */ i16 launch_dir[4];  // overlays 03, 06, 0A
  /* 0xAC */ i16 model_pos[3];
  /* 0xB2 */ u16 unk_b2;
  /* 0xB4 */ u32 model_colour;
  /* 0xB8 */ u32 unk_b8;
  /* 0xBC */ i16 target[4];  // the marked target's position (zero when gone), or a second HitWord's start
  /* 0xC4 */ HitWord hit;
  /* 0xD4 */ u8 work[0x38];  // per overlay
};
QOR_AT(ShotRecord, flags, 0x00);
QOR_AT(ShotRecord, id, 0x01);
QOR_AT(ShotRecord, kind, 0x02);
QOR_AT(ShotRecord, subtype, 0x03);
QOR_AT(ShotRecord, enable, 0x06);
QOR_AT(ShotRecord, mode, 0x08);
QOR_AT(ShotRecord, count_09, 0x09);
QOR_AT(ShotRecord, count_0a, 0x0A);
QOR_AT(ShotRecord, count_0b, 0x0B);
QOR_AT(ShotRecord, owner, 0x0C);
QOR_AT(ShotRecord, marker, 0x0D);
QOR_AT(ShotRecord, count_0e, 0x0E);
QOR_AT(ShotRecord, count_0f, 0x0F);
QOR_AT(ShotRecord, pos, 0x14);
QOR_AT(ShotRecord, side, 0x1A);
QOR_AT(ShotRecord, pos_fx, 0x1C);
QOR_AT(ShotRecord, prev_pos, 0x2C);
QOR_AT(ShotRecord, prev_side, 0x32);
QOR_AT(ShotRecord, prev_pos_fx, 0x34);
QOR_AT(ShotRecord, vel, 0x44);
QOR_AT(ShotRecord, accel, 0x4C);
QOR_AT(ShotRecord, angle, 0x54);
QOR_AT(ShotRecord, yaw, 0x64);
QOR_AT(ShotRecord, pitch, 0x66);
QOR_AT(ShotRecord, airborne, 0x74);
QOR_AT(ShotRecord, probe, 0x78);
QOR_AT(ShotRecord, hit_result, 0x7C);
QOR_AT(ShotRecord, dist_player, 0x80);
QOR_AT(ShotRecord, sprite_word, 0x88);
QOR_AT(ShotRecord, sprite_colour, 0x8C);
QOR_AT(ShotRecord, sprite_pos, 0x90);
QOR_AT(ShotRecord, sprite_cell, 0x96);
QOR_AT(ShotRecord, radius, 0x98);
QOR_AT(ShotRecord, launch_dir, 0xA4);
QOR_AT(ShotRecord, model_pos, 0xAC);
QOR_AT(ShotRecord, model_colour, 0xB4);
QOR_AT(ShotRecord, target, 0xBC);
QOR_AT(ShotRecord, hit, 0xC4);
QOR_AT(ShotRecord, work, 0xD4);
QOR_SIZE(ShotRecord, 268);

inline constexpr u32 kShotMatrix = 0x8C;  // a model shot's GteMatrix
inline constexpr u8 kShotHoldsMarker = 0x80, kShotFoeCopy = 0x40;

// Attacker bits of the values the shots hand the sphere pass.
inline constexpr u32 kShotValueProjectile = 0x88000000u;  // overlays 03, 04, 06, 08, 0A
inline constexpr u32 kShotValueKnock = 0x28000000u;       // the arm blade
inline constexpr u32 kShotValuePlain = 0x08000000u;       // single spheres and beam segments
inline constexpr u32 kShotSweep = 0x200;                  // sweep code 1
inline constexpr u16 kShotSideSprite = 0x4208, kShotSideSpriteStep = 0x6208;

// Effect slot kinds the shots leave.
inline constexpr u8 kShotImpactKind = 0x80, kShotTrailKind = 0x83;

// Set-up: flags |= `flags`, enable |= 0x20, the first 8 bytes of the HitWord
// cleared and the probe record named.
void shot_setup(Ps1Address shot, u8 flags, Ps1Address probe);
// Gives the lock-on marker slot back when the shot holds one (subtype bit 7).
void shot_release_marker(Ps1Address shot);
// The unit direction (length 4096) of (0, 0, -4096) turned by pitch and yaw
// AND 0xFFF; `m`, when given, receives the rotation.
GteVectorLong shot_direction(i32 pitch, i32 yaw, GteMatrix* m = nullptr);
// Velocity = d x num / den per axis (32-bit products, low 16 bits kept).
void shot_set_velocity(Ps1Address shot, const GteVectorLong& d, i32 num, i32 den);
// +0x32 and +0x1A = the sprite shots' side word (0x6208 while +0x0A is set).
void shot_set_sprite_side(Ps1Address shot);
// i16 position from the 16.16 position's high halves.
void shot_positions_from_fx(Ps1Address shot);
// Previous i16 and 16.16 positions = current.
void shot_save_previous(Ps1Address shot);
void shot_accelerate(Ps1Address shot);
// 16.16 position += velocity x 256, then the i16 position.
void shot_move(Ps1Address shot);
// True when the probe meets the map (breaking a cell by `map_damage`), the
// HitWord already holds attacker bits or the contact pass wrote a hit result.
bool shot_hit_ended(Ps1Address shot, i32 map_damage);
// Sphere class bits: class 2 for player 0's shots, 3 otherwise.
u32 shot_sphere_class(Ps1Address shot);
// The moving sphere from the position back to the previous position.
void shot_register_sweep(Ps1Address shot, i32 radius, u32 value);
// Held weapons: one energy of the weapon's slot a frame (none at 0x7FFF);
// the energy left.
i32 shot_spend_held_energy(Ps1Address player, i32 weapon);
// An impact effect of size 0-2 at the shot, or 0 when no effect slot is free.
Ps1Address shot_spawn_impact(Ps1Address shot, i32 size);
void shot_free(Ps1Address shot);

// Routines linked into several shot overlays; each overlay's row is in
// namespace shl_NN.
namespace shl {
// Overlays 03 and 06: a trail puff at the shot; 0 when no slot is free.
Ps1Address Shl_spawn_trail_effect(Ps1Address shot);
}  // namespace shl
