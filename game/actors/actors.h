// Everything this folder offers the rest of the game.
#pragma once
#include "game/core/gamecode.h"
#include "game/actors/animation.h"
#include "game/actors/contacts.h"
#include "game/actors/memwords.h"
#include "game/actors/pads.h"
#include "game/actors/motion.h"
#include "game/actors/near_objects.h"
#include "game/actors/sight.h"
#include "game/actors/pending.h"
#include "game/actors/pools.h"
#include "game/actors/records.h"
#include "game/actors/walkers.h"
