// Stage overlay 0x1E: what other folders reach of it.
#pragma once
#include "bind/st1e.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st1e/pending.h"
