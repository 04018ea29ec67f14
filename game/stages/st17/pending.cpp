#include "game/stages/st17/pending.h"

