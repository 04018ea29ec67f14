// The player's weapons: slot values read through the level tables, the arm
// weapon's levels from its parts, the part sorts and the energy refills.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/core/core.h"
#include "tests/game/kit/weapon_kit.h"

namespace {

class Weapons : public GameTest {};

constexpr Ps1Address kPlayer = kPlayerRecordAddr;

i16 energy(i32 weapon) { return ps1_load<i16>(kPlayer + kPlayerWeaponSlots + 8 * static_cast<u32>(weapon) + 6); }
std::array<i8, 4> arm_levels() {
  std::array<i8, 4> l;
  for (u32 i = 0; i < 4; ++i) l[i] = ps1_load<i8>(kPlayer + kPlayerWeaponSlots + 8 + i);
  return l;
}
void part_stats(u32 part, std::array<i8, 4> stats) {
  for (u32 i = 0; i < 4; ++i) ps1_store<i8>(kVarnockPartStats + 8 * (part - 1) + i, stats[i]);
}

TEST_F(Weapons, EachSlotValueIsItsColumnAtItsOwnLevelSignExtended) {
  kit_weapon_rows(5, {{10, 11, 12, 13}, {20, 21, 22, 23}, {-30, 0x7FFF, -32, -33}});
  kit_weapon_slot(kPlayer, 5, {2, 0, 1, 2, 0}, 0);
  // A second record reads its own slot levels through the same rows.
  kit_weapon_slot(kPlayerRecord1Addr, 5, {0, 2, 0, 0, 0}, 0);
  EXPECT_EQ(Weapon_get_slot_hit_value(kPlayer, 5), -30);
  EXPECT_EQ(Weapon_get_slot_max_charge(kPlayer, 5), 11);
  EXPECT_EQ(Weapon_get_slot_range(kPlayer, 5), 22);
  EXPECT_EQ(Weapon_get_attack_frame_offset(kPlayer, 5), -33);
  EXPECT_EQ(Weapon_get_slot_hit_value(kPlayerRecord1Addr, 5), 10);
  EXPECT_EQ(Weapon_get_slot_max_charge(kPlayerRecord1Addr, 5), 0x7FFF);
}

TEST_F(Weapons, AWeaponIdPastTheSixteenTablesIsFatal) {
  EXPECT_DEATH(Weapon_get_slot_range(kPlayer, 16), "weapon level table: weapon id 16 outside its 16 entries");
  EXPECT_DEATH(Weapon_get_slot_hit_value(kPlayer, -1), "weapon id -1 outside");
  ps1_store<i8>(kPlayer + kPlayerSelectedWeapon, -3);
  EXPECT_DEATH(Weapon_charge_selected_special(1), "weapon id -3 outside");
}

TEST_F(Weapons, ArmLevelsAddTheEquippedPartsStatsAndTheThirdCountsOnlyWithItsFlag) {
  part_stats(1, {2, 1, 0, -1});
  part_stats(2, {3, 0, 5, 1});
  part_stats(3, {4, 0, 5, 1});
  kit_bytes(kPlayer + kPlayerArmParts, std::array<u8, 3>{1, 2, 3}.data(), 3);
  kit_weapon_slot(kPlayer, 1, {6, 6, 6, 6, 4}, 50);
  Varnock_levels_rebuild();
  EXPECT_EQ(arm_levels(), (std::array<i8, 4>{5, 1, 5, 0}));
  func_8001DA8C(kArmPartsShownFlag);
  Varnock_levels_rebuild();
  EXPECT_EQ(arm_levels(), (std::array<i8, 4>{7, 1, 7, 1}));  // 9 and 10 capped
  EXPECT_EQ(ps1_load<i8>(kPlayer + kPlayerWeaponSlots + 8 + 4), 4);  // the special level is not a part's
  EXPECT_EQ(energy(1), 50);
  // An empty socket adds nothing; sums that wrapped a signed byte, or fell
  // below 0, are kept to the rows' 0-7.
  part_stats(1, {100, -5, 0, 0});
  part_stats(3, {100, -5, 0, 0});
  kit_bytes(kPlayer + kPlayerArmParts, std::array<u8, 3>{1, 0, 3}.data(), 3);
  Varnock_levels_rebuild();
  EXPECT_EQ(arm_levels(), (std::array<i8, 4>{7, 0, 0, 0}));
}

TEST_F(Weapons, PartSortsPutTheLargestStatFirstEmptiesLastAndKeepTies) {
  struct Case {
    void (*sort)();
    std::vector<std::pair<u32, u8>> before;  // index, part
    std::vector<u8> after;
  } cases[] = {
      // Stat 1 of parts 1-5 is 0, 3, 5, 3, -2; stat 4 is its negation.
      {Varnock_sort_parts_by_stat1, {{1, 2}, {3, 3}}, {3, 2}},
      {Varnock_sort_parts_by_stat1, {{0, 4}, {1, 5}, {2, 2}, {5, 1}, {6, 3}}, {3, 4, 2, 1, 5}},
      {Varnock_sort_parts_by_stat4, {{0, 4}, {1, 5}, {2, 2}, {5, 1}, {6, 3}}, {5, 1, 4, 2, 3}},
      // The last entry climbs one place a pass: 31 passes bring it to the front.
      {Varnock_sort_parts_by_stat1, {{0, 1}, {31, 3}}, {3, 1}},
  };
  for (const Case& c : cases) {
    SetUp();
    const i8 stat1[] = {0, 3, 5, 3, -2};
    for (u32 p = 1; p <= 5; ++p) part_stats(p, {stat1[p - 1], 0, 0, static_cast<i8>(-stat1[p - 1])});
    for (const auto& [i, part] : c.before) ps1_w8(kPlayer + kPlayerOwnedParts + i, part);
    c.sort();
    std::vector<u8> want = c.after, got(kOwnedParts);
    want.resize(kOwnedParts, 0);
    for (u32 i = 0; i < kOwnedParts; ++i) got[i] = ps1_r8(kPlayer + kPlayerOwnedParts + i);
    EXPECT_EQ(got, want);
  }
}

TEST_F(Weapons, TheArmWeaponRefillsEverySeventeenFramesOrEveryFrameAtEnergyLevelSeven) {
  const Ps1Address row = hud_row_addr(kHudWeapon);
  struct Case {
    i8 energy_level;
    u8 normal_weapon;
    i16 maximum;
    int every;  // the energy is set back on every n-th frame (0: never)
  } cases[] = {
      {0, 1, 90, 17},
      {7, 1, 90, 1},
      {0, 0, 90, 0},  // the arm weapon is not the normal weapon
      {0, 1, 0, 0},   // no maximum at this level
  };
  for (const Case& c : cases) {
    SetUp();
    std::vector<std::array<i16, 4>> rows(8, std::array<i16, 4>{0, 0, 0, 0});
    rows[static_cast<u32>(c.energy_level)][1] = c.maximum;
    kit_weapon_rows(1, rows);
    kit_weapon_slot(kPlayer, 1, {0, c.energy_level, 0, 0, 0}, 5);
    ps1_w8(kPlayer + kPlayerNormalWeaponId, c.normal_weapon);
    std::vector<int> got;
    for (int f = 1; f <= 35; ++f) {
      ps1_store<i16>(kPlayer + kPlayerWeaponSlots + 8 + 6, 5);  // spent in between, whatever it was
      EXPECT_EQ(Weapon_refill_normal_row_one(row), c.maximum);
      if (energy(1) != 5) got.push_back(f);
      if (energy(1) != 5) EXPECT_EQ(energy(1), c.maximum);
    }
    std::vector<int> want;
    for (int f = 1; c.every != 0 && f <= 35; ++f)
      if (f % c.every == 0) want.push_back(f);
    EXPECT_EQ(got, want) << int{c.energy_level} << "/" << int{c.normal_weapon};
  }
  // An empty arm weapon with a maximum of 1 is not refilled; with 2 it is.
  SetUp();
  kit_weapon_rows(1, {{0, 1, 0, 0}, {0, 2, 0, 0}});
  ps1_w8(kPlayer + kPlayerNormalWeaponId, 1);
  for (i8 level : {i8{0}, i8{1}}) {
    kit_weapon_slot(kPlayer, 1, {0, level, 0, 0, 0}, 0);
    for (int f = 0; f < 17; ++f) Weapon_refill_normal_row_one(row);
    EXPECT_EQ(energy(1), level == 0 ? 0 : 2);
  }
}

TEST_F(Weapons, ChargingTheSelectedSpecialAddsSixteenUpToItsMaximum) {
  kit_weapon_rows(6, {{0, 40, 0, 0}});
  kit_weapon_rows(7, {{0, kWeaponEnergyEndless, 0, 0}});
  ps1_w8(kPlayer + kPlayerSelectedWeapon, 6);
  kit_weapon_slot(kPlayer, 6, {0, 0, 0, 0, 0}, 10);
  EXPECT_EQ(Weapon_charge_selected_special(0), 0);  // a test changes nothing
  EXPECT_EQ(energy(6), 10);
  EXPECT_EQ(Weapon_charge_selected_special(1), 0);
  EXPECT_EQ(energy(6), 26);
  EXPECT_EQ(Weapon_charge_selected_special(1), 1);  // 42 is not below 40: full
  EXPECT_EQ(energy(6), 40);
  EXPECT_EQ(Weapon_charge_selected_special(0), 1);
  ps1_w8(kPlayer + kPlayerSelectedWeapon, 7);
  EXPECT_EQ(Weapon_charge_selected_special(1), 1);  // endless: nothing to charge
  EXPECT_EQ(energy(7), 0);
}

}  // namespace
