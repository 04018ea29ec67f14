// Stage overlay 0x05: what other folders reach of it.
#pragma once
#include "game/stage/framework/framework.h"
#include "game/stages/st05/pending.h"
