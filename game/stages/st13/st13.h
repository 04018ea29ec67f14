// Stage overlay 0x13: what other folders reach of it.
#pragma once
#include "game/stage/framework/framework.h"
#include "game/stages/st13/pending.h"
