#include "game/stages/st1d/pending.h"

