// The main executable's row accessors: copies of one 8-byte row, or of the
// first word or the last three words of one 16-byte row, between a table and
// a buffer. Every table and buffer is a console address (a KSEG0, KSEG1 or
// scratchpad address), the row number an unbounded signed index.
#pragma once
#include "game/core/gamecode.h"

void Table_copy_row8(Ps1Address out, Ps1Address table, i32 n);
void Table_set_row8(Ps1Address table, i32 n, Ps1Address in);
void Table_copy_row16_first_word(Ps1Address out, Ps1Address table, i32 n);
void Table_copy_row16_last_words(Ps1Address out, Ps1Address table, i32 n);
void Table_set_row16_first_word(Ps1Address table, i32 n, Ps1Address in);
void Table_set_row16_last_words(Ps1Address table, i32 n, Ps1Address in);
