#include "game/stages/st16/pending.h"

