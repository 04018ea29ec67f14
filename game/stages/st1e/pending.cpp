#include "game/stages/st1e/pending.h"
