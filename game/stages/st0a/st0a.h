// Stage overlay 0x0A: what other folders reach of it.
#pragma once
#include "bind/st0a.h"
#include "game/stage/framework/framework.h"
