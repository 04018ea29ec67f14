// Stage overlay 0x1A: the spark streaks and the wandering spark's start, bound to this overlay's tables.
#include "game/stage/objects/sparks.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
inline constexpr stg::SparkStreaks kSparkStreaks{.rows = 0x80138D08, .line = &st1a::Stg_fx_spark_line};
inline constexpr stg::WanderingSpark kWanderingSpark{.cells = 0x80138CDC};
}  // namespace st1a

PC_R4_OVL_FAMILY(st1a, spark_streaks, st1a::kSparkStreaks)
PC_R4_OVL_FAMILY(st1a, wandering_spark, st1a::kWanderingSpark)
