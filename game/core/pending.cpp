#include "game/core/pending.h"
