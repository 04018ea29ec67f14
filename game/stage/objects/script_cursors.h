// Script cursors of the model-row texture scripts: the record that walks two
// halfword scripts side by side (values, last values and cursors of A and B,
// then the two scripts' console addresses).
#pragma once
#include "game/core/gamecode.h"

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
