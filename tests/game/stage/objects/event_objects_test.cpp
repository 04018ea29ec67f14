// The event objects as the player meets them: walked up to, faced and used
// with the check button over real frames (the player's own step playing his
// actions' clips, his target seek, the class-0xE0 pool with the overlay's
// frame routine, the sphere pass, the main effect kinds), the windows of the TextAddressTable's texts closed as
// the text engine leaves them; struck; and left when the player is hurt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stages/st05/st05.h"
#include "game/stages/st08/st08.h"
#include "game/stages/st10/st10.h"
#include "game/stages/st19/st19.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/card_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address P = kPlayerRecordAddr;
constexpr u16 kCheckButton = 0x0080;
constexpr u8 kEventKind = 9;  // the class-0xE0 kind the stage's table gives it
constexpr Ps1Address kKindTable = 0x8017F000;
constexpr i16 kX = 1000, kY = -1, kZ = 1400;
// Subtype 3 fronts +z, where the player stands 128 away facing -z.
constexpr u8 kFrontsPlayer = 3;
constexpr u32 kTexts[] = {202, 203, 204, 205, 206, 207, 208, 220};

// One overlay's rows: its frame routine, the mode table's and the handlers.
struct EventOverlay {
  u32 stage;
  Ps1Address block;
  StgRoutine *frame, *modes[3], *message, *heal, *chance;
};
#define EVENT_OVERLAY(ns, stage, block)                                                                     \
  EventOverlay {                                                                                            \
    stage, block, &ns::Stg_step_and_queue_near_entry,                                                       \
        {&ns::Stg_event_object_init, &ns::Stg_event_object_wait_trigger, &ns::Stg_event_object_run},         \
        &ns::Stg_message_event_step, &ns::Stg_paid_heal_event_step, &ns::Stg_chance_event_step             \
  }
const EventOverlay kOverlays[] = {
    EVENT_OVERLAY(st05, 0x05, 0x80137658),
    EVENT_OVERLAY(st08, 0x08, 0x80114128),
    EVENT_OVERLAY(st10, 0x10, 0x80114914),
    EVENT_OVERLAY(st19, 0x19, 0x80118258),
};
#undef EVENT_OVERLAY
// Which handler serves a state: the stage data's choice.
enum Handler { kMessage, kHeal, kChance };

class EventObjects : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    text_windows();
    table_texts({202, 203, 204, 205, 206, 207, 208, 220});
    for (u32 n = 0; n < 30; ++n) ps1_store<i16>(kFadeStepTable + 2 * n, c_s16(8 * n));
    std::vector<KitPlayerClip> clips;
    for (u8 c : {0, 1, 2, 0x30, 0x31, 0x33, 0x35, 0x36}) clips.push_back(kit_player_clip(c, 6));
    stepped_player(clips, kX, -1, kZ + 128, 0, 40);
    ps1_w16(P + kPadMasksAt + 2 * 9, kCheckButton);
    game_block().money = 25;
    overlay(kOverlays[0], 1, {kMessage, kHeal, kChance, kChance});
    answer_ = 0;
    action_ = 0;
    open_frames_ = frame_ = 0;
    page_ = 0;
    shown_.clear();
    actions_.clear();
  }

 public:
  // Overlay `o` loaded in area `area` with its event-object block: the mode
  // table of its rows, the state table by `states`, the ReachBox, the
  // sparkle rows (x offsets 10, 20, 30, 40; their second halves junk).
  static void overlay(const EventOverlay& o, u32 area, std::array<Handler, 4> states) {
    kit_stage(o.stage, area);
    const stg::EventBlock k{o.block};
    for (u32 i = 0; i < 3; ++i) ps1_w32(k.modes() + 4 * i, game_fn_addr(o.modes[i]));
    for (u32 i = 0; i < 4; ++i)
      ps1_w32(k.states() + 4 * i, game_fn_addr(states[i] == kMessage ? o.message : states[i] == kHeal ? o.heal : o.chance));
    kit_words(k.reach(), {0x0028FFD8u, 0x0028FFD8u, 0x0064FF9Cu});
    for (u32 i = 0; i < 4; ++i) kit_words(k.sparkles() + 4 * i, {0x7FFF0000u | (10 * (i + 1))});
    ps1_w32(kScratchKindTableE0, kKindTable);
    ps1_w32(kKindTable + 4 * kEventKind, game_fn_addr(o.frame));
    ps1_w32(kStageModelEntryTableAddr, 0);
    for (u32 v = 0; v < 8; ++v) model_row(kEventKind, v, 0xE0);
    // The vanishing effect's boot data: its model kind by group, its models, growth rows.
    kit_words(kEffectModelKindBytesAddr, {0x80});
    for (u32 v = 0; v < 7; ++v) model_row(0x80, v);
    for (u32 g = 0; g < 7; ++g)
      for (u32 e = 0; e < 4; ++e) {
        ps1_store<i16>(kEffectGrowthRowsAddr + 16 * g + 4 * e, 60);
        ps1_store<i16>(kEffectGrowthRowsAddr + 16 * g + 4 * e + 2, -4);
      }
  }
  // An event object as the spawn list leaves it: event number n, subtype.
  static Ps1Address event(u8 n, u8 subtype = kFrontsPlayer, u32 slot = 0) {
    const Ps1Address r = kit_place(kPoolE0, slot, 1, kEventKind);
    auto& e = ps1_rec<EventObjectRecord>(r);
    std::memset(ps1_to_host(r + kRecMode), 0, 8);  // as a take leaves the head
    e.subtype = subtype;
    e.spawn[1] = n;
    e.pos[0] = kX;
    e.pos[1] = kY;
    e.pos[2] = kZ;
    return r;
  }
  static EventObjectRecord& rec(Ps1Address r) { return ps1_rec<EventObjectRecord>(r); }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(P); }
  static bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }

  // One play frame in the play step's order: the message request, the
  // pools, the player's own step, his target seek while he stands (the
  // check button held when `use`), the sphere pass, the main effect kinds,
  // the frees. Window 0 is closed after three frames open, a question with
  // answer `answer_`; what it showed and the player's actions are noted.
  void frame(bool use = false) {
    ps1_w16(P + kInputHeldAt, use ? kCheckButton : 0);
    Player_step_request();
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
    Actor_step_pool_E0();
    Actor_mode_step(P);
    if (player().mode == 1 && player().state == 0) Actor_seek_target(P);
    spheres_ = spheres();
    Nearobj_collide_pairs();
    Effect_step_main_pool();
    Pool_flush_pending_frees();
    ++frame_;
    if (player().state != action_) {
      action_ = player().state;
      actions_ += (actions_.empty() ? "" : " ") + std::to_string(action_);
    }
    const MessageWindow& w = message_window(0);
    if (!window0_open()) return;
    if (w.page != page_) {
      page_ = w.page;
      open_frames_ = 0;
      const u32 i = (w.page - kTableTexts) / 0x40;
      shown_ += (shown_.empty() ? "" : " ") + (i < 8 ? std::to_string(kTexts[i]) : std::string("?"));
    }
    if (++open_frames_ == 3) {
      const u32 i = (w.page - kTableTexts) / 0x40;
      if (i < 3)
        kit_text_answer(answer_);
      else
        kit_text_ack();
      page_ = 0;  // the same text may open again at once
    }
  }
  // Frames until the chance event is about to draw, then the draw's parity set.
  void draw_next(Ps1Address r, i32 parity) {
    for (int f = 0; f < 10 && rec(r).step != 1; ++f) frame();
    while (static_cast<i32>(rand_ahead() & 1) != parity) psyq_rand();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The player uses the object: the check button for a frame, then frames
  // until it waits again (at most 200).
  // `draw`, when 0 or 1, is the parity of the chance event's draw, set just
  // before it (the player's own step draws too).
  void use(Ps1Address r, i32 draw = -1) {
    shown_.clear();
    actions_.clear();
    action_ = player().state;
    frame(true);
    frame();
    EXPECT_EQ(rec(r).mode, 2) << "not picked";
    if (draw >= 0) draw_next(r, draw);
    for (int f = 0; f < 200 && rec(r).flags != 0 && rec(r).mode != 1; ++f) frame();
    frame();
  }

  u32 answer_ = 0;
  std::string shown_, actions_;
  u8 action_ = 0;
  u32 open_frames_ = 0, frame_ = 0;
  Ps1Address page_ = 0;
  std::vector<std::string> spheres_;
};

TEST_F(EventObjects, InitBindsAndFacesTheModelAndReadsTheFlagsKeptOnlyInStage05Area01) {
  struct Case {
    u32 stage, area;
    u32 flag;  // set before the spawn (0 none)
    bool freed;
    u8 bits, subtype;
  };
  // n = 5: flags 0x695, 0x696, 0x697; the first set one acts.
  const Case cases[] = {
      {0x05, 1, 0, false, 0, 1},      {0x05, 1, 0x695, true, 0, 1},  {0x05, 1, 0x696, false, 2, 5},
      {0x05, 1, 0x697, false, 1, 1},  {0x05, 0, 0x695, false, 0, 1}, {0x05, 2, 0x696, false, 0, 1},
      {0x08, 1, 0x697, false, 0, 1},  {0x19, 1, 0x695, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stage << "/" << c.area << " flag " << c.flag);
    TearDown();
    SetUp();
    overlay(c.stage == 5 ? kOverlays[0] : c.stage == 8 ? kOverlays[1] : kOverlays[3], c.area,
            {kMessage, kHeal, kChance, kChance});
    if (c.flag) func_8001DA8C(c.flag);
    if (c.flag == 0x696) func_8001DA8C(0x697);  // the opened form wins over a bought heal
    const Ps1Address r = event(5, 1);
    kit_words(r + 0x44, {0, 0x11, 0x22});
    ps1_w32(r + 0x08, 0xFFFFFFFFu);  // the spawn leaves mode 0; the rest is cleared
    ps1_w8(r + 0x08, 0);
    frame();
    if (c.freed) {
      EXPECT_FALSE(taken(kPoolE0, r));
      continue;
    }
    const EventObjectRecord& e = rec(r);
    EXPECT_EQ(e.flags, 7);
    EXPECT_EQ(e.mode, 1);
    EXPECT_EQ(e.state, 0);
    EXPECT_EQ(e.step, 0);
    EXPECT_EQ(e.spawn[0], c.bits);
    EXPECT_EQ(e.spawn[3], 40);
    EXPECT_EQ(e.subtype, c.subtype);
    EXPECT_EQ(e.model, model_of(kEventKind, c.subtype));
    EXPECT_EQ(e.colour, 0x808080u);
    EXPECT_EQ(static_cast<u32>(e.unk_10), kOverlays[c.stage == 5 ? 0 : c.stage == 8 ? 1 : 3].block + 0x1C);
    GteMatrix m{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
    RotMatrixY(1024, &m);
    EXPECT_EQ(std::memcmp(&e.matrix, &m, sizeof m), 0);
  }
}

// The player must stand within 511 of the object's front and face it within
// 511; a use then starts the event the event bits choose, a bit-29 hit only
// while he faces it, a bit-31 hit always.
TEST_F(EventObjects, TheFacingWindowsAndTheTriggerRules) {
  struct Case {
    i32 yaw, side;  // his yaw off the way back to the object (its way out turned); his x offset (128 ahead)
    bool use;
    u32 hit;
    u8 bits;
    const char* after;  // "mode/state/step msg bits"
  };
  const Case cases[] = {
      {0, 0, true, 0, 0, "2/2/0 204 0"},      {511, 0, true, 0, 0, "2/2/0 204 0"},
      {-511, 0, true, 0, 0, "2/2/0 204 0"},   {512, 0, true, 0, 0, "1/0/0 0 0"},
      {-512, 0, true, 0, 0, "1/0/0 0 0"},     {0, 100, true, 0, 0, "2/2/0 204 0"},
      {0, 170, true, 0, 0, "1/0/0 0 0"},      {0, 0, true, 0, 1, "2/1/0 202 1"},
      {0, 0, true, 0, 3, "2/0/0 203 3"},      {0, 0, false, 0x20000000, 0, "2/3/0 0 0"},
      {1024, 0, false, 0x20000000, 0, "1/0/0 0 0"},
      {1024, 0, false, 0x80000000, 0, "2/3/30 0 8"},
      // Every rule that fires sets mode 2; the last one's state and step stand.
      {0, 0, true, 0x20000000, 0, "2/3/0 204 0"},     {0, 0, true, 0xA0000000, 0, "2/3/30 204 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " side " << c.side << " use " << c.use << " hit "
                                    << c.hit << " bits " << int(c.bits));
    TearDown();
    SetUp();
    overlay(kOverlays[0], 0, {kMessage, kHeal, kChance, kChance});
    const Ps1Address r = event(2);
    frame();
    rec(r).spawn[0] = c.bits;
    // Placed in front, his yaw measured from the way back to the object.
    player().pos[0] = c_s16(kX + c.side);
    const i32 out = Bearing_between_svec(r + offsetof(EventObjectRecord, pos), P + offsetof(PlayerRecord, pos));
    player().angle[1] = c_s16(c_angle(out + 2048 + c.yaw));
    if (c.use) player().reach_target = r;
    rec(r).hit = c.hit;
    st05::Stg_step_and_queue_near_entry(r);
    const EventObjectRecord& e = rec(r);
    EXPECT_EQ(std::to_string(e.mode) + "/" + std::to_string(e.state) + "/" + std::to_string(e.step) + " " +
                  std::to_string(e.sub_step) + " " + std::to_string(e.spawn[0]),
              c.after);
  }
}

// The message and paid heal events from a use to the object waiting again:
// the texts shown, the player's actions, the money and life, and the heal's
// flag 0x683 + 4n (n = 2: 0x68B) kept only in stage 05 area 01.
TEST_F(EventObjects, MessageAndPaidHealRuns) {
  struct Case {
    Handler handler;
    u32 area, money, answer;
    const char *shown, *actions;
    u32 money_after, spent;
    i16 life;
    bool flag;
    u8 bits;
  };
  const Case cases[] = {
      {kMessage, 1, 25, 0, "204", "16 0", 25, 0, 40, false, 0},
      {kHeal, 1, 10, 0, "204 205 206 220", "16 17 20 19 0", 0, 10, 100, true, 1},
      {kHeal, 1, 25, 0, "204 205 206 220", "16 17 20 19 0", 15, 10, 100, true, 1},
      {kHeal, 0, 25, 0, "204 205 206 220", "16 17 20 19 0", 15, 10, 100, false, 1},
      {kHeal, 1, 9, 0, "204 207", "16 0", 9, 0, 40, false, 0},
      {kHeal, 1, 25, 1, "204", "16 0", 25, 0, 40, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.handler << " area " << c.area << " money " << c.money << " answer "
                                    << c.answer);
    TearDown();
    SetUp();
    overlay(kOverlays[0], c.area, {kMessage, kHeal, c.handler, kChance});
    game_block().money = c.money;
    answer_ = c.answer;
    const Ps1Address r = event(2);
    frame();
    use(r);
    EXPECT_EQ(shown_, c.shown);
    EXPECT_EQ(actions_, c.actions);
    EXPECT_EQ(game_block().money, c.money_after);
    EXPECT_EQ(ps1_r32(kGameStateBlockAddr + 0x20), c.spent);
    EXPECT_EQ(ps1_r32(kGameStateBlockAddr + 0x24), 0u);
    EXPECT_EQ(player().life, c.life);
    EXPECT_EQ(Sce_flag_test(0x68B), c.flag ? 1 : 0);
    for (u32 f = 0x681; f < 0x6A0; ++f)
      if (f != 0x68B) EXPECT_EQ(Sce_flag_test(f), 0) << f;
    EXPECT_EQ(rec(r).spawn[0], c.bits);
    EXPECT_EQ(rec(r).mode, 1);
    EXPECT_EQ(rec(r).state, 0);
    EXPECT_EQ(rec(r).step, 0);
    EXPECT_EQ(player().reach_target, 0u);
    EXPECT_EQ(player().control_flags & PlayerControl::kNoInput, 0);
  }
}

// The chance event by the draw: an even one heals for free (and darkens by
// step 0), an odd one opens the object with nine sparkles four frames apart
// and message 208; used again, the opened object vanishes with its effect,
// darkens by step 1 and steps the 0x220/0x221 counter, selecting 0x2E0 at
// its wrap. Flags 0x682 + 4n and 0x681 + 4n only in stage 05 area 01.
TEST_F(EventObjects, ChanceEventsByTheDraw) {
  for (const u32 area : {1u, 0u}) {
    SCOPED_TRACE(area);
    TearDown();
    SetUp();
    overlay(kOverlays[0], area, {kChance, kHeal, kChance, kChance});  // the opened form's state too
    const Ps1Address r = event(2);
    frame();
    // An even draw: the free heal.
    use(r, 0);
    EXPECT_EQ(shown_, "205 206 220");
    EXPECT_EQ(actions_, "16 20 19 16");
    frames(8);  // his phase-2 stand-up ends
    EXPECT_EQ(player().state, 0);
    EXPECT_EQ(player().life, 100);
    EXPECT_EQ(ps1_load<i16>(kLightLevelAddr), 0);
    EXPECT_EQ(rec(r).spawn[0], 0);
    EXPECT_EQ(game_block().money, 25u);
    // An odd draw: the opening.
    player().life = 40;
    kit_take_sounds();
    std::vector<u32> sparkle_frames;
    const auto sparkles = [] {
      u32 n = 0;
      for (const std::string& fx : kit_live_effects()) n += fx.rfind("11/3 ", 0) == 0 ? 1 : 0;
      return n;
    };
    shown_.clear();
    actions_.clear();
    frame(true);
    frame();
    draw_next(r, 1);
    for (int f = 0; f < 120 && rec(r).mode != 1; ++f) {
      const u32 before = sparkles();
      frame();
      if (sparkles() > before) sparkle_frames.push_back(frame_);
    }
    ASSERT_EQ(sparkle_frames.size(), 9u);
    for (u32 i = 1; i < 9; ++i) EXPECT_EQ(sparkle_frames[i] - sparkle_frames[i - 1], 4u) << i;
    EXPECT_EQ(kit_live_effects()[0], "11/3 f1 @1040,-201,1400");  // row 3's x offset, 200 up
    EXPECT_EQ(ps1_r32(kEffectBank0.first + 0x0C), 0x08140000u);
    EXPECT_EQ(ps1_r8(kEffectBank0.first + 0x09), 4);
    EXPECT_EQ(shown_, "208");
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundEventOpen});
    EXPECT_EQ(rec(r).subtype, kFrontsPlayer + 4);
    EXPECT_EQ(rec(r).model, model_of(kEventKind, kFrontsPlayer + 4));
    EXPECT_EQ(rec(r).spawn[0], EventBits::kPrizePending);
    EXPECT_EQ(player().life, 40);
    EXPECT_EQ(Sce_flag_test(0x68A), area == 1 ? 1 : 0);
    EXPECT_EQ(player().state, 16);
    EXPECT_EQ(player().step, 3);  // phase 2 given; his own step has started the stand-up
    for (u32 i = 0; i < kEffectSlots; ++i) {  // the sparkles' own kind is not stepped here: they go
      const Ps1Address fx = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
      if (ps1_r8(fx) & 1) func_80031988(fx);
    }
    Pool_flush_pending_frees();
    frames(8);  // his phase-2 stand-up ends
    // Used again: the vanishing, the counter at 3 wrapping.
    func_8001DA8C(kEventCounterLow);
    func_8001DA8C(kEventCounterHigh);
    func_8001DA8C(0x2E5);
    const u32 draws = psyq_rand_calls();
    frame(true);
    for (int f = 0; f < 10 && rec(r).step != 31; ++f) frame();
    EXPECT_EQ(draws_since(draws), 0u);
    ASSERT_EQ(kit_live_effects().size(), 1u);
    EXPECT_EQ(kit_live_effects()[0].substr(0, 7), "128/65 ");
    EXPECT_EQ(rec(r).flags & 2, 0);
    EXPECT_EQ(ps1_load<i16>(kLightLevelAddr), 8);
    EXPECT_EQ(Sce_flag_test(kEventCounterLow) + Sce_flag_test(kEventCounterHigh), 0);
    for (u32 f = 0x2E0; f < 0x2EC; ++f) EXPECT_EQ(Sce_flag_test(f), f == 0x2E0 ? 1 : 0) << f;
    EXPECT_EQ(Sce_flag_test(0x689), area == 1 ? 1 : 0);
    for (int f = 0; f < 400 && taken(kPoolE0, r); ++f) frame();
    EXPECT_FALSE(taken(kPoolE0, r));
    EXPECT_EQ(kit_live_effects().size(), 0u);
    EXPECT_EQ(player().reach_target, 0u);
    EXPECT_EQ(player().control_flags & PlayerControl::kNoInput, 0);
    // Spawned again: gone for good only where the flags are kept.
    const Ps1Address again = event(2);
    frame();
    EXPECT_EQ(taken(kPoolE0, again), area == 0);
  }
}

// A strike with bit 31 runs the vanishing at once: the player is not held,
// not freed and keeps his selection; the counter does not move.
TEST_F(EventObjects, AStrikeWithBit31VanishesWithoutTheCounterOrThePlayer) {
  const Ps1Address r = event(2);
  frame();
  fill_effect_pool(0);
  player().angle[1] = 1024;  // looking away
  player().control_flags = 0;
  actions_.clear();
  rec(r).hit = 0x80000010;
  frames(3);  // no free slot: it tries each frame
  EXPECT_EQ(rec(r).step, 30);
  for (u32 i = 0; i < kEffectSlots; ++i)
    func_80031988((i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size);
  Pool_flush_pending_frees();
  frame();
  EXPECT_EQ(kit_live_effects(), std::vector<std::string>{"128/65 f7 @1000,-101,1400"});  // as its start leaves it
  EXPECT_EQ(rec(r).spawn[0], EventBits::kStruck | EventBits::kSpent);
  for (int f = 0; f < 400 && taken(kPoolE0, r); ++f) frame();
  EXPECT_FALSE(taken(kPoolE0, r));
  EXPECT_EQ(Sce_flag_test(kEventCounterLow) + Sce_flag_test(kEventCounterHigh), 0);
  EXPECT_EQ(Sce_flag_test(0x689), 1);
  EXPECT_EQ(actions_, "");  // never stilled, never given the stand-up
}

// Hurt or knocked down during an event, the player ends it at once: windows
// closed, selection cleared, the object waiting again (the chance event also
// lets go of his input, and a spent object is freed).
TEST_F(EventObjects, AHurtPlayerAbandonsEachEvent) {
  struct Case {
    Handler handler;
    u8 bits;
    u8 at_step;  // run until this step, then hurt him
    u8 action;
  };
  const Case cases[] = {
      {kMessage, 0, 2, 11}, {kHeal, 0, 2, 12}, {kHeal, 0, 6, 11}, {kChance, 0, 0, 12}, {kChance, 0, 12, 11},
      {kChance, EventBits::kPrizePending, 31, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.handler << " step " << int(c.at_step) << " action " << int(c.action));
    TearDown();
    SetUp();
    overlay(kOverlays[0], 1, {c.handler, c.handler, c.handler, kChance});
    const Ps1Address r = event(2);
    frame();
    rec(r).spawn[0] = c.bits;
    frame(true);
    if (c.handler == kChance && c.at_step > 1) {
      frame();
      draw_next(r, 0);  // an even draw: the heal
    }
    if (c.at_step == 0) player().weapon_followup = 1;  // he waits in step 0
    frame();
    for (int f = 0; f < 100 && rec(r).step != c.at_step; ++f) frame();
    ASSERT_EQ(rec(r).step, c.at_step);
    ps1_w32(kTextStatusWord, TextStatus::kAnyOpen | TextStatus::open_bit(0) | TextStatus::open_bit(2));
    message_window(2).flags = TextFlag::kOpen;
    player().state = c.action;
    st05::Stg_step_and_queue_near_entry(r);  // the object's frame sees it before his own step
    Pool_flush_pending_frees();
    EXPECT_EQ(ps1_r32(kTextStatusWord) & (TextStatus::kAnyOpen | TextStatus::open_bit(0) | TextStatus::open_bit(2)), 0u);
    EXPECT_EQ(message_window(2).flags, 0);
    EXPECT_EQ(player().reach_target, 0u);
    EXPECT_EQ(ps1_r16(r + kRecMode), 1);
    EXPECT_EQ(rec(r).step, 0);
    if (c.handler == kChance) EXPECT_EQ(player().control_flags & PlayerControl::kNoInput, 0);
    EXPECT_EQ(taken(kPoolE0, r), c.at_step != 31);
  }
}

// The chance event holds the player's input at once but waits while his
// weapon action runs.
TEST_F(EventObjects, TheChanceEventWaitsForTheWeaponAction) {
  const Ps1Address r = event(2);
  frame();
  frame(true);
  player().weapon_followup = 1;
  frames(3);
  EXPECT_EQ(rec(r).step, 0);
  EXPECT_NE(player().control_flags & PlayerControl::kNoInput, 0);
  EXPECT_NE(player().state, 16);
  player().weapon_followup = 0;
  frame();
  EXPECT_EQ(rec(r).step, 1);
  EXPECT_EQ(player().state, 16);
}

TEST_F(EventObjects, TheFlagRoutines) {
  // The counter 0, 1, 2, 3, 0: the group flag 0x2E0 chosen at the wrap.
  func_8001DA8C(0x2E7);
  std::string seen;
  for (int i = 0; i < 5; ++i) {
    st05::Stg_flags_220_advance();
    seen += std::to_string(Sce_flag_test(kEventCounterHigh) * 2 + Sce_flag_test(kEventCounterLow)) +
            (Sce_flag_test(0x2E0) ? "w " : " ");
  }
  EXPECT_EQ(seen, "1 2 3 0w 1w ");
  EXPECT_EQ(Sce_flag_test(0x2E7), 0);
  // Flag 0x681 + 4a + b from two bytes, only in stage 05 area 01.
  struct Case {
    u32 stage, area;
    i32 a, b;
    u32 flag;
  };
  for (const Case& c : {Case{5, 1, 3, 2, 0x681 + 14}, Case{5, 1, 0x101, 0x100, 0x685}, Case{5, 2, 3, 2, 0},
                        Case{0x19, 1, 3, 2, 0}}) {
    SCOPED_TRACE(testing::Message() << c.stage << "/" << c.area << " " << c.a << " " << c.b);
    for (u32 f = 0x681; f < 0x700; ++f) Sce_flag_clear(f);
    kit_stage(c.stage, c.area);
    st05::Stg_flag_681_set(c.a, c.b);
    for (u32 f = 0x681; f < 0x700; ++f) EXPECT_EQ(Sce_flag_test(f), f == c.flag ? 1 : 0) << f;
  }
}

// Every overlay's rows read its own block: the ReachBox, the state table and
// the sparkle row (only its first i16); stage 10's copy through its own
// facing and selection tests.
TEST_F(EventObjects, EveryOverlayRunsItsOwnBlock) {
  for (const EventOverlay& o : kOverlays) {
    SCOPED_TRACE(o.stage);
    TearDown();
    SetUp();
    overlay(o, 0, {kMessage, kMessage, kHeal, kChance});
    const Ps1Address r = event(2, 1);  // fronts -x: the player is not in front
    frame();
    EXPECT_EQ(static_cast<u32>(rec(r).unk_10), o.block + 0x1C);
    frame(true);
    frames(3);
    EXPECT_EQ(rec(r).mode, 1);
    rec(r).subtype = kFrontsPlayer;
    rec(r).spawn[0] = EventBits::kHealBought;
    use(r);
    EXPECT_EQ(shown_, "202");
    // A strike takes the chance state (3) to the vanishing.
    rec(r).hit = 0x80000000u;
    frame();
    frame();
    ASSERT_FALSE(kit_live_effects().empty());
    EXPECT_EQ(kit_live_effects()[0].substr(0, 7), "128/65 ");
  }
}

}  // namespace
