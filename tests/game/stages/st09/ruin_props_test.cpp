// The junk-shop ruin's props: a pacing hazard pushed back mid-leg and its
// spin, the three rising tiles over their cycle, and the kind-0x21 door
// leaves' see-through test under a view.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/stage/objects/door_panels.h"
#include "game/stage/objects/tile_props.h"
#include "tests/game/kit/door_kit.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/stage/objects/object_fixture.h"
#include "tests/game/stages/st09/junk_shop_fixture.h"

namespace {

using namespace st09;

// Game tables the tests fill by hand before stepping anything. The dispatchers under test pick
// their handlers from them, so an entry left unset would be called as whatever the kit's memory
// holds there.
constexpr Ps1Address kHazardModes = 0x8011E304, kHazardStates = 0x8011E310, kTilePhases = 0x8011E3BC,
                     kTilePoints = 0x8011E3C8;

class RuinProps : public JunkShopTest {
 protected:
  // A hazard at (1000, -1, 1000) facing yaw 0: start delay 0, legs of 10
  // frames, pauses of 2, speed 4; spin rate r.
  static Ps1Address hazard(u8 spin) {
    kit_words(kHazardModes, {game_fn_addr(St09_init_pacing_object), game_fn_addr(St09_update_pacing_object)});
    kit_words(kHazardStates, {game_fn_addr(Stg_step_pacing_object)});
    object_model(0x60, 0x30);
    // The model goes in before the record is placed. The spin byte at +3 and the four pace bytes
    // at +0x0C go in before the first step, which runs the init handler.
    const Ps1Address r = kit_place(kPool60, 0, 1, 0x30);
    ps1_w8(r + 3, spin);
    kit_bytes(r + 0x0C, std::vector<u8>{0, 10, 2, 4}.data(), 4);
    put(r, 1000, -1, 1000);
    return r;
  }
  // Distance walked from the start, in steps of 4 units (its heading's sign).
  static i32 walked(Ps1Address r) { return (pos(r)[0] - 1000 + pos(r)[2] - 1000) / 4; }
  static i16 tile_y(u32 n) { return ps1_load<i16>(kStageTileArray + 12 * n + 2); }
};

// Traced: frames 1-3 walk out to 3, the contact on frame 4 turns it at once (2, 1, 0), frames 7-9
// hold at 0, and frames 10-19 walk the full leg of 10 in the first direction again.
TEST_F(RuinProps, AHazardPushedBackWalksTheFramesItHadWalkedThenPausesAndWalksAFullLeg) {
  const Ps1Address r = hazard(0);
  std::vector<i32> at;
  for (int f = 1; f <= 20; ++f) {
    if (f == 4) ps1_w32(r + 0xBC, 0x04000000);  // the near-object pass's contact
    St09_step_mode_handler(r);
    at.push_back(walked(r));
  }
  // Takes the sign from the first step so the expected list holds whichever way yaw 0 points.
  const i32 s = at[0] > 0 ? 1 : -1;
  for (i32& v : at) v *= s;
  EXPECT_EQ(at, (std::vector<i32>{1, 2, 3, 2, 1, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}));
  EXPECT_EQ(ps1_r32(r + 0xBC), 0u);  // cleared after every frame
}

TEST_F(RuinProps, AHazardSpinsByItsRateAndItsVolumeCarriesTwiceTheRate) {
  for (u8 spin : {0, 5, 0x85}) {
    SCOPED_TRACE(int(spin));
    // Rebuilds the fixture for each rate, so the angle starts from 0 again and no earlier hazard
    // is left.
    SetUp();
    const Ps1Address r = hazard(spin);
    // Bit 7 is not part of the rate: 0x85 must spin exactly like 5, with yaws 0, 80, 160 and a
    // volume word of 0x2900000A.
    const i32 rate = spin & 0x7F;
    std::vector<i32> yaws;
    for (int f = 0; f < 3; ++f) {
      // Empties the list before each step, so the count of 1 is this frame's volume alone.
      Nearobj_state_clear();
      St09_step_mode_handler(r);
      yaws.push_back(ps1_load<i16>(r + 0x56));
      ASSERT_EQ(ps1_r32(kNearObjectCountAddr), 1u);
      EXPECT_EQ(ps1_r32(kNearObjectValuesAddr), 0x29000000u | static_cast<u32>(rate * 2));
    }
    // The model shows the spin angle of the frame's start.
    EXPECT_EQ(yaws, (std::vector<i32>{0, 16 * rate, 32 * rate}));
    // A weapon only rings on it.
    kit_take_sounds();
    ps1_w32(r + 0xBC, 0x08000004);
    St09_update_pacing_object(r);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{163});
  }
}

TEST_F(RuinProps, TheRisingTilesWaitForThePlayerOnTheFirstThenSwingInTurnOver256Frames) {
  for (u32 i = 0; i < 3; ++i) {
    map_->tile_cell(2 + i, 2, 1 + i, -1, {{0, 512, 0, 512, {{-40, 0, 0x02, 0}}}});
    // Each point is two words, x with y in the high half, then z. Tile 0's point is (1124, 0,
    // 1124), 100 units inside its cell on both axes.
    kit_words(kTilePoints + 8 * i, {static_cast<u32>(1024 + 512 * i + 100) | 0u << 16, 1024 + 100});
  }
  kit_words(kTilePhases, {game_fn_addr(St09_init_three_tile_offsets), game_fn_addr(St09_wait_player_on_trigger_tile),
                          game_fn_addr(St09_step_three_tile_offsets)});
  const Ps1Address t = kit_place(kPoolC0, 0, 1, 3);
  player_at(200, -1, 200, 0);
  // The first call runs the init phase; the later ones must stay in phase 1 with the tiles at
  // rest, since the player is far from all three.
  for (int f = 0; f < 3; ++f) St09_dispatch_three_tile_trigger_offsets(t);
  EXPECT_EQ(ps1_r8(t + 4), 1);
  for (u32 n = 1; n <= 3; ++n) EXPECT_EQ(tile_y(n), -384);
  player_at(1024 + 100, -1, 1024 + 100, 0);
  St09_dispatch_three_tile_trigger_offsets(t);
  ASSERT_EQ(ps1_r8(t + 4), 2);
  player_at(200, -1, 200, 0);  // off again: they keep moving
  std::vector<std::vector<i16>> at;
  for (int f = 1; f <= 256; ++f) {
    // Each tile goes from -384 to -768 and back in 256 frames, starting 64 frames after the one
    // before. At frame 256 the first is back at rest, the second halfway down and the third at its
    // peak.
    St09_dispatch_three_tile_trigger_offsets(t);
    if (f % 64 == 0) at.push_back({tile_y(1), tile_y(2), tile_y(3)});
  }
  EXPECT_EQ(at, (std::vector<std::vector<i16>>{{-576, -384, -384},
                                               {-768, -576, -384},
                                               {-576, -768, -576},
                                               {-384, -576, -768}}));
  EXPECT_EQ(ps1_r8(t + 4), 2);
}

// The kind-0x21 leaves on the door kit's map: a 3 x 3 window, the camera
// 1,500 units south of row 1 looking north.
class DoorLeaves : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    m_ = std::make_unique<KitDoorMap>(9, 0, 3, 3);
    m_->tile(1, 1, 3, 0x1300);
    m_->kind(kKindTilePropClass21, game_fn_addr(St09_obj_squash_run_E5CC));
    // Indexed by the record's mode: the open trigger is entry 1, and it moves the leaf on to entry
    // 2.
    kit_words(0x8011E5CC, {game_fn_addr(Stg_obj_squash_init_E5CC), game_fn_addr(Stg_door_open_on_flag_7B1_at_tile),
                           game_fn_addr(Stg_obj_squash_x_hide_E5CC), game_fn_addr(Stg_tile_trigger_start_close),
                           game_fn_addr(Stg_obj_regrow_x_E5CC), game_fn_addr(Stg_tile_trigger_restore_node_2)});
    for (u8 v : {0, 1}) m_->model_row(kKindTilePropClass21, v, 0x80191000 + v);
    kit_view(640, -100, -732, 0, 0);
    // SetUp also runs between the cases of a loop, so flags raised by one case must not reach the
    // next.
    for (u32 f : {kFlagDoorChangesStage, kFlagDoorPassage, kFlagTileGateMoving}) Sce_flag_clear(f);
  }
  // A leaf of the pair (`which`, its subtype) hinged at (x, 768).
  Ps1Address leaf(u8 which, i8 facing, i16 x) {
    const Ps1Address a = kit_place(kPoolE0, 0, kTilePropSpawnFlags, kKindTilePropClass21);
    auto& p = ps1_rec<TilePropRecord>(a);
    p.subtype = which;
    p.spawn[0] = static_cast<u8>(facing);
    p.pos[0] = x;
    p.pos[1] = -64;
    p.pos[2] = 768;
    p.tile = 3;
    return a;
  }
  std::unique_ptr<KitDoorMap> m_;
};

// The leaf is dark when the line from the camera (640, -732) to the player crosses it at z 768.
// For the player at (900, 1300) that is x 640 + 260 * 1500 / 2032, about 832, within leaf 0's 768
// to 1024 but short of leaf 1's 1024 to 1280. Touching the hinge itself does not count.
TEST_F(DoorLeaves, ALeafBetweenTheCameraAndThePlayerIsDrawnDark) {
  struct Case {
    const char* what;
    u8 which;
    i8 facing;
    i16 hinge;
    i32 px, pz;
    bool stage_door, dark;
  };
  // Leaf 0 reaches 256 west of its hinge at facing 0, leaf 1 256 east.
  for (const Case& c : {Case{"behind leaf 0", 0, 0, 1024, 900, 1300, false, true},
                        Case{"beside leaf 0", 0, 0, 1024, 1600, 1300, false, false},
                        Case{"behind leaf 1", 1, 0, 1024, 1300, 1300, false, true},
                        Case{"beside leaf 1", 1, 0, 1024, 900, 1300, false, false},
                        Case{"in front of it", 0, 0, 1024, 900, 300, false, false},
                        Case{"a stage door running", 0, 0, 1024, 900, 1300, true, false},
                        Case{"edge-on", 0, 1, 1024, 1024, 1300, false, false},
                        Case{"on the line of sight of its hinge", 1, 0, 640, 640, 1300, false, false},
                        Case{"just inside its hinge", 1, 0, 640, 700, 1300, false, true}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    const Ps1Address p = leaf(c.which, c.facing, c.hinge);
    // Must follow SetUp, which clears the door flags.
    if (c.stage_door) KitDoorMap::map_trigger_stage_door();
    m_->player_at(c.px, c.pz);
    KitDoorMap::frame();
    // Dark halves each colour channel, 0x80 to 0x40, and sets the top byte to 2.
    EXPECT_EQ(ps1_rec<TilePropRecord>(p).colour, c.dark ? 0x02404040u : 0x808080u);
  }
}

TEST_F(DoorLeaves, TheOpenTriggersOfBothTablesOpenTheLeafOnThePlayersTile) {
  for (auto row : {&Stg_door_open_on_flag_7B1_at_tile, &Stg_door_open_on_flag_7B1_at_tile_b}) {
    SetUp();
    const Ps1Address p = leaf(0, 0, 1024);
    // The row is called directly, so the leaf is put in its waiting mode by hand instead of
    // stepping through the init entry.
    ps1_rec<TilePropRecord>(p).mode = 1;
    m_->player_in(1, 1);
    row(p);
    EXPECT_EQ(ps1_rec<TilePropRecord>(p).mode, 1);  // no passage yet
    KitDoorMap::map_trigger_door();
    // Drops sounds queued so far, so that 261 can only come from the opening itself.
    kit_take_sounds();
    row(p);
    EXPECT_EQ(ps1_rec<TilePropRecord>(p).mode, 2);
    EXPECT_EQ(ps1_rec<TilePropRecord>(p).sub_step, 16);
    EXPECT_TRUE(Sce_flag_test(kFlagTileGateMoving));
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{261});
  }
}

}  // namespace
