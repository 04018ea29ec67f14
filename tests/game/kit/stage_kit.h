// Test kit for stage overlays: a stage and area set in the GameStateBlock,
// the overlay's id in the stage window's first word (so its table answers
// there), and a small area map laid out where the area set-up reads it.
#pragma once
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"
#include "tests/game/kit/game_kit.h"

inline constexpr u32 kit_stage_overlay_id(u32 stage) { return 0x13 + stage; }

// Stage `stage` loaded: its overlay id at the window's start, the stage, area
// and sub-area bytes set.
inline void kit_stage(u32 stage, u32 area, i32 sub_area = 0) {
  ps1_w32(PC_R4_STAGE_WINDOW, kit_stage_overlay_id(stage));
  ps1_w8(kGameStageArea, c_u8(stage));
  ps1_w8(kGameStageArea + 1, c_u8(area));
  ps1_w8(kGameSubArea, c_u8(sub_area));
}

// Shot overlay NN loaded in the shot window.
inline void kit_shot_overlay(u32 n) { ps1_w32(PC_R4_SHOT_WINDOW, n + 3); }

// A 4 x 4-cell area map for area `area`: its StageSubgridRow at origin cell
// (64, 64) naming a cell table of terrain cells: floor step 0 everywhere, a
// wall (a floor 31 steps, 3,968 units, up) at cell (3, 0) and a
// cell one step (128 units) up at (0, 3).
inline constexpr Ps1Address kKitAreaCells = 0x80165000;
inline void kit_area_map(u32 area) {
  auto& row = ps1_rec<StageSubgridRow>(kStageSubgridTableAddr + 8 * area);
  row = {64, 64, 4, 4, kKitAreaCells};
  for (u32 i = 0; i < 16; ++i) ps1_w16(kKitAreaCells + 2 * i, 0x8000);
  ps1_w16(kKitAreaCells + 2 * 3, 0x8000 | (31u << 8));
  ps1_w16(kKitAreaCells + 2 * 12, 0x8000 | (1u << 8));
}
