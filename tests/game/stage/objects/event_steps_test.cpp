// The town event objects' frame routine and tests on stages 05, 08, 10 and
// 19: the contact request and near-object sphere that make the object solid
// and usable, its mode run, whether the player stands in front of it facing
// it, and the event its bits choose when he selects it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/stage/objects/event_steps.h"
#include "game/stages/st05/st05.h"
#include "game/stages/st08/st08.h"
#include "game/stages/st10/st10.h"
#include "game/stages/st19/st19.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address P = kPlayerRecordAddr;
constexpr u8 kKind = 0x12;

struct EventOverlay {
  u32 stage;
  Ps1Address modes;
  StgRoutine* frame;
  i32 (*reach)(Ps1Address, i32);
  StgRoutine* react;
};
const EventOverlay kOverlays[] = {
    {0x05, 0x80137658, &st05::Stg_step_and_queue_near_entry, &st05::Stg_player_in_reach, &st05::Stg_selected_react},
    {0x08, 0x80114128, &st08::Stg_step_and_queue_near_entry, &st08::Stg_player_in_reach, &st08::Stg_selected_react},
    {0x10, 0x80114914, &st10::Stg_step_and_queue_near_entry, &st10::Stg_player_in_reach, &st10::Stg_selected_react},
    {0x19, 0x80118258, &st19::Stg_step_and_queue_near_entry, &st19::Stg_player_in_reach, &st19::Stg_selected_react},
};

// What the mode routine saw: the record and its hit word at the call.
std::vector<std::string> g_runs;
i32 mode_run(Ps1Address r) {
  char b[48];
  std::snprintf(b, sizeof b, "%08X hit %08X", r, ps1_r32(r + EventObject::kHitWord));
  g_runs.push_back(b);
  return 0;
}
constexpr u32 kModeRun = 0x80040030;

class EventStepsTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    rows_.add(kModeRun, &mode_run, "mode_run");
    rows_.install();
    g_runs.clear();
    kit_player(0, -1, 0);
  }
  KitRows rows_;

  static Ps1Address event_object(u8 subtype, i16 x, i16 y, i16 z) {
    const Ps1Address at = kPoolE0.first + 4 * kPoolE0.size;
    const u8 id = ps1_r8(at + 1);
    std::memset(ps1_to_host(at), 0, kPoolE0.size);
    ps1_w8(at + 1, id);
    const Ps1Address r = kit_place(kPoolE0, 4, 3, kKind);
    ps1_w8(r + kRecSubtype, subtype);
    ps1_store<i16>(r + 0x38, x);
    ps1_store<i16>(r + 0x3A, y);
    ps1_store<i16>(r + 0x3C, z);
    return r;
  }
};

TEST_F(EventStepsTest, FrameRoutineQueuesItsContactAndSphereAroundItsModeRun) {
  for (const EventOverlay& o : kOverlays) {
    SCOPED_TRACE(o.stage);
    kit_stage(o.stage, 0);
    kit_words(o.modes, {kModeRun, kModeRun});
    const Ps1Address r = event_object(1, 300, -1, 500);
    ps1_w8(r + kRecMode, 1);
    ps1_w32(r + EventObject::kHitWord, 0x04000000);  // what last frame's pass left
    Nearobj_state_clear();
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
    g_runs.clear();
    o.frame(r);
    char want[48];
    std::snprintf(want, sizeof want, "%08X hit 04000000", r);
    EXPECT_EQ(g_runs, std::vector<std::string>{want});
    ASSERT_EQ(ps1_r32(kContactQueueWriteAddr), kContactQueueAddr + sizeof(ContactRequest));
    const ContactRequest& c = ps1_rec<ContactRequest>(kContactQueueAddr);
    EXPECT_EQ(c.source, r);
    EXPECT_EQ(c.type, 7);
    EXPECT_EQ(c.part, 0);
    EXPECT_EQ(c.value, 0);
    char sphere[32];
    std::snprintf(sphere, sizeof sphere, "8000/100 04000000 g%u", ps1_r8(r + 1));
    EXPECT_EQ(spheres(), std::vector<std::string>{sphere});
    const auto& e = ps1_rec<NearObjectEntry>(kNearObjectQueueAddr);
    EXPECT_EQ(e.centre[0], 300);
    EXPECT_EQ(e.centre[1], -81);
    EXPECT_EQ(e.centre[2], 500);
    EXPECT_EQ(e.link & 0x7FFFFF, (r + EventObject::kHitWord) & 0x7FFFFF);
    EXPECT_EQ(ps1_r32(r + EventObject::kHitWord), 0u);
  }
}

// Subtype s faces ((s x 1024) - 1024) AND 0xC00: 0 toward +x, 1 -z, 2 -x, 3 +z.
TEST_F(EventStepsTest, InReachNeedsThePlayerInFrontAndFacingTheObject) {
  struct Case {
    u8 subtype;
    i16 x, z, yaw;
    bool reach;
  };
  const Case cases[] = {
      {0, 300, 0, 1024, true},     {0, 300, 0, 3072, false},    {0, 300, 0, 1024 + 500, true},
      {0, 300, 0, 1024 + 520, false}, {0, 300, 0, 1024 - 500, true}, {0, 500, 300, 1024 - 353, true},
      {0, 500, 800, 1024, false},  {0, -300, 0, 3072, false},   {1, 0, -300, 2048, true},
      {1, 0, 300, 0, false},       {2, -300, 0, 3072, true},    {2, -300, 0, 1024, false},
      {3, 0, 300, 0, true},        {3, 0, 300, 2048, false},    {4, 300, 0, 1024, true},
      {5, 0, -300, 2048, true},
  };
  for (const EventOverlay& o : kOverlays) {
    kit_stage(o.stage, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "stage " << o.stage << " subtype " << int(c.subtype) << " at " << c.x << ","
                                      << c.z << " yaw " << c.yaw);
      const Ps1Address r = event_object(c.subtype, 0, -1, 0);
      kit_player(c.x, -1, c.z);
      ps1_store<i16>(P + 0x56, c.yaw);
      EXPECT_EQ(o.reach(r, static_cast<i32>(P)) != 0, c.reach);
    }
  }
}

TEST_F(EventStepsTest, SelectionChoosesTheEventByItsBitsAndLeavesTheWordSet) {
  struct Case {
    u8 bits, state, value;
  };
  const Case cases[] = {{0, 2, 204}, {1, 1, 202}, {2, 0, 203}, {3, 0, 203}, {0xFC, 2, 204}, {0xFD, 1, 202}};
  PlayerRecord& p = ps1_rec<PlayerRecord>(P);
  for (const EventOverlay& o : kOverlays) {
    kit_stage(o.stage, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "stage " << o.stage << " bits " << int(c.bits));
      const Ps1Address r = event_object(0, 0, -1, 0);
      ps1_w8(r + EventObject::kEventBits, c.bits);
      ps1_w8(r + kRecState, 9);
      ps1_w8(r + kRecSubStep, 9);
      p.reach_target = r + kPoolE0.size;  // another record
      EXPECT_EQ(o.react(r), 0);
      EXPECT_EQ(ps1_r8(r + kRecState), 9);
      EXPECT_EQ(ps1_r8(r + kRecSubStep), 9);
      p.reach_target = r;
      EXPECT_EQ(o.react(r), 1);
      EXPECT_EQ(ps1_r8(r + kRecState), c.state);
      EXPECT_EQ(ps1_r8(r + kRecSubStep), c.value);
      EXPECT_EQ(p.reach_target, r);
    }
  }
}

}  // namespace
