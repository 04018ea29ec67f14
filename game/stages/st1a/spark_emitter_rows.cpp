// Stage overlay 0x1A: the spark emitters and their wandering sparks.
#include "game/stage/objects/spark_emitters.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::SparkEmitter kSparkEmitter{.cells = 0x80138CDC, .probe = 0x80138CEC, .emitter_routine = 0x8011FA80};
}  // namespace st1a

PC_R4_OVL_FAMILY(st1a, spark_emitter, st1a::kSparkEmitter)
