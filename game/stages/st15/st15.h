// Stage overlay 0x15: what other folders reach of it.
#pragma once
#include "bind/st15.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st15/pending.h"
