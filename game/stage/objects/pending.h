// Functions of this folder whose own work is not built yet: each stops in the
// missing-function trap naming itself (bodies in pending.cpp).
#pragma once
#include "game/core/gamecode.h"

// Pickup drops of a defeated foe
void Stage_pickup_drop_first(Ps1Address record, Ps1Address position);
void Stage_pickup_drop_row(Ps1Address record, Ps1Address position, i32 n);
// Dropped pickups' effect kind (0x87): its frame routine, which also takes
// a pickup the player touches and pays its reward
void Stage_pickup_update(Ps1Address effect);
