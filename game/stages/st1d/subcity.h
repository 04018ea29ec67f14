// Stage overlay 0x1D: the subcity's story flags, which its areas, doors and
// control records share and the tests read.
#pragma once
#include "game/core/gamecode.h"

namespace st1d {

inline constexpr u32 kSubcityTransferFlag = 95;       // a transfer door was examined
inline constexpr u32 kSubcityFirstMessageFlag = 100;  // the first street message was shown
inline constexpr u32 kSubcityLockedMessageFlag = 101;
inline constexpr u32 kSubcityAllKeysFlag = 43;
inline constexpr u32 kSubcityOpenFlags[3] = {102, 103, 104};        // areas 0-2, and 3-5 again
inline constexpr u32 kSubcityClearedFlags[3] = {1558, 1559, 1560};  // areas 0-2

// The key door's open flag of an area (flag 0 outside areas 0-5) and the
// area's cleared flag (flag 0 outside areas 0-2).
u32 subcity_open_flag(u32 area);
u32 subcity_cleared_flag(u32 area);

}  // namespace st1d
