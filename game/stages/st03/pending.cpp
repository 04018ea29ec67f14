#include "game/stages/st03/pending.h"
