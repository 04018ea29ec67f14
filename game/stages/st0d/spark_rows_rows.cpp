// Stage overlay 0x0D: the sprite row tables with their spark motions and writers.
#include "game/stage/objects/spark_rows.h"
#include "game/stages/st0d/st0d.h"

namespace st0d {
inline constexpr stg::SparkRows kSparkRows{.routines = 0x8010E490, .cells = 0x8010E4C0};
}  // namespace st0d

PC_R4_OVL_FAMILY(st0d, spark_rows, st0d::kSparkRows)
