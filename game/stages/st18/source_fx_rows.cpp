// Stage overlay 0x18: the spawner of its rising effect (kind 0x0E).
#include "game/stage/objects/source_effects.h"
#include "game/stages/st18/st18.h"

PC_R4_OVL_TRIPLE(st18, StgFx_spawn_type_0E, 0x8010072C, stg::StgFx_spawn_type_0E)
