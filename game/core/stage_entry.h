// Stage entry and area entry: what the game states run when a stage or an area
// is entered (the stage's map pack, the tile index and the saved node choices;
// the area's pack and the per-area work), the stage tables of the boot
// executable, and the fade effect routine of the stage effects.
#pragma once
#include "game/core/gamecode.h"

// Stage tables of the boot executable, indexed by the stage number.
inline constexpr Ps1Address kStageSetupTable = 0x8008980C;  // first set-up routines
inline constexpr Ps1Address kStageEntryTable = 0x80089714;  // stage entry routines
inline constexpr Ps1Address kStageAreaTable = 0x80089790;   // area routines
inline constexpr Ps1Address kStagePackLists = 0x800893BC;   // i16 list: map pack, then one per area
inline constexpr Ps1Address kStageReverbPresets = 0x800896D4;  // u16 per stage
// Halfword copy rows, 12 bytes per stage {i32 count, source, destination}. The
// design gives no address for this table: these 372 bytes before the reverb
// presets are the one stretch of the stage tables not otherwise known. To be
// checked against the disc.
inline constexpr Ps1Address kStageHalfwordRows = 0x80089560;

inline constexpr Ps1Address kFadeRowsA = 0x8008A1A8;  // i16 end size, new speed, fade size
inline constexpr Ps1Address kFadeRowsB = 0x8008A1C8;  // i16 fade size of mode 1
inline constexpr Ps1Address kFadeRowsC = 0x8008A1E8;  // i16 size limit, i8 level step of mode 2

struct StageHalfwordRow {
  /* 0x00 */ i32 count;
  /* 0x04 */ u32 source;
  /* 0x08 */ u32 destination;
};
QOR_AT(StageHalfwordRow, count, 0x00);
QOR_AT(StageHalfwordRow, source, 0x04);
QOR_AT(StageHalfwordRow, destination, 0x08);
QOR_SIZE(StageHalfwordRow, 12);

void Stage_main_step();
void Stage_enter_selected_area();
void Stage_idle_entry_setup();
void Stage_copy_halfwords(i32 stage);
void Stage_reset_low_work();
void Stage_select_kind_tables();
void Stage_node_pair_read(Ps1Address out, Ps1Address model_set, u32 slot, u32 entry);
void Stage_fade_step(Ps1Address effect);
