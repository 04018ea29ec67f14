// Stage overlay 0x02: what other folders reach of it.
#pragma once
#include "bind/st02.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st02/pending.h"
