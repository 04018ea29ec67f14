// Stage overlay 0x17: the sprite row tables with their spark motions and writers.
#include "game/stage/objects/spark_rows.h"
#include "game/stages/st17/st17.h"

namespace st17 {
inline constexpr stg::SparkRows kSparkRows{.routines = 0x8011AF14, .cells = 0x8011AF44};
}  // namespace st17

PC_R4_OVL_FAMILY(st17, spark_rows, st17::kSparkRows)

// The glow sparks' writer table (0x8011B524) binds the same writers: entry 0
// the plain one, entries 1 and 3 the aged one over the glow sparks' own cell
// bytes.
namespace st17 {
inline constexpr Ps1Address kGlowSparkCells = 0x8011B534;

i32 Stg_spark_write_sprite_packet_B524(Ps1Address spark, i32 colour) {
  return stg::Stg_spark_write_sprite_packet(spark, colour);
}
i32 Stg_spark_write_aged_sprite_packet_B524_slot1(Ps1Address spark, i32 colour) {
  return stg::Stg_spark_write_aged_sprite_packet(spark, colour, kGlowSparkCells);
}
i32 Stg_spark_write_aged_sprite_packet_B524_slot3(Ps1Address spark, i32 colour) {
  return stg::Stg_spark_write_aged_sprite_packet(spark, colour, kGlowSparkCells);
}
}  // namespace st17
PC_R4_OVL(st17, Stg_spark_write_sprite_packet_B524, 0x80106848)
PC_R4_OVL(st17, Stg_spark_write_aged_sprite_packet_B524_slot1, 0x801068EC)
PC_R4_OVL(st17, Stg_spark_write_aged_sprite_packet_B524_slot3, 0x80106AA0)
