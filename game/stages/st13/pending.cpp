#include "game/stages/st13/pending.h"
