// Stage overlay 0x10: the homing shot's sound.
#include "game/stage/objects/orb_sprites.h"
#include "game/stages/st10/st10.h"

PC_R4_OVL_REC(st10, Stg_play_sound_144_at_pos, PLACEHOLDER, stg::Stg_play_sound_144_at_pos)
