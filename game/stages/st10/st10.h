// Stage overlay 0x10: what other folders reach of it.
#pragma once
#include "bind/st10.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st10/pending.h"
