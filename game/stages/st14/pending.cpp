#include "game/stages/st14/pending.h"

