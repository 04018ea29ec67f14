#include "game/stages/st11/pending.h"

