// Stage overlay 0x0B: what other folders reach of it.
#pragma once
#include "bind/st0b.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st0b/pending.h"
