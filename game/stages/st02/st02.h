// Stage overlay 0x02: what other folders reach of it.
#pragma once
#include "game/stage/framework/framework.h"
#include "game/stages/st02/pending.h"
