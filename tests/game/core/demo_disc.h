// The demo disc: the stage disc with everything of the stage that plays on
// (the walker waiting ahead of the way in, the footfalls with the stage's
// sound bank, the HUD's life gauge besides the weapon gauge).
#pragma once

#include "tests/game/core/stage_disc.h"

namespace demo_disc {

inline constexpr const char* kName = "qor-demo";
inline const stage_disc::Layout kLayout = {
    .fight = true, .fight_ahead = 300, .footsteps = true, .sound_bank = true, .life_gauge = true};

}  // namespace demo_disc
