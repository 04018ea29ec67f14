// Stage overlay 0x14: what other folders reach of it.
#pragma once
#include "game/stage/framework/framework.h"
#include "game/stages/st14/pending.h"
