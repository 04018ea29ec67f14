// Everything this folder offers the rest of the game.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/enemies/conventions.h"
#include "game/stage/enemies/pending.h"
