// Everything this folder offers the rest of the game.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/objects/debris.h"
#include "game/stage/objects/launched_motion.h"
#include "game/stage/objects/main_effects.h"
#include "game/stage/objects/pickups.h"
#include "game/stage/objects/pending.h"
#include "game/stage/objects/position_effects.h"
#include "game/stage/objects/script_cursors.h"
#include "game/stage/objects/tile_cubes.h"
#include "game/stage/objects/tile_props.h"
#include "game/stage/objects/tile_triggers.h"
#include "game/stage/objects/value_scripts.h"
