// Stage overlay 0x18: what other folders reach of it.
#pragma once
#include "bind/st18.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st18/takeoff.h"
#include "game/stages/st18/texture_anim.h"
