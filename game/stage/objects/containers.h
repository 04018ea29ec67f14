// Award containers: boxes of the town and field stages that hold one item, an
// amount of money or a message, handed over when the player examines them
// and remembered in a story flag (ContainerFlags) so that they stay empty.
// Two class-0xE0 families share the content encoding and the flag:
// - the lidded box, routines Stg_award_a_*: examined, it gives; hit while it
//   holds something it turns a quarter turn with a wobble (content kind 1
//   then shows its message); hit while empty, its lid jumps off and falls
//   back (the burst content also releases three class-0x20 creatures);
// - the plain container, routines Stg_award_b_*: examined, it gives; only a
//   hit with bit 31 reaches it, and that destroys it, as it does the box.
// The content goes over only through the texts of the row messages: the
// item command sets the item's flag, command 0xC8 adds the price.
#pragma once
#include "game/actors/records.h"
#include "game/stage/framework/binding.h"

// ContainerFlags: container id n (signed) is story flag 1024 + n, so ids
// 0x80-0xFF are flags 896-1023.
inline constexpr i32 kContainerFlagBase = 1024;
inline constexpr u8 kContentEmpty = 0xFF;
inline constexpr u8 kContentMessage = 0, kContentOnHit = 1, kContentMoney = 0x80;
inline constexpr u32 kAwardBurstContent = 0x100100;  // kind 1, value 0x10, in the word at +0x0C
inline constexpr u8 kAwardHeldClip = 48, kAwardItemClip = 53;
inline constexpr i32 kSoundAwardTurn = 316, kSoundAwardLid = 317;
inline constexpr u8 kAwardEndEffect = 0x41;  // the kind-0x80 effect's subtype
inline constexpr Ps1Address kLocalAwardCentre = kGameLocalsAddr + 0x6A0;  // 8 bytes: a sphere centre

// A class-0xE0 container record: the box, or the lid part of a lidded box.
struct AwardRecord {
  QOR_OBJECT_HEADER_FIELDS  // +0x0B the box's yaw counter (64ths); spawn: id, kind, value, yaw; +0x10 ReachBox
  /* 0x14 */ u32 model;
  /* 0x18 */ GteMatrix matrix;
  /* 0x38 */ i16 pos[3];
  /* 0x3E */ i16 prerequisite_spawn;  // moved to +0x44 by the init
  /* 0x40 */ u32 colour;
  /* 0x44 */ u32 link;     // box: prerequisite flag (0 none); lid: its box
  /* 0x48 */ i32 hit;      // box: hit word; lid: height, 16.16
  /* 0x4C */ i32 hit_link; // box: the sphere's link word; lid: speed, 16.16, up
};
QOR_AT(AwardRecord, model, 0x14);
QOR_AT(AwardRecord, matrix, 0x18);
QOR_AT(AwardRecord, pos, 0x38);
QOR_AT(AwardRecord, prerequisite_spawn, 0x3E);
QOR_AT(AwardRecord, colour, 0x40);
QOR_AT(AwardRecord, link, 0x44);
QOR_AT(AwardRecord, hit, 0x48);
QOR_AT(AwardRecord, hit_link, 0x4C);
QOR_SIZE(AwardRecord, 80);

// The content in the award encoding (spawn bytes +0x0C..+0x0E), shared with
// the chest of the interactive objects.
u32 award_flag(Ps1Address record);
bool award_flag_set(Ps1Address record);
// The amount of a money content: ((kind & 0x7F) << 8) | value.
i32 award_amount(Ps1Address record);
// Whether a row message opens now: Moji_start_row_message opens nothing while
// text is suppressed or the no-text word is set.
bool award_row_message_opens();
// Whether a message request is posted now (only in play).
bool award_request_posts();
// The shared hold of the player (1 once he is held, in scripted mode 3) and
// the release once message window 0 has closed (1 when released); the let-go
// itself.
i32 award_hold_player();
i32 award_release_player();
void award_let_go();

namespace stg {

// An overlay's block of the two families' data.
struct Award {
  Ps1Address block;  // the lidded box's mode table
  constexpr Ps1Address a_modes() const { return block; }
  constexpr Ps1Address a_subtypes() const { return block + 0x0C; }
  constexpr Ps1Address a_states() const { return block + 0x18; }
  constexpr Ps1Address a_reach() const { return block + 0x24; }
  constexpr Ps1Address wobble() const { return block + 0x30; }  // 8 i16 angles
  constexpr Ps1Address b_modes() const { return block + 0x40; }
  constexpr Ps1Address b_reach() const { return block + 0x50; }
};

i32 Stg_award_a_run(Ps1Address r, const Award& k);
i32 Stg_award_a_init(Ps1Address r, const Award& k);
i32 Stg_award_a_update(Ps1Address r, const Award& k);
i32 Stg_award_a_end(Ps1Address r);
i32 Stg_award_a_state_run(Ps1Address r, const Award& k);
i32 Stg_award_a_wait(Ps1Address r);
i32 Stg_award_a_give(Ps1Address r);
i32 Stg_award_a_turn(Ps1Address r, const Award& k);
i32 Stg_award_a_part_spawn(Ps1Address r);
i32 Stg_award_a_part_move(Ps1Address r, const Award& k);
i32 Stg_award_a_part_pose(Ps1Address r, const Award& k);
i32 Stg_award_a_ready(Ps1Address r);
i32 Stg_award_a_burst_spawn(Ps1Address r);

i32 Stg_award_b_update(Ps1Address r, const Award& k);
i32 Stg_award_b_init(Ps1Address r, const Award& k);
i32 Stg_award_b_wait(Ps1Address r);
i32 Stg_award_b_give(Ps1Address r);
i32 Stg_award_b_ready(Ps1Address r);

}  // namespace stg
