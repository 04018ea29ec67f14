#include "game/core/pending.h"

// Text windows
