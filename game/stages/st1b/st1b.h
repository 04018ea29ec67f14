// Stage overlay 0x1B: what other folders reach of it.
#pragma once
#include "bind/st1b.h"
#include "game/stage/framework/framework.h"
