// Stage overlay 0x0D: what other folders reach of it.
#pragma once
#include "game/stage/framework/framework.h"
#include "game/stages/st0d/pending.h"
