#include "game/stages/st14/pending.h"

namespace st14 {
}  // namespace st14
