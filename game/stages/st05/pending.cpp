#include "game/stages/st05/pending.h"

namespace st05 {
}  // namespace st05
