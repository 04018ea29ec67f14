// Stage overlay 0x14: the spark streaks, bound to this overlay's tables.
#include "game/stage/objects/sparks.h"
#include "game/stages/st14/st14.h"

namespace st14 {
inline constexpr stg::SparkStreaks kSparkStreaks{.rows = 0x80115A64, .line = &st14::Stg_fx_spark_line};
}  // namespace st14

PC_R4_OVL_FAMILY(st14, spark_streaks, st14::kSparkStreaks)
