// Stage overlay 0x06: the homing shot's sound.
#include "game/stage/objects/orb_sprites.h"
#include "game/stages/st06/st06.h"

PC_R4_OVL_REC(st06, Stg_play_sound_144_at_pos, PLACEHOLDER, stg::Stg_play_sound_144_at_pos)
