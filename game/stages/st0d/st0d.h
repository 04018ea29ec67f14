// Stage overlay 0x0D: what other folders reach of it.
#pragma once
#include "bind/st0d.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st0d/pending.h"
