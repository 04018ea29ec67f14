// Stage overlay 0x0C: what other folders reach of it.
#pragma once
#include "bind/st0c.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st0c/pending.h"
