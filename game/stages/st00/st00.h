// Stage overlay 0x00: what other folders reach of it.
#pragma once
#include "bind/st00.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st00/pending.h"
