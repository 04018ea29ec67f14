#include "game/stages/st0e/pending.h"

namespace st0e {
}  // namespace st0e
