#include "game/stages/st1c/pending.h"

