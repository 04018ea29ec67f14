// Tile gates through door passages: their six states with the tile's header,
// sounds and flags frame by frame, the gates with rules of their own, the glow
// and the dimming between camera and player.
#include <string>
#include <vector>

#include "game/stages/st00/st00.h"
#include "game/stages/st09/st09.h"
#include "tests/game/kit/door_kit.h"
#include "tests/game/kit/render_kit.h"


namespace {

// Steps tile gates through frames and compares the gate record, the tile's header, the sounds and
// the flags along the way. lay() builds a small map for stage 00 or 09, writes that overlay's
// handlers and glow bytes at the overlay's own addresses and ties its update to the gate kind;
// place() then puts a gate record at the tile's cell. A gate's first frame runs its init, so the
// opening tests spend one frame before they raise a passage. From there they move the player and
// set or clear flags, and the gate answers on the next frame.
constexpr u8 kGateKind = 0x30;

// The rows stand in the order of the gate's mode values, 0 for init up to 5 for restoring the
// tile, and lay() writes them as consecutive words from states.
struct Overlay {
  u32 stage;
  Ps1Address states, glow;
  i32 (*update)(Ps1Address);
  std::vector<u32> rows;
};
// Any stage other than 0 gets the stage 09 set, so pass only 0 or 9.
Overlay overlay(u32 stage) {
  if (stage == 0)
    return {0x00, 0x8011C928, 0x8011C918, st00::Stg_tile_trigger_update,
            {game_fn_addr(st00::Stg_tile_trigger_init), game_fn_addr(st00::Stg_tile_trigger_wait),
             game_fn_addr(st00::Stg_tile_trigger_open), game_fn_addr(st00::Stg_tile_trigger_start_close),
             game_fn_addr(st00::Stg_tile_trigger_close), game_fn_addr(st00::Stg_tile_trigger_restore_node)}};
  return {0x09, 0x8011E4C0, 0x8011E4B0, st09::Stg_tile_trigger_update,
          {game_fn_addr(st09::Stg_tile_trigger_init), game_fn_addr(st09::Stg_tile_trigger_wait),
           game_fn_addr(st09::Stg_tile_trigger_open), game_fn_addr(st09::Stg_tile_trigger_start_close),
           game_fn_addr(st09::Stg_tile_trigger_close), game_fn_addr(st09::Stg_tile_trigger_restore_node_3)}};
}

// The reference reaches into console memory, so a test that assigns through it changes what the
// next frame's update reads.
TilePropRecord& gate(Ps1Address a) { return ps1_rec<TilePropRecord>(a); }
std::string matrix_of(Ps1Address a) {
  std::string s;
  for (const auto& row : gate(a).matrix)
    for (i16 v : row) s += std::to_string(v) + " ";
  return s;
}
// Builds the wanted matrix with tile_prop_matrix in spare memory and reads it back as if a gate
// record lay there. 4096 is full scale, and a facing is a quarter turn: facing 1 gives angle 1024
// of 4096.
std::string gate_matrix(i32 facing, i32 x_scale) {
  tile_prop_matrix(0x801F0000, x_scale, 4096, 4096, facing * 1024);
  return matrix_of(0x801F0000);
}
bool flag(u32 n) { return Sce_flag_test(n) != 0; }

// A 3 x 3 window of stage 00 (or 09) with the gate's tile 3 at cell (1, 1),
// whose part id 0x1300 keys (bit 12 cleared) the alternative part list 0x300;
// the camera 1,500 units south of the gate looking north.
class TileGates : public RenderTest {
 protected:
  void lay(u32 stage, bool with_key = true) {
    ov_ = overlay(stage);
    m_ = std::make_unique<KitDoorMap>(ov_.stage, 0, 3, 3);
    m_->tile(1, 1, 3, 0x1300);
    m_->tile(0, 2, 4, 0x400);
    alt_ = m_->part_list(0x300);
    if (with_key) m_->keys({{0x400, 0x80190000}, {0x300, alt_}});
    m_->kind(kGateKind, game_fn_addr(ov_.update));
    for (u32 i = 0; i < ov_.rows.size(); ++i) ps1_w32(ov_.states + 4 * i, ov_.rows[i]);
    // Stage 00 gets 0x10 to 0x1F and stage 09 gets 0x19 to 0x28, so a read from the wrong
    // overlay's table shows in the glow test.
    for (u32 i = 0; i < 16; ++i) ps1_w8(ov_.glow + i, c_u8(0x10 + ov_.stage + i));  // each overlay's own
    for (u8 v : {0, 1}) m_->model_row(kGateKind, v, 0x80191000 + v);
    // x 640 is the middle of the span 512-768 that a subtype 0 gate covers, and z is 768 - 1500 =
    // -732; the dimming cases depend on both.
    kit_view(768 - 128, -100, 768 - 1500, 0, 0);
    // The player starts outside the gate's cell, so a raised passage alone does not open it.
    m_->player_in(0, 0);
  }
  Ps1Address place(i32 n, u8 subtype = 0, u8 facing = 0) {
    const Ps1Address a = kit_place(kPoolE0, 0, 1, kGateKind);
    gate(a).subtype = subtype;
    gate(a).spawn[0] = facing;
    gate(a).spawn[1] = c_u8(n);
    gate(a).pos[0] = 768;
    gate(a).pos[1] = -64;
    gate(a).pos[2] = 768;
    return a;
  }
  Overlay ov_;
  std::unique_ptr<KitDoorMap> m_;
  Ps1Address alt_ = 0;
};
using TileGatesDeath = TileGates;

TEST_F(TileGates, OpenForAPassageSwapTheTileAndCloseWhenThePlayerLeaves) {
  for (u32 stage : {0u, 9u}) {
    SCOPED_TRACE(stage);
    lay(stage);
    const Ps1Address g = place(2, 0, 1);
    // Taken before the first frame, while the tile still has the header it was laid with.
    const u32 own = m_->header(3);
    KitDoorMap::frame();
    EXPECT_EQ(gate(g).mode, 1);
    EXPECT_EQ(gate(g).flags, 7);
    EXPECT_EQ(gate(g).tile, 3);
    EXPECT_EQ(gate(g).saved_header, own);
    EXPECT_EQ(gate(g).alt_header, alt_);
    EXPECT_EQ(gate(g).model, 0x80191000u);
    EXPECT_EQ(matrix_of(g), gate_matrix(1, 4096));

    KitDoorMap::map_trigger_door();  // a door of another cell
    KitDoorMap::frame();
    EXPECT_EQ(gate(g).mode, 1);
    // The passage raised above is still up, so entering the gate's cell is all that was lacking.
    m_->player_in(1, 1);
    KitDoorMap::frame();
    EXPECT_EQ(gate(g).mode, 2);
    EXPECT_TRUE(flag(kFlagTileGateMoving));
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundTileGateOpen});

    // The frame that entered mode 2 only set the flag and the sound. The next 16 narrow the gate
    // from 256 * 16 = 4096 to 256, and the last of them also swaps the header, hides the gate and
    // clears the moving flag.
    for (i32 f = 16; f >= 1; --f) {
      SCOPED_TRACE(f);
      EXPECT_EQ(m_->header(3), own);
      KitDoorMap::frame();
      EXPECT_EQ(matrix_of(g), gate_matrix(1, 256 * f));
      EXPECT_EQ(flag(kFlagTileGateMoving), f != 1);
      EXPECT_EQ(gate(g).flags & 2, f == 1 ? 0 : 2);
    }
    EXPECT_EQ(gate(g).mode, 3);
    EXPECT_EQ(m_->header(3), alt_);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundTileGateOpened});

    for (u32 i = 0; i < 5; ++i) KitDoorMap::frame();  // the player stays on the tile
    EXPECT_EQ(gate(g).mode, 3);
    EXPECT_TRUE(flag(kFlagDoorPassage));
    // Leaving the cell makes the gate itself end the passage, and the same frame shows it again at
    // width 0.
    m_->player_in(2, 1);
    KitDoorMap::frame();
    EXPECT_EQ(gate(g).mode, 4);
    EXPECT_FALSE(flag(kFlagDoorPassage));
    EXPECT_TRUE(flag(kFlagTileGateMoving));
    EXPECT_EQ(gate(g).flags & 2, 2);
    EXPECT_EQ(matrix_of(g), gate_matrix(1, 0));
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundTileGateClose});

    // The widths run from 0 to 256 * 15 = 3840. Full width comes back only with the init frame
    // after the restore.
    for (i32 f = 0; f < 16; ++f) {
      SCOPED_TRACE(f);
      KitDoorMap::frame();
      EXPECT_EQ(matrix_of(g), gate_matrix(1, 256 * f));
      EXPECT_EQ(m_->header(3), alt_);
      EXPECT_EQ(flag(kFlagTileGateMoving), f != 15);
    }
    EXPECT_EQ(gate(g).mode, 5);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundTileGateClosed});
    // The restore has to come before init runs again, because init saves the header it finds:
    // otherwise the alternative one would be kept as the tile's own.
    KitDoorMap::frame();
    EXPECT_EQ(gate(g).mode, 0);
    EXPECT_EQ(m_->header(3), own);
    KitDoorMap::frame();
    EXPECT_EQ(gate(g).mode, 1);
    EXPECT_EQ(matrix_of(g), gate_matrix(1, 4096));
    EXPECT_EQ(gate(g).saved_header, own);
    EXPECT_TRUE(kit_take_sounds().empty());
  }
}

TEST_F(TileGates, WithAStageDoorTheGateWaitsForTheSceneToEndThePassage) {
  lay(0);
  const Ps1Address g = place(2);
  KitDoorMap::frame();
  m_->player_in(1, 1);
  KitDoorMap::map_trigger_stage_door();
  KitDoorMap::door_scene_passage(true);
  // One frame to start opening and 16 to open.
  for (u32 i = 0; i < 17; ++i) KitDoorMap::frame();
  EXPECT_EQ(gate(g).mode, 3);
  m_->player_in(2, 2);
  for (u32 i = 0; i < 5; ++i) KitDoorMap::frame();
  EXPECT_EQ(gate(g).mode, 3);
  EXPECT_TRUE(flag(kFlagDoorPassage));  // left to the door scene
  KitDoorMap::door_scene_passage(false);
  KitDoorMap::frame();
  EXPECT_EQ(gate(g).mode, 4);
  KitDoorMap::door_scene_through();
}

TEST_F(TileGates, TheLockFlagIsReadOnlyWhenOpeningWouldStart) {
  lay(0);
  const Ps1Address g = place(5);
  KitDoorMap::frame();
  m_->player_in(1, 1);
  func_8001DA8C(kFlagTileGateLockBase + 5);
  KitDoorMap::map_trigger_door();
  for (u32 i = 0; i < 3; ++i) KitDoorMap::frame();
  EXPECT_EQ(gate(g).mode, 1);  // locked
  // No new trigger is needed: the passage stayed up while the lock held the gate in mode 1.
  Sce_flag_clear(kFlagTileGateLockBase + 5);
  KitDoorMap::frame();
  EXPECT_EQ(gate(g).mode, 2);
  func_8001DA8C(kFlagTileGateLockBase + 5);  // locking an opening gate does not stop it
  for (u32 i = 0; i < 16; ++i) KitDoorMap::frame();
  EXPECT_EQ(gate(g).mode, 3);
  EXPECT_EQ(m_->header(3), alt_);
}

// The lock flag is the base plus the gate number. 2056 - 40 puts the base at 2016, so gate 31 uses
// flag 2047 and gate 32 would already ask for 2048.
TEST_F(TileGatesDeath, AGateNumberAbove31NamesAFlagTheFlagsRefuseOnlyWhenOpeningWouldStart) {
  lay(0);
  place(40);
  KitDoorMap::frame();
  KitDoorMap::map_trigger_door();
  KitDoorMap::frame();  // the player is elsewhere: no lock flag read
  m_->player_in(1, 1);
  EXPECT_DEATH(KitDoorMap::frame(), "story flag 2056 is outside");
}

TEST_F(TileGates, GateTenStaysOpenAndGateTwentyThreeHidesAfterItsFlag) {
  lay(0);
  const Ps1Address g = place(kTileGateOpen);
  // Each value is the mode expected before the frame. Gate 10 stays in mode 1 by itself, so the
  // loop sets mode 5 by hand to show that the restore does not bring back the tile's own header.
  for (u32 mode : {0u, 1u, 5u, 0u, 1u}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(gate(g).mode, mode);
    KitDoorMap::frame();
    EXPECT_EQ(m_->header(3), alt_);  // after state 5 too
    EXPECT_EQ(gate(g).flags & 2, 0);
    if (mode == 1) gate(g).mode = 5;
  }
  lay(0);
  const Ps1Address h = place(kTileGateHideable);
  KitDoorMap::frame();
  KitDoorMap::frame();
  EXPECT_EQ(gate(h).flags & 2, 2);
  func_8001DA8C(kFlagTileGateHidden);
  KitDoorMap::frame();
  EXPECT_EQ(gate(h).flags & 2, 0);
}

TEST_F(TileGates, ASwapToAHeaderOfZeroIsSkippedAndTheTileKeepsItsOwn) {
  // Without the key for part id 0x300 the gate finds no alternative list, and its alternative
  // header stays 0.
  lay(0, false);
  const Ps1Address g = place(2);
  const u32 own = m_->header(3);
  KitDoorMap::frame();
  EXPECT_EQ(gate(g).alt_header, 0u);
  KitDoorMap::frame();
  m_->player_in(1, 1);
  KitDoorMap::map_trigger_door();
  for (u32 i = 0; i < 17; ++i) KitDoorMap::frame();
  EXPECT_EQ(gate(g).mode, 3) << "opened";
  EXPECT_EQ(m_->header(3), own);
  gate(g).mode = 1;  // waiting, with no passage
  // With the passage down, only gate 10's own rule could still swap the header.
  KitDoorMap::door_scene_passage(false);
  gate(g).spawn[1] = kTileGateOpen;
  KitDoorMap::frame();
  EXPECT_EQ(m_->header(3), own) << "gate 10";
}

TEST_F(TileGates, GateFourGlowsWhileItsFlagIsSetWithItsOverlaysColours) {
  for (u32 stage : {0u, 9u}) {
    SCOPED_TRACE(stage);
    lay(stage);
    const Ps1Address g = place(kTileGateGlowing, 1);
    func_8001DA8C(kFlagTileGateGlow);
    KitDoorMap::frame();
    // 18 frames over 16 colours: i = 16 and 17 must show the first two again. In stage 09, i = 17
    // gives 0x10 + 9 + 1 = 0x1A in the low byte.
    for (u32 i = 0; i < 18; ++i) {
      SCOPED_TRACE(i);
      ps1_w32(kEffectSpriteCountAddr, 0);
      KitDoorMap::frame();
      ASSERT_EQ(ps1_r32(kEffectSpriteCountAddr), 1u);
      const Ps1Address s = ps1_r32(kEffectSpriteQueueAddr);
      EXPECT_EQ(ps1_r32(s + 4), 0x2E000010u + stage + i % 16);
      EXPECT_EQ(ps1_r32(s + 8), 0xFDEA4F80u);
      EXPECT_EQ(ps1_r32(s + 0x0C), 0x3EC0E0E0u);
      EXPECT_EQ(ps1_r32(s + 0x14), 0x0025E0FFu);
      EXPECT_EQ(ps1_r32(s + 0x24), 0x0000FFFFu);
    }
    // A full queue drops the sprite; the glow goes on counting.
    ps1_w32(kEffectSpriteCountAddr, kEffectSpriteQueueCap);
    // A dropped sprite must not use up primitive memory either.
    const u32 next = ps1_r32(kScratchPrimNext);
    KitDoorMap::frame();
    EXPECT_EQ(ps1_r32(kEffectSpriteCountAddr), kEffectSpriteQueueCap);
    EXPECT_EQ(ps1_r32(kScratchPrimNext), next);
    // 18 queued frames and the dropped one make 19 counts, which wrap at 16 to 3.
    EXPECT_EQ(gate(g).state, 3);
    // Subtype 0 and a clear flag give none.
    ps1_w32(kEffectSpriteCountAddr, 0);
    // The count is not reset between the two frames, so the one check at the end covers both
    // conditions.
    gate(g).subtype = 0;
    KitDoorMap::frame();
    gate(g).subtype = 1;
    Sce_flag_clear(kFlagTileGateGlow);
    KitDoorMap::frame();
    EXPECT_EQ(ps1_r32(kEffectSpriteCountAddr), 0u);
  }
}

TEST_F(TileGates, DimmedBetweenTheCameraAndThePlayerUnlessAStageDoorRuns) {
  struct Case {
    const char* what;
    i32 px, pz;
    u8 subtype, facing;
    bool stage_door, dimmed;
  };
  // The gate spans x 512-768 at z 768 (subtype 0, facing 0: its side point
  // lies 256 units west); the camera looks north from z -732.
  for (const Case& c : {Case{"behind the gate", 640, 1300, 0, 0, false, true},
                        Case{"behind, a stage door running", 640, 1300, 0, 0, true, false},
                        Case{"beside the gate", 1200, 1300, 0, 0, false, false},
                        Case{"in front of the gate", 640, 300, 0, 0, false, false},
                        Case{"behind, the gate turned edge-on", 640, 1300, 0, 1, false, false},
                        Case{"behind the other side's span", 896, 1300, 1, 0, false, true}}) {
    SCOPED_TRACE(c.what);
    lay(0);
    const Ps1Address g = place(2, c.subtype, c.facing);
    if (c.stage_door) KitDoorMap::map_trigger_stage_door();
    m_->player_at(c.px, c.pz);
    // One frame is enough: the colour is already chosen in the frame that runs init.
    KitDoorMap::frame();
    EXPECT_EQ(gate(g).colour, c.dimmed ? kTileGateDimmed : kTileGateLit);
    KitDoorMap::door_scene_through();
  }
}

}  // namespace
