// Stand-ins for the neighbours of the frame loop, the boot task and the game
// states that are not built yet: each records "Name" or "Name(args)" in
// stand_in_log() (stand_ins.h); the few with a result answer from here.
#pragma once
#include "tests/game/core/stand_ins.h"

struct FlowAnswers {
  i32 player_idle = 1;         // func_80042238's result: the held player is idle
};
FlowAnswers& flow_answers();
