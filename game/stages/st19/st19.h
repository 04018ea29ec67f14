// Stage overlay 0x19: what other folders reach of it.
#pragma once
#include "bind/st19.h"
#include "game/stage/framework/framework.h"
#include "game/stages/st19/boss.h"
#include "game/stages/st19/byte_scripts.h"
#include "game/stages/st19/field.h"
#include "game/stages/st19/pending.h"
