#include "game/stage/enemies/pending.h"
