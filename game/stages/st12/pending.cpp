#include "game/stages/st12/pending.h"

