// Everything this folder offers the rest of the game.
#pragma once
#include "game/core/data_pack.h"
#include "game/core/disc_queue.h"
#include "game/core/gamecode.h"
#include "game/core/pending.h"
#include "game/core/frame_loop.h"
#include "game/core/game_states.h"
#include "game/core/scene_script.h"
#include "game/core/sound_driver.h"
#include "game/core/story_flags.h"
#include "game/core/map_triggers.h"
#include "game/core/task_slots.h"
#include "game/core/tile_index.h"
