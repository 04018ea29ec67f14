// The entry object of the ruin stages and its lifts, the platform that bursts
// once stood on, and the stage-14 boss's wait after its landing. The area
// lift of stages 0E and 14 (and area 00 of stage 13) rises, fades and asks
// for the stage change; the other lifts of stage 13 either move alone or
// carry the held player, and leave their height in the game state.
#pragma once
#include "game/actors/records.h"
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

inline constexpr u32 kFlagLiftsWork = 0x49;
inline constexpr u32 kFlagEntryObjectsOff = 0x64B;  // stage 13
inline constexpr u32 kFlagLongLiftUsed = 0x6B;
inline constexpr i32 kMsgAreaLiftAsk = 19, kMsgLiftAsk = 23, kMsgLiftsIdle = 6, kMsgLongLiftStarts = 27;
inline constexpr i32 kSoundCarryStarts = 374, kSoundCarryEnds = 375, kSoundTripStarts = 376, kSoundLiftStops = 377;
inline constexpr i32 kSoundBurstStepped = 275, kSoundBurstGone = 276;
inline constexpr u32 kFlagBurstDone = 0x60C;  // a burst object with +0x05 set has gone
inline constexpr i32 kShortLiftTrip = 736;
inline constexpr i32 kLongLiftTrip = 1119;     // past this the carry ends
inline constexpr i16 kLongLiftFacing = 2047;  // the only player yaw at which the long lift moves
inline constexpr u8 kAreaLiftFrames = 159, kAreaLiftFade = 48;
inline constexpr u8 kBurstFrames = 30;

// The entry object and the burst object (class 0xE0).
struct EntryObjectRecord {
  QOR_OBJECT_HEADER_FIELDS  // unk_05: lift kind; step: question open; sub_step: saved-word choice; spawn[1]: countdown
  /* 0x14 */ u32 model;
  /* 0x18 */ i16 matrix[3][3];
  /* 0x2A */ u8 pad_2a[2];
  /* 0x2C */ i32 limit;  // start height, or the ground under an arriving player
  /* 0x30 */ i16 angles[3];
  /* 0x36 */ u8 pad_36[2];
  /* 0x38 */ i16 pos[3];
  /* 0x3E */ u8 pad_3e[2];
  /* 0x40 */ u32 colour;
  /* 0x44 */ u8 pad_44[12];
};
QOR_AT(EntryObjectRecord, model, 0x14);
QOR_AT(EntryObjectRecord, matrix, 0x18);
QOR_AT(EntryObjectRecord, limit, 0x2C);
QOR_AT(EntryObjectRecord, angles, 0x30);
QOR_AT(EntryObjectRecord, pos, 0x38);
QOR_AT(EntryObjectRecord, colour, 0x40);
QOR_SIZE(EntryObjectRecord, 80);

// The boss's landing words (BigActorRecord).
inline constexpr u32 kBossLandingTimer = 0x568, kBossShakes = 0x56A, kBossLandingEffect = 0x574;

namespace stg {

// The overlay's burst object state table.
struct BurstObject {
  Ps1Address states;
};
// Stage 14's landing tables: the i16 timers and far distances by shake count.
struct LandingCountdown {
  Ps1Address timers, distances;
};

i32 Stg_entry_object_wait_player_use(Ps1Address lift);
i32 Stg_lift_slide_to_limit(Ps1Address lift);
i32 Stg_lift_carry_player(Ps1Address lift);
i32 Stg_entry_object_wait_camera_reset_player(Ps1Address lift);
i32 Stg_entry_object_wait_text_start_carry(Ps1Address lift);
i32 Stg_burst_object_init(Ps1Address burst, const BurstObject& k);
i32 Stg_dispatch_held_burst_phase(Ps1Address burst, const BurstObject& k);
i32 Stg_burst_object_wait_hold(Ps1Address burst);
// State 1 of the stepping stones of stages 13 and 14: 30 frames solid, then it
// gives way (carry links dropped, the flag, mode 2 and its sound).
i32 Stg_burst_object_count_down_and_give_way(Ps1Address burst);
// The end the stones share with the ruin gate's block: carry links dropped,
// story flag 0x60C when +0x05 is set, mode 2 and its sound.
void burst_object_give_way(Ps1Address burst);
i32 Stg_countdown_gate_step(Ps1Address boss, const LandingCountdown& k);

}  // namespace stg
