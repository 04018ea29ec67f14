#include "game/stages/st0d/pending.h"

namespace st0d {
}  // namespace st0d
