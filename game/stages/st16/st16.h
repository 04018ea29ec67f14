// Stage overlay 0x16: what other folders reach of it.
#pragma once
#include "bind/st16.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st16/pending.h"
