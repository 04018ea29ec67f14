// Stage overlay 0x17: what other folders reach of it.
#pragma once
#include "bind/st17.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st17/pending.h"
