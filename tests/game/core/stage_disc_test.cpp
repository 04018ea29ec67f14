// Stage 0 of the written disc entered in a task slot as the new game's stage
// and area entry run it: the stage's packs come from the disc through the
// queue, the resident overlay installs its kind tables, and the area set-up
// builds the grid, the exits, the environment and the player's place from
// the overlay's area rows.
#include <gtest/gtest.h>

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "tests/game/core/disc_game.h"
#include "tests/game/core/stage_disc.h"

namespace {

using disc_game::DiscGame;

bool g_entered;
void run_entry() {
  Stage_main_step();
  Stage_enter_selected_area();
  g_entered = true;
  for (;;) Thread_yield_with_value(1);
}

class StageDiscEntry : public DiscGame {};

TEST_F(StageDiscEntry, TheStagesPacksAndTheResidentOverlayBuildAreaZero) {
  const stage_disc::Stage st = stage_disc::build();
  // What the packs bring is gone from RAM until they are read; the overlay
  // stays resident, as the opening scene leaves it.
  const std::vector<u8> map = stage_disc::bytes_of(stage_disc::kMapFirst, stage_disc::kMapEnd);
  const std::vector<u8> mesh_set =
      stage_disc::bytes_of(kDefaultTileMeshSetAddr, kDefaultTileMeshSetAddr + 36);
  std::memset(ps1_to_host(stage_disc::kMapFirst), 0, map.size());
  std::memset(ps1_to_host(kDefaultTileMeshSetAddr), 0, mesh_set.size());
  make_disc({"--file", file_arg("MAP", st.map), "--file", file_arg("AREA", st.area), "--file",
             file_arg("HEAD", st.head), "--file", file_arg("BODY", st.body)});
  list(stage_disc::kMapPack, "MAP", disc_game::first_word(st.map));
  list(stage_disc::kAreaPack, "AREA", disc_game::first_word(st.area));
  list(stage_disc::kHeadPack, "HEAD", disc_game::first_word(st.head));
  list(stage_disc::kBodyPack, "BODY", disc_game::first_word(st.body));
  Cd_loader_init();
  // A new game: stage 0, area 0, the player not placed from the request but
  // by the area's spawn row; nothing loaded yet.
  auto& b = game_block();
  b.loaded_map_pack = b.loaded_area_pack = -1;
  for (u16& w : b.unk_70) w = 0xFFFF;
  stage_change_request().place_flag = 1;
  ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
  ps1_w32(kDiscQueueHeadPtr, kDiscQueueAddr);
  Thread_init_slots();
  g_entered = false;
  Thread_open_slot(0, run_entry);
  for (u32 n = 0; n < 600 && !g_entered; ++n) {
    Thread_slots_run();
    frame();
  }
  ASSERT_TRUE(g_entered);
  EXPECT_EQ(b.loaded_map_pack, static_cast<i16>(stage_disc::kMapPack));
  EXPECT_EQ(b.loaded_area_pack, static_cast<i16>(stage_disc::kAreaPack));
  EXPECT_EQ(disc_game::ram_bytes(stage_disc::kMapFirst, map.size()), map);
  EXPECT_EQ(disc_game::ram_bytes(kDefaultTileMeshSetAddr, mesh_set.size()), mesh_set);
  // The ground's texture and palette in video memory.
  EXPECT_EQ(vram[256 * PC_VRAM_WIDTH + 832], 0x1111);
  // The overlay's kind tables in the scratchpad words the walkers read.
  EXPECT_EQ(ps1_r32(kScratchKindTable20), 0x8011A4D0u);
  EXPECT_EQ(ps1_r32(kScratchKindTableC0), 0x8011A644u);
  // Area 0's grid, exits and environment, and the player on its spawn row.
  EXPECT_EQ(ps1_r8(kScratchGridOriginX), 64);
  EXPECT_EQ(ps1_r16(kScratchGridWidth), stage_disc::kGridCells);
  EXPECT_EQ(ps1_r32(kScratchGridCells), stage_disc::kCells);
  EXPECT_EQ(ps1_r32(kScratchExitTable), stage_disc::kExitRows);
  EXPECT_EQ(ps1_r32(kTileTextureTableAddr), (stage_disc::kGroundRow << 6) << 16);
  EXPECT_EQ(ps1_rec<StageEnvironment>(kStageEnvironmentAddr).fog_near, 1000);
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  EXPECT_EQ(p.pos[0], stage_disc::kPlayerX);
  EXPECT_EQ(p.pos[1], -1);
  EXPECT_EQ(p.pos[2], stage_disc::kPlayerZ);
  // The way in under him; the grid's terrain floor where it leads.
  EXPECT_EQ(Map_cell_tile(kPlayerRecordAddr + 0x14), 1);
  kit_point(0x80010000, stage_disc::kEnterX, -1, stage_disc::kEnterZ);
  EXPECT_EQ(Map_ground_height(0x80010000), -1);
}

}  // namespace
