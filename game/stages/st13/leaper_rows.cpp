// Stage overlay 0x13: the rows of its leaper module, bound to this overlay's
// stage data.
#include "game/stage/enemies/leaper.h"
#include "game/stages/st13/st13.h"

namespace st13 {
i32 Stg_dispatch_zero_or_other_state_d(Ps1Address record);
// MENDED: this overlay's leaper state table names the trampolines by the
// suffixes overlay 0x09 gives them, which here are the chase (b), the charge
// (c) and the rise-and-walk (d). The walking state 0 runs this overlay's
// rise-and-walk; the approach (4) and the leap (5) have no routine here.
inline constexpr stg::LeaperState kLeaperUnfit[] = {{0, &Stg_dispatch_zero_or_other_state_d}, {4, nullptr}, {5, nullptr}};
inline constexpr stg::Leaper kLeaper{0x801175AC, "0x13", kLeaperUnfit, 3};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, leaper, st13::kLeaper)
