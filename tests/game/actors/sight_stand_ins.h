// Stand-ins for the unbuilt neighbours of the sight probes and homing shots:
// they answer from here and record what they were asked.
#pragma once
#include "tests/game/kit/game_kit.h"

struct SightAnswers {
  i32 camouflage = 0;  // Player_get_camouflage_timer
};
// Reset by each test's set-up.
SightAnswers& sight_answers();
