// Stage overlay 0x0D: the slot emitters.
#include "game/stage/objects/slot_emitters.h"
#include "game/stages/st0d/st0d.h"

namespace st0d {
// Binds the shared slot emitter code to this overlay's distance, height and form data and to its
// spiral, spread and single drawing routines, then registers the whole family through that one
// row.
inline constexpr stg::SlotEmitter kSlotEmitter{.distance = 0x801124A8,
                                               .height = 0x801124B8,
                                               .forms = 0x801124C0,
                                               .spiral = Stg_draw_slot_pair_spiral,
                                               .spread = Stg_draw_slot_pair_spread,
                                               .single = Stg_draw_slot_single};
}  // namespace st0d

PC_R4_OVL_FAMILY(st0d, slot_emitter, st0d::kSlotEmitter)
