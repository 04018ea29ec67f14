// Stage overlay 0x07: what other folders reach of it.
#pragma once
#include "bind/st07.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st07/pending.h"
