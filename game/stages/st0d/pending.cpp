#include "game/stages/st0d/pending.h"
