// Node choices: for the stages that keep them, a two-bit state per map node
// (tile n of the stage's tile index) in the save, applied to the tiles at
// stage entry and folded back from them; the two town stages turn the
// player's contributions into tile states.
#pragma once
#include "game/core/gamecode.h"

// Seven slots of 512 bytes: node n is bits 2 (n mod 16) of word n / 16. The
// slot-byte table is indexed by the stage, and the 16 replacement ids follow
// its 32 bytes.
// QUIRK: the block that is initialised and saved starts one word before the
// slots, so the last word of slot 6 (its nodes 2,032-2,047) is neither reset
// for a new game nor kept in the save.
inline constexpr Ps1Address kNodeChoiceSlotsAddr = 0x800BD3BC;
inline constexpr Ps1Address kSavedChoiceBlockAddr = 0x800BD3B8;
inline constexpr u32 kNodeChoiceSlots = 7;
inline constexpr u32 kNodeChoiceBytes = 3584;
inline constexpr Ps1Address kSavedNodeChoicesAddr = 0x800B6230;  // in the loaded save image
inline constexpr Ps1Address kStageChoiceSlotBytes = 0x80089F04;  // i8 per stage, -1: none
inline constexpr Ps1Address kChoiceReplacementIds = 0x80089F24;  // 16 ids: two lists of 8
inline constexpr Ps1Address kCityHallLevelRows = 0x80097D74;     // 7 states per level

struct NodeChoiceSlots {
  /* 0x000 */ u32 words[kNodeChoiceSlots][128];
};
QOR_AT(NodeChoiceSlots, words, 0x000);
QOR_SIZE(NodeChoiceSlots, kNodeChoiceBytes);

void Stage_choice_init(i32 restore);
i32 Stage_choice_get(i32 n);
i32 Stage_choice_get_packed(i32 n);
i32 Stage_choice_get_for_stage(i32 stage, i32 n);
i32 Stage_choice_set(i32 stage, i32 n, i32 state);
i32 Stage_choice_increment(i32 stage, i32 n);
void Stage_idx_apply_choices();
void Stage_idx_save_choices();
void Stage_choice_setup();
void Stage_apply_record_level(Ps1Address contribution, u32 price, u32 kind, i32 stage, u32 flag);
void Stage_apply_city_hall_level(Ps1Address contribution, u32 price, u32 kind);
void Stage_count_tagged_records(Ps1Address out, u32 kind_a, u32 kind_b);
void Stage_reset_tagged_counter(Ps1Address counter, u32 tag);
void Stage_prepare_downtown_city_hall();
