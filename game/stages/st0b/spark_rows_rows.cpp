// Stage overlay 0x0B: the sprite row tables with their spark motions and writers.
#include "game/stage/objects/spark_rows.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
inline constexpr stg::SparkRows kSparkRows{.routines = 0x8011B3A8, .cells = 0x8011B3D8};
}  // namespace st0b

PC_R4_OVL_FAMILY(st0b, spark_rows, st0b::kSparkRows)
