// Functions of this folder whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

// The main executable's 8-byte row accessors (the five-tile animation's rows)
void Table_copy_row8(Ps1Address out, Ps1Address table, i32 n);
void Table_set_row8(Ps1Address table, i32 n, Ps1Address in);
