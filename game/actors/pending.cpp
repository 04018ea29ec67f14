#include "game/actors/pending.h"
