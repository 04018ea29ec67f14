#include "game/stages/st15/pending.h"
