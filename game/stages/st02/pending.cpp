#include "game/stages/st02/pending.h"

