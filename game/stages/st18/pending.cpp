#include "game/stages/st18/pending.h"

