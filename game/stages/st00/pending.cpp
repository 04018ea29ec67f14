#include "game/stages/st00/pending.h"
