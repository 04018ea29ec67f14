// Stage overlay 0x05: what other folders reach of it.
#pragma once
#include "bind/st05.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st05/pending.h"
