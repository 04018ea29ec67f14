#include "game/stage/objects/pending.h"
