#include "game/stage/objects/pending.h"

// Map-tile prop passes: the stage's id table
[[gnu::weak]] u32 func_8003AC24(u32) { GAME_PENDING(); }
PC_R4_FN(func_8003AC24, 0x8003AC24)
