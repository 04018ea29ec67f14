// Stand-ins of this test binary for the neighbours the foe families call that
// are not built yet (their pending definitions are weak): pickup drops, the
// player direction probe and the camouflage timer the sight probe asks. Each records its calls in foe_log() or answers from the
// test.
#pragma once
#include <functional>
#include <map>

#include "tests/game/kit/game_kit.h"

// Calls of the stand-ins in order ("drop first 100,-1,200", "drop row 1 100,-1,200").
KitCallLog& foe_log();
// The entries of foe_log() that begin with `prefix`, joined.
std::string foe_logged(const std::string& prefix);

// Whether the player lies in front of a probe's owner, by record address
// (the direction probe's answer); owners not listed see him in front.
std::map<Ps1Address, i32>& foe_player_in_front();
// When set, the player direction probe answers from this instead: the
// player's direction from an owner along `yaw`.
std::function<i32(Ps1Address owner, i32 yaw)>& foe_player_direction();

void foe_stand_ins_reset();
