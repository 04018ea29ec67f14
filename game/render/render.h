// Everything this folder offers the rest of the game.
#pragma once
#include "game/core/gamecode.h"
#include "game/render/camera.h"
#include "game/render/model_core.h"
#include "game/render/pending.h"
#include "game/render/map_grid.h"
#include "game/render/render_work.h"
#include "game/render/terrain.h"
#include "game/render/world_draw.h"
#include "game/render/map_collision.h"
#include "game/render/map_resolve.h"
