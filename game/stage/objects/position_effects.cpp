/*
 * Marks a record's place once: the eight bytes are copied, so later movement is not followed.
 */
#include "game/stage/objects/position_effects.h"

#include <cstring>

namespace stg {

i32 Stg_fill_position_effect_19(Ps1Address record, Ps1Address slot) {
  ps1_w8(slot, 1);
  ps1_w8(slot + 2, 0x19);
  ps1_w8(slot + 3, 0);
  std::memcpy(ps1_to_host(slot + 0x38), ps1_to_host(record + 0x14), 8);
  return 0;
}

}  // namespace stg
