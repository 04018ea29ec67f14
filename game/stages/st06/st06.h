// Stage overlay 0x06: what other folders reach of it.
#pragma once
#include "bind/st06.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st06/pending.h"
