// Stage overlay 0x0B: its four fixed video-memory strips.
#include "game/stage/objects/vram_scrolls.h"
#include "game/stages/st0b/st0b.h"

PC_R4_OVL_REC(st0b, Stg_scroll_vram_strips, PLACEHOLDER, stg::Stg_scroll_vram_strips)
