#include "game/stages/st0b/pending.h"

