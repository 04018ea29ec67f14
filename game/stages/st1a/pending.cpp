#include "game/stages/st1a/pending.h"
