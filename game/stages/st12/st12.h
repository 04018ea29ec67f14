// Stage overlay 0x12: what other folders reach of it.
#pragma once
#include "bind/st12.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st12/pending.h"
