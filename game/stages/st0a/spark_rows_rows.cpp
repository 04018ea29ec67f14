// Stage overlay 0x0A: the sprite row tables with their spark motions and writers.
#include "game/stage/objects/spark_rows.h"
#include "game/stages/st0a/st0a.h"

namespace st0a {
inline constexpr stg::SparkRows kSparkRows{.routines = 0x80116144, .cells = 0x80116174};
}  // namespace st0a

PC_R4_OVL_FAMILY(st0a, spark_rows, st0a::kSparkRows)
