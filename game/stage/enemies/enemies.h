// Everything this folder offers the rest of the game.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/dash_walker.h"
#include "game/stage/enemies/ruin_walker.h"
#include "game/stage/enemies/enemy_shots.h"
#include "game/stage/enemies/heavy_foe.h"
#include "game/stage/enemies/linked_foes.h"
#include "game/stage/enemies/oscillating_actor.h"
#include "game/stage/enemies/pending.h"
#include "game/stage/enemies/ruin_patrol.h"
#include "game/stage/enemies/ruin_chaser.h"
#include "game/stage/enemies/turning_actor.h"
