// Stage overlay 0x13: the spark emitters and their wandering sparks.
#include "game/stage/objects/spark_emitters.h"
#include "game/stages/st13/st13.h"

namespace st13 {
inline constexpr stg::SparkEmitter kSparkEmitter{.cells = 0x80117644, .probe = 0x80117654, .emitter_routine = 0x80101D3C};
}  // namespace st13

PC_R4_OVL_FAMILY(st13, spark_emitter, st13::kSparkEmitter)
