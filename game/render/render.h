// Everything this folder offers the rest of the game.
#pragma once
#include "game/core/gamecode.h"
#include "game/render/pending.h"
#include "game/render/map_grid.h"
