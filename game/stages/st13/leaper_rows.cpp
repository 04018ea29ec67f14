// Stage overlay 0x13: the rows of its leaper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/leaper.h"
#include "game/stages/st13/st13.h"

namespace st13 {
i32 Stg_dispatch_zero_or_other_state_d(Ps1Address record);
// MENDED: this overlay's leaper state table names the walking state 0 by the
// suffix overlay 0x09 gives it (b), which here is the chase; it runs this
// overlay's rise-and-walk (d). States 4 and 5 are this overlay's own rows.
inline constexpr stg::LeaperState kLeaperUnfit[] = {{0, &Stg_dispatch_zero_or_other_state_d}};
inline constexpr stg::Leaper kLeaper{0x801175AC, kLeaperUnfit, 1};
// The approach (4): turn to the player, then approach; the leap (5).
inline constexpr stg::StepZero kZeroOrOtherE{nullptr, &st13::Stg_leaper_approach_step};
inline constexpr stg::StepZero kZeroOrOtherF{&st13::Stg_leaper_leap_air, &st13::Stg_leaper_leap_rebound_fall};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, leaper, st13::kLeaper)
PC_R4_OVL_REC(st13, Stg_dispatch_zero_or_other_state_e, 0x8010418C, stg::Stg_dispatch_zero_or_other_state_turn,
              st13::kZeroOrOtherE)
PC_R4_OVL_REC(st13, Stg_dispatch_zero_or_other_state_f, 0x80104368, stg::Stg_dispatch_zero_or_other_state_call,
              st13::kZeroOrOtherF)
