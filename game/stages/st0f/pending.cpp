#include "game/stages/st0f/pending.h"

