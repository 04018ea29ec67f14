#include "game/stages/st1b/pending.h"

