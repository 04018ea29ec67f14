// Event objects: props of the town and field stages that the player walks up
// to, faces and uses. A use starts a short event chosen by the prop's event
// bits: a message, a paid heal (ten units of money for a full life) or a
// chance event (a free heal, or the prop opening with sparkles; an opened
// prop used again vanishes for good). A strike also starts the chance event.
// Outcomes are kept in story flags 0x681 + 4n (gone), 0x682 + 4n (opened)
// and 0x683 + 4n (heal bought), but only in stage 05 area 01.
#pragma once
#include "game/actors/records.h"
#include "game/stage/framework/binding.h"

// The event bits (+0x0C).
namespace EventBits {
inline constexpr u8 kHealBought = 1, kPrizePending = 2, kSpent = 4, kStruck = 8;
}
inline constexpr u32 kEventGoneFlag = 0x681, kEventPrizeFlag = 0x682, kEventHealFlag = 0x683;
// The two-bit counter the vanishing steps and the group flag its wrap selects.
inline constexpr u32 kEventCounterLow = 0x220, kEventCounterHigh = 0x221, kEventCounterWrap = 0x2E0;
// The only place whose event outcomes are kept: the stage and area halfword.
inline constexpr i16 kEventKeptPlace = 0x0105;
inline constexpr u8 kEventPrice = 10;
// Texts of the TextAddressTable the events open.
namespace EventText {
inline constexpr u32 kOpened = 203, kHealOffer = 202, kChance = 204, kHealStart = 205, kHealed = 206,
                     kCannotPay = 207, kPrize = 208, kRefreshed = 220;
}
inline constexpr i32 kSoundHealChime = 318, kSoundHealDone = 319, kSoundEventOpen = 164;
// The player's actions the events set; 11 and 12 (hurt, knocked down) end an event.
namespace EventAction {
inline constexpr u8 kFree = 0, kHurt = 11, kKnockedDown = 12, kStill = 16, kKneel = 17, kStand = 19,
                    kRise = 20;
}

// The class-0xE0 record of an event object.
struct EventObjectRecord {
  QOR_OBJECT_HEADER_FIELDS  // +0x0B the message, then the sparkle count; +0x0C event bits, +0x0D n,
                            // +0x0E frame countdown, +0x0F 40; +0x10 ReachBox
  /* 0x14 */ u32 model;
  /* 0x18 */ GteMatrix matrix;
  /* 0x38 */ i16 pos[3];
  /* 0x3E */ i16 unk_3e;
  /* 0x40 */ u32 colour;
  /* 0x44 */ u32 effect;  // the vanishing effect's slot
  /* 0x48 */ u32 hit;     // the near-object sphere's hit word
  /* 0x4C */ u32 hit_link;
};
QOR_AT(EventObjectRecord, model, 0x14);
QOR_AT(EventObjectRecord, matrix, 0x18);
QOR_AT(EventObjectRecord, pos, 0x38);
QOR_AT(EventObjectRecord, colour, 0x40);
QOR_AT(EventObjectRecord, effect, 0x44);
QOR_AT(EventObjectRecord, hit, 0x48);
QOR_AT(EventObjectRecord, hit_link, 0x4C);
QOR_SIZE(EventObjectRecord, 80);

namespace stg {

// An overlay's event-object block: the mode table, the state table, the
// ReachBox and the sparkle offsets (4 rows of 4 bytes, an i16 x first).
struct EventBlock {
  Ps1Address block;
  // Stage 10's copy asks its own facing and selection tests (the rows take
  // the actor as a console word); the others test in place.
  i32 (*in_reach)(Ps1Address record, i32 actor) = nullptr;
  i32 (*selected)(Ps1Address record) = nullptr;
  constexpr Ps1Address modes() const { return block; }
  constexpr Ps1Address states() const { return block + 0x0C; }
  constexpr Ps1Address reach() const { return block + 0x1C; }
  constexpr Ps1Address sparkles() const { return block + 0x28; }
};

i32 Stg_event_object_init(Ps1Address r, const EventBlock& k);
i32 Stg_event_object_wait_trigger(Ps1Address r, const EventBlock& k);
i32 Stg_event_object_run(Ps1Address r, const EventBlock& k);
i32 Stg_message_event_step(Ps1Address r);
i32 Stg_paid_heal_event_step(Ps1Address r);
i32 Stg_chance_event_step(Ps1Address r, const EventBlock& k);
void Stg_flags_220_advance();
// Reached only through stage data: flag 0x681 + 4a + b, in stage 05 area 01.
void Stg_flag_681_set(i32 a, i32 b);

}  // namespace stg
