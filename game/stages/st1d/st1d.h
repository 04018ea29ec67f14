// Stage overlay 0x1D: what other folders reach of it.
#pragma once
#include "bind/st1d.h"
#include "game/stage/framework/framework.h"
