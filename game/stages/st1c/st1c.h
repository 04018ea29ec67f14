// Stage overlay 0x1C: what other folders reach of it.
#pragma once
#include "bind/st1c.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st1c/pending.h"
