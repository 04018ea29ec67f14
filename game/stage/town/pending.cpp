#include "game/stage/town/pending.h"
