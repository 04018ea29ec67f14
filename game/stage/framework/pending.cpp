#include "game/stage/framework/pending.h"
