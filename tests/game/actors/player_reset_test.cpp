// The player-type records' reset for a new or a continued game (the save
// data laid out where a card load leaves it), the 32-byte block copy it
// restores with, placement at a spawn point, the scene release and the
// looping sounds restarted after a pause.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "console/sound/sndlib.h"
#include "tests/game/kit/stage_kit.h"
#include "tests/game/kit/weapon_kit.h"

namespace {

// Runs the routines that reset, place, hold, release and resume a player record, plus the block
// copy, against emulated memory at fixed addresses. Each test prepares that memory, calls the
// routine and reads back both what must change and what must stay. The stage-reset tests rely on
// the fixture's junk fill: a field still holding junk was not written. The table-driven tests
// refill their memory for every case, so no case depends on the one before. The resets also read
// the weapon rows and pad masks that SetUp writes, so those must be in place before the call.
constexpr Ps1Address P = kPlayerRecordAddr;
// Nonzero, so a cleared field and an untouched one cannot look alike. Two untouched bytes read
// 0xABAB as a 16-bit word, and one read as a signed byte is -85.
constexpr u8 kJunk = 0xAB;

// The reference points into emulated memory, so one taken before a call also shows what the call
// wrote.
PlayerRecord& player(Ps1Address r = P) { return ps1_rec<PlayerRecord>(r); }

// Global because the observer is a plain function pointer and has nowhere to carry a list of its
// own. It must be cleared before each observed call, or voices from the previous case remain in
// it.
std::vector<i32> g_keyed_off;
void note_key_off(int code, i32 voice, i32, i32, i32) {
  if (code == SND_SsUtKeyOffV) g_keyed_off.push_back(voice);
}

class PlayerReset : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Weapon w: maximum energy 100 + 10 x level + w at levels 0-7.
    for (i32 w = 0; w < 16; ++w) {
      // The second of the four values is the maximum energy. Weapon 5 at level 2 gets 100 + 20 + 5
      // = 125; adding w keeps the weapons apart at the same level, so a refill from the wrong
      // weapon shows.
      std::vector<std::array<i16, 4>> rows;
      for (i16 l = 0; l < 8; ++l) rows.push_back({0, static_cast<i16>(100 + 10 * l + w), 0, 0});
      kit_weapon_rows(w, rows);
    }
    // Pad layout 1: mask n is 0x0100 + n.
    for (u32 n = 0; n < 16; ++n) ps1_w16(kPadLayoutTableAddr + 32 + 2 * n, static_cast<u16>(0x0100 + n));
    // Goes with the layout written above: expect_common_reset then wants mask 10 to read 0x0100 +
    // 10 = 0x010A.
    game_block().unk_54 = 1;
    for (const Ps1Address r : {kPlayerRecordAddr, kPlayerRecord1Addr})
      std::memset(ps1_to_host(r), kJunk, kPlayerRecordSize);
  }
  static u8 byte(u32 off, Ps1Address r = P) { return ps1_r8(r + off); }
};

// The fields every stage reset writes, new game or not.
void expect_common_reset(Ps1Address r, u8 kind) {
  const PlayerRecord& p = player(r);
  // Bit 31 alone, the first record's bit, is expected even after the second record has been reset.
  EXPECT_EQ(ps1_r32(kPlayerPresenceMaskAddr), 0x80000000u);
  EXPECT_EQ(p.kind, kind);
  EXPECT_EQ(p.control_flags, 0);
  EXPECT_EQ(p.collision_vec, 0x80097D90u);
  // One 32-bit read covers the four bytes 0x74-0x77, so a single byte left at junk makes it fail.
  EXPECT_EQ(ps1_r32(r + 0x74), 0u) << "airborne and carried, now and at the start of the frame";
  EXPECT_EQ(p.reach_target, 0u);
  EXPECT_EQ(ps1_r16(r + 0x110), 0u) << "hit state and blink frames";
  EXPECT_EQ(p.no_hit, 0);
  EXPECT_EQ(p.pad_masks[10], 0x010A) << "layout 1 loaded";
  // This is the value of mask 1, 0x0100 + 1, so the quadrant table has to be filled from the same
  // layout as pad_masks.
  EXPECT_EQ(p.quadrant_masks[0][0], 0x0101);
}

TEST_F(PlayerReset, ANewGameStartsWithFullLifeOfEightyNoWeaponsAndResetSlots) {
  // Argument 0 takes the new-game values and 1 the saved ones. The record holds junk here, so
  // every zero expected below must have been written by the reset.
  Player_stage_reset(0);
  const PlayerRecord& p = player();
  expect_common_reset(P, 0);
  EXPECT_EQ(p.flags, 3);
  EXPECT_EQ(p.enable, 3);
  for (u32 off = 0x03; off <= 0x05; ++off) EXPECT_EQ(byte(off), 0) << off;
  for (u32 off = 0x08; off <= 0x0F; ++off) EXPECT_EQ(byte(off), 0) << "mode, action, phase, spawn: " << off;
  EXPECT_EQ(p.life, 80);
  EXPECT_EQ(p.max_life, 80);
  EXPECT_EQ(p.armour, 0);
  EXPECT_EQ(p.stagger_threshold, 0);
  EXPECT_EQ(p.abilities, 0);
  EXPECT_EQ(p.special_weapon, 0);
  EXPECT_EQ(p.normal_weapon, 0);
  EXPECT_EQ(p.weapon_selected, 0);
  EXPECT_EQ(p.unk_173, 1);
  EXPECT_EQ(p.shield_requests, 0);
  EXPECT_EQ(ps1_r16(P + 0x44E), 0u);
  EXPECT_EQ(p.arm_parts, 0u);
  // Only the first eight owned parts and the first 64 kept bytes are cleared;
  // the game start has cleared the whole record before.
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(p.owned_parts[i], 0) << i;
  EXPECT_EQ(p.owned_parts[8], kJunk);
  for (u32 i = 0; i < 64; ++i) EXPECT_EQ(p.saved_474[i], 0) << i;
  EXPECT_EQ(p.saved_474[64], kJunk);
  // A slot is 8 bytes: five levels that are cleared, byte 5 that is left alone, and the 16-bit
  // energy at bytes 6-7. With all levels at 0, weapon 3 is filled to 103.
  for (u32 w = 0; w < 16; ++w) {
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ(p.weapons[w].levels[i], 0) << w;
    EXPECT_EQ(p.weapons[w].unk_05, kJunk) << w;
    EXPECT_EQ(p.weapons[w].energy, 100 + static_cast<i32>(w)) << "level 0's maximum: " << w;
  }
  // Neither the position nor the rest of the record is touched.
  EXPECT_EQ(ps1_r16(P + 0x14), 0xABABu);
  EXPECT_EQ(p.dash_counter, kJunk);
}

TEST_F(PlayerReset, StartFlagSevenKeepsTheRecordOutOfPlayAndItsHeader) {
  // 0x80 is bit 7. Flags and enable are still written, as 0, and life is still set to 80; the
  // header bytes sampled below keep their junk.
  game_block().start_flags = 0x80;
  Player_stage_reset(0);
  expect_common_reset(P, 0);
  EXPECT_EQ(player().flags, 0);
  EXPECT_EQ(player().enable, 0);
  for (u32 off : {0x03u, 0x05u, 0x08u, 0x09u, 0x0Fu}) EXPECT_EQ(byte(off), kJunk) << off;
  EXPECT_EQ(player().life, 80);
  // The second record: its own kind, and the weapon refill stays the player's.
  game_block().start_flags = 0;
  // The start flags are back at 0, so this record comes up with flags 3. Unlike
  // Player_stage_reset, this call names the record it resets.
  Actor_stage_reset(kPlayerRecord1Addr, 0);
  expect_common_reset(kPlayerRecord1Addr, 1);
  EXPECT_EQ(player(kPlayerRecord1Addr).flags, 3);
}

TEST_F(PlayerReset, AContinuedGameTakesEveryPlayerFieldFromTheSaveAndRefillsTheSelectedWeapon) {
  SaveImage& s = ps1_rec<SaveImage>(kSaveImageAddr);
  s.life = 7;  // the saved life is not read: the game continues at full life
  s.life_max = 150;
  s.headgear_size[0] = 0xFD;  // stagger threshold -3
  s.headgear_size[1] = 3;
  s.armour = 2;
  // Copied as four consecutive bytes starting at special_weapon. Weapon 5 stands first, and its
  // slot is the one whose energy the reset refills.
  const u8 weapons[4] = {5, 1, 5, 9};
  std::memcpy(s.weapons, weapons, 4);
  s.player_44c = 0x02;
  s.player_44e = 0x0102;
  s.equipped_parts = 0x00030201;
  for (u32 i = 0; i < 32; ++i) s.owned_parts[i] = static_cast<u8>(i + 1);
  for (u32 i = 0; i < 128; ++i) s.player_474[i] = static_cast<u8>(0x80 + i);
  for (u32 i = 0; i < 256; ++i) s.weapon_slots[i] = static_cast<u8>(i ^ 0x5A);
  // Slot 5 starts at byte 40, so this is byte 41, its second level. It replaces the pattern byte
  // so that the refill has a known row to read: level 2.
  s.weapon_slots[8 * 5 + 1] = 2;  // the selected weapon at energy level 2
  Player_stage_reset(1);
  const PlayerRecord& p = player();
  expect_common_reset(P, 0);
  EXPECT_EQ(p.life, 150);
  EXPECT_EQ(p.max_life, 150);
  EXPECT_EQ(p.stagger_threshold, -3);
  EXPECT_EQ(p.abilities, 3);
  EXPECT_EQ(p.armour, 2);
  EXPECT_EQ(std::memcmp(&p.special_weapon, weapons, 4), 0);
  EXPECT_EQ(p.shield_requests, 0x02);
  EXPECT_EQ(ps1_r16(P + 0x44E), 0x0102u);
  EXPECT_EQ(p.arm_parts, 0x00030201u);
  EXPECT_EQ(std::memcmp(p.owned_parts, s.owned_parts, 32), 0);
  EXPECT_EQ(std::memcmp(p.saved_474, s.player_474, 128), 0);
  // The slots as saved, but for the selected weapon's energy: its level's maximum.
  std::vector<u8> want(s.weapon_slots, s.weapon_slots + 256);
  // 125 is 0x007D, stored low byte first: 0x7D at byte 46 and 0 at byte 47. The saved pattern had
  // 0x74 and 0x75 there, so a slot copied without the refill fails the comparison.
  const u16 refilled = 100 + 10 * 2 + 5;
  want[8 * 5 + 6] = refilled & 0xFF;
  want[8 * 5 + 7] = refilled >> 8;
  EXPECT_EQ(std::vector<u8>(ps1_ptr<u8>(P + 0x4F4), ps1_ptr<u8>(P + 0x4F4) + 256), want);
}

TEST_F(PlayerReset, TheBlockCopyMovesWholeThirtyTwoByteBlocksAndAtLeastOne) {
  constexpr Ps1Address kFrom = 0x80120000, kTo = 0x80121000;
  // A count of 0 or below still moves one block, so a caller cannot pass 0 to mean no copy. The
  // result is in bytes: a count of 3 returns 96.
  struct Case {
    i32 count, blocks;
  } cases[] = {{0, 1}, {1, 1}, {3, 3}, {-2, 1}};
  for (const Case& c : cases) {
    for (u32 i = 0; i < 256; ++i) {
      // The source is nonzero at every offset checked, so a zero in the target just past the last
      // block means that byte was not written.
      ps1_w8(kFrom + i, static_cast<u8>(i + 1));
      ps1_w8(kTo + i, 0);
    }
    EXPECT_EQ(func_800176DC(kFrom, kTo, c.count), 32 * c.blocks) << c.count;
    const u32 n = 32 * static_cast<u32>(c.blocks);
    EXPECT_EQ(std::memcmp(ps1_to_host(kTo), ps1_to_host(kFrom), n), 0) << c.count;
    EXPECT_EQ(ps1_r8(kTo + n), 0) << "nothing past the last block: " << c.count;
  }
}

TEST_F(PlayerReset, ASpawnPointPlacesTheRecordAndAHeldRecordsSavedBlockToo) {
  StageChangeRequest& at = stage_change_request();
  at.x = 300;
  at.y = -40;
  at.z = -1200;
  at.heading = 3072;
  // Two independent choices are crossed here: airborne is cleared only when the argument is 1, and
  // the saved block moves only in mode 3. The other rows must leave the saved position at its
  // marker, 77.
  struct Case {
    u8 mode;
    i32 clear_airborne;
    u8 want_airborne;
    bool saved_moved;
  } cases[] = {{1, 1, 0, false}, {1, 0, 1, false}, {3, 0, 1, true}, {0, 1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode) * 10 + c.clear_airborne);
    std::memset(ps1_to_host(P), 0, kPlayerRecordSize);
    PlayerRecord& p = player();
    p.mode = c.mode;
    p.airborne = 1;
    // A marker in an angle the spawn point does not supply. In mode 3 it must turn up in
    // saved_angle[0], which shows that the saved angles take more than the heading.
    p.angle[0] = 5;
    p.saved_pos[0] = 77;
    EXPECT_EQ(Player_place_at_spawn(P, kStageChangeRequestAddr, c.clear_airborne), P);
    const i16 want[3] = {300, -40, -1200};
    for (u32 a = 0; a < 3; ++a) {
      EXPECT_EQ(p.pos[a], want[a]);
      // Previous and current positions are set alike, so the jump to the spawn point does not read
      // as movement between two frames. The fixed-point copies hold the whole units in their upper
      // 16 bits.
      EXPECT_EQ(p.prev_pos[a], want[a]);
      EXPECT_EQ(p.pos_fx[a], c_sll(want[a], 16));
      EXPECT_EQ(p.prev_pos_fx[a], c_sll(want[a], 16));
    }
    EXPECT_EQ(p.angle[1], 3072);
    EXPECT_EQ(p.prev_angle[1], 3072);
    EXPECT_EQ(p.airborne, c.want_airborne);
    if (c.saved_moved) {
      EXPECT_EQ(p.saved_pos[0], 300);
      EXPECT_EQ(p.saved_pos[2], -1200);
      EXPECT_EQ(p.saved_pos_fx[1], -40 << 16);
      EXPECT_EQ(p.saved_angle[0], 5);
      EXPECT_EQ(p.saved_angle[1], 3072);
    } else {
      EXPECT_EQ(p.saved_pos[0], 77);
      EXPECT_EQ(p.saved_angle[1], 0);
    }
  }
}

TEST_F(PlayerReset, TheHoldIsDoneOnceTheRecordIdlesAndThenQuietsItsVoices) {
  // Done (1) is expected for a record that is not live, one already in mode 3, one standing
  // without a weapon action, or one aiming with variant 1. Every other row gives 0, and the ledge
  // row also has its phase moved from 2 to 6, so the caller has to ask again on a later frame.
  struct Case {
    const char* what;
    u8 flags, mode, action, phase, weapon_action, variant;
    i32 want;
    u8 want_phase;
  } cases[] = {
      {"standing", 1, 1, 0, 0, 0, 0, 1, 0},
      {"standing with a weapon action", 1, 1, 0, 0, 0x80, 0, 0, 0},
      {"aiming", 1, 1, 14, 0, 0, 0, 0, 0},
      {"aiming on the boat ride", 1, 1, 14, 0, 0, 1, 1, 0},
      {"running", 1, 1, 2, 3, 0, 0, 0, 3},
      {"hanging at a ledge: sent to the drop", 1, 1, 13, 2, 0, 0, 0, 6},
      {"climbing a ledge", 1, 1, 13, 3, 0, 0, 0, 3},
      {"already held", 1, 3, 1, 0, 0x80, 0, 1, 0},
      {"in the mode init", 1, 0, 0, 0, 0, 0, 0, 0},
      {"dead", 1, 2, 0, 0, 0, 0, 0, 0},
      {"not live", 0, 1, 2, 3, 0, 0, 1, 3},
  };
  pc_snd_observe_calls(note_key_off);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(ps1_to_host(P), 0, kPlayerRecordSize);
    PlayerRecord& p = player();
    p.flags = c.flags;
    p.mode = c.mode;
    p.state = c.action;
    p.step = c.phase;
    p.weapon_action = c.weapon_action;
    p.turn_speed = 40;
    p.control_flags = 0x20;
    ps1_w8(kGameStateBlockAddr + 0x83, c.variant);
    g_keyed_off.clear();
    EXPECT_EQ(func_80042238(P), c.want);
    // 0x20 was set beforehand and must survive; the call adds 0x40 even when the hold is not yet
    // done.
    EXPECT_EQ(p.control_flags, 0x60) << "input off at every call";
    EXPECT_EQ(p.no_hit, 255);
    EXPECT_EQ(p.step, c.want_phase);
    EXPECT_EQ(p.turn_speed, c.want ? 0 : 40);
    // The turn is stopped and the two voices are keyed off only on a result of 1. While the hold
    // is pending, the turn speed stays 40 and no key-off is seen.
    EXPECT_EQ(g_keyed_off, (c.want ? std::vector<i32>{22, 23} : std::vector<i32>{}));
  }
  // The sound layer keeps the function pointer after the test ends, so it is taken off again to
  // stop later calls from adding to the list.
  pc_snd_observe_calls(nullptr);
}

TEST_F(PlayerReset, TheReleaseClearsTheHoldAndGivesInputBackOrLetsTheHeldModeEndItself) {
  // In mode 3 the state becomes 3 and the control bits stay 0xE0. In mode 1 the state is kept and
  // control goes from 0xE0 to 0x08, live or not; flags and enable are raised to 3 only for a live
  // record.
  struct Case {
    const char* what;
    u8 flags, mode;
    u8 want_flags, want_state, want_control;
  } cases[] = {
      {"in play", 1, 1, 3, 0x22, 0x08},
      {"held by the scene", 1, 3, 3, 3, 0xE0},  // mode 3's state 3 returns to play by itself
      {"not live", 0, 1, 0, 0x22, 0x08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(ps1_to_host(P), kJunk, kPlayerRecordSize);
    PlayerRecord& p = player();
    p.flags = c.flags;
    p.enable = 0;
    p.mode = c.mode;
    p.state = 0x22;
    p.control_flags = 0xE0;
    func_80042314(P);
    EXPECT_EQ(p.flags, c.want_flags);
    EXPECT_EQ(p.enable, c.flags ? 3 : 0);
    EXPECT_EQ(p.state, c.want_state);
    EXPECT_EQ(p.control_flags, c.want_control);
    EXPECT_EQ(ps1_r16(P + 0x168), 0u) << "texture cells";
    EXPECT_EQ(p.hit_side, 0);
    EXPECT_EQ(p.no_hit, 0);
    EXPECT_EQ(p.blink_frames, 0);
    EXPECT_EQ(p.stagger, 0);
    // Sixteen bytes, 0x188-0x197, are cleared; the junk expected at 0x198 marks the end of the
    // range.
    for (u32 off = 0x188; off < 0x198; ++off) EXPECT_EQ(byte(off), 0) << "hit word and source: " << off;
    EXPECT_EQ(byte(0x198), kJunk);
    EXPECT_EQ(p.hit_state, static_cast<i8>(kJunk)) << "the blink state is left alone";
  }
}

TEST_F(PlayerReset, ResumedSoundsAreTheDashLoopAndTheSustainedSpecialWeaponAtItsMuzzle) {
  // The dash loop needs action 3 with phase 4. The weapon sound needs bit 0x40 without 0x80,
  // sub-state 2 and a weapon that has a loop: 0x47 passes, 0xC0 does not, and weapon 5 gives
  // nothing. When both apply, the dash loop is queued first.
  struct Case {
    u8 action, phase, weapon_action, sub_state;
    i8 special;
    std::vector<i32> want;
  } cases[] = {
      {3, 4, 0, 0, 0, {140}},           {3, 3, 0, 0, 0, {}},     {0, 4, 0, 0, 0, {}},
      {0, 0, 0x40, 2, 4, {291}},        {0, 0, 0x47, 2, 7, {299}}, {0, 0, 0x40, 2, 12, {308}},
      {0, 0, 0x40, 2, 13, {310}},       {0, 0, 0x40, 2, 5, {}},  {0, 0, 0x40, 1, 4, {}},
      {0, 0, 0xC0, 2, 4, {}},           {0, 0, 0x80, 2, 4, {}},  {3, 4, 0x40, 2, 13, {140, 310}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.action) << "/" << int(c.phase) << " " << int(c.weapon_action) << " "
                                    << int(c.sub_state) << " w" << int(c.special));
    std::memset(ps1_to_host(P), 0, kPlayerRecordSize);
    PlayerRecord& p = player();
    p.state = c.action;
    p.step = c.phase;
    p.weapon_action = c.weapon_action;
    p.weapon_sub_state = c.sub_state;
    p.special_weapon = c.special;
    p.joint_pos[4][0] = 12;
    p.joint_pos[4][1] = -34;
    p.joint_pos[4][2] = 56;
    kit_sound_queue_reset();
    Player_resume_sounds(P);
    EXPECT_EQ(kit_sound_queue_ids(), c.want);
    // Ids above 200 are the weapon loops; 140, the dash loop, skips the position check. The weapon
    // comes last in the queue, so its command is the one just before the write pointer.
    if (!c.want.empty() && c.want.back() > 200) {
      const SoundCommand& cmd = ps1_rec<SoundCommand>(ps1_r32(kSoundCommandWritePtr) - sizeof(SoundCommand));
      EXPECT_EQ(cmd.kind, 1) << "positional";
      // x sits in the low half and y in the high half: 12 and -34, which is 0xFFDE. z follows in
      // b.
      EXPECT_EQ(cmd.a, static_cast<i32>(12u | 0xFFDEu << 16));
      EXPECT_EQ(cmd.b, 56);
    }
  }
}

}  // namespace
