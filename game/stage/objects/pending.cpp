#include "game/stage/objects/pending.h"

[[gnu::weak]] void Table_copy_row8(Ps1Address, Ps1Address, i32) { GAME_PENDING(); }
PC_R4_FN(Table_copy_row8, 0x8002DD1C)
[[gnu::weak]] void Table_set_row8(Ps1Address, i32, Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Table_set_row8, 0x8002DE04)
