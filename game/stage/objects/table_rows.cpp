/*
 * Moves rows between tables and buffers in console memory; each accessor finds its row with row_at
 * and moves whole words with copy_words, so the setters mirror the getters.
 */
#include "game/stage/objects/table_rows.h"

namespace {

// No bound is checked: row 3 of 16-byte rows is table + 48, and row -1 lies just before the table.
Ps1Address row_at(Ps1Address table, i32 n, i32 size) {
  return static_cast<Ps1Address>(c_add(static_cast<i32>(table), c_mul(n, size)));
}

void copy_words(Ps1Address to, Ps1Address from, u32 words) {
  for (u32 i = 0; i < words; ++i) ps1_w32(to + 4 * i, ps1_r32(from + 4 * i));
}

}  // namespace

void Table_copy_row8(Ps1Address out, Ps1Address table, i32 n) { copy_words(out, row_at(table, n, 8), 2); }
PC_R4_FN(Table_copy_row8, 0x8002DD1C)

void Table_set_row8(Ps1Address table, i32 n, Ps1Address in) { copy_words(row_at(table, n, 8), in, 2); }
PC_R4_FN(Table_set_row8, 0x8002DE04)

void Table_copy_row16_first_word(Ps1Address out, Ps1Address table, i32 n) {
  copy_words(out, row_at(table, n, 16), 1);
}
PC_R4_FN(Table_copy_row16_first_word, 0x8002DD68)

void Table_copy_row16_last_words(Ps1Address out, Ps1Address table, i32 n) {
  copy_words(out, row_at(table, n, 16) + 4, 3);
}
PC_R4_FN(Table_copy_row16_last_words, 0x8002DDA0)

void Table_set_row16_first_word(Ps1Address table, i32 n, Ps1Address in) {
  copy_words(row_at(table, n, 16), in, 1);
}
PC_R4_FN(Table_set_row16_first_word, 0x8002DE20)

void Table_set_row16_last_words(Ps1Address table, i32 n, Ps1Address in) {
  // Starting at byte 4 leaves the row's first word as it was.
  copy_words(row_at(table, n, 16) + 4, in, 3);
}
PC_R4_FN(Table_set_row16_last_words, 0x8002DE34)
