// Stand-ins of this test binary for the neighbours the foe families call that
// are not built yet (their pending definitions are weak): pickup drops and
// the camouflage timer the sight probe asks. Each records its calls in
// foe_log() or answers from the test.
#pragma once
#include <string>

#include "tests/game/kit/game_kit.h"

// Calls of the stand-ins in order ("drop first 100,-1,200", "drop row 1 100,-1,200").
KitCallLog& foe_log();
// The entries of foe_log() that begin with `prefix`, joined.
std::string foe_logged(const std::string& prefix);

void foe_stand_ins_reset();
