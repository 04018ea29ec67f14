// Stand-ins of this test binary for neighbours' functions that are not built
// yet (their pending definitions are weak). Each records its calls here or
// answers from what the test laid out in RAM.
#pragma once
#include "tests/game/kit/game_kit.h"

// Calls of the stand-ins in order, as "Name(args)" texts.
KitCallLog& stand_in_log();
// Answer of the map's trigger lookup: 1 with the trigger written to the result,
// or 0 when `stand_in_trigger_present` is false.
struct StandInTrigger {
  bool present = false;
  i16 x = 0, y = 0, z = 0, facing = 0;
  u16 opcode = 0, parameter = 0;
};
StandInTrigger& stand_in_trigger();
// What the weapon-action test answers.
i32& stand_in_weapon_action();
void stand_ins_reset();
