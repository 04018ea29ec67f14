/*
 * Sets a player-type record up for a stage, either from the save image or with new-game values,
 * and places it at a spawn point. Actor_stage_reset first clears the state that both starts share,
 * then fills in life, weapons and parts by one of the two helpers. Player_place_at_spawn is
 * separate and touches only position, heading and, on request, the airborne byte.
 */
#include "game/actors/player_reset.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

// Start flag bit 7: the record stays out of play (header cleared, not live).
constexpr u8 kStartPlayerOut = kStartNoFadeIn;
constexpr i16 kNewGameLife = 80;

PlayerRecord& rec(Ps1Address record) { return ps1_rec<PlayerRecord>(record); }

void restore_from_save(Ps1Address record) {
  PlayerRecord& p = rec(record);
  const SaveImage& s = ps1_rec<SaveImage>(kSaveImageAddr);
  // The save gives only the maximum, so a continued game starts with full life.
  p.life = p.max_life = static_cast<i16>(s.life_max);
  p.stagger_threshold = static_cast<i8>(s.headgear_size[0]);
  p.abilities = s.headgear_size[1];
  p.armour = s.armour;
  p.special_weapon = static_cast<i8>(s.weapons[0]);
  p.normal_weapon = s.weapons[1];
  p.weapon_selected = s.weapons[2];
  p.unk_173 = s.weapons[3];
  p.shield_requests = s.player_44c;
  rec_store<u16>(&p, offsetof(PlayerRecord, arming), s.player_44e);
  p.arm_parts = s.equipped_parts;
  func_800176DC(kSaveImageAddr + offsetof(SaveImage, owned_parts), record + offsetof(PlayerRecord, owned_parts), 1);
  func_800176DC(kSaveImageAddr + offsetof(SaveImage, player_474), record + offsetof(PlayerRecord, saved_474), 4);
  func_800176DC(kSaveImageAddr + offsetof(SaveImage, weapon_slots), record + offsetof(PlayerRecord, weapons), 8);
  // For the main record this has to come last: it picks the slot by weapon_selected and replaces
  // the energy that was just copied from the save.
  Player_refill_selected_weapon();
}

void start_new_game(Ps1Address record) {
  PlayerRecord& p = rec(record);
  p.armour = 0;
  p.life = p.max_life = kNewGameLife;
  p.stagger_threshold = 0;
  p.abilities = 0;
  // Both weapon ids and the selected slot 0; +0x173 is 1.
  rec_store<u32>(&p, offsetof(PlayerRecord, special_weapon), 0x01000000u);
  p.shield_requests = 0;
  rec_store<u16>(&p, offsetof(PlayerRecord, arming), 0);
  p.arm_parts = 0;
  std::memset(p.owned_parts, 0, 8);
  std::memset(p.saved_474, 0, 64);
  // Sets all 16 slots to level 0 and to the energy of that level.
  Player_reset_weapon_slots(record);
}

}  // namespace

void Player_stage_reset(i32 restore) { Actor_stage_reset(kPlayerRecordAddr, restore); }
PC_R4_FN(Player_stage_reset, PLACEHOLDER)

void Actor_stage_reset(Ps1Address record, i32 restore) {
  // Bit 31 stands for record 0, so only the main record is marked present, whichever record is
  // being reset.
  ps1_w32(kPlayerPresenceMaskAddr, 0x80000000u);
  PlayerRecord& p = rec(record);
  const GameStateBlock& g = game_block();
  if ((g.start_flags & kStartPlayerOut) == 0) {
    // Clears kind and the three bytes after it in one store; kind gets its real value further
    // down, so that write must stay after this one.
    rec_store<u32>(&p, offsetof(PlayerRecord, kind), 0);
    std::memset(&p.mode, 0, 8);
    p.flags = p.enable = 3;
  } else {
    // Only these two bytes are cleared on this path; the kind word and the 8 bytes from mode keep
    // their values.
    p.flags = p.enable = 0;
  }
  p.control_flags = 0;
  p.collision_vec = kPlayerProbeAddr;
  rec_store<u32>(&p, offsetof(PlayerRecord, airborne), 0);
  p.reach_target = 0;
  rec_store<u16>(&p, offsetof(PlayerRecord, hit_state), 0);
  p.no_hit = 0;
  p.kind = record == kPlayerRecordAddr ? 0 : 1;
  Actor_pad_masks_load(record, c_s8(g.unk_54));
  if (restore != 0)
    restore_from_save(record);
  else
    start_new_game(record);
}
PC_R4_FN(Actor_stage_reset, PLACEHOLDER)

Ps1Address Player_place_at_spawn(Ps1Address record, Ps1Address spawn, i32 clear_airborne) {
  PlayerRecord& p = rec(record);
  const StageChangeRequest& at = ps1_rec<StageChangeRequest>(spawn);
  const i16 point[3] = {at.x, at.y, at.z};
  for (u32 a = 0; a < 3; ++a) {
    // Current and previous positions get the same value, so the jump to the spawn point does not
    // show up as movement between them.
    p.pos[a] = p.prev_pos[a] = point[a];
    // Whole units go to the upper 16 bits: 5 becomes 0x00050000, with no fraction.
    p.pos_fx[a] = p.prev_pos_fx[a] = c_sll(point[a], 16);
  }
  p.angle[1] = p.prev_angle[1] = at.heading;
  if (clear_airborne != 0) p.airborne = 0;
  // A record held by a scene stands on its saved block: move that too.
  if (p.mode == 3) {
    std::memcpy(p.saved_pos_fx, p.pos_fx, 16);
    std::memcpy(p.saved_pos, p.pos, 8);
    std::memcpy(p.saved_angle, p.angle, 8);
  }
  return record;
}
PC_R4_FN(Player_place_at_spawn, PLACEHOLDER)
