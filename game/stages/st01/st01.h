// Stage overlay 0x01: what other folders reach of it.
#pragma once
#include "bind/st01.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st01/pending.h"
