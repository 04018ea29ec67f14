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

i32 Player_get_camouflage_timer() { return sight_answers().camouflage; }
