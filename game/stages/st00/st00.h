// Stage overlay 0x00: what other folders reach of it.
#pragma once
#include "game/stage/framework/framework.h"
#include "game/stages/st00/pending.h"
