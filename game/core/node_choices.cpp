/*
 * Keeps a state from 0 to 3 for the map nodes of stages that have a slot, and moves it between the
 * saved bits and the loaded stage's tiles. Applying first turns pending contributions in stages 5
 * and 6 into states, then changes the tiles; saving settles the counters and folds the tiles back
 * into the bits. Walks over the tiles begin at node 1 and stop at the first empty part list,
 * because tile 0 carries the busy mark.
 */
#include "game/core/node_choices.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/objects/objects.h"

namespace {

constexpr u32 kNodes = 2048;
constexpr u32 kTileBusy = 1;  // tile 0's part-list word while choices are applied or saved

u32 current_stage() { return static_cast<u8>(game_block().stage); }

// The slot a stage keeps its choices in, or -1. MENDED: a slot byte above the
// seven slots would read and write past the slots; now a fatal error.
i32 slot_of(i32 stage) {
  // The signed read turns 0xFF into -1. A negative slot is passed back, and callers must test it
  // before using node_word.
  const i32 s = static_cast<i8>(ps1_r8(kStageChoiceSlotBytes + static_cast<u32>(stage)));
  if (s >= static_cast<i32>(kNodeChoiceSlots))
    ps1_fatal("stage %d: node choice slot %d is above the seven slots", stage, s);
  return s;
}

// MENDED: node numbers of 2,048 and above lay past their slot.
Ps1Address node_word(i32 slot, i32 n) {
  // Only the upper end is tested, so callers refuse negative nodes first. Node 37 of slot 1 lies
  // 512 + 4 * 2 = 520 bytes past the slots' start, and shift_of puts it at bit 10.
  if (n >= static_cast<i32>(kNodes)) ps1_fatal("node %d is outside the 2,048 nodes of a slot", n);
  return kNodeChoiceSlotsAddr + 512 * static_cast<u32>(slot) + 4 * (static_cast<u32>(n) >> 4);
}
u32 shift_of(i32 n) { return 2 * (static_cast<u32>(n) & 15); }

i32 read_state(i32 slot, i32 n) { return static_cast<i32>((ps1_r32(node_word(slot, n)) >> shift_of(n)) & 3); }
void write_state(i32 slot, i32 n, i32 state) {
  const Ps1Address a = node_word(slot, n);
  // Only the node's two bits are replaced, so the other fifteen nodes in the word keep their
  // states.
  ps1_w32(a, (ps1_r32(a) & ~(3u << shift_of(n))) | ((static_cast<u32>(state) & 3) << shift_of(n)));
}

Ps1Address low24(u32 w) { return 0x80000000u | (w & 0x00FFFFFFu); }
u32 kind_word(u32 n) { return ps1_r32(low24(tile_at(n).part_list)); }
// Follows two links without testing either, so the tile must hold a real part list, not 0 or the
// busy mark.
u32 part_record_word(u32 n) { return ps1_r32(low24(ps1_r32(low24(tile_at(n).part_list) + 0x18))); }
bool same_kind(u32 n, u32 kind) { return (kind_word(n) >> 16) == (kind >> 16); }

i32 level_of(u32 contribution, u32 price) {
  // With a price of 200, contributions of 1 to 100 give level 1, 101 to 199 give 2, and 200 or
  // more give 3.
  if (contribution == 0) return 0;
  if (contribution * 2 <= price) return 1;
  return contribution < price ? 2 : 3;
}

// The rule of the unit counters: states 1 -> 2, 2 and 3 -> 3, and 0 -> 1 while
// whole units are left.
void unit_rule(Ps1Address counter, u32 unit, Ps1Address unit_count, u32 kind) {
  const i32 stage = static_cast<i32>(current_stage());
  // Units are counted once, before the walk. A counter of 400 with a unit of 150 gives 2: the
  // first two nodes in state 0 go to 1 and the counter ends at 100. Nodes in state 1 or 2 advance
  // without using a unit.
  u32 n_units = c_divu(ps1_r32(counter), unit);
  for (u32 n = 1; n < kNodes && tile_at(n).part_list != 0; ++n) {
    if (!same_kind(n, kind)) continue;
    const i32 s = Stage_choice_get_for_stage(stage, static_cast<i32>(n));
    if (s == 1) {
      Stage_choice_set(stage, static_cast<i32>(n), 2);
    } else if (s == 2 || s == 3) {
      Stage_choice_set(stage, static_cast<i32>(n), 3);
    } else if (s == 0 && n_units != 0) {
      Stage_choice_set(stage, static_cast<i32>(n), 1);
      --n_units;
      ps1_w8(unit_count, c_u8(ps1_r8(unit_count) - 1));
      ps1_w32(counter, ps1_r32(counter) - unit);
    }
  }
}

// The deciding tile's state settles the level: 1 caps it at 2; 2 with the full
// price paid takes the price and sets the bonus flag; 3 ends the operation
// (false); 0 makes it 1 for any contribution.
bool decide_level(i32 state, i32& level, Ps1Address contribution, u32 price, u32 bonus_flag) {
  // A full price still climbs one step per call: with 200 of 200 left in place, state 0 gives
  // level 1, state 1 caps the 3 to 2, and state 2 takes the price. State -1 leaves the level
  // alone.
  switch (state) {
    case 1:
      if (level > 2) level = 2;
      return true;
    case 2:
      if (level == 3) {
        ps1_w32(contribution, ps1_r32(contribution) - price);
        func_8001DA8C(bonus_flag);
      }
      return true;
    case 3: return false;
    case 0: level = ps1_r32(contribution) != 0 ? 1 : 0; return true;
    default: return true;
  }
}

}  // namespace

void Stage_choice_init(i32 restore) {
  // Filling with 0xFF gives the covered nodes state 3, which leaves their tiles as loaded when
  // choices are applied.
  if (restore != 0)
    func_800176DC(kSavedNodeChoicesAddr, kSavedChoiceBlockAddr, kNodeChoiceBytes / 32);
  else
    std::memset(ps1_to_host(kSavedChoiceBlockAddr), 0xFF, kNodeChoiceBytes);
}
PC_R4_FN(Stage_choice_init, PLACEHOLDER)

i32 Stage_choice_get(i32 n) {
  const i32 slot = slot_of(static_cast<i32>(current_stage()));
  if (n < 0 || slot < 0) return -1;
  // The tile index is the loaded stage's. A tile whose low 12 attribute bits are clear answers 0
  // whatever its stored state.
  if ((tile_at(static_cast<u32>(n) & 0xFFFF).attribute & 0xFFF) == 0) return 0;
  return read_state(slot, n);
}
PC_R4_FN(Stage_choice_get, PLACEHOLDER)

i32 Stage_choice_get_packed(i32 n) { return Stage_choice_get_for_stage(static_cast<i32>(current_stage()), n); }
PC_R4_FN(Stage_choice_get_packed, PLACEHOLDER)

i32 Stage_choice_get_for_stage(i32 stage, i32 n) {
  const i32 slot = slot_of(stage);
  if (n < 0 || slot < 0) return -1;
  return read_state(slot, n);
}
PC_R4_FN(Stage_choice_get_for_stage, PLACEHOLDER)

i32 Stage_choice_set(i32 stage, i32 n, i32 state) {
  const i32 slot = slot_of(stage);
  if (n < 0 || slot < 0) return -1;
  write_state(slot, n, state);
  return 0;
}
PC_R4_FN(Stage_choice_set, PLACEHOLDER)

i32 Stage_choice_increment(i32 stage, i32 n) {
  const i32 slot = slot_of(stage);
  if (n < 0 || slot < 0) return -1;
  const i32 s = read_state(slot, n);
  // One step past 3 would be 4, which write_state would cut down to 0.
  if (s == 3) return 0;
  write_state(slot, n, s + 1);
  return 1;
}
PC_R4_FN(Stage_choice_increment, PLACEHOLDER)

void Stage_idx_apply_choices() {
  const auto& b = game_block();
  // Runs before the states are read, so new contributions reach the tiles on this same entry.
  if (b.choice_setup_stage5 != 0 || b.choice_setup_stage6 != 0) Stage_choice_setup();
  const u32 stage = current_stage();
  const i32 slot = slot_of(static_cast<i32>(stage));
  if (slot < 0) return;
  tile_at(0).part_list = kTileBusy;
  // Replacement part lists: four groups of four, by the state (1 or 2) and, in
  // the town stages, by whether the tile is of the 0x8100 family.
  u32 groups[4][4];
  // Group 0 serves state 1 and group 1 state 2; groups 2 and 3 do the same for the town family.
  for (u32 i = 0; i < 16; ++i) groups[i / 4][i % 4] = func_8003AC24(ps1_r32(kChoiceReplacementIds + 4 * i));
  u32 n = 1;
  for (; n < kNodes; ++n) {
    MapTile& t = tile_at(n);
    if (t.part_list == 0) return;  // tile 0 stays marked, as on the console
    const i32 s = read_state(slot, static_cast<i32>(n));
    if (s == 3) continue;
    if (s == 0) {
      t.attribute = 0;
      continue;
    }
    // The kind and the entry number are read through the tile's own part list, so both must be
    // taken before it is replaced.
    const u32 kind = kind_word(n);
    const bool town_family = (stage == 5 || stage == 6) && (kind >> 16) == 0x8100;
    const u32 group = static_cast<u32>(s - 1) + (town_family ? 2 : 0);
    const u32 entry = (part_record_word(n) >> 14) & 3;
    t.attribute = s == 1 ? 100 : 200;
    t.part_list = groups[group][entry];
  }
  tile_at(0).part_list = 0;
}
PC_R4_FN(Stage_idx_apply_choices, PLACEHOLDER)

void Stage_idx_save_choices() {
  // Must come before the fold: it looks for tiles with a zero attribute whose stored state is
  // still above 0, and the fold can overwrite that state with 0.
  Stage_prepare_downtown_city_hall();
  const i32 slot = slot_of(static_cast<i32>(current_stage()));
  if (slot < 0) return;
  tile_at(0).part_list = kTileBusy;
  for (u32 g = 0; g < kNodes / 16; ++g) {
    const Ps1Address a = node_word(slot, static_cast<i32>(16 * g));
    u32 word = ps1_r32(a);
    for (u32 n = 16 * g; n < 16 * g + 16; ++n) {
      // Tile 0 holds the busy mark, not a link to follow, so node 0's bits pass through unchanged.
      if (n == 0) continue;
      const MapTile& t = tile_at(n);
      if (t.part_list == 0) return;  // the group the walk ends in is not stored
      u32 state = (word >> shift_of(static_cast<i32>(n))) & 3;
      // A record word with its top four bits clear gives state 3 even when the attribute is zero,
      // so this test comes first.
      if (part_record_word(n) <= 0x0FFFFFFF)
        state = 3;
      else if ((t.attribute & 0xFFF) == 0)
        state = 0;
      word = (word & ~(3u << shift_of(static_cast<i32>(n)))) | (state << shift_of(static_cast<i32>(n)));
    }
    ps1_w32(a, word);
  }
  tile_at(0).part_list = 0;
}
PC_R4_FN(Stage_idx_save_choices, PLACEHOLDER)

void Stage_choice_setup() {
  auto& b = game_block();
  const u32 stage = current_stage();
  // Clearing the flag makes the setup run once per request; the other stage's flag waits until
  // that stage is current.
  if (stage == 5 && b.choice_setup_stage5 != 0) {
    b.choice_setup_stage5 = 0;
    Stage_apply_record_level(0x800C1B44, 200, ps1_r32(0x80089F64), 5, 576);
    unit_rule(0x800C1B48, 150, 0x800C1B77, ps1_r32(0x80089F68));
  } else if (stage == 6 && b.choice_setup_stage6 != 0) {
    b.choice_setup_stage6 = 0;
    Stage_apply_city_hall_level(0x800C1B38, 500, ps1_r32(0x80089F6C));
    Stage_apply_record_level(0x800C1B3C, 200, ps1_r32(0x80089F70), 6, 574);
    Stage_apply_record_level(0x800C1B40, 250, ps1_r32(0x80089F74), 6, 575);
    unit_rule(0x800C1B4C, 180, 0x800C1B76, ps1_r32(0x80089F78));
  }
}
PC_R4_FN(Stage_choice_setup, PLACEHOLDER)

void Stage_apply_record_level(Ps1Address contribution, u32 price, u32 kind, i32 stage, u32 flag) {
  i32 level = level_of(ps1_r32(contribution), price);
  bool first = true;
  for (u32 n = 1; n < kNodes; ++n) {
    if (tile_at(n).part_list == 0) return;  // a short index leaves the flag as it is
    if (!same_kind(n, kind)) continue;
    // The first tile of the kind decides for all of them. If it is in state 3, the return comes
    // before any state, contribution or flag is changed.
    if (first) {
      first = false;
      if (!decide_level(Stage_choice_get_for_stage(stage, static_cast<i32>(n)), level, contribution, price, flag + 6))
        return;
    }
    Stage_choice_set(stage, static_cast<i32>(n), level);
  }
  if (level < 3)
    func_8001DA8C(flag);
  else
    Sce_flag_clear(flag);
}
PC_R4_FN(Stage_apply_record_level, PLACEHOLDER)

void Stage_apply_city_hall_level(Ps1Address contribution, u32 price, u32 kind) {
  const i32 stage = static_cast<i32>(current_stage());
  i32 level = level_of(ps1_r32(contribution), price);
  u32 list[8] = {};
  // Bits 8-10 of the kind word pick the entry. A later node with the same number replaces an
  // earlier one, and 0 marks an empty entry.
  for (u32 n = 1; n < kNodes && tile_at(n).part_list != 0; ++n)
    if (same_kind(n, kind)) list[(kind_word(n) >> 8) & 7] = n;
  for (u32 n : list) {
    // This exact kind word always lands in entry 4. Without such a tile the level rests on the
    // contribution alone.
    if (n == 0 || kind_word(n) != 0x00040400) continue;
    if (!decide_level(Stage_choice_get_for_stage(stage, static_cast<i32>(n)), level, contribution, price, 579)) return;
    break;
  }
  for (u32 i = 0; i < 7; ++i)
    if (list[i] != 0)
      Stage_choice_set(stage, static_cast<i32>(list[i]), ps1_r8(kCityHallLevelRows + 7 * static_cast<u32>(level) + i));
  if (level == 3)
    Sce_flag_clear(573);
  else
    func_8001DA8C(573);
}
PC_R4_FN(Stage_apply_city_hall_level, PLACEHOLDER)

void Stage_count_tagged_records(Ps1Address out, u32 kind_a, u32 kind_b) {
  u32 count = 0;
  for (u32 n = 1; n < kNodes && tile_at(n).part_list != 0; ++n) {
    // The kinds compared here are already shifted down, unlike the tag of
    // Stage_reset_tagged_counter, which stays in the upper half with its lower half clear.
    const u32 k = kind_word(n) >> 16;
    if (tile_at(n).attribute == 0 && (k == kind_a || k == kind_b)) ++count;
  }
  ps1_w8(out, c_u8(static_cast<i32>(count)));
}
PC_R4_FN(Stage_count_tagged_records, PLACEHOLDER)

void Stage_reset_tagged_counter(Ps1Address counter, u32 tag) {
  for (u32 n = 1; n < kNodes && tile_at(n).part_list != 0; ++n) {
    if ((kind_word(n) & 0xFFFF0000u) != tag || tile_at(n).attribute != 0) continue;
    if (Stage_choice_get_packed(static_cast<i32>(n)) > 0) {
      ps1_w32(counter, 0);
      return;
    }
  }
}
PC_R4_FN(Stage_reset_tagged_counter, PLACEHOLDER)

void Stage_prepare_downtown_city_hall() {
  const Ps1Address b = kGameStateBlockAddr;
  switch (current_stage()) {
    case 5:
      Stage_reset_tagged_counter(b + 0x34, ps1_r32(0x80089F7C));
      Stage_count_tagged_records(b + 0x66, ps1_r32(0x80089F80) >> 16, 0x8FFF);
      break;
    case 6:
      Stage_reset_tagged_counter(b + 0x28, ps1_r32(0x80089F84));
      Stage_reset_tagged_counter(b + 0x2C, ps1_r32(0x80089F88));
      Stage_reset_tagged_counter(b + 0x30, ps1_r32(0x80089F8C));
      Stage_count_tagged_records(b + 0x67, ps1_r32(0x80089F90) >> 16, ps1_r32(0x80089F90) >> 16);
      break;
    default: break;
  }
}
PC_R4_FN(Stage_prepare_downtown_city_hall, PLACEHOLDER)
