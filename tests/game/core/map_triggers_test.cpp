// Map triggers on a small synthetic area: the player record at its console
// address, the area's exit rows as stage data lays them, a trigger part in the
// area's map, and the stage-change request after.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/map_kit.h"

namespace {

constexpr Ps1Address kExits = 0x80150000;
constexpr Ps1Address kPlayer = kPlayerRecordAddr;
constexpr Ps1Address kPackList = 0x80151000;

class MapTriggersTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    stand_ins_reset();
    game_block().state = kStatePlay;  // messages are posted only in play
    ps1_w32(kScratchExitTable, kExits);
    ps1_w16(kExits, 0xFFFF);
    auto& p = player();
    p.pos[0] = 1000;
    p.pos[1] = -40;
    p.pos[2] = 2000;
    p.angle[1] = 777;
    p.pad_masks[9] = 0x0040;
    p.input[1] = 0x0040;
    p.collision_vec = 0x80170000;
    // Stage 7's sound pack list: a stage pack other than the loaded one, whose
    // file a change seeks ahead to.
    ps1_w32(kStageSoundPackLists + 4 * 7, kPackList);
    ps1_w16(kPackList, 40);
    DiscFileTable::file(40).first_sector = 1234;
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
  }
  // A seek to the target stage's pack file is queued.
  bool seek_queued() {
    const auto& r = ps1_rec<DiscRequest>(kDiscQueueAddr);
    return ps1_r32(kDiscQueueWritePtr) > kDiscQueueAddr && r.type == kDiscSeek && r.word2 == 1234;
  }
  PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayer); }
  StageChangeRequest& req() { return stage_change_request(); }
  SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  // One trigger part over the whole 16 x 16 grid, its point (1024, -64,
  // 2048). The lookup gives the record's own heading as the facing.
  void trigger(u16 opcode, u16 parameter = 0, std::optional<i16> facing = {}) {
    KitMap map(16, 16);
    for (u32 z = 0; z < 16; ++z)
      for (u32 x = 0; x < 16; ++x) map.cell(x, z, 1);
    map.tile(1, 1024, -64, 2048, {{-6000, 6000, -6000, 6000, {{-1000, 1000, c_u16(opcode << 8), parameter}}}});
    if (facing) player().angle[1] = *facing;
  }
  // Exit row i for the trigger point (1024, -64, 2048).
  AreaExitRecord& row(u32 i, i16 facing = 0, i16 lock = 0, i16 scene = 0) {
    auto& r = ps1_rec<AreaExitRecord>(kExits + 24 * i);
    r = AreaExitRecord{lock, scene, 55, 7, 3, 1024, -64, 2048, facing, -300, -20, 400, 1536};
    ps1_w16(kExits + 24 * (i + 1), 0xFFFF);
    return r;
  }
  std::string log() { return stand_in_log().joined(); }
  // The posted message request as message(requester,options,window,message), then dropped.
  std::string posted() {
    const PlayerMessageRequest q = player_message_request();
    Player_clear_request();
    if (q.pending == 0) return "";
    std::ostringstream s;
    s << "message(0x" << std::hex << std::uppercase << q.requester << std::dec << "," << int(q.options) << ","
      << int(q.window) << "," << int(q.message) << ")";
    return s.str();
  }
  bool request_clear() {
    const u8* b = static_cast<const u8*>(ps1_to_host(kStageChangeRequestAddr));
    for (u32 i = 0; i < sizeof(StageChangeRequest); ++i)
      if (b[i] != 0) return false;
    return true;
  }
};

TEST_F(MapTriggersTest, NoTriggerOrABusyPlayerGivesZero) {
  EXPECT_EQ(Stage_trigger_test(kPlayer), 0);
  EXPECT_EQ(log(), "");
  trigger(8);
  row(0);
  player().control_flags = 0x20;
  EXPECT_EQ(Stage_trigger_test(kPlayer), 0);
  trigger(101);  // opcodes above 100 come back at once
  EXPECT_EQ(Stage_trigger_test(kPlayer), 101);
  EXPECT_TRUE(request_clear());
}

TEST_F(MapTriggersTest, AMoveWithinTheStageKeepsTheOffsetFromTheRow) {
  trigger(1);
  EXPECT_EQ(Stage_trigger_test(kPlayer), 1);  // no row: nothing written
  EXPECT_TRUE(request_clear());
  row(0).x = 5;  // another point's row comes first
  row(1);
  player().pad_masks[9] = 0;  // no button needed
  EXPECT_EQ(Stage_trigger_test(kPlayer), 1);
  EXPECT_EQ(req().mode, kRequestMove);
  EXPECT_EQ(req().x, 1000 - 300 - 1024);
  EXPECT_EQ(req().y, -40);
  EXPECT_EQ(req().z, 2000 + 400 - 2048);
  EXPECT_EQ(req().heading, 777);
  EXPECT_EQ(req().target_stage, 7);
  EXPECT_EQ(req().target_area, 3);
  EXPECT_FALSE(seek_queued());
}

TEST_F(MapTriggersTest, APassageRequestsTheChangeUnlessLockedOrRefused) {
  trigger(8);
  row(0, 0, 4);
  req().place_flag = 9;
  EXPECT_EQ(Stage_trigger_test(kPlayer), 8);
  EXPECT_EQ(req().mode, kRequestChange);
  EXPECT_EQ(req().x, -300);
  EXPECT_EQ(req().y, -20);
  EXPECT_EQ(req().z, 400);
  EXPECT_EQ(req().dest_heading, 1536);
  EXPECT_EQ(req().heading, 1536);
  EXPECT_EQ(req().place_flag, 0);
  EXPECT_EQ(req().target_stage, 7);
  EXPECT_EQ(req().target_area, 3);
  EXPECT_EQ(req().fade_in, 2);
  EXPECT_EQ(req().fade_out, 21);
  EXPECT_TRUE(seek_queued());

  // Locked: the row's message once per test, no request.
  struct Case {
    u32 flag;       // set before the test (0: none)
    u32 silencer;   // set before the test (0: none)
    bool message;
  };
  const Case cases[] = {{2020, 0, true}, {2016, 0, true}, {2020, 1988, false}, {2020, 1984, false}, {2021, 0, false}};
  for (const Case& c : cases) {
    std::memset(ps1_to_host(kStoryFlagsAddr), 0, 256);
    std::memset(ps1_to_host(kStageChangeRequestAddr), 0, sizeof(StageChangeRequest));
    stand_ins_reset();
    trigger(8);
    func_8001DA8C(c.flag);
    if (c.silencer) func_8001DA8C(c.silencer);
    EXPECT_EQ(Stage_trigger_test(kPlayer), 8);
    const bool locked = c.flag != 2021;
    EXPECT_EQ(req().mode, locked ? 0 : kRequestChange) << c.flag;
    EXPECT_EQ(posted(), c.message ? "message(0x0,0,0,55)" : "") << c.flag;
  }

  // A refusing player: no button, a weapon action, a busy action or state.
  for (int refusal = 0; refusal < 4; ++refusal) {
    std::memset(ps1_to_host(kStageChangeRequestAddr), 0, sizeof(StageChangeRequest));
    std::memset(ps1_to_host(kStoryFlagsAddr), 0, 256);
    stand_ins_reset();
    trigger(8);
    player().pad_masks[9] = refusal == 0 ? 0x0080 : 0x0040;
    player().weapon_action = refusal == 1 ? 0x80 : 0;  // a normal weapon action runs
    player().reach_target = refusal == 2 ? 0x0403 : 0;
    player().state = refusal == 3 ? 2 : 4;
    EXPECT_EQ(Stage_trigger_test(kPlayer), 8);
    EXPECT_TRUE(request_clear()) << refusal;
  }
}

TEST_F(MapTriggersTest, RecordsAboveId15GetTheOpcodeAndCauseNothing) {
  const Ps1Address actor = kit_place(kPool20, 0, 1);
  ps1_w8(actor + 1, 0x20);
  auto& a = ps1_rec<ObjectRecord>(actor);
  trigger(8);
  row(0);
  EXPECT_EQ(Stage_trigger_test(actor), 8);
  EXPECT_TRUE(request_clear());
  a.id = 16;
  EXPECT_EQ(Stage_trigger_test(actor), 8);
  EXPECT_TRUE(request_clear());
  // Opcode 16 still pushes them along x while story flag 1551 is set.
  a.pos[0] = 100;
  a.pos_fx[0] = 100 << 16;
  trigger(16);
  EXPECT_EQ(Stage_trigger_test(actor), 16);
  EXPECT_EQ(a.pos[0], 100);
  func_8001DA8C(1551);
  EXPECT_EQ(Stage_trigger_test(actor), 16);
  EXPECT_EQ(a.pos[0], 108);
  EXPECT_EQ(a.pos_fx[0], 108 << 16);
  a.airborne = 1;
  EXPECT_EQ(Stage_trigger_test(actor), 16);
  EXPECT_EQ(a.pos[0], 108);
}

TEST_F(MapTriggersTest, AFacingPassageTakesTheRowWithinAnEighthAndItsSceneFirst) {
  row(0, 1024 + 513);  // beyond an eighth of a turn
  row(1, 1024 - 512, 0, 2).target_area = 9;
  trigger(4, 0, 1024);
  EXPECT_EQ(Stage_trigger_test(kPlayer), 4);
  EXPECT_EQ(scene().active, 1);
  EXPECT_EQ(scene().scene_id, 24);
  EXPECT_EQ(Sce_flag_test(40), 1);
  EXPECT_EQ(req().mode, 0);
  EXPECT_EQ(Stage_trigger_test(kPlayer), 4);  // the scene ran once: now the change
  EXPECT_EQ(req().mode, kRequestChange);
  EXPECT_EQ(req().target_area, 9);

  // Scene word 1 starts its transition only in sub-area 0 with flag 44.
  std::memset(ps1_to_host(kStageChangeRequestAddr), 0, sizeof(StageChangeRequest));
  row(0, 1024, 0, 1);
  func_8001DA8C(44);
  game_block().sub_area = 1;
  EXPECT_EQ(Stage_trigger_test(kPlayer), 4);
  EXPECT_EQ(req().mode, kRequestChange);
  std::memset(ps1_to_host(kStageChangeRequestAddr), 0, sizeof(StageChangeRequest));
  game_block().sub_area = 0;
  stand_ins_reset();
  scene() = {};
  trigger(4, 0, 1024);
  EXPECT_EQ(Stage_trigger_test(kPlayer), 4);
  EXPECT_EQ(req().mode, 0);
  EXPECT_EQ(scene().active, 1);
  EXPECT_EQ(scene().scene_id, 27);

  // Facings wrap: a row at 3,900 lies within an eighth of a trigger at 100.
  std::memset(ps1_to_host(kStageChangeRequestAddr), 0, sizeof(StageChangeRequest));
  row(0, 3900);
  trigger(5, 0, 100);
  EXPECT_EQ(Stage_trigger_test(kPlayer), 5);
  EXPECT_EQ(req().mode, kRequestChange);
}

TEST_F(MapTriggersTest, DoorsMatchTheFacingOrItsOppositeAndTheSideOfTheRow) {
  // (row facing, player x, z) -> the row is taken. Trigger at x 1024, z 2048.
  struct Case {
    i16 facing;
    i16 x, z;
    bool taken;
  };
  const Case cases[] = {
      {0, 1024, 2048, true},     {0, 1024, 2047, false},   // q 0: z >= trigger z
      {1024, 1025, 0, true},     {1024, 1023, 0, false},   // q 1: x >= trigger x
      {2048, 0, 2048, true},     {2048, 0, 2049, false},   // q 2: z <= trigger z (the opposite facing)
      {3072, 1024, 0, true},     {3072, 1025, 0, false},   // q 3: x <= trigger x
      {3584, 1024, 2048, true},  {3583, 1024, 2047, true}, // 3,583 + 512 = 4,095: q 3; 3,584: 4096 / 1024 = 4, q 0
      {-512, 0, 2048, true},     {-512, 0, 2047, false},   // (-512 + 512) / 1024 = 0: q 0
      {-1024, 0, 2048, true},    {-1024, 0, 2047, false},  // -512 / 1024 rounds toward zero: q 0, not 3
      {-1536, 0, 0, false},      {-1536, 5000, 5000, false}, // -1 mod 4 stays -1: no side
      {-3072, 5000, 5000, false},
  };
  for (const Case& c : cases) {
    std::memset(ps1_to_host(kStoryFlagsAddr), 0, 256);
    row(0, c.facing, 5);
    // The trigger faces the row or its opposite: bit 10 of (trigger + 512 - row) is clear.
    trigger(3, 0, c.facing);
    player().pos[0] = c.x;
    player().pos[2] = c.z;
    EXPECT_EQ(Stage_trigger_test(kPlayer), 3);
    EXPECT_EQ(Sce_flag_test(1969), c.taken ? 1 : 0) << c.facing << " " << c.x << "," << c.z;
  }
  // Exactly opposite facings match; a quarter turn does not.
  row(0, 0, 5);
  player().pos[0] = 1024;
  player().pos[2] = 4000;
  for (i16 trig : {2048, -2048, 1024, 511, 512}) {
    std::memset(ps1_to_host(kStoryFlagsAddr), 0, 256);
    trigger(3, 0, trig);
    Stage_trigger_test(kPlayer);
    EXPECT_EQ(Sce_flag_test(1969), (trig == 2048 || trig == -2048 || trig == 511) ? 1 : 0) << trig;
  }
}

TEST_F(MapTriggersTest, AKeyDoorWritesTheDoorAndHoldsTheWorld) {
  const Ps1Address npc = kit_place(kPool20, 3, 1, 0, 3);  // a live actor: mask 86 holds class 0x20
  row(0, 1024, static_cast<i16>(0x8006)).dest_heading = 3000;
  trigger(3, 0, 1024);
  player().pos[0] = 1500;
  req().mode = 0;
  EXPECT_EQ(Stage_trigger_test(kPlayer), 3);
  EXPECT_EQ(req().key_x, 1024);
  EXPECT_EQ(req().key_y, -64);
  EXPECT_EQ(req().key_z, 2048);
  EXPECT_EQ(req().key_facing, 1024);
  EXPECT_EQ(req().x, -300);
  EXPECT_EQ(req().z, 400);
  EXPECT_EQ(req().dest_heading, 3000);
  EXPECT_EQ(req().door_heading, 1024);
  EXPECT_EQ(req().heading, 3000);
  EXPECT_EQ(req().fade_in, 2);
  EXPECT_EQ(req().fade_out, 10);
  EXPECT_EQ(req().mode, 0);  // the door scene serves it
  EXPECT_EQ(Sce_flag_test(1968), 1);
  EXPECT_EQ(Sce_flag_test(1969), 0);
  EXPECT_EQ(ps1_r8(npc + 6), 0);  // operation 5 toggles the step and draw bits
  EXPECT_TRUE(seek_queued());

  // Lock 6 set: locked, with its message.
  std::memset(ps1_to_host(kStoryFlagsAddr), 0, 256);
  std::memset(ps1_to_host(kStageChangeRequestAddr), 0, sizeof(StageChangeRequest));
  stand_ins_reset();
  trigger(3, 0, 1024);
  func_8001DA8C(2016 + 6);
  EXPECT_EQ(Stage_trigger_test(kPlayer), 3);
  EXPECT_TRUE(request_clear());
  EXPECT_EQ(posted(), "message(0x0,0,0,55)");
}

TEST_F(MapTriggersTest, MessageAndEventOpcodes) {
  for (u32 i = 0; i < 0x80; ++i) ps1_w8(0x8008AA44 + i, static_cast<u8>(i + 1));
  const auto table = [](u32 at) { return static_cast<int>(at - 0x8008AA44 + 1); };
  struct Case {
    u16 op, param;
    u8 stage;
    u32 flag;  // set before (0: none)
    std::string message;  // "" for none
    u32 sets;             // story flag set after (0: none)
  };
  const Case cases[] = {
      {0x20, 0x13, 0, 0, "0," + std::to_string(table(0x8008AA58 + 0x20) + 3), 0},
      {0x55, 0x00, 0, 0, "0," + std::to_string(table(0x8008AA58 + 0x55)), 0},
      {0x62, 0x21, 0, 0, "16," + std::to_string(table(0x8008AA58 + 0x62) + 1), 0},
      {0x2C, 0x15, 0, 0, "0," + std::to_string(table(0x8008AA6C + 5)), 0},
      {0x2F, 0x02, 0, 0, "0," + std::to_string(table(0x8008AA44 + 2)), 0},
      {0x44, 0x00, 0, 0, "0," + std::to_string(table(0x8008AA50)), 0},
      {0x60, 0x03, 0, 0, "16," + std::to_string(table(0x8008AA70 + 3)), 0},
      {0x50, 0, 0, 0, "0,6", 0},
      {0x50, 1, 14, 0, "", 1544},
      {0x50, 1, 14, 30, "", 0},
      {0x50, 1, 3, 0, "", 1541},
      {0x50, 1, 3, 39, "", 0},
      {0x52, 1, 0, 0, "0,17", 0},
      {0x52, 1, 0, 73, "", 0},
      {0x52, 0, 0, 0, "0,12", 0},
      {0x52, 0, 0, 68, "", 0},
      {0x53, 0, 0, 86, "0,1", 0},
      {0x56, 0, 0, 0, "0,28", 0},
      {0x56, 1, 0, 0, "", 0},
      {0x51, 0, 0, 0, "", 0},
      {0x29, 0, 0, 0, "", 0},
  };
  for (const Case& c : cases) {
    std::memset(ps1_to_host(kStoryFlagsAddr), 0, 256);
    stand_ins_reset();
    game_block().stage = static_cast<i8>(c.stage);
    if (c.flag) func_8001DA8C(c.flag);
    trigger(c.op, c.param);
    EXPECT_EQ(Stage_trigger_test(kPlayer), c.op);
    // The case's "flags,message" posted by the player record in window 0.
    const std::string want = c.message.empty() ? "" : "message(0x800B51B0," + c.message.substr(0, c.message.find(',')) +
                                                          ",0," + c.message.substr(c.message.find(',') + 1) + ")";
    EXPECT_EQ(log() + posted(), want) << std::hex << c.op;
    if (c.sets) {
      EXPECT_EQ(Sce_flag_test(c.sets), 1) << std::hex << c.op;
    }
  }
  // Event bits: 0x53 with no message sets bit 0x40 of the game block's halfword; 0x54 a trigger bit.
  std::memset(ps1_to_host(kStoryFlagsAddr), 0, 256);
  trigger(0x53, 0);
  Stage_trigger_test(kPlayer);
  EXPECT_EQ(ps1_r16(0x800C1C8A), 0x40);
  trigger(0x54, 37);
  Stage_trigger_test(kPlayer);
  EXPECT_EQ(ps1_r32(kTriggerBitWordAddr), 1u << 5);
  // The event opcodes act only for a player who may use triggers.
  player().pad_masks[9] = 0;
  trigger(0x54, 3);
  Stage_trigger_test(kPlayer);
  EXPECT_EQ(ps1_r32(kTriggerBitWordAddr), 1u << 5);
}

TEST_F(MapTriggersTest, AnExitTableWithoutItsEndRowIsFatal) {
  for (Ps1Address a = 0x801FFF00; a < 0x80200000; a += 2) ps1_w16(a, 7);
  ps1_w32(kScratchExitTable, 0x801FFF00);
  trigger(8);
  EXPECT_DEATH(Stage_trigger_test(kPlayer), "the exit table at 0x801FFF00 has no end row before the end of RAM");
}

}  // namespace
