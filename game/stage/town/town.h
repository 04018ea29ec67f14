// Everything this folder offers the rest of the game.
#pragma once
#include "game/core/gamecode.h"
#include "game/stage/town/pending.h"
#include "game/stage/town/talk.h"
#include "game/stage/town/traffic.h"
#include "game/stage/town/watcher.h"
#include "game/stage/town/villager.h"
#include "game/stage/town/route_actor.h"
#include "game/stage/town/walker.h"
