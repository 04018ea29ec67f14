// Stage overlay 0x11: what other folders reach of it.
#pragma once
#include "bind/st11.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st11/pending.h"
