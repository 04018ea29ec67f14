#include "game/actors/contacts.h"

#include "game/actors/pools.h"

namespace {

void drop_link(Ps1Address rec, Ps1Address carrier) {
  auto& r = ps1_rec<ObjectRecord>(rec);
  if (r.carrier != carrier) return;
  r.carried = 0;
  r.carrier = 0;
}

}  // namespace

void Contact_clear_carry_links(Ps1Address carrier) {
  const u32 presence = ps1_r32(kPlayerPresenceMaskAddr);
  if (presence & pool_bit(0)) drop_link(kPlayerRecordAddr, carrier);
  if (presence & pool_bit(1)) drop_link(kPlayerRecord1Addr, carrier);
  for (const ObjectPool* p : {&kPool20, &kPool40, &kPool60}) {
    const u32 occ = ps1_r32(p->occupancy);
    for (u32 slot = 0; slot < p->slots; ++slot)
      if (occ & pool_bit(slot)) drop_link(p->first + slot * p->size, carrier);
  }
}
PC_R4_FN(Contact_clear_carry_links, PLACEHOLDER)
