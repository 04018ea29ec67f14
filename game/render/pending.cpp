#include "game/render/pending.h"

