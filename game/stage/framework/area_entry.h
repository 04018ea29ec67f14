// Area entry: the set-up every overlay runs when an area is entered (a common
// head, then the stage's own tail), and the per-frame area handler runners.
#pragma once
#include "game/stage/framework/binding.h"

// AreaWork: the record every area handler receives; its u32 +4 is the area's
// one-shot word (low byte 0 until a one-shot handler has done its work, then 0xFF).
inline constexpr Ps1Address kAreaWorkAddr = 0x800989F8;
inline constexpr Ps1Address kAreaOneShotWord = kAreaWorkAddr + 4;
// The map tile array every area grid names.
inline constexpr Ps1Address kStageTileArray = 0x8015C000;
// Story flag 0x1FF: the current area's one-shot work is done.
inline constexpr u32 kFlagAreaSetUp = 0x1FF;
// The row tables of the handler runners hold 16 sub-areas (64 bytes).
inline constexpr i32 kAreaRowCount = 16;

// GameStateBlock and player fields the tails write.
inline constexpr Ps1Address kGameKind17Present = 0x800C1B88;  // +0x78
inline constexpr Ps1Address kGameKind17Stage = 0x800C1B89;    // +0x79
inline constexpr Ps1Address kGameKind17Area = 0x800C1B8A;     // +0x7A
inline constexpr Ps1Address kGameKind17Extra = 0x800C1B8B;    // +0x7B
inline constexpr Ps1Address kGameStageLoadCounter = 0x800C1B72;  // i16 +0x62
inline constexpr Ps1Address kGameStageArea = 0x800C1B60;      // stage (low byte) and area
inline constexpr Ps1Address kGameSubArea = 0x800C1B62;        // s8
inline constexpr Ps1Address kPlayerArmingByte = 0x800B55FE;   // PlayerRecord +0x44E

namespace stg {

// An overlay's area tables (one u32 per area unless noted); 0 where the
// overlay's form has no background step or no automap table.
struct AreaSetup {
  Ps1Address backgrounds = 0;  // 0: the form has no background step
  Ps1Address exits;
  Ps1Address spawns;
  Ps1Address env_records;  // 40 bytes per area
  Ps1Address env_index;
  Ps1Address env_base;     // 8-byte rows
  Ps1Address automap = 0;  // 0: automap row 0
  void (*tail)() = nullptr;   // the stage's steps between the grid and the exit table
  void (*after)() = nullptr;  // the stage's steps after the automap row
};
// An area handler runner's tables: the row table (by sub-area, each a list by
// area) and the one-shot table (by area), with each call's form.
struct AreaHandlers {
  Ps1Address rows;
  Ps1Address one_shot = 0;  // 0: a row runner, without one-shot handlers
  u32 one_shot_form = 0;
  u32 row_form = 1;
};

void Stg_entry_setup(const AreaSetup& s);
void Stg_area_handler_run(const AreaHandlers& h);
void Stg_area_row_handler_run(const AreaHandlers& h);
void Stg_run_area_scene_handler(const AreaHandlers& h);

// Helpers of the stage tails.
i32 area();      // the signed area byte
i32 sub_area();  // the signed sub-area byte
void set_weapons(i32 arming);
// The area lock rows of lock list L for the current sub-area, after clearing
// the scene's spawn tracking when `tracking` is set.
void apply_locks(Ps1Address lock_list, bool tracking);
void clear_one_shot_word();
// Where the kind-17 row is placed: GameStateBlock +0x79 stage, +0x7A area, +0x7B 0.
void place_kind17(i32 stage, i32 area);

}  // namespace stg
