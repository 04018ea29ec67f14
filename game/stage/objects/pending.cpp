#include "game/stage/objects/pending.h"

// Map-tile prop passes: the stage's id table
[[gnu::weak]] u32 func_8003AC24(u32) { GAME_PENDING(); }
PC_R4_FN(func_8003AC24, 0x8003AC24)
[[gnu::weak]] void Stage_pickup_drop_first(Ps1Address, Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Stage_pickup_drop_first, PLACEHOLDER)
[[gnu::weak]] void Stage_pickup_drop_row(Ps1Address, Ps1Address, i32) { GAME_PENDING(); }
PC_R4_FN(Stage_pickup_drop_row, PLACEHOLDER)
// Dropped pickups' effect kind (0x87): its frame routine
[[gnu::weak]] void Stage_pickup_update(Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Stage_pickup_update, 0x8004602C)
