// Stage overlay 0x07: its scene spawns and releases, zone watcher, scene
// rows, cues and scene actors, each a row bound to this overlay's data.
#include "game/actors/actors.h"
#include "game/stage/enemies/enemies.h"
#include "game/stages/st07/st07.h"

namespace st07 {
// Gives each animation number of this overlay its own one-argument function over the shared
// stg::Stg_start_animation, so that a caller holding nothing but a record can start a fixed
// animation. The record and the return value pass straight through, and no state is kept here. The
// rows at the end bind every wrapper by its name, which is why several wrappers with equal bodies
// exist side by side.
i32 Stg_start_animation_0(Ps1Address record) { return stg::Stg_start_animation(record, 0x00); }
// Same body as Stg_start_animation_0. The _a and _b forms stay separate functions because each has
// its own bind row below, so merging them would leave rows without a target.
i32 Stg_start_animation_0_a(Ps1Address record) { return stg::Stg_start_animation(record, 0x00); }
i32 Stg_start_animation_0_b(Ps1Address record) { return stg::Stg_start_animation(record, 0x00); }
i32 Stg_start_animation_1(Ps1Address record) { return stg::Stg_start_animation(record, 0x01); }
i32 Stg_start_animation_1_a(Ps1Address record) { return stg::Stg_start_animation(record, 0x01); }
i32 Stg_start_animation_1_b(Ps1Address record) { return stg::Stg_start_animation(record, 0x01); }
i32 Stg_start_animation_2(Ps1Address record) { return stg::Stg_start_animation(record, 0x02); }
i32 Stg_start_animation_3(Ps1Address record) { return stg::Stg_start_animation(record, 0x03); }
i32 Stg_start_animation_4(Ps1Address record) { return stg::Stg_start_animation(record, 0x04); }
i32 Stg_start_animation_5(Ps1Address record) { return stg::Stg_start_animation(record, 0x05); }
i32 Stg_start_animation_6(Ps1Address record) { return stg::Stg_start_animation(record, 0x06); }
i32 Stg_start_animation_7(Ps1Address record) { return stg::Stg_start_animation(record, 0x07); }
i32 Stg_start_animation_8(Ps1Address record) { return stg::Stg_start_animation(record, 0x08); }
// The suffix is hexadecimal, like the argument: _10 passes 0x10, which is animation 16, not 10.
// There is no wrapper for 9 or for 0x0A to 0x0F.
i32 Stg_start_animation_10(Ps1Address record) { return stg::Stg_start_animation(record, 0x10); }
i32 Stg_start_animation_11(Ps1Address record) { return stg::Stg_start_animation(record, 0x11); }
i32 Stg_start_animation_12(Ps1Address record) { return stg::Stg_start_animation(record, 0x12); }
i32 Stg_start_animation_13(Ps1Address record) { return stg::Stg_start_animation(record, 0x13); }
i32 Stg_start_animation_14(Ps1Address record) { return stg::Stg_start_animation(record, 0x14); }
// The numbers jump from 0x14 to 0x17 here; 0x15 and 0x16 have no wrapper.
i32 Stg_start_animation_17(Ps1Address record) { return stg::Stg_start_animation(record, 0x17); }
i32 Stg_start_animation_18(Ps1Address record) { return stg::Stg_start_animation(record, 0x18); }
i32 Stg_start_animation_19(Ps1Address record) { return stg::Stg_start_animation(record, 0x19); }
}  // namespace st07

// This row names a shared stg routine as its target. The PC_R4_OVL rows below give just a name, so
// a function of exactly that name has to exist in st07.
PC_R4_OVL_REC(st07, Stg_run_row_handler, PLACEHOLDER, stg::Stg_run_row_handler)
PC_R4_OVL(st07, Stg_start_animation_0, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_0_a, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_0_b, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_1, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_1_a, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_1_b, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_2, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_3, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_4, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_5, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_6, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_7, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_8, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_10, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_11, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_12, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_13, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_14, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_17, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_18, PLACEHOLDER)
PC_R4_OVL(st07, Stg_start_animation_19, PLACEHOLDER)
