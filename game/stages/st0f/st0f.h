// Stage overlay 0x0F: what other folders reach of it.
#pragma once
#include "bind/st0f.h"
#include "game/stage/framework/framework.h"
