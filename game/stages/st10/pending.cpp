#include "game/stages/st10/pending.h"
