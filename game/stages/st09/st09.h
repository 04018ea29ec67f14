// Stage overlay 0x09: what other folders reach of it.
#pragma once
#include "game/stage/framework/framework.h"
#include "game/stages/st09/pending.h"
