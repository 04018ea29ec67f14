// Stage overlay 0x0B: the slot emitters.
#include "game/stage/objects/slot_emitters.h"
#include "game/stages/st0b/st0b.h"

namespace st0b {
// Joins three table addresses with the three draw routines for the emitter's forms. The spiral
// sizes at 0x8011BE38 lie between .distance and .height but are bound apart, as kSlotSizes in
// overlay_draw_rows.cpp.
inline constexpr stg::SlotEmitter kSlotEmitter{.distance = 0x8011BE30,
                                               .height = 0x8011BE40,
                                               .forms = 0x8011BE48,
                                               .spiral = Stg_draw_slot_pair_spiral,
                                               .spread = Stg_draw_slot_pair_spread,
                                               .single = Stg_draw_slot_single};
}  // namespace st0b

PC_R4_OVL_FAMILY(st0b, slot_emitter, st0b::kSlotEmitter)
