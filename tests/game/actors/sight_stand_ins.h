// Stand-ins for the unbuilt neighbours of the sight probes and homing shots:
// they answer from here and record what they were asked.
#pragma once
#include "tests/game/kit/game_kit.h"

struct SightAnswers {
  bool player_behind = false;  // bit 0x10 of Actor_probe_player_direction
  i32 camouflage = 0;          // Player_get_camouflage_timer
  std::vector<i32> direction_limits;  // the window's first value of each direction probe
  std::vector<i32> direction_yaws;
};
// Reset by each test's set-up.
SightAnswers& sight_answers();
