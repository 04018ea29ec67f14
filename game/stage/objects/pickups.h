// Dropped pickups (effect kind 0x87): money crystals and life energy that a
// defeated enemy, a destroyed object or a script scatters in rings round a
// point. Each flies out, bounces until it settles, lies, blinks and
// vanishes; the player who touches one is paid at once and the pickup hops
// away. What a drop holds is the first word of the dropping kind's
// parameter record.
#pragma once
#include "game/core/gamecode.h"

// The per-class words that hold the console address of the KindParamRecord
// lists by kind (a u32 address per kind).
inline constexpr Ps1Address kKindParamTable20 = 0x80098844;
inline constexpr Ps1Address kKindParamTable40 = 0x8009884C;
inline constexpr Ps1Address kKindParamTable60 = 0x80098928;
inline constexpr Ps1Address kKindParamTableE0 = 0x8009892C;

// PickupDropRow: one word, by value: bits 0-7 money crystals, 8-15 their
// class row, 16-23 life pickups, 24-31 their class row; counts above 16 give 16.
using PickupDropRow = u32;

// A kind's 16-byte parameter record, one per variant of the kind.
struct KindParamRecord {
  /* 0x00 */ PickupDropRow drops;
  /* 0x04 */ u8 pad_04[4];
  /* 0x08 */ u8 hit_points;
  /* 0x09 */ u8 knock_back;
  /* 0x0A */ u8 family[5];
  /* 0x0F */ u8 sight_row;
};
QOR_AT(KindParamRecord, drops, 0x00);
QOR_AT(KindParamRecord, hit_points, 0x08);
QOR_AT(KindParamRecord, knock_back, 0x09);
QOR_AT(KindParamRecord, family, 0x0A);
QOR_AT(KindParamRecord, sight_row, 0x0F);
QOR_SIZE(KindParamRecord, 16);

// Tables of the boot executable.
inline constexpr Ps1Address kPickupModeTableAddr = 0x8008A6A8;     // 8 routines by mode
inline constexpr Ps1Address kPickupClassRowsAddr = 0x8008A5A8;     // rows of 16 classes; 5 or more: none
inline constexpr Ps1Address kPickupAngleStepsAddr = 0x80097EFA;    // u16 by count 0-16
inline constexpr Ps1Address kPickupSizesAddr = 0x80097EE0;         // u16 by class
inline constexpr Ps1Address kPickupSpeedsAddr = 0x80097F1C;        // i16 by class
inline constexpr Ps1Address kPickupRisesAddr = 0x80097F24;         // u16 by class
inline constexpr Ps1Address kPickupReachAddr = 0x80097EEC;         // u16 by 4 x subtype + class
inline constexpr Ps1Address kPickupProbeRowsAddr = 0x8008A618;     // 12-byte rows by 4 x subtype + class
inline constexpr Ps1Address kPickupRewardsAddr = 0x8008A678;       // u16 by 8 x game mode + 4 x subtype + class
inline constexpr Ps1Address kPickupSparkleCellsAddr = 0x80097EC0;  // 4 x u16 by sparkle frame
inline constexpr Ps1Address kPickupSparkleSizesAddr = 0x80097EE8;  // u8 by class
inline constexpr Ps1Address kPickupMoneyColoursAddr = 0x8008A378;  // 4 tables of 32 u32
inline constexpr Ps1Address kPickupConstColoursAddr = 0x8008A578;  // 3 pairs of u32
// Work areas: the colour rows the pickups draw with, and the frame they were made for.
inline constexpr Ps1Address kPickupMoneyRowsAddr = 0x8009A6C0;     // 4 rows of 5 u32
inline constexpr Ps1Address kPickupConstRowsAddr = 0x8009A710;     // 3 rows of 8 u32
inline constexpr Ps1Address kPickupRefreshFrameAddr = 0x800986D0;
inline constexpr u32 kPickupMost = 16;
inline constexpr u32 kPickupNoClass = 5;

inline constexpr i32 kSoundPickupStart = 155, kSoundMoneyTaken = 157, kSoundLifeTaken = 158;

void Stage_pickup_drop_first(Ps1Address record, Ps1Address position);
void Stage_pickup_drop_row(Ps1Address record, Ps1Address position, i32 n);
void Stage_pickup_spray(Ps1Address position, PickupDropRow row);
void Stage_pickup_update(Ps1Address slot);
void Stage_pickup_start(Ps1Address slot);
void Stage_pickup_move(Ps1Address slot);
void Stage_pickup_wait(Ps1Address slot);
void Stage_pickup_blink(Ps1Address slot);
void Stage_pickup_free(Ps1Address slot);
void Stage_pickup_take_hop(Ps1Address slot);
void Stage_pickup_take_rise(Ps1Address slot);
void Stage_pickup_take_end(Ps1Address slot);
void Stage_pickup_tumble(Ps1Address slot);
void Stage_pickup_spin(Ps1Address slot);
void Stage_effect_pickup_test(Ps1Address slot);
void StgFx_refill_spray_entries();
