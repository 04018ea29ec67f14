// Life changes and refills, the life gauge's close, the weapon slot reset,
// the owned-part swap, the HUD timers and the saved-position move.
#include <gtest/gtest.h>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "tests/game/kit/game_kit.h"

namespace {

PlayerRecord& player(Ps1Address r = kPlayerRecordAddr) { return ps1_rec<PlayerRecord>(r); }

class PlayerLife : public GameTest {};

// The sum is held between -32768 and the maximum of 80: 70 + 50 gives 120 and stops at 80, while
// -32700 - 100 gives -32800 and stops at -32768 but still adds the full 100 to the damage total.
TEST_F(PlayerLife, LifeHasNoLowerBoundButStopsAtTheHalfwordAndNeverPassesTheMaximum) {
  struct Case {
    i32 index, life, amount, want, want_damage;
  } cases[] = {
      {0, 20, -30, -10, 30},  {0, 70, 50, 80, 0},  {0, 80, 0, 80, 0},
      {0, -32700, -100, -32768, 100},  // would wrap to a positive life
      {1, 20, -30, -10, 0},   // the second record adds nothing to the damage total
  };
  for (const Case& c : cases) {
    for (const Ps1Address r : {kPlayerRecordAddr, kPlayerRecord1Addr}) {
      player(r).life = c_s16(c.life);
      player(r).max_life = 80;
    }
    // Starting from 5 tells adding to the total from overwriting it.
    game_block().unk_4C = 5;
    const Ps1Address got = Player_change_life(c.amount, c.index);
    const Ps1Address r = c.index == 0 ? kPlayerRecordAddr : kPlayerRecord1Addr;
    EXPECT_EQ(got, r);
    EXPECT_EQ(player(r).life, c.want) << c.life << " + " << c.amount;
    EXPECT_EQ(game_block().unk_4C, 5u + c.want_damage) << c.life << " + " << c.amount;
  }
  EXPECT_DEATH(Player_change_life(1, 2), "player record index 2 is neither 0 nor 1");
}

// From 77 of 80, one charge of 1 still returns 0 and the second returns 1 with life at the
// maximum.
TEST_F(PlayerLife, ChargeRefillAndTheLifeGauge) {
  PlayerRecord& p = player();
  p.max_life = 80;
  p.life = 77;
  EXPECT_EQ(Player_life_charge(0), 0);
  EXPECT_EQ(p.life, 77);
  EXPECT_EQ(Player_life_charge(1), 0);
  EXPECT_EQ(Player_life_charge(1), 1);
  EXPECT_EQ(p.life, 80);
  struct Case {
    u8 keep_open, state, want_state, want_frames;
  } cases[] = {{0, 1, 3, 6}, {0, 2, 3, 6}, {0, 4, 4, 0}, {1, 1, 1, 0}};
  // With the keep-open byte clear, a refill moves gauge state 1 or 2 to 3 with 6 frames and leaves
  // state 4 alone. With it set, state 1 stays and the byte is cleared, so it holds for one refill.
  for (const Case& c : cases) {
    p.life = 3;
    ps1_w8(kLifeGaugeKeepOpenAddr, c.keep_open);
    ps1_w8(kLifeGaugeStateAddr, c.state);
    ps1_w8(kLifeGaugeFramesAddr, 0);
    Player_refill_life();
    EXPECT_EQ(p.life, 80);
    EXPECT_EQ(ps1_r8(kLifeGaugeKeepOpenAddr), 0);
    EXPECT_EQ(ps1_r8(kLifeGaugeStateAddr), c.want_state) << int(c.keep_open) << "/" << int(c.state);
    EXPECT_EQ(ps1_r8(kLifeGaugeFramesAddr), c.want_frames) << int(c.keep_open) << "/" << int(c.state);
  }
  // A life of exactly 0 still counts as alive here; only the negative value is refused.
  p.life = -1;
  EXPECT_EQ(Player_disable_hits_if_alive(), 0);
  EXPECT_EQ(p.no_hit, 0);
  p.life = 0;
  EXPECT_EQ(Player_disable_hits_if_alive(), 1);
  EXPECT_NE(p.no_hit, 0);
}

TEST_F(PlayerLife, WeaponSlotsResetToLevelZerosMaximumAndPartsSwap) {
  // Weapon w's level rows: level 0 holds maximum energy 100 + w.
  for (u32 w = 0; w < 16; ++w) {
    // Rows are 64 bytes apart per weapon and 8 per level, with the energy at byte 2. Weapon 3
    // starts at 0x801200C0, so 103 goes to 0x801200C2 and 999 to 0x801200CA.
    const Ps1Address rows = 0x80120000 + 64 * w;
    ps1_w32(kWeaponLevelTables + 4 * w, rows);
    ps1_w16(rows + 2, static_cast<u16>(100 + w));
    ps1_w16(rows + 8 + 2, 999);  // level 1: not used by a reset
  }
  PlayerRecord& p = player();
  for (u32 w = 0; w < 16; ++w) {
    p.weapons[w].levels[1] = 1;
    p.weapons[w].levels[4] = 2;
    p.weapons[w].unk_05 = 7;
    p.weapons[w].energy = 1;
  }
  Player_reset_weapon_slots(kPlayerRecordAddr);
  for (u32 w = 0; w < 16; ++w) {
    EXPECT_EQ(p.weapons[w].levels[1], 0) << w;
    EXPECT_EQ(p.weapons[w].levels[4], 0) << w;
    EXPECT_EQ(p.weapons[w].unk_05, 7) << w;  // byte 5 is left alone
    EXPECT_EQ(p.weapons[w].energy, 100 + static_cast<i32>(w)) << w;
  }
  // Index 31 is the last valid one. The call returns the part that was at the first index, 9.
  p.owned_parts[3] = 9;
  p.owned_parts[31] = 4;
  EXPECT_EQ(Player_order_swap(kPlayerRecordAddr, 3, 31), 9);
  EXPECT_EQ(p.owned_parts[3], 4);
  EXPECT_EQ(p.owned_parts[31], 9);
  EXPECT_DEATH(Player_order_swap(kPlayerRecordAddr, 3, 32), "owned part swap 3, 32 is past the 32-part list");
}

TEST_F(PlayerLife, TimersAreHalfwordsAndTheSavedPositionMovesAlongTheYaw) {
  // Only the low halfword is kept: 0x18000 becomes 0x8000, which reads back signed as -32768.
  Player_set_invulnerability_timer(0x18000);
  EXPECT_EQ(Player_get_invulnerability_timer(), -32768);
  Player_set_camouflage_timer(90);
  EXPECT_EQ(ps1_load<i16>(kCamouflageTimerAddr), 90);

  kit_sine_table();
  PlayerRecord& p = player();
  struct Case {
    i16 yaw;
    i32 dx, dz;
    i32 want_x, want_z;
  } cases[] = {
      // Offsets are in sixteenths of a unit.
      {0, 160, 0, 1000, 2000 - 10},  // a positive x moves toward -z at yaw 0
      {0, 0, 160, 1000 + 10, 2000},  // a positive z toward +x
      {1024, 160, 0, 1000 - 10, 2000},
  };
  for (const Case& c : cases) {
    // A yaw of 1024 is a quarter of the 4096-step circle, and 160 sixteenths make 10 units. Only
    // the 16.16 saved_pos_fx is set here, so the whole-unit saved_pos checked below has to come
    // from the call.
    p.angle[1] = c.yaw;
    p.saved_pos_fx[0] = 1000 << 16;
    p.saved_pos_fx[1] = -5 << 16;
    p.saved_pos_fx[2] = 2000 << 16;
    Player_move_saved_position(kPlayerRecordAddr, c.dx, 0, c.dz);
    EXPECT_EQ(p.saved_pos[0], c.want_x) << c.yaw << " " << c.dx << "," << c.dz;
    EXPECT_EQ(p.saved_pos[1], -5);
    EXPECT_EQ(p.saved_pos[2], c.want_z) << c.yaw << " " << c.dx << "," << c.dz;
  }
}

}  // namespace
