#include "game/stages/st0c/pending.h"
