#include "game/stages/st08/pending.h"
