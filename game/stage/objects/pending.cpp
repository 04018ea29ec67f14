#include "game/stage/objects/pending.h"

[[gnu::weak]] void Stage_pickup_drop_first(Ps1Address, Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Stage_pickup_drop_first, PLACEHOLDER)
[[gnu::weak]] void Stage_pickup_drop_row(Ps1Address, Ps1Address, i32) { GAME_PENDING(); }
PC_R4_FN(Stage_pickup_drop_row, PLACEHOLDER)
// Dropped pickups' effect kind (0x87): its frame routine
[[gnu::weak]] void Stage_pickup_update(Ps1Address) { GAME_PENDING(); }
PC_R4_FN(Stage_pickup_update, 0x8004602C)
