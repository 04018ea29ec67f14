// Tile scripts: a class-0xC0 record bound to one map model by its key copies
// texture rows from its overlay's frame table into the model's texture row,
// frame by frame, by a byte script. One subtype also plays the tile event:
// on story flag 1549 it holds the player, plays a script, posts a message
// chosen by the story so far, waits for the window to close, plays another
// script and hands the player back.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/binding.h"

// The record (class 0xC0).
struct TileScriptRecord {
  /* 0x00 */ u8 flags;
  /* 0x01 */ u8 pad_01[2];
  /* 0x03 */ u8 subtype;
  /* 0x04 */ u8 pad_04[4];
  /* 0x08 */ u8 mode;        // index into the subtype's state table
  /* 0x09 */ u8 event_step;  // 0-5
  /* 0x0A */ u8 pad_0a[2];
  /* 0x0C */ i8 script;      // 0-3
  /* 0x0D */ i8 position;    // entry of the script
  /* 0x0E */ u8 counter;     // frames left on the entry
  /* 0x0F */ u8 pad_0f[17];
  /* 0x20 */ u32 model;      // the key table's value: the model slot
};
QOR_AT(TileScriptRecord, subtype, 0x03);
QOR_AT(TileScriptRecord, mode, 0x08);
QOR_AT(TileScriptRecord, event_step, 0x09);
QOR_AT(TileScriptRecord, script, 0x0C);
QOR_AT(TileScriptRecord, position, 0x0D);
QOR_AT(TileScriptRecord, counter, 0x0E);
QOR_AT(TileScriptRecord, model, 0x20);
QOR_SIZE(TileScriptRecord, 36);

// Script entries {u8 control, s8 frame}: control 0 stops, 0xFF loops.
inline constexpr u8 kTileScriptStop = 0x00;
inline constexpr u8 kTileScriptLoop = 0xFF;
// The event plays a script until its position reaches this entry.
inline constexpr i8 kTileEventScriptEnd = 4;

inline constexpr u32 kFlagTileEvent = 1549;
inline constexpr u32 kFlagTileEventSeen = 565;
inline constexpr u32 kFlagTileEventBlocked = 532;
inline constexpr u32 kFlagTileEventNeedA = 82, kFlagTileEventNeedB = 1314;
inline constexpr u32 kFlagsTileEventFirst[] = {2021, 2022, 2023, 565, 530};
inline constexpr i32 kTileEventChoiceStage = 6;
inline constexpr i32 kTileEventNodes[2] = {252, 288};
inline constexpr i32 kTileEventChoiceWanted = 3;
inline constexpr i32 kTileEventNoStage = 0x13;  // the conditions never hold here
inline constexpr i32 kMessageTileEventFirst = 1, kMessageTileEventAgain = 2, kMessageTileEventNot = 34;
inline constexpr u8 kTileEventPlayerClip = 0x30;

namespace stg {

// An overlay's tile-script tables.
struct TileScript {
  Ps1Address keys;     // u32 key per subtype
  Ps1Address frames;   // 8-byte texture rows
  Ps1Address scripts;  // 4 script addresses
  Ps1Address states;   // u32 state-table address per subtype
  Ps1Address pairs;    // u8 address-pair entry per subtype
};

i32 Stg_variant_state_dispatch(Ps1Address record, const TileScript& k);
i32 Stg_tile_script_init(Ps1Address record, const TileScript& k);
i32 Stg_tile_script_step(Ps1Address record, const TileScript& k);
i32 Stg_tile_script_wait_flag_60D(Ps1Address record);
i32 Stg_tile_script_event_run(Ps1Address record, const TileScript& k);
i32 Stg_tile_event_choices_done();
void Stg_tile_event_post_request();

}  // namespace stg
