// Stage overlay 0x0E: the spark streaks, bound to this overlay's tables.
#include "game/stage/objects/sparks.h"
#include "game/stages/st0e/st0e.h"

namespace st0e {
inline constexpr stg::SparkStreaks kSparkStreaks{.rows = 0x80110C00, .line = &st0e::Stg_fx_spark_line};
}  // namespace st0e

PC_R4_OVL_FAMILY(st0e, spark_streaks, st0e::kSparkStreaks)
