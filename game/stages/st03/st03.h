// Stage overlay 0x03: what other folders reach of it.
#pragma once
#include "game/stage/framework/framework.h"
#include "game/stages/st03/pending.h"
