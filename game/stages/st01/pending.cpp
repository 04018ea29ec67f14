#include "game/stages/st01/pending.h"

