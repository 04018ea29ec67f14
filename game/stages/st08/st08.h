// Stage overlay 0x08: what other folders reach of it.
#pragma once
#include "bind/st08.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st08/pending.h"
