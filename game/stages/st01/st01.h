// Stage overlay 0x01: what other folders reach of it.
#pragma once
#include "bind/st01.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st01/pending.h"

namespace st01 {
// The title run (title_run.cpp).
void Stg_title_run_entry();
i32 Stg_title_start_sound(Ps1Address area);
// These idle entries ignore the record and return 0.
i32 St01_idle_title_entry_1(Ps1Address);
i32 St01_idle_title_entry_2(Ps1Address);
i32 St01_idle_title_entry_3(Ps1Address);
i32 St01_idle_title_entry_4(Ps1Address);
i32 func_801002DC(Ps1Address);
i32 Title_step_intro_sprite_cues(Ps1Address scene);
// Returns the address of the spawned record as an i32.
i32 St01_start_scene_script(Ps1Address scene);
i32 St01_step_scene_47(Ps1Address scene);
i32 St01_idle_title_sprite_0(Ps1Address actor);
i32 Stg_title_sprite_slide(Ps1Address actor);
i32 Stg_title_sprite_update(Ps1Address actor);
// A row outside 0 to 1023 draws nothing. The top byte of colour is merged into the primitive's
// code byte, so 0x02 there makes the strip semi-transparent.
void St01_draw_title_strip(i32 y, i32 row, u32 colour);
i32 Stg_title_picture_init(Ps1Address picture);
i32 Stg_title_picture_scroll(Ps1Address picture);
i32 St01_dispatch_title_picture(Ps1Address picture);
}  // namespace st01
