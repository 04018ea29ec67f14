#include "game/stage/objects/pending.h"

[[gnu::weak]] void Stg_turn_offset_by_heading(Ps1Address, i32, i32, i32, i32) { GAME_PENDING(); }
PC_R4_FN(Stg_turn_offset_by_heading, PLACEHOLDER)
