/*
 * Keeps the life, weapon energy and HUD timers of the player-type records, and moves a record's
 * saved position. The code works directly on records and HUD bytes in console memory, so a write
 * is seen by the next read of the same address. Gains and losses go through Player_change_life,
 * which clamps them, while the full refill writes the maximum itself and then steps the life gauge
 * bytes. Some methods use the main record by its fixed address; the slot reset, the part swap and
 * the saved move take the record from the caller.
 */
#include "game/actors/player_life.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

PlayerRecord& rec(Ps1Address record) { return ps1_rec<PlayerRecord>(record); }

// Each weapon has its own table, found through an array of pointers, with rows of 8 bytes and u16
// columns. Level 2, column 1 is read at 2 * 8 + 2 * 1 = 18 bytes into that table.
i32 level_row_value(u32 weapon, i32 level, u32 column) {
  const Ps1Address rows = ps1_r32(kWeaponLevelTables + 4 * weapon);
  return ps1_load<u16>(static_cast<Ps1Address>(c_add(static_cast<i32>(rows), c_add(c_mul(level, 8), 2 * column))));
}

}  // namespace

Ps1Address Player_change_life(i32 amount, i32 index) {
  // MENDED: the index picked a record by address arithmetic unchecked.
  if (index != 0 && index != 1) ps1_fatal("player record index %d is neither 0 nor 1", index);
  const Ps1Address r = index == 0 ? kPlayerRecordAddr : kPlayerRecord1Addr;
  PlayerRecord& p = rec(r);
  i32 life = i32{p.life} + amount;
  if (life > p.max_life) life = p.max_life;
  // No lower bound: a negative life is death. MENDED: below -32768 the
  // halfword wrapped to a large positive life; it stops at -32768.
  if (life < -32768) life = -32768;
  p.life = c_s16(life);
  // Only losses of the main record are added up, and at their full size. With life 10 and amount
  // -30, life becomes -20 and unk_4C grows by 30.
  if (amount < 0 && index == 0) {
    GameStateBlock& g = game_block();
    g.unk_4C = static_cast<u32>(c_sub(static_cast<i32>(g.unk_4C), amount));
  }
  return r;
}
PC_R4_FN(Player_change_life, PLACEHOLDER)

i32 Player_life_charge(i32 step) {
  const PlayerRecord& p = rec(kPlayerRecordAddr);
  // Any non-zero step adds the same 2 points. p refers to the record itself, so the test below
  // sees the life after the change.
  if (step != 0) Player_change_life(2, 0);
  return p.life >= p.max_life ? 1 : 0;
}
PC_R4_FN(Player_life_charge, PLACEHOLDER)

void Player_refill_life() {
  PlayerRecord& p = rec(kPlayerRecordAddr);
  p.life = p.max_life;
  // The byte works once: it is cleared whatever it held, and a 1 leaves the gauge as it is for
  // this call.
  const u8 keep_open = ps1_r8(kLifeGaugeKeepOpenAddr);
  ps1_w8(kLifeGaugeKeepOpenAddr, 0);
  if (keep_open == 1) return;
  const u8 state = ps1_r8(kLifeGaugeStateAddr);
  if (state == 1 || state == 2) {
    ps1_w8(kLifeGaugeStateAddr, 3);
    ps1_w8(kLifeGaugeFramesAddr, 6);
  }
}
PC_R4_FN(Player_refill_life, PLACEHOLDER)

i32 Player_disable_hits_if_alive() {
  PlayerRecord& p = rec(kPlayerRecordAddr);
  // A life of exactly 0 still counts as alive here.
  if (p.life < 0) return 0;
  p.no_hit = 1;
  return 1;
}
PC_R4_FN(Player_disable_hits_if_alive, PLACEHOLDER)

i32 Player_refill_selected_weapon() {
  PlayerRecord& p = rec(kPlayerRecordAddr);
  const i32 weapon = p.weapon_selected;
  // The level lookup stops on a slot past the 16 weapons before it is written.
  const i16 energy = c_s16(Weapon_get_slot_max_charge(kPlayerRecordAddr, weapon));
  p.weapons[weapon].energy = energy;
  return energy;
}
PC_R4_FN(Player_refill_selected_weapon, PLACEHOLDER)

void Player_reset_weapon_slots(Ps1Address record) {
  PlayerRecord& p = rec(record);
  for (u32 w = 0; w < 16; ++w) {
    WeaponSlot& s = p.weapons[w];
    for (u32 i = 0; i < 5; ++i) s.levels[i] = 0;
    s.energy = c_s16(level_row_value(w, 0, 1));
  }
}
PC_R4_FN(Player_reset_weapon_slots, PLACEHOLDER)

i32 Player_order_swap(Ps1Address record, i32 i, i32 j) {
  // MENDED: the two indices reached past the 32-byte list unchecked.
  if (i < 0 || i >= 32 || j < 0 || j >= 32) ps1_fatal("owned part swap %d, %d is past the 32-part list", i, j);
  PlayerRecord& p = rec(record);
  const u8 old = p.owned_parts[i];
  p.owned_parts[i] = p.owned_parts[j];
  p.owned_parts[j] = old;
  // The part that was at i and is now at j. Equal indices leave the list unchanged.
  return old;
}
PC_R4_FN(Player_order_swap, PLACEHOLDER)

i32 Player_get_invulnerability_timer() { return ps1_load<i16>(kInvulnerabilityTimerAddr); }
PC_R4_FN(Player_get_invulnerability_timer, PLACEHOLDER)

void Player_set_invulnerability_timer(i32 frames) { ps1_store<i16>(kInvulnerabilityTimerAddr, c_s16(frames)); }
PC_R4_FN(Player_set_invulnerability_timer, PLACEHOLDER)

i32 Player_get_camouflage_timer() { return ps1_load<i16>(kCamouflageTimerAddr); }
PC_R4_FN(Player_get_camouflage_timer, PLACEHOLDER)

void Player_set_camouflage_timer(i32 frames) { ps1_store<i16>(kCamouflageTimerAddr, c_s16(frames)); }
PC_R4_FN(Player_set_camouflage_timer, PLACEHOLDER)

void Player_move_saved_position(Ps1Address record, i32 dx, i32 dy, i32 dz) {
  PlayerRecord& p = rec(record);
  const Ps1Address out = kLocalSavedMove;
  Offset_rotate_y(out, p.angle[1], dx, dy, dz);
  for (u32 a = 0; a < 3; ++a) {
    p.saved_pos_fx[a] = c_add(p.saved_pos_fx[a], ps1_load<i32>(out + 4 * a));
    // The whole part plus the highest fraction bit, which rounds halves upward: 0x00018000 (1.5)
    // gives 1 + 1 = 2, and -0x8000 (-0.5) gives -1 + 1 = 0.
    p.saved_pos[a] = c_s16(c_add(c_sra(p.saved_pos_fx[a], 16), c_sra(p.saved_pos_fx[a], 15) & 1));
  }
}
PC_R4_FN(Player_move_saved_position, PLACEHOLDER)
