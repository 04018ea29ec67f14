// Stand-ins of this test binary for neighbours' functions that are not built
// yet (their pending definitions are weak). Each records its calls here or
// answers from what the test laid out in RAM.
#pragma once
#include "tests/game/kit/game_kit.h"

// Calls of the stand-ins in order, as "Name(args)" texts.
KitCallLog& stand_in_log();
// What the weapon-action test answers.
i32& stand_in_weapon_action();
// Also records the named sound library calls in stand_in_log(), by their
// library names, until the next reset.
void stand_in_sound_calls(std::initializer_list<int> codes);
void stand_ins_reset();
