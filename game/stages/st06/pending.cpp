#include "game/stages/st06/pending.h"
