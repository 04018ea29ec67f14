// Stand-ins of this test binary for neighbours' functions that are not built
// yet (their pending definitions are weak). Each records its calls here or
// answers from what the test laid out in RAM.
#pragma once
#include "tests/game/kit/game_kit.h"

// Calls of the stand-ins in order, as "Name(args)" texts.
KitCallLog& stand_in_log();
// What the weapon-action test answers.
i32& stand_in_weapon_action();
void stand_ins_reset();
