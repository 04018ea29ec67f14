#include "game/stages/st07/pending.h"

