// Stage overlay 0x1A: what other folders reach of it.
#pragma once
#include "game/stage/framework/framework.h"
#include "game/stages/st1a/pending.h"
