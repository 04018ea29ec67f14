// Stand-ins for the unbuilt neighbours of the sight probes and homing shots
// (see sight_stand_ins.h). When one of them is built, the link fails on two
// definitions: delete its stand-in here.
#include "tests/game/actors/sight_stand_ins.h"

#include "game/actors/actors.h"
#include "game/render/render.h"

SightAnswers& sight_answers() {
  static SightAnswers a;
  return a;
}

i32 Actor_probe_player_direction(Ps1Address, Ps1Address other, Ps1Address window, Ps1Address, i32 yaw) {
  sight_answers().direction_yaws.push_back(yaw);
  EXPECT_EQ(other, kPlayerRecordAddr);
  sight_answers().direction_limits.push_back(ps1_load<i16>(window));
  return sight_answers().player_behind ? 0x10 : 0x02;
}
i32 Player_get_camouflage_timer() { return sight_answers().camouflage; }
