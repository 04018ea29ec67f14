// Stage overlay 0x1A: what other folders reach of it.
#pragma once
#include "bind/st1a.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st1a/gate_boss.h"
#include "game/stages/st1a/pending.h"

namespace st1a {
// The ruin chaser's steps the kind tables' trampolines call.
i32 Stg_actor_chase_lead_in(Ps1Address record);
i32 Stg_actor_chase_player(Ps1Address record);
i32 Stg_actor_idle_until_hit(Ps1Address record);
i32 Stg_actor_charge_until_anim_end(Ps1Address record);
}  // namespace st1a

namespace st1a {
// Foe family rows other rows name
i32 Stg_actor_hit_hop_land(Ps1Address record);
}  // namespace st1a

namespace st1a {
// The main gate's stage words: StageEventFlags (u16; bit 6 set by map
// trigger 0x53, other bits the control records' done markers) and the
// terminal byte the south shutter consumes.
inline constexpr Ps1Address kStageEventFlagsAddr = 0x800C1C8A;
inline constexpr Ps1Address kTerminalByte = 0x800C1C8C;
// TitleSequenceControl: bit 0 a skip was asked for, bit 1 the title sequence
// was skipped, bit 7 its stream has not started (skipping refused).
inline constexpr Ps1Address kTitleSequenceControl = 0x80139710;
}  // namespace st1a
