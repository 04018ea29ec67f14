// Script cursors of the texture-cell value scripts: the records that walk two
// scripts side by side (A and B), each half a value, the last value copied
// and a cursor into its script, and the track records of the timed rows.
#pragma once
#include "game/core/gamecode.h"

// The byte-script pair a stage actor passes: a word the steppers do not read,
// then the fields of the stage-07 block.
struct ScriptPairCursor {
  /* 0x00 */ u32 unk_00;
  /* 0x04 */ u32 script_a;
  /* 0x08 */ u32 script_b;
  /* 0x0C */ u8 value_a;
  /* 0x0D */ u8 previous_a;
  /* 0x0E */ i8 cursor_a;
  /* 0x0F */ u8 value_b;
  /* 0x10 */ u8 previous_b;
  /* 0x11 */ i8 cursor_b;
  /* 0x12 */ u8 pad_12[2];
};
QOR_AT(ScriptPairCursor, script_a, 0x04);
QOR_AT(ScriptPairCursor, script_b, 0x08);
QOR_AT(ScriptPairCursor, value_a, 0x0C);
QOR_AT(ScriptPairCursor, previous_a, 0x0D);
QOR_AT(ScriptPairCursor, cursor_a, 0x0E);
QOR_AT(ScriptPairCursor, value_b, 0x0F);
QOR_AT(ScriptPairCursor, previous_b, 0x10);
QOR_AT(ScriptPairCursor, cursor_b, 0x11);
QOR_SIZE(ScriptPairCursor, 20);

struct HalfwordScriptPairCursor {
  /* 0x00 */ i16 value_a;
  /* 0x02 */ i16 previous_a;
  /* 0x04 */ i16 cursor_a;
  /* 0x06 */ i16 value_b;
  /* 0x08 */ i16 previous_b;
  /* 0x0A */ i16 cursor_b;
  /* 0x0C */ u32 script_a;
  /* 0x10 */ u32 script_b;
};
QOR_AT(HalfwordScriptPairCursor, value_a, 0x00);
QOR_AT(HalfwordScriptPairCursor, previous_a, 0x02);
QOR_AT(HalfwordScriptPairCursor, cursor_a, 0x04);
QOR_AT(HalfwordScriptPairCursor, value_b, 0x06);
QOR_AT(HalfwordScriptPairCursor, previous_b, 0x08);
QOR_AT(HalfwordScriptPairCursor, cursor_b, 0x0A);
QOR_AT(HalfwordScriptPairCursor, script_a, 0x0C);
QOR_AT(HalfwordScriptPairCursor, script_b, 0x10);
QOR_SIZE(HalfwordScriptPairCursor, 20);

// The player's cell scripts, values first (the scripts-first blocks are a
// ScriptPairCursor without its leading word).
struct PlayerCellScriptPair {
  /* 0x00 */ u8 value_a;
  /* 0x01 */ u8 previous_a;
  /* 0x02 */ i8 cursor_a;
  /* 0x03 */ u8 value_b;
  /* 0x04 */ u8 previous_b;
  /* 0x05 */ i8 cursor_b;
  /* 0x06 */ u8 pad_06[2];
  /* 0x08 */ u32 script_a;
  /* 0x0C */ u32 script_b;
};
QOR_AT(PlayerCellScriptPair, value_a, 0x00);
QOR_AT(PlayerCellScriptPair, previous_a, 0x01);
QOR_AT(PlayerCellScriptPair, cursor_a, 0x02);
QOR_AT(PlayerCellScriptPair, value_b, 0x03);
QOR_AT(PlayerCellScriptPair, previous_b, 0x04);
QOR_AT(PlayerCellScriptPair, cursor_b, 0x05);
QOR_AT(PlayerCellScriptPair, script_a, 0x08);
QOR_AT(PlayerCellScriptPair, script_b, 0x0C);
QOR_SIZE(PlayerCellScriptPair, 16);

// A timed row track of stages 07 and 15: its current 4-byte entry (u8 cell,
// a byte, i16 frames) and the frames it has shown.
struct TextureRowTrack {
  /* 0x00 */ u32 entry;
  /* 0x04 */ u16 frames;
  /* 0x06 */ u8 pad_06[2];
};
QOR_AT(TextureRowTrack, entry, 0x00);
QOR_AT(TextureRowTrack, frames, 0x04);
QOR_SIZE(TextureRowTrack, 8);
