// Everything this folder offers the rest of the game.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/framework/area_entry.h"
#include "game/stage/framework/area_steps.h"
#include "game/stage/framework/binding.h"
#include "game/stage/framework/kind_tables.h"
#include "game/stage/framework/pending.h"
#include "game/stage/framework/scene_rows.h"
#include "game/stage/framework/scene_spawns.h"
#include "game/stage/framework/zone_spawns.h"
#include "game/stage/framework/scene_actors.h"
#include "game/stage/framework/cue_slots.h"
#include "game/stage/framework/stage_actors.h"
