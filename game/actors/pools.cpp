/*
 * Hands out, frees, holds and moves the fixed records of the object pools, and translates ids to
 * records. A take sets the slot's bit in the occupancy mask at once, whereas a free only clears
 * the flags byte and sets a pending bit, so the slot cannot be taken again until
 * Pool_flush_pending_frees runs. The bulk operations walk the occupancy masks and route their
 * frees through the same deferred path. Players and backdrop layers belong to no pool and are
 * freed on the spot. Pool_reset_actor_pools must run before ids are read from records, since it
 * writes them.
 */
#include "game/actors/pools.h"

#include <cstring>

#include "game/actors/contacts.h"
#include "game/actors/memwords.h"
#include "game/core/scene_spawn.h"

namespace {

// First-fit from slot 0. The flags byte and the id stay as they are: the
// creator writes the flags after the take.
Ps1Address take_slot(const ObjectPool& p, u32 slot, bool collision) {
  // The bit is set before the record is prepared. The clear below starts at kind, which is why
  // flags and id survive it.
  ps1_w32(p.occupancy, ps1_r32(p.occupancy) | pool_bit(slot));
  const Ps1Address rec = p.first + slot * p.size;
  scene_notes_record_retaken(rec);
  auto& h = ps1_rec<ObjectHeader>(rec);
  std::memset(&h.kind, 0, sizeof(ObjectHeader) - offsetof(ObjectHeader, kind));
  h.enable = 3;
  // Only records of pools 0x10 to 0x60 ask for this clear; the effect, 0xC0 and 0xE0 takes pass
  // false.
  if (collision) std::memset(&ps1_rec<ObjectRecord>(rec).airborne, 0, 8);
  return rec;
}

// Slots waiting for the flush still have their occupancy bit, so they are passed over. With a mask
// of 0xA0000000 slots 0 and 2 are taken, and slot 1 (0x40000000) is returned.
Ps1Address take(const ObjectPool& p, bool collision) {
  const u32 occ = ps1_r32(p.occupancy);
  for (u32 slot = 0; slot < p.slots; ++slot)
    if (!(occ & pool_bit(slot))) return take_slot(p, slot, collision);
  return 0;
}

constexpr u32 kNoSlot = ~0u;

// The slot of a record of the pool; MENDED: the console divided whatever it
// was given, so a pointer off the pool's records set a pending bit of some
// other slot (or none). Such a free now only clears the byte it names.
u32 slot_of(const ObjectPool& p, u32 slots, Ps1Address record) {
  // Unsigned, so an address below the pool wraps to a huge offset and fails the range test. In
  // pool 0x10, with 268-byte records, offset 804 is slot 3 and offset 805 is no slot.
  const u32 off = record - p.first;
  if (off >= slots * p.size || off % p.size != 0) return kNoSlot;
  return off / p.size;
}

void defer_free(const ObjectPool& p, u32 slot, Ps1Address record) {
  // Masking with the occupancy keeps a free of an untaken slot from leaving a pending bit, which
  // would otherwise release the slot right after its next take. Freeing the same record twice
  // before the flush sets the same bit again and changes nothing.
  if (slot != kNoSlot) ps1_w32(p.pending, (ps1_r32(p.pending) | pool_bit(slot)) & ps1_r32(p.occupancy));
  ps1_w8(record, 0);
}

void defer_free_in(const ObjectPool& p, Ps1Address record) { defer_free(p, slot_of(p, p.slots, record), record); }

void zero_pool(const ObjectPool& p) {
  // The end argument is the address of the last word, hence the - 4.
  Memory_range_zero(p.first, p.end() - 4);
  ps1_w32(p.occupancy, 0);
  ps1_w32(p.pending, 0);
  // The ids lie inside the range just zeroed, so they are written afterwards. Slot 3 of pool 0x40
  // gets id 0x43.
  for (u32 i = 0; i < p.slots; ++i) ps1_w8(p.first + i * p.size + 1, c_u8(p.first_id + i));
}

// The pools a select mask names, each with its group bit and its free routine.
struct Group {
  u32 bit;
  const ObjectPool* pool;
  void (*free)(Ps1Address);
  bool carry;  // clear carry links before the free
};
const Group kGroups[] = {
    {kSelect20, &kPool20, func_80031824, true},
    {kSelect40, &kPool40, Pool_defer_class40_free, true},
    {kSelect10, &kPool10, Pool_defer_child_effect_free, true},
    {kSelect60, &kPool60, func_800318D8, true},
};

// The mask is read again for every slot, so a record taken by a visit in a later slot is visited
// too. Deferred frees leave the mask alone and do not disturb the walk.
template <class Visit>
void each_taken(const ObjectPool& p, Visit visit) {
  for (u32 slot = 0; slot < p.slots; ++slot)
    if (ps1_r32(p.occupancy) & pool_bit(slot)) visit(p.first + slot * p.size);
}

// Effect slots of both banks, taken and of the chosen kind half.
template <class Visit>
void each_taken_effect(bool main_kinds, Visit visit) {
  for (const ObjectPool* b : {&kEffectBank0, &kEffectBank1})
    each_taken(*b, [&](Ps1Address rec) {
      if ((ps1_r8(rec + 2) >= 0x80) == main_kinds) visit(rec);
    });
}

void shift_xz(Ps1Address x_at, Ps1Address z_at, i32 dx, i32 dz) {
  ps1_w16(x_at, c_u16(c_add(static_cast<i16>(ps1_r16(x_at)), dx)));
  ps1_w16(z_at, c_u16(c_add(static_cast<i16>(ps1_r16(z_at)), dz)));
}

// The four hold bits of a PoolHoldOp, in their order.
u8 hold_bits(u8 e, u32 op) {
  // Toggles come before sets, so a set wins when both are given: from 1, toggle and set of the
  // step bit go to 0 and back to 1. No operation clears a bit outright, and bits above the lowest
  // two pass through.
  if (op & kHoldToggleStep) e ^= 1;
  if (op & kHoldToggleDraw) e ^= 2;
  if (op & kHoldSetStep) e |= 1;
  if (op & kHoldSetDraw) e |= 2;
  return e;
}

}  // namespace

Ps1Address Pool_take_child_effect_slot() { return take(kPool10, true); }
PC_R4_FN(Pool_take_child_effect_slot, PLACEHOLDER)
Ps1Address Pool_take_class20_actor() { return take(kPool20, true); }
PC_R4_FN(Pool_take_class20_actor, PLACEHOLDER)
Ps1Address Pool_take_class40_actor() { return take(kPool40, true); }
PC_R4_FN(Pool_take_class40_actor, PLACEHOLDER)
Ps1Address func_80031518() { return take(kPool60, true); }
PC_R4_FN(func_80031518, 0x80031518)

Ps1Address func_80031618() {
  // Bank 1 only once bank 0 is full.
  if (Ps1Address r = take(kEffectBank0, false)) return r;
  return take(kEffectBank1, false);
}
PC_R4_FN(func_80031618, 0x80031618)

Ps1Address Pool_take_classC0_object() { return take(kPoolC0, false); }
PC_R4_FN(Pool_take_classC0_object, PLACEHOLDER)
Ps1Address Pool_take_classE0_object() { return take(kPoolE0, false); }
PC_R4_FN(Pool_take_classE0_object, PLACEHOLDER)

Ps1Address Pool_take_classE0_object_at(i32 n) {
  // Takes exactly slot n or nothing. The result is 0 for a number out of range and for a taken
  // slot, which includes one freed but not yet flushed.
  if (n < 0 || n >= static_cast<i32>(kPoolE0.slots)) return 0;
  if (ps1_r32(kPoolE0.occupancy) & pool_bit(static_cast<u32>(n))) return 0;
  return take_slot(kPoolE0, static_cast<u32>(n), false);
}
PC_R4_FN(Pool_take_classE0_object_at, PLACEHOLDER)

void Pool_defer_child_effect_free(Ps1Address record) { defer_free_in(kPool10, record); }
PC_R4_FN(Pool_defer_child_effect_free, PLACEHOLDER)
void func_80031824(Ps1Address record) { defer_free_in(kPool20, record); }
PC_R4_FN(func_80031824, 0x80031824)
void Pool_defer_class40_free(Ps1Address record) { defer_free_in(kPool40, record); }
PC_R4_FN(Pool_defer_class40_free, PLACEHOLDER)
void func_800318D8(Ps1Address record) { defer_free_in(kPool60, record); }
PC_R4_FN(func_800318D8, 0x800318D8)

void func_80031988(Ps1Address record) {
  // Bank 1 starts right where bank 0 ends (32 * 72 = 0x900 bytes on), so one division covers all
  // 64 slots. Slot 40 is slot 8 of bank 1.
  const u32 slot = slot_of(kEffectBank0, kEffectSlots, record);
  // Has to be caught before the % 32 below, which would turn kNoSlot into slot 31 of bank 1.
  if (slot == kNoSlot) return defer_free(kEffectBank0, kNoSlot, record);
  defer_free(slot < 32 ? kEffectBank0 : kEffectBank1, slot % 32, record);
}
PC_R4_FN(func_80031988, 0x80031988)

void func_800319F4(Ps1Address record) { defer_free_in(kPoolC0, record); }
PC_R4_FN(func_800319F4, 0x800319F4)
void Pool_defer_classE0_free(Ps1Address record) { defer_free_in(kPoolE0, record); }
PC_R4_FN(Pool_defer_classE0_free, PLACEHOLDER)

void Pool_flush_pending_frees() {
  for (const ObjectPool* p : {&kPool10, &kPool20, &kPool40, &kPool60, &kEffectBank0, &kEffectBank1, &kPoolC0, &kPoolE0}) {
    // An occupancy of 0xE0000000 with 0x40000000 pending becomes 0xA0000000, and slot 1 can be
    // taken again. The pending mask is cleared afterwards so that the next owner is not released
    // by it.
    ps1_w32(p->occupancy, ps1_r32(p->occupancy) & ~ps1_r32(p->pending));
    ps1_w32(p->pending, 0);
  }
}
PC_R4_FN(Pool_flush_pending_frees, PLACEHOLDER)

void Pool_reset_actor_pools(i32 clear_players) {
  if (clear_players != 0) {
    // One range covers both player records, so they must lie back to back. It wipes their id
    // bytes, which are then set to 0 and 1.
    Memory_range_zero(kPlayerRecordAddr, kPlayerRecordAddr + 2 * kPlayerRecordSize - 4);
    ps1_w8(kPlayerRecordAddr + 1, 0);
    ps1_w8(kPlayerRecord1Addr + 1, 1);
  }
  zero_pool(kPool10);
  zero_pool(kPool20);
  zero_pool(kPool40);
  zero_pool(kPool60);
  // Both banks are one run of 64 slots.
  Memory_range_zero(kEffectBank0.first, kEffectBank1.end() - 4);
  for (const ObjectPool* b : {&kEffectBank0, &kEffectBank1}) {
    ps1_w32(b->occupancy, 0);
    ps1_w32(b->pending, 0);
    // Each bank counts from its own first id, 0x80 or 0xA0, so slot 5 of bank 1 has id 0xA5.
    for (u32 i = 0; i < b->slots; ++i) ps1_w8(b->first + i * b->size + 1, c_u8(b->first_id + i));
  }
  zero_pool(kPoolC0);
  zero_pool(kPoolE0);
  Memory_range_zero(kBackdropLayersAddr, kBackdropLayersAddr + kBackdropLayerCount * kBackdropLayerSize - 4);
  Memory_range_zero(kVisibleModelBitsAddr, 0x8015BFFC);
}
PC_R4_FN(Pool_reset_actor_pools, PLACEHOLDER)

void Pool_apply_hold_flags(Ps1Address record, u32 op) { ps1_w8(record + 6, hold_bits(ps1_r8(record + 6), op)); }
PC_R4_FN(Pool_apply_hold_flags, PLACEHOLDER)

void func_8002EE90(u32 select, u32 op) {
  // With the free bit set, the other operation bits are ignored.
  const bool free = (op & kHoldFree) != 0;
  if (select & kSelectPlayers) {
    const Ps1Address players[2] = {kPlayerRecordAddr, kPlayerRecord1Addr};
    for (u32 i = 0; i < 2; ++i) {
      const u32 bit = pool_bit(i);
      if (!(ps1_r32(kPlayerPresenceMaskAddr) & bit)) continue;
      if (!free) {
        Pool_apply_hold_flags(players[i], op);
      } else {
        // Players have no pending mask: both the flags byte and the presence bit go at once.
        ps1_w8(players[i], 0);
        ps1_w32(kPlayerPresenceMaskAddr, ps1_r32(kPlayerPresenceMaskAddr) & ~bit);
      }
    }
  }
  for (const Group& g : kGroups) {
    if (!(select & g.bit)) continue;
    const ObjectPool& p = *g.pool;
    // Written out instead of using each_taken, because class 0x60 also visits slots that are not
    // taken. Freeing such a record clears its flags byte only, since defer_free masks the pending
    // bit with the occupancy.
    for (u32 slot = 0; slot < p.slots; ++slot) {
      const Ps1Address rec = p.first + slot * p.size;
      bool visit = (ps1_r32(p.occupancy) & pool_bit(slot)) != 0;
      // QUIRK: class 0x60 also visits records still flagged live or drawn
      // whose slot is not taken.
      if (!visit && p.cls == 0x60) visit = (ps1_r8(rec) & 3) != 0;
      if (!visit) continue;
      if (!free) {
        Pool_apply_hold_flags(rec, op);
      } else {
        // Done before the free, while the record's flags byte is still intact.
        Contact_clear_carry_links(rec);
        g.free(rec);
      }
    }
  }
  for (u32 bit : {kSelectMainEffects, kSelectStageEffects}) {
    if (!(select & bit)) continue;
    each_taken_effect(bit == kSelectMainEffects, [&](Ps1Address rec) {
      if (!free)
        Pool_apply_hold_flags(rec, op);
      else
        func_80031988(rec);
    });
  }
  if (select & kSelectC0)
    each_taken(kPoolC0, [&](Ps1Address rec) {
      if (!free)
        Pool_apply_hold_flags(rec, op);
      else
        func_800319F4(rec);
    });
  if (select & kSelectE0)
    each_taken(kPoolE0, [&](Ps1Address rec) {
      if (!free) {
        Pool_apply_hold_flags(rec, op);
      } else {
        Contact_clear_carry_links(rec);
        Pool_defer_classE0_free(rec);
      }
    });
  if (select & kSelectBackdrop)
    for (u32 i = 0; i < kBackdropLayerCount; ++i) {
      const Ps1Address layer = kBackdropLayersAddr + i * kBackdropLayerSize;
      // A layer with neither bit set is skipped, so a set operation cannot switch on an idle
      // layer.
      if (!(ps1_r8(layer) & 3)) continue;
      if (!free)
        ps1_w8(layer, hold_bits(ps1_r8(layer), op));  // bit 0 scrolling, bit 1 drawing
      else
        ps1_w8(layer, 0);
    }
}
PC_R4_FN(func_8002EE90, 0x8002EE90)

void Pool_shift_dual_positions(Ps1Address record, Ps1Address offset) {
  // The offset holds x at +0 and z at +4; the halfword between them is not used, so heights never
  // change.
  const i32 dx = static_cast<i16>(ps1_r16(offset));
  const i32 dz = static_cast<i16>(ps1_r16(offset + 4));
  auto& r = ps1_rec<ObjectRecord>(record);
  r.pos[0] = c_s16(c_add(r.pos[0], dx));
  r.pos[2] = c_s16(c_add(r.pos[2], dz));
  // The fixed-point copy moves by the same whole units, keeping its fraction: dx = -256 adds
  // -0x01000000. The previous position is shifted as well, so the distance moved since the last
  // step stays the same.
  r.pos_fx[0] = c_add(r.pos_fx[0], c_sll(dx, 16));
  r.pos_fx[2] = c_add(r.pos_fx[2], c_sll(dz, 16));
  r.prev_pos[0] = c_s16(c_add(r.prev_pos[0], dx));
  r.prev_pos[2] = c_s16(c_add(r.prev_pos[2], dz));
  r.prev_pos_fx[0] = c_add(r.prev_pos_fx[0], c_sll(dx, 16));
  r.prev_pos_fx[2] = c_add(r.prev_pos_fx[2], c_sll(dz, 16));
}
PC_R4_FN(Pool_shift_dual_positions, PLACEHOLDER)

void Pool_shift_selected_position(Ps1Address record, Ps1Address offset) {
  // Bit 2 of the flags byte chooses which of two positions in the record is moved; the other one
  // is left as it was.
  const Ps1Address pos = record + ((ps1_r8(record) & 4) ? 0x38 : 0x1C);
  shift_xz(pos, pos + 4, static_cast<i16>(ps1_r16(offset)), static_cast<i16>(ps1_r16(offset + 4)));
}
PC_R4_FN(Pool_shift_selected_position, PLACEHOLDER)

void Pool_shift_short_position(Ps1Address record, Ps1Address offset) {
  shift_xz(record + 0x14, record + 0x18, static_cast<i16>(ps1_r16(offset)), static_cast<i16>(ps1_r16(offset + 4)));
}
PC_R4_FN(Pool_shift_short_position, PLACEHOLDER)

void Pool_free_or_shift(u32 select, Ps1Address offset) {
  // Kept records (enable bit 5) move by x and z only; the rest are freed
  // without clearing carry links.
  auto keep_or_free = [&](Ps1Address rec, void (*shift)(Ps1Address, Ps1Address), void (*free)(Ps1Address)) {
    // take_slot sets the enable byte to 3, so a new record is not kept until something sets bit 5.
    // A zero offset leaves kept records where they are.
    if (!(ps1_r8(rec + 6) & 0x20))
      free(rec);
    else if (offset != 0)
      shift(rec, offset);
  };
  // The player and backdrop bits of select have no effect in this method.
  for (const Group& g : kGroups)
    if (select & g.bit)
      each_taken(*g.pool, [&](Ps1Address rec) { keep_or_free(rec, Pool_shift_dual_positions, g.free); });
  for (u32 bit : {kSelectMainEffects, kSelectStageEffects})
    if (select & bit)
      each_taken_effect(bit == kSelectMainEffects,
                        [&](Ps1Address rec) { keep_or_free(rec, Pool_shift_selected_position, func_80031988); });
  if (select & kSelectC0)
    each_taken(kPoolC0, [&](Ps1Address rec) { keep_or_free(rec, Pool_shift_short_position, func_800319F4); });
  if (select & kSelectE0)
    each_taken(kPoolE0,
               [&](Ps1Address rec) { keep_or_free(rec, Pool_shift_selected_position, Pool_defer_classE0_free); });
}
PC_R4_FN(Pool_free_or_shift, PLACEHOLDER)

void Pool_free_below_entry_area() {
  for (const Group& g : kGroups)
    each_taken(*g.pool, [&](Ps1Address rec) {
      // An unsigned address comparison: 0x8018FFFC is freed, 0x80190000 is kept, and a word of 0
      // counts as below. Effects and class 0xE0 hold the word at +0x14 instead, and pool 0xC0 is
      // not examined.
      if (ps1_r32(rec + 0x88) < kAreaDataRegionAddr) {
        Contact_clear_carry_links(rec);
        g.free(rec);
      }
    });
  for (const ObjectPool* b : {&kEffectBank0, &kEffectBank1})
    each_taken(*b, [&](Ps1Address rec) {
      if (ps1_r32(rec + 0x14) < kAreaDataRegionAddr) func_80031988(rec);
    });
  each_taken(kPoolE0, [&](Ps1Address rec) {
    if (ps1_r32(rec + 0x14) < kAreaDataRegionAddr) {
      Contact_clear_carry_links(rec);
      Pool_defer_classE0_free(rec);
    }
  });
}
PC_R4_FN(Pool_free_below_entry_area, PLACEHOLDER)

u32 Pool_class_of_id(u32 id) {
  // Ids up to 0x1F split into 0x00 and 0x10 by bit 4; above that the top three bits are the class.
  // 0x35 gives 0x20, and 0xB3 gives 0xA0, which is folded into 0x80 because both effect banks form
  // one class.
  id &= 0xFF;
  if (id <= 0x1F) return id & 0x10;
  const u32 cls = id & 0xE0;
  return cls == 0xA0 ? 0x80 : cls;
}
PC_R4_FN(Pool_class_of_id, PLACEHOLDER)

u32 Actor_get_id_class(Ps1Address record) { return Pool_class_of_id(ps1_r8(record + 1)); }
PC_R4_FN(Actor_get_id_class, PLACEHOLDER)
u32 Actor_get_id_class_b(Ps1Address record) { return Pool_class_of_id(ps1_r8(record + 1)); }
PC_R4_FN(Actor_get_id_class_b, PLACEHOLDER)

Ps1Address func_80036294(u32 id) {
  id &= 0xFF;
  const ObjectPool* p = nullptr;
  u32 slot = 0;
  switch (Pool_class_of_id(id)) {
    case 0x00:
      // MENDED: ids 0x02-0x0F (and every id below outside its pool) indexed
      // past the records on the console; no caller checks, so it is fatal.
      if (id <= 1) return kPlayerRecordAddr + id * kPlayerRecordSize;
      break;
    case 0x10: p = &kPool10; slot = id & 0x0F; break;
    case 0x20: p = &kPool20; slot = id & 0x1F; break;
    case 0x40: p = &kPool40; slot = id & 0x1F; break;
    case 0x60: p = &kPool60; slot = id & 0x1F; break;
    // The low six bits run across both banks, so they cannot pass the 64 slots: 0xA5 gives 37,
    // which is slot 5 of bank 1.
    case 0x80: return kEffectBank0.first + (id & 0x3F) * kEffectBank0.size;
    case 0xC0: p = &kPoolC0; slot = id & 0x1F; break;
    case 0xE0: p = &kPoolE0; slot = id & 0x1F; break;
  }
  // The id ranges are wider than some pools. Pool 0x40 has 4 slots, so 0x43 is its last valid id
  // and 0x44 stops here. Whether the slot is taken is not checked.
  if (p == nullptr || slot >= p->slots) ps1_fatal("func_80036294: id 0x%02X names no record", id);
  return p->first + slot * p->size;
}
PC_R4_FN(func_80036294, 0x80036294)

i32 Actor_test_pool_room() {
  // The counts are rebuilt from the live records on every call, so nothing has to keep them up to
  // date between calls.
  std::memset(ps1_to_host(kShotKindCountersAddr), 0, 16);
  for (u32 slot = 0; slot < kPool10.slots; ++slot) {
    const auto& r = ps1_rec<ObjectHeader>(kPool10.first + slot * kPool10.size);
    // Kinds 0x80 to 0x8F map to counters 0 to 15, which stays within the 16 bytes cleared above.
    if ((r.flags & 1) && (r.kind & 0xF0) == 0x80) {
      const Ps1Address c = kShotKindCountersAddr + (r.kind - 0x80u);
      ps1_w8(c, c_u8(ps1_r8(c) + 1));
    }
  }
  const auto& pl = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  const i32 w = pl.special_weapon;
  // Weapon 6 is limited by its special level, every other by its rate level.
  const Ps1Address slot = kPlayerRecordAddr + 0x4F4 + static_cast<u32>(c_mul(w, 8));
  u32 level = ps1_r8(w == 6 ? slot + 4 : slot + 3);
  // The limit table has four rows, so higher levels share the last one.
  if (level > 3) level = 3;
  const u8 count = ps1_r8(static_cast<u32>(c_add(static_cast<i32>(kShotKindCountersAddr), w)));
  // Rows are 16 bytes, one for each weapon: level 2 and weapon 5 read offset 37. A limit of 3
  // allows a shot while 0 to 2 are live.
  const u8 limit = ps1_r8(static_cast<u32>(c_add(static_cast<i32>(kShotLimitTableAddr + 16 * level), w)));
  return count < limit ? 1 : 0;
}
PC_R4_FN(Actor_test_pool_room, PLACEHOLDER)
