#include "game/stages/st19/pending.h"

