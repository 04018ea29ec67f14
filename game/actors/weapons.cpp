#include "game/actors/weapons.h"

#include "game/actors/pending.h"
#include "game/actors/records.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

// MENDED: weapon ids indexed the per-weapon tables unchecked; past them is fatal.
u32 checked_weapon(i32 weapon, u32 count, const char* table) {
  if (weapon < 0 || static_cast<u32>(weapon) >= count)
    ps1_fatal("%s: weapon id %d outside its %u entries", table, weapon, count);
  return static_cast<u32>(weapon);
}

Ps1Address slot_addr(Ps1Address record, u32 weapon) { return record + kPlayerWeaponSlots + 8 * weapon; }

i32 slot_value(Ps1Address record, i32 weapon, u32 column) {
  const u32 w = checked_weapon(weapon, kWeaponCount, "weapon level table");
  const i32 level = ps1_load<i8>(slot_addr(record, w) + column);
  const Ps1Address rows = ps1_r32(kWeaponLevelTables + 4 * w);
  return ps1_load<i16>(static_cast<Ps1Address>(c_add(static_cast<i32>(rows), c_add(c_mul(level, 8), 2 * column))));
}

i32 part_stat(u32 part, u32 stat) { return ps1_load<i8>(kVarnockPartStats + 8 * (part - 1) + stat); }

void sort_parts_by(u32 stat) {
  const Ps1Address list = kPlayerRecordAddr + kPlayerOwnedParts;
  for (u32 pass = 0; pass < kOwnedParts - 1; ++pass)
    for (u32 i = 0; i + 1 < kOwnedParts - pass; ++i) {
      const u32 left = ps1_r8(list + i), right = ps1_r8(list + i + 1);
      if (right != 0 && (left == 0 || part_stat(left, stat) < part_stat(right, stat))) {
        ps1_w8(list + i, static_cast<u8>(right));
        ps1_w8(list + i + 1, static_cast<u8>(left));
      }
    }
}

}  // namespace

i32 Weapon_get_slot_hit_value(Ps1Address record, i32 weapon) { return slot_value(record, weapon, 0); }
PC_R4_FN(Weapon_get_slot_hit_value, PLACEHOLDER)

i32 Weapon_get_slot_max_charge(Ps1Address record, i32 weapon) { return slot_value(record, weapon, 1); }
PC_R4_FN(Weapon_get_slot_max_charge, PLACEHOLDER)

i32 Weapon_get_slot_range(Ps1Address record, i32 weapon) { return slot_value(record, weapon, 2); }
PC_R4_FN(Weapon_get_slot_range, PLACEHOLDER)

i32 Weapon_get_attack_frame_offset(Ps1Address record, i32 weapon) { return slot_value(record, weapon, 3); }
PC_R4_FN(Weapon_get_attack_frame_offset, PLACEHOLDER)

i32 Weapon_charge_selected_special(i32 flag) {
  const i32 s = ps1_load<i8>(kPlayerRecordAddr + kPlayerSelectedWeapon);
  const i32 m = Weapon_get_slot_max_charge(kPlayerRecordAddr, s);
  if (m == kWeaponEnergyEndless) return 1;
  const Ps1Address energy = slot_addr(kPlayerRecordAddr, static_cast<u32>(s)) + 6;
  const i32 e = ps1_load<i16>(energy);
  if (flag == 0) return e == m ? 1 : 0;
  if (c_add(e, 16) < m) {
    ps1_store<i16>(energy, c_s16(c_add(e, 16)));
    return 0;
  }
  ps1_store<i16>(energy, c_s16(m));
  return 1;
}
PC_R4_FN(Weapon_charge_selected_special, PLACEHOLDER)

i32 Weapon_refill_normal_row_one(Ps1Address hud_row) {
  const i32 m = Weapon_get_slot_max_charge(kPlayerRecordAddr, 1);
  const Ps1Address arm = slot_addr(kPlayerRecordAddr, 1);
  const i32 floor = ps1_load<i16>(arm + 6) == 0 ? 1 : 0;
  if (ps1_load<i8>(kPlayerRecordAddr + kPlayerNormalWeaponId) != 1 || m <= floor) return m;
  const u32 delay = ps1_load<i8>(arm + 1) == 7 ? 0 : 17;
  const Ps1Address counter = hud_row + 0x0F;
  if (ps1_r8(counter) + 1u < delay) {
    ps1_w8(counter, static_cast<u8>(ps1_r8(counter) + 1));
  } else {
    ps1_w8(counter, 0);
    ps1_store<i16>(arm + 6, c_s16(m));
  }
  return m;
}
PC_R4_FN(Weapon_refill_normal_row_one, PLACEHOLDER)

void Varnock_levels_rebuild() {
  const Ps1Address levels = slot_addr(kPlayerRecordAddr, 1);
  const u32 sockets = Sce_flag_test(kArmPartsShownFlag) ? 3 : 2;
  i32 sum[4] = {};
  for (u32 n = 0; n < sockets; ++n) {
    const u32 part = ps1_r8(kPlayerRecordAddr + kPlayerArmParts + n);
    if (part == 0) continue;
    for (u32 s = 0; s < 4; ++s) sum[s] += part_stat(part, s);
  }
  // MENDED: the sums wrapped in their signed bytes (and a negative one indexed
  // before the level rows): each level is kept to the 0-7 of the rows.
  for (u32 s = 0; s < 4; ++s) ps1_w8(levels + s, static_cast<u8>(sum[s] < 0 ? 0 : sum[s] > 7 ? 7 : sum[s]));
}
PC_R4_FN(Varnock_levels_rebuild, PLACEHOLDER)

void Varnock_sort_parts_by_stat1() { sort_parts_by(0); }
PC_R4_FN(Varnock_sort_parts_by_stat1, PLACEHOLDER)
void Varnock_sort_parts_by_stat2() { sort_parts_by(1); }
PC_R4_FN(Varnock_sort_parts_by_stat2, PLACEHOLDER)
void Varnock_sort_parts_by_stat3() { sort_parts_by(2); }
PC_R4_FN(Varnock_sort_parts_by_stat3, PLACEHOLDER)
void Varnock_sort_parts_by_stat4() { sort_parts_by(3); }
PC_R4_FN(Varnock_sort_parts_by_stat4, PLACEHOLDER)
