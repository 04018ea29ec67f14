/*
 * Carries the player's attacks from a request to their frame-by-frame effect, working on records
 * in console memory. A request sets the action byte, picks an upper-body clip and rewinds the
 * step. A routine chosen by weapon id then advances that step as the clip's key reaches the marks
 * in the weapon's action row. The kick is a separate record with its own mode byte; it reports a
 * hit through a word in its owner's record, which the attack step turns into a push back. Charge
 * and range come from per-slot levels, and the arm weapon's levels are summed from its fitted
 * parts.
 */
#include "game/actors/weapons.h"

#include "game/actors/actors.h"
#include "game/actors/pending.h"
#include "game/actors/player_actions.h"
#include "game/actors/player_ground.h"
#include "game/actors/records.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/actors/animation.h"
#include "game/actors/contacts.h"
#include "game/actors/near_objects.h"
#include "game/actors/player_anim.h"
#include "game/actors/pools.h"

namespace {

// MENDED: weapon ids indexed the per-weapon tables unchecked; past them is fatal.
u32 checked_weapon(i32 weapon, u32 count, const char* table) {
  // The sign is tested before the cast, so an id of -1 is reported as -1 and not as a huge
  // unsigned number.
  if (weapon < 0 || static_cast<u32>(weapon) >= count)
    ps1_fatal("%s: weapon id %d outside its %u entries", table, weapon, count);
  return static_cast<u32>(weapon);
}

// A slot is 8 bytes: bytes 0-3 hold one level for each value column, and the halfword at +6 holds
// the energy. The weapon is not checked here, so callers pass an id that has already been through
// checked_weapon or is a constant.
Ps1Address slot_addr(Ps1Address record, u32 weapon) { return record + kPlayerWeaponSlots + 8 * weapon; }

// Each column has its own level byte, so one weapon can stand at level 3 for charge and level 0
// for range. A level row is four halfwords: level 3 in column 1 reads the value at rows + 3 * 8 +
// 2 = rows + 26.
i32 slot_value(Ps1Address record, i32 weapon, u32 column) {
  const u32 w = checked_weapon(weapon, kWeaponCount, "weapon level table");
  const i32 level = ps1_load<i8>(slot_addr(record, w) + column);
  const Ps1Address rows = ps1_r32(kWeaponLevelTables + 4 * w);
  return ps1_load<i16>(static_cast<Ps1Address>(c_add(static_cast<i32>(rows), c_add(c_mul(level, 8), 2 * column))));
}

// Part ids start at 1 and 0 marks an empty place, so callers must rule out 0 first: it would index
// before the table. The stats are signed, and a part can lower a level.
i32 part_stat(u32 part, u32 stat) { return ps1_load<i8>(kVarnockPartStats + 8 * (part - 1) + stat); }

// Bubble sort of the owned list, highest stat first, with empty places sinking to the end. The
// left id is tested for 0 before its stat is read. Equal stats do not swap, so parts that tie keep
// their earlier order. With stats 2 for part 5 and 4 for part 7, the list 0, 5, 7 becomes 5, 7, 0
// after one pass and 7, 5, 0 after the next.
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
  // This lookup also checks the selected id, which is why it comes before the slot address is
  // formed from the same id below.
  const i32 m = Weapon_get_slot_max_charge(kPlayerRecordAddr, s);
  if (m == kWeaponEnergyEndless) return 1;
  const Ps1Address energy = slot_addr(kPlayerRecordAddr, static_cast<u32>(s)) + 6;
  const i32 e = ps1_load<i16>(energy);
  // With flag 0 the call is a pure question, whether the energy is full, and nothing is written.
  if (flag == 0) return e == m ? 1 : 0;
  // Each call adds 16 and the last one lands on the maximum exactly. With a maximum of 100 and
  // energy 80, the first call stores 96 and returns 0; the next would give 112, so it stores 100
  // and returns 1.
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
  // A slot at zero energy needs a maximum above 1 before it refills; a slot with energy left needs
  // a maximum above 0.
  const i32 floor = ps1_load<i16>(arm + 6) == 0 ? 1 : 0;
  if (ps1_load<i8>(kPlayerRecordAddr + kPlayerNormalWeaponId) != 1 || m <= floor) return m;
  // The refill comes in one go after a wait counted in the HUD row. The counter climbs from 0 to
  // 16 over sixteen calls and the seventeenth fills the slot and rewinds it. At charge level 7 the
  // delay is 0, so the energy is filled on each call.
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
  // The four level bytes of slot 1 are rewritten from scratch, so a removed part leaves nothing
  // behind. These are the bytes slot_value reads, one stat for each column. Two parts with 5 and 4
  // in a stat sum to 9 and store level 7.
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

namespace {

u8 rb(Ps1Address record, u32 field) { return ps1_r8(record + field); }
void wb(Ps1Address record, u32 field, u32 v) { ps1_w8(record + field, static_cast<u8>(v)); }
i16 rh(Ps1Address record, u32 field) { return ps1_load<i16>(record + field); }
// The value is cut to 16 bits on the way in; rh reads it back with its sign, which the backward
// (negative) moves rely on.
void wh(Ps1Address record, u32 field, i32 v) { ps1_store<i16>(record + field, c_s16(v)); }

u8 vehicle() { return ps1_r8(kVehicleByteAddr); }
Ps1Address action_row(u32 weapon) { return kWeaponActionRows + 12 * weapon; }
u32 row_byte(u32 weapon, u32 b) { return ps1_r8(action_row(weapon) + b); }
i16 energy_of(Ps1Address record, u32 weapon) { return ps1_load<i16>(slot_addr(record, weapon) + 6); }

void set_step(Ps1Address record, u32 step) { wb(record, kPlayerWeaponStep, step); }
// A fire bit is raised by one call of a step routine and dropped here by the next, so it stands
// for a single frame. The other action bits stay as they are.
void clear_fire_bits(Ps1Address record) {
  wb(record, kPlayerWeaponAction, rb(record, kPlayerWeaponAction) & ~(kWeaponFireNormal | kWeaponFireSpecial));
}
void end_attack(Ps1Address record) {
  wb(record, kPlayerWeaponAction, 0);
  wb(record, kPlayerFollowUp, 0);
}
bool clip_held(Ps1Address record) { return rb(record, kPlayerUpperControl) == 0xFF; }
void move_by_weapon(Ps1Address record) { Actor_move_local(record, rh(record, kPlayerWeaponMove), 0, 0); }

// The clip varies with the travel quadrant only while the byte at +0x09 is 2 or 8. The offsets are
// not in quadrant order: from base 0x60, quadrants 0, 1 and 3 give 0x61, 0x63 and 0x62, and
// quadrant 2 keeps 0x60.
i32 attack_clip(Ps1Address record, i32 base) {
  const u8 action = rb(record, 0x09);
  if (action != 2 && action != 8) return base;
  switch (rb(record, kPlayerTravelQuadrant)) {
    case 0: return base + 1;
    case 1: return base + 3;
    case 3: return base + 2;
    default: return base;
  }
}

// The normal and the special attack differ only in these.
struct AttackSide {
  // The field members are offsets into the player record, not values. Every bit of ready must be
  // set before a held button can ask for the follow-up.
  u32 id_field;
  u8 fire;
  u32 mask_field;
  u8 ready;
  u8 follow_up;
  i32 (*clip)(Ps1Address);
  bool clears_kick;
};
const AttackSide kNormalSide = {kPlayerNormalWeaponId, kWeaponFireNormal, kPlayerNormalMask, 0x05, 1,
                                Weapon_select_normal_attack_animation, true};
const AttackSide kSpecialSide = {kPlayerSpecialWeaponId, kWeaponFireSpecial, kPlayerSpecialMask, 0x03, 2,
                                 Weapon_select_special_attack_animation, false};

// The id is read as a signed byte, so 0xFF arrives as -1 and is stopped by the check instead of
// indexing entry 255.
u32 weapon_id(Ps1Address record, u32 field, u32 count, const char* table) {
  return checked_weapon(ps1_load<i8>(record + field), count, table);
}

// One frame of an attack, driven by the upper clip's key. Step 0 waits for the fire key, step 2
// drops the fire bit and waits for the follow key, step 3 watches for a held button until the end
// key, and step 4 waits for the clip to finish. Weapon 0 also runs the push back below, whatever
// its step.
void step_attack(Ps1Address record, const AttackSide& side) {
  const u32 id = weapon_id(record, side.id_field, kWeaponCount, "weapon action rows");
  const u32 k = rb(record, kPlayerUpperKey);
  switch (rb(record, kPlayerWeaponStep)) {
    case 0:
      if (k == row_byte(id, kWeaponFireKey)) {
        wb(record, kPlayerWeaponAction, rb(record, kPlayerWeaponAction) | side.fire);
        set_step(record, 2);
      }
      break;
    // Entry at step 1 does not wait: it starts the clips right at the fire key and fires in the
    // same call. The body layer is left alone when the action is for the upper body only.
    case 1: {
      const i32 key = static_cast<i32>(row_byte(id, kWeaponFireKey));
      if ((rb(record, kPlayerWeaponAction) & kWeaponUpperOnly) == 0) Actor_anim_start(record, rb(record, kPlayerBodyClipWanted), key);
      const i32 clip = side.clip(record);
      wb(record, kPlayerUpperClip, static_cast<u32>(clip));
      Actor_anim_select(record, rb(record, kPlayerWeaponAction) & 3, clip, key);
      set_step(record, 2);
      wb(record, kPlayerWeaponAction, rb(record, kPlayerWeaponAction) | side.fire);
      break;
    }
    case 2:
      clear_fire_bits(record);
      // Without a follow-up in the row, or with no energy left, the follow-up window is skipped
      // and the attack just plays out.
      if (row_byte(id, kWeaponHasFollowUp) == 0 || energy_of(record, id) <= 0) {
        set_step(record, 4);
        break;
      }
      // The window opens on one exact key, shifted by the slot's column 3 value: follow key 10
      // with an offset of 3 opens at key 13.
      if (static_cast<i32>(k) !=
          c_add(static_cast<i32>(row_byte(id, kWeaponFollowKey)), Weapon_get_attack_frame_offset(record, static_cast<i32>(id))))
        break;
      set_step(record, 3);
      // Falling through lets a button that is already held count on the very frame the window
      // opens.
      [[fallthrough]];
    case 3:
      if (k == row_byte(id, kWeaponEndKey)) {
        set_step(record, 4);
      } else if ((ps1_r16(record + kPlayerInputHeld) & ps1_r16(record + side.mask_field)) != 0 &&
                 (rb(record, kPlayerWeaponReady) & side.ready) == side.ready) {
        // Clearing the action ends this attack early, while the follow-up byte records which side
        // asked: 1 for normal, 2 for special.
        wb(record, kPlayerWeaponAction, 0);
        wb(record, kPlayerFollowUp, side.follow_up);
      }
      break;
    case 4:
      if (clip_held(record)) {
        end_attack(record);
        if (id == 0) wh(record, kPlayerWeaponMove, 0);
      }
      break;
    default:
      break;
  }
  if (id != 0) return;
  // The kick pushes the player back once it has met something, then eases off.
  if (vehicle() != 0) {
    wh(record, kPlayerWeaponMove, 0);
    return;
  }
  // A connected kick sets the move to -768. It then eases by 128 a frame and reaches 0 after six.
  // The normal side consumes the word at once; the special side leaves it set, so the push holds
  // at -768 until the kick's own routines clear it.
  if (ps1_r32(record + kPlayerKickConnected) != 0) {
    if (side.clears_kick) ps1_w32(record + kPlayerKickConnected, 0);
    wh(record, kPlayerWeaponMove, -0x300);
  } else {
    const i32 eased = c_add(rh(record, kPlayerWeaponMove), 128);
    wh(record, kPlayerWeaponMove, eased <= 0 ? eased : 0);
  }
  move_by_weapon(record);
}

// Lunges and recoils slide 0 on the lake boat.
i32 unless_boat(i32 v) { return vehicle() == 1 ? 0 : v; }

// Adds 224 a frame until the move would reach 0. A recoil of -544 goes on with -320 and -96, then
// stops; the stopping frame makes no move.
void recoil_decay(Ps1Address record) {
  const i32 v = c_add(rh(record, kPlayerWeaponMove), 224);
  if (v < 0) {
    wh(record, kPlayerWeaponMove, v);
    move_by_weapon(record);
  } else {
    wh(record, kPlayerWeaponMove, 0);
  }
}

Ps1Address kick_owner(Ps1Address kick) { return func_80036294(rb(kick, 0x0C)); }
// Relies on the byte at +0x0E, which Weapon_kick_init fills before its first call here.
Ps1Address kick_foot(Ps1Address kick, Ps1Address owner) {
  return owner + (rb(kick, 0x0E) != 0 ? kPlayerSpecialFoot : kPlayerNormalFoot);
}
void copy_point(Ps1Address to, Ps1Address from) {
  for (u32 a = 0; a < 3; ++a) ps1_store<i16>(to + 2 * a, ps1_load<i16>(from + 2 * a));
}

}  // namespace

i32 Weapon_dispatch_attack_request(Ps1Address record, i32 selection, i32 context, i32 may_move) {
  switch (context) {
    case 0:
      // Context 0 ignores may_move and shifts the selection by one. An even selection becomes the
      // odd one after it, whose action lacks the upper-only bit, so the body layer can take part.
      Weapon_apply_attack_selection(record, c_add(selection, 1));
      return 1;
    case 1:
      if (may_move == 0) {
        // A refusal in this context also resets the byte at +0x09 and the halfword after it; in
        // context 2 a refusal leaves the record untouched.
        wb(record, 0x09, 0);
        ps1_w16(record + 0x0A, 0);
        return 0;
      }
      Weapon_apply_attack_selection(record, selection);
      return 1;
    case 2:
      if (may_move == 0) return 0;
      Weapon_apply_attack_selection(record, selection);
      return 1;
    default:
      return 1;
  }
}
PC_R4_FN(Weapon_dispatch_attack_request, PLACEHOLDER)

void Weapon_apply_attack_selection(Ps1Address record, i32 selection) {
  // Selections come in pairs, and the odd one has the same action without the upper-only bit: 0x86
  // and 0x82, 0x45 and 0x41. The low two bits are what the step routines later hand to
  // Actor_anim_select.
  static constexpr u8 kActionBySelection[8] = {0x86, 0x82, 0x45, 0x41, 0x86, 0x82, 0x45, 0x41};
  const u32 sel = static_cast<u32>(selection);
  const auto body_request = [&] { Actor_anim_request(record, rb(record, kPlayerUpperClip), 0, 1); };
  // A negative selection also lands here, since the cast makes it large. The present action and
  // clip are kept and the attack is only rewound to step 0.
  if (sel > 7) {
    wb(record, kPlayerUpperClipRunning, 0);
    ps1_w16(record + kPlayerWeaponStep, 0);
    wb(record, kPlayerUpperKey, 0);
    if ((rb(record, kPlayerWeaponAction) & kWeaponUpperOnly) == 0) body_request();
    return;
  }
  wb(record, kPlayerWeaponAction, kActionBySelection[sel]);
  // Selections 0-3 change the action byte alone; the clip and the step carry on.
  if (sel < 4) return;
  const i32 clip = sel < 6 ? Weapon_select_normal_attack_animation(record) : Weapon_select_special_attack_animation(record);
  wb(record, kPlayerUpperClip, static_cast<u32>(clip));
  ps1_w16(record + kPlayerWeaponStep, 0);
  // The running clip is set to 0, which differs from every clip chosen above (0x40-0x43 and
  // 0x60-0x63).
  wb(record, kPlayerUpperClipRunning, 0);
  wb(record, kPlayerUpperKey, 0);
  // The body layer gets the same clip only for the full-body selections, and only if it has no
  // change of its own waiting.
  if ((sel == 5 || sel == 7) && rb(record, kPlayerBodyClipWanted) == rb(record, kPlayerBodyClipRunning)) body_request();
}
PC_R4_FN(Weapon_apply_attack_selection, PLACEHOLDER)

i32 Weapon_select_normal_attack_animation(Ps1Address record) { return attack_clip(record, 0x60); }
PC_R4_FN(Weapon_select_normal_attack_animation, PLACEHOLDER)

i32 Weapon_select_special_attack_animation(Ps1Address record) { return attack_clip(record, 0x40); }
PC_R4_FN(Weapon_select_special_attack_animation, PLACEHOLDER)

void Weapon_dispatch_normal(Ps1Address record) {
  // The id is checked against the routine table's own two entries, a tighter limit than the weapon
  // count used for the action rows.
  const u32 id = weapon_id(record, kPlayerNormalWeaponId, kNormalWeaponIds, "normal weapon routine table");
  game_table_fn<void(Ps1Address)>(kNormalWeaponRoutineTable, id, "normal weapon routine table")(record);
}
PC_R4_FN(Weapon_dispatch_normal, PLACEHOLDER)

void Weapon_dispatch_special(Ps1Address record) {
  const u32 id = weapon_id(record, kPlayerSpecialWeaponId, kSpecialWeaponIds, "special weapon routine table");
  game_table_fn<void(Ps1Address)>(kSpecialWeaponRoutineTable, id, "special weapon routine table")(record);
}
PC_R4_FN(Weapon_dispatch_special, PLACEHOLDER)

void Weapon_step_normal_attack(Ps1Address record) { step_attack(record, kNormalSide); }
PC_R4_FN(Weapon_step_normal_attack, PLACEHOLDER)

void Weapon_step_special_attack(Ps1Address record) { step_attack(record, kSpecialSide); }
PC_R4_FN(Weapon_step_special_attack, PLACEHOLDER)

void Weapon_step_special_lunge(Ps1Address record) {
  // The lunge slides in two parts. The move is 144 from the start until the follow key, 0 until
  // the end key, then 96 until the clip is held. The speed stays in the record between calls, so
  // steps 1 and 2 need to write it only when it changes.
  const u32 id = weapon_id(record, kPlayerSpecialWeaponId, kWeaponCount, "weapon action rows");
  const u32 k = rb(record, kPlayerUpperKey);
  switch (rb(record, kPlayerWeaponStep)) {
    case 0:
      if (k == row_byte(id, kWeaponFireKey)) {
        wb(record, kPlayerWeaponAction, rb(record, kPlayerWeaponAction) | kWeaponFireSpecial);
        set_step(record, 1);
      }
      wh(record, kPlayerWeaponMove, unless_boat(144));
      break;
    case 1:
      clear_fire_bits(record);
      if (k == row_byte(id, kWeaponFollowKey)) {
        set_step(record, 2);
        wh(record, kPlayerWeaponMove, 0);
      }
      break;
    case 2:
      if (k >= row_byte(id, kWeaponEndKey)) {
        set_step(record, 3);
        wh(record, kPlayerWeaponMove, unless_boat(96));
      }
      break;
    case 3:
      if (clip_held(record)) {
        end_attack(record);
        wh(record, kPlayerWeaponMove, 0);
      }
      break;
    default:
      break;
  }
  move_by_weapon(record);
}
PC_R4_FN(Weapon_step_special_lunge, PLACEHOLDER)

void Weapon_step_special_recoil(Ps1Address record) {
  const u32 id = weapon_id(record, kPlayerSpecialWeaponId, kWeaponCount, "weapon action rows");
  const i8 step = ps1_load<i8>(record + kPlayerWeaponStep);
  if (step == 0) {
    if (rb(record, kPlayerUpperKey) != row_byte(id, kWeaponFireKey)) {
      wh(record, kPlayerWeaponMove, 0);
      return;
    }
    wb(record, kPlayerWeaponAction, rb(record, kPlayerWeaponAction) | kWeaponFireSpecial);
    // Step 1 is passed over. The next call finds step 2, drops the fire bit and moves on to step 3
    // while the recoil is already easing.
    set_step(record, 2);
    wh(record, kPlayerWeaponMove, unless_boat(-544));
    if (vehicle() != 1) move_by_weapon(record);
    return;
  }
  if (step == 1 || step == 2) {
    clear_fire_bits(record);
    set_step(record, static_cast<u32>(step + 1));
  } else if (step == 3 && clip_held(record)) {
    end_attack(record);
  }
  recoil_decay(record);
}
PC_R4_FN(Weapon_step_special_recoil, PLACEHOLDER)

void Weapon_step_sustained_special(Ps1Address record) {
  const u32 id = weapon_id(record, kPlayerSpecialWeaponId, kWeaponCount, "weapon action rows");
  const u32 k = rb(record, kPlayerUpperKey);
  const i8 step = ps1_load<i8>(record + kPlayerWeaponStep);
  // Sets the body and upper layers to the same key so that the two stay together when the clip is
  // wound back or forward.
  const auto both_layers_to = [&](u32 key_byte) {
    const i32 key = static_cast<i32>(row_byte(id, key_byte));
    Actor_anim_start(record, rb(record, kPlayerBodyClipWanted), key);
    Actor_anim_select(record, rb(record, kPlayerWeaponAction) & 3, rb(record, kPlayerUpperClip), key);
  };
  if (step == 0) {
    if (k == row_byte(id, kWeaponFireKey)) {
      wb(record, kPlayerWeaponAction, rb(record, kPlayerWeaponAction) | kWeaponFireSpecial);
      set_step(record, 2);
    }
  } else if (step == 1 || step == 2) {
    clear_fire_bits(record);
    // This makes the loop: on reaching the end key, both layers go back to the follow key for as
    // long as the button is held and energy lasts.
    if (k >= row_byte(id, kWeaponEndKey)) both_layers_to(kWeaponFollowKey);
    const bool held = (ps1_r16(record + kPlayerInputHeld) & ps1_r16(record + kPlayerSpecialMask)) != 0;
    if (!held || energy_of(record, id) <= 0) {
      set_step(record, static_cast<u32>(step + 1));
      wb(record, kPlayerHitState, 0);
    }
  } else if (step == 3) {
    // On release the clips jump to the end key, wherever the loop stood, and play out from there
    // in step 4.
    both_layers_to(kWeaponEndKey);
    set_step(record, 4);
    wb(record, kPlayerHitState, 0);
  } else if (step == 4 && clip_held(record)) {
    end_attack(record);
    wb(record, kPlayerHitState, 0);
  }
  if (id == 12) {
    // The held shield: its pushes and its guard.
    if (vehicle() != 0) {
      wh(record, kPlayerWeaponMove, 0);
    } else {
      const u8 requests = rb(record, kPlayerShieldRequests);
      if (requests != 0) {
        if (requests & 2) wh(record, kPlayerWeaponMove, -640);
        if (requests & 1) wb(record, kPlayerHitState, 0xFF);
        // Requests are cleared once read, so each push or guard acts in one call only.
        wb(record, kPlayerShieldRequests, 0);
      }
      const u8 action = rb(record, 0x09);
      // The push eases only in these three actions; in others it keeps its speed. A fresh -640 is
      // already -512 when first applied, reaches 0 on the fifth call, and on the sixth the sum
      // passes 0 and the hit state is cleared.
      if (action == 0 || action == 4 || action == 14) {
        const i32 eased = c_add(rh(record, kPlayerWeaponMove), 128);
        if (eased <= 0) {
          wh(record, kPlayerWeaponMove, eased);
        } else {
          wb(record, kPlayerHitState, 0);
          wh(record, kPlayerWeaponMove, 0);
        }
      }
      move_by_weapon(record);
    }
  }
  // Comes last so that it overrides a hit state the shield part has just set.
  if (rb(record, kPlayerSustainEnd) != 0) {
    Actor_action_flags_reset(record);
    wb(record, kPlayerHitState, 0);
  }
}
PC_R4_FN(Weapon_step_sustained_special, PLACEHOLDER)

void Weapon_kick_dispatch(Ps1Address kick) {
  // The mode byte at +0x08 picks the routine. Init and a hit each raise it by one, which is how
  // the kick passes to its next routine.
  game_table_fn<void(Ps1Address)>(kKickRoutineTable, rb(kick, 0x08), "kick routine table")(kick);
}
PC_R4_FN(Weapon_kick_dispatch, PLACEHOLDER)

void Weapon_kick_init(Ps1Address kick) {
  // Must come before kick_foot is used, as that byte selects the foot.
  wb(kick, 0x0E, ps1_r8(kick + 0x1A));
  const Ps1Address owner = kick_owner(kick);
  ps1_w32(owner + kPlayerKickConnected, 0);
  // MENDED: a failed marker take leaves -1 here, which cleared another
  // record's marker bit (a shift past the mask); no slot, nothing to clear.
  const i8 marker = ps1_load<i8>(kick + 0x0D);
  if (marker >= 0) Nearobj_mask_clear(marker);
  wb(kick, 0x08, rb(kick, 0x08) + 1u);
  // Lifetime counter: Weapon_kick_step lowers it first and frees the kick at 0, so a kick that
  // meets nothing is probed ten times and freed on the eleventh step.
  wb(kick, 0x0B, 11);
  for (u32 i = 0; i < 8; ++i) ps1_w8(kick + 0xC4 + i, 0);
  ps1_w32(kick + 0x78, 0);
  const Ps1Address foot = kick_foot(kick, owner);
  // Both ends of the sweep start at the foot, so the first queued pair has no length.
  copy_point(kick + 0x2C, foot);
  copy_point(kick + 0x14, foot);
  Weapon_kick_queue_contact(kick);
  func_8001A050(kKickSound, kick + 0x14);
}
PC_R4_FN(Weapon_kick_init, PLACEHOLDER)

void Weapon_kick_queue_contact(Ps1Address kick) {
  copy_point(kick + 0x14, kick_foot(kick, kick_owner(kick)));
  const u32 cls = rb(kick, 0x0C) == 0 ? 0x4000 : 0x6000;
  Nearobj_append_pair(kick + 0x14, 32, kick + 0x2C, 32, 0x200, cls, rb(kick, 0x01), kick + 0xC4, 0x28000008u, 0, 0x80);
  // Done after the pair is queued, because the call above is given the earlier point at +0x2C as
  // its second end.
  copy_point(kick + 0x2C, kick + 0x14);
}
PC_R4_FN(Weapon_kick_queue_contact, PLACEHOLDER)

void Weapon_kick_step(Ps1Address kick) {
  const Ps1Address owner = kick_owner(kick);
  // Resets the far end to the owner's own point, so the pair queued below reaches from there to
  // the foot.
  copy_point(kick + 0x2C, owner + 0x14);
  const u8 left = static_cast<u8>(rb(kick, 0x0B) - 1u);
  wb(kick, 0x0B, left);
  if (left == 0) {
    Pool_defer_child_effect_free(kick);
    return;
  }
  // The probe runs before this frame's pair is queued, so the pairs of this kick that exist by
  // then come from earlier calls, the first from Weapon_kick_init.
  if (Contact_probe_and_damage(kick, 0) == 0) {
    Weapon_kick_queue_contact(kick);
    return;
  }
  Weapon_kick_spawn_hit_effect(kick);
  wb(kick, 0x08, rb(kick, 0x08) + 1u);
  // Read by step_attack for the push back. After a hit no further pair is queued.
  ps1_w32(owner + kPlayerKickConnected, 1);
}
PC_R4_FN(Weapon_kick_step, PLACEHOLDER)

void Weapon_kick_finish(Ps1Address kick) {
  ps1_w32(kick_owner(kick) + kPlayerKickConnected, 0);
  Pool_defer_child_effect_free(kick);
}
PC_R4_FN(Weapon_kick_finish, PLACEHOLDER)

Ps1Address Weapon_kick_spawn_hit_effect(Ps1Address kick) {
  const Ps1Address fx = func_80031618();
  // No free slot means no effect; the kick itself carries on, as its step does not look at the
  // result.
  if (fx == 0) return 0;
  auto& e = ps1_rec<EffectSlot>(fx);
  e.flags = 1;
  e.kind = kKickHitEffectKind;
  e.subtype = 0;
  for (u32 a = 0; a < 3; ++a) e.pos_a[a] = rh(kick, 0x14 + 2 * a);
  return fx;
}
PC_R4_FN(Weapon_kick_spawn_hit_effect, PLACEHOLDER)
