// Stage overlay 0x04: what other folders reach of it.
#pragma once
#include "game/stage/framework/framework.h"
#include "game/stages/st04/pending.h"
