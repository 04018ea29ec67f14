#include "game/stages/st17/pending.h"

namespace st17 {
}  // namespace st17
