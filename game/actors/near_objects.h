// Hit spheres: the per-frame near-object queue, the pair pass that writes
// hit words, marker slots that tell followers where their target is, and the
// player's screen and lock-on picks.
#pragma once
#include "game/core/gamecode.h"

struct NearObjectEntry {
  /* 0x00 */ i16 centre[3];
  /* 0x06 */ u16 flags;  // bits 0-8 radius / 4, 9-10 sweep code, 13-15 class
  /* 0x08 */ u32 link;   // bits 0-22 hit word, bit 23 store the contact point, 24-31 group
};
QOR_AT(NearObjectEntry, flags, 0x06);
QOR_AT(NearObjectEntry, link, 0x08);
QOR_SIZE(NearObjectEntry, 12);

// NearObjectQueue: 64 entries, a parallel value array and the count.
inline constexpr Ps1Address kNearObjectQueueAddr = 0x800A2F48;
inline constexpr Ps1Address kNearObjectValuesAddr = 0x800A32E0;
inline constexpr Ps1Address kNearObjectCountAddr = 0x800988E0;
inline constexpr u32 kNearObjectRoom = 64;
// ClassMatrix: row r, bit 7 - c: class r meets class c.
inline constexpr Ps1Address kClassMatrixAddr = 0x80097D00;
inline constexpr Ps1Address kMarkerMaskAddr = 0x80098798;
inline constexpr Ps1Address kMarkerTableAddr = 0x800BE478;
inline constexpr u32 kMarkerSlots = 24;
// LockOnProbeList: 4 SightProbe records with the candidate's hit word at +16.
inline constexpr Ps1Address kLockOnProbeListAddr = 0x8009A300;
inline constexpr u32 kLockOnProbeSize = 20;
inline constexpr Ps1Address kLockOnProbeCountAddr = 0x80098560;
inline constexpr Ps1Address kAutoAimTargetAddr = 0x80097D08;
inline constexpr Ps1Address kLastPickedGroupAddr = 0x80098564;
inline constexpr Ps1Address kPickHoldAddr = 0x80098568;
// AimWindowTable: rows of 12 bytes by the window row.
inline constexpr Ps1Address kAimWindowTableAddr = 0x8008994C;
inline constexpr Ps1Address kNearPassStartAddr = 0x800D9BE4;
inline constexpr Ps1Address kNearPickTimeAddr = 0x800D9BF4;
inline constexpr Ps1Address kNearPassTimeAddr = 0x800D9BF8;

// HitWord block, 16 bytes in the owner's record.
struct HitWord {
  /* 0x00 */ u32 result;  // attacker bits 24-31, damage below
  /* 0x04 */ u32 sight;   // bit 0/1 seen by player 0/1, bit 7 not pickable, bits 8-31 markers
  /* 0x08 */ i16 point[3];
  /* 0x0E */ i16 kind;    // 1 the other's centre, 0 its motion
};
QOR_AT(HitWord, sight, 0x04);
QOR_AT(HitWord, point, 0x08);
QOR_AT(HitWord, kind, 0x0E);
QOR_SIZE(HitWord, 16);

i32 func_800341BC(Ps1Address centre, i32 radius, u32 sweep, u32 cls, i32 group, Ps1Address hit_word, u32 value,
                  u32 link, u32 marker);
i32 Nearobj_append_pair(Ps1Address start, i32 start_radius, Ps1Address end, i32 end_radius, u32 sweep, u32 cls,
                        u32 group, Ps1Address hit_word, u32 value, u32 link, u32 marker);
i32 Nearobj_slot_take(Ps1Address marker, Ps1Address hit_word);
void Nearobj_mask_clear(i32 slot);
void Nearobj_project_and_clear_vertices();
void Nearobj_collide_pairs();
// The pair test of entries `first` and `second` (start entries).
void Nearobj_pair_collide(i32 first, i32 second);
Ps1Address Nearobj_pick_nearest(Ps1Address player);
void Nearobj_list_add(u32 id, Ps1Address hit_word);
void Nearobj_pick_screen_centre();
void Nearobj_state_clear();
