// The woods sub-gate field: the sub-gate entry scene's exchange with both
// answers (a refusal replays it with new actors until the pools are full),
// its skip to the hand-off into stage 3, the finish, the area steps and the
// area entry spawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/stages/st0c/st0c.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

// Runs the sub-gate entry scene, its finish and its hand-off against hand-laid memory, and checks
// the records, requests, sounds and messages they leave. The fixture lays the scene's state table
// and actor rows; kit() then starts the scene and supplies an answer to each exchange, and
// play_until steps frames until a condition holds. The gate is found through one global word, and
// its actors through four link words inside the gate's record. The last two tests play no scene:
// they call the area step functions directly and watch the step word, the class-0x20 pool and the
// story flags.
constexpr Ps1Address kGateWord = 0x801129A0;
constexpr Ps1Address kKeptRows = 0x8010BEDC, kCrowdRows = 0x8010BE8C;
constexpr u32 kScene = 30;
constexpr u32 kKeptKind = 0x50, kCrowdKind = 0x58;
constexpr Ps1Address kIdleObjectRow = 0x80008010, kObjectKinds = 0x80117000;

class Subgate : public ObjectTest {
 protected:
  // The base fixture must be set up first, since everything after it writes into the emulated
  // memory. The tables are laid before any test starts the scene, because the scene reads its
  // state functions and actor rows from them.
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x0C, 0, 0);
    kit_area_map(0);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->add(kIdleObjectRow, +[](Ps1Address) {}, "idle_object");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    // Class 0x60 (the sub-gate, kind 0x11) stands still.
    ps1_w32(kScratchKindTable60, kObjectKinds);
    // Every one of the 0x80 kinds gets the same do-nothing row, so a class-0x60 record of kind
    // 0x11 changes only through the scene's own code.
    for (u32 k = 0; k < 0x80; ++k) ps1_w32(kObjectKinds + 4 * k, kIdleObjectRow);
    game_block().state = kStatePlay;
    KitScenePlay::scene(kScene, game_fn_addr(st0c::Stg_dispatch_f04));
    // The order is the scene's phase number: 0 steps the scene, 1 finishes it, 2 hands off to the
    // next stage. The three words end at 0x8010BE8C, exactly where the crowd rows begin.
    kit_words(0x8010BE80, {game_fn_addr(st0c::Stg_step_subgate_entry_scene),
                           game_fn_addr(st0c::Stg_finish_subgate_entry_scene),
                           game_fn_addr(st0c::Stg_step_subgate_entry_scene_handoff)});
    for (const Ps1Address a : {0x8010BF2Cu, 0x8010BF78u}) KitScenePlay::camera_script(a);
    for (const Ps1Address a : {0x8010C078u, 0x8010C088u})
      KitScenePlay::cues(a, {{0, 0, -1, game_fn_addr(Scene_idle_handler)}, {1, 0, -1, game_fn_addr(Scene_idle_handler)}});
    // The actor rows: kept kinds 0x50 + i, crowd kinds 0x58 + i, yaw byte i.
    for (u32 i = 0; i < 4; ++i) {
      row(kKeptRows + 20 * i, c_u8(static_cast<i32>(kKeptKind + i)), i);
      row(kCrowdRows + 20 * i, c_u8(static_cast<i32>(kCrowdKind + i)), i);
    }
    player_at(0, 9000);
  }
  // The rows are released before the base fixture goes, the reverse of the order in SetUp.
  void TearDown() override {
    rows_.reset();
    ObjectTest::TearDown();
  }
  std::unique_ptr<KitRows> rows_;

  static void row(Ps1Address at, u8 kind, u32 i) {
    // Five words make one 20-byte row. For kept row 3 (kind 0x53) they are 0x00530003, 0x03000700,
    // 0x04030201, 0xFFFF012C and 0x1000; the first test reads them back from the spawned actor as
    // x 300, yaw 3 * 16 = 48 and the unchanged third word.
    kit_words(at, {0x00000003u | static_cast<u32>(kind) << 16, static_cast<u32>(i) << 24 | 0x00000700u,
                   0x04030201, static_cast<u32>(c_u16(c_s16(100 * i))) | 0xFFFF0000u, 0x1000});
  }
  static void player_at(i32 x, i32 z) {
    // The position is held twice, as a 16-bit whole number and as 16.16 fixed point, and both must
    // agree whichever one the code reads. For z 9000 the words are 0x2328 and 0x23280000.
    ps1_w16(kPlayerRecordAddr + 0x14, c_u16(x));
    ps1_w16(kPlayerRecordAddr + 0x18, c_u16(z));
    ps1_w32(kPlayerRecordAddr + 0x1C, static_cast<u32>(c_sll(x, 16)));
    ps1_w32(kPlayerRecordAddr + 0x24, static_cast<u32>(c_sll(z, 16)));
  }
  static Ps1Address gate() { return ps1_r32(kGateWord); }
  static SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  static StageChangeRequest& req() { return stage_change_request(); }
  static i32 h(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
  // Gives the kind of the actor behind each of the gate's four links, at +0xCC to +0xD8 in link
  // order. A link of 0 gives kind 0 instead of a read through address 0.
  static std::vector<u32> link_kinds(Ps1Address g) {
    std::vector<u32> out;
    for (u32 n = 0; n < 4; ++n) {
      const Ps1Address a = ps1_r32(g + 0xCC + 4 * n);
      out.push_back(a ? ps1_r8(a + 2) : 0);
    }
    return out;
  }
  static u32 live20() {
    u32 n = 0;
    // A record counts as live when its first byte is not 0.
    for (u32 i = 0; i < kPool20.slots; ++i) n += ps1_r8(kPool20.first + kPool20.size * i) != 0;
    return n;
  }
  // A kit on this stage whose question answers are `answers`, one per
  // exchange (the low byte of the text status word, written every frame).
  std::unique_ptr<KitScenePlay> kit(std::vector<u8> answers) {
    auto k = std::make_unique<KitScenePlay>(0x0C, game_fn_addr(st0c::Stg_area_handler_run));
    k->byte_field("phase", kSceneWorkAddr + 4);
    k->byte_field("step", kSceneWorkAddr + 5);
    answers_ = std::move(answers);
    // The hook is laid on every frame up to 999, beyond the longest run here. The byte at +0x0E
    // counts the refusals so far, so it picks the answer for the current exchange: with {1, 1, 1,
    // 1, 0} the fifth exchange reads 0 and is accepted. Past the end of the list the answer is 0
    // as well.
    for (u32 f = 1; f < 1000; ++f)
      k->on_frame(f, [this] {
        const u8 n = ps1_r8(kSceneWorkAddr + 0x0E);
        ps1_w8(kTextStatusWord, n < answers_.size() ? answers_[n] : 0);
      });
    // The scene starts only after the fields and answers are in place, so its first frame already
    // sees them.
    Scene_start_transition(kScene);
    return k;
  }
  std::vector<u8> answers_;
};

TEST_F(Subgate, AcceptedExchangeWalksIntoTheGateAndRidesDown) {
  auto k = kit({0});
  // The scripted walk: the player reaches z 7199 on frame 40.
  k->on_frame(40, [] { player_at(0, 7199); });
  const u32 frames = k->play_until([] { return scene().active == 0; }, 600);
  ASSERT_LE(frames, 600u);
  EXPECT_EQ(k->messages, (std::vector<i32>{6, 9, 10}));
  const Ps1Address g = gate();
  ASSERT_NE(g, 0u);
  EXPECT_EQ(ps1_r8(g + 2), 0x11);
  EXPECT_EQ(ps1_r8(g) & 6, 6);
  EXPECT_EQ(ps1_r8(g + 0x0C), 0);
  EXPECT_EQ(h(g + 0x14), -6911);
  // The kept group's actors, spawned last row first, are the gate's links.
  EXPECT_EQ(link_kinds(g), (std::vector<u32>{kKeptKind + 3, kKeptKind + 2, kKeptKind + 1, kKeptKind}));
  const Ps1Address a = ps1_r32(g + 0xCC);
  EXPECT_EQ(h(a + 0x14), 300);
  EXPECT_EQ(h(a + 0x56), 3 * 16);
  EXPECT_EQ(ps1_r32(a + 0x0C), 0x04030201u);
  // Four kept actors and four crowd actors.
  EXPECT_EQ(live20(), 8u);
  EXPECT_EQ(k->sounds, (std::vector<i32>{379, 381}));
  EXPECT_EQ(h(kPlayerRecordAddr + 0x438), -6284);
  EXPECT_EQ(h(kPlayerRecordAddr + 0x440), 1024);
  EXPECT_EQ(ps1_r16(0x800C0F96), 0) << "the scripted pad word is cleared at the gate";
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 0x0E), 0);
}

TEST_F(Subgate, RefusalsReplayTheExchangeUntilThePoolsAreFull) {
  // Leave three class-0x60 records: the fourth exchange finds none for its gate.
  for (u32 i = 0; i < kPool60.slots - 3; ++i) ASSERT_NE(func_80031518(), 0u);
  auto k = kit({1, 1, 1, 1, 0});
  std::vector<Ps1Address> gates;
  std::vector<std::vector<u32>> links;
  // The field callback doubles as a recorder: it notes each new gate and the links it had when
  // first seen. A gate word of 0 is not recorded, so exchanges without a gate add nothing to the
  // list.
  k->field("gate", [&] {
    const Ps1Address g = gate();
    if (g != 0 && (gates.empty() || gates.back() != g)) {
      gates.push_back(g);
      links.push_back(link_kinds(g));
    }
    return g;
  });
  k->on_frame(80, [] { player_at(0, 7000); });
  k->play_until([] { return ps1_r8(kSceneWorkAddr + 5) >= 5; }, 200);
  // Four refusals; the fifth answer is 0 and leaves the count alone.
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 0x0E), 4);
  EXPECT_EQ(k->messages, (std::vector<i32>{6, 9, 6, 9, 6, 9, 6, 9, 6, 9}));
  // Each exchange takes 8 actors, so two take 2 * 8 = 16 and the third gets none, although it
  // still gets a gate.
  EXPECT_EQ(live20(), 16u) << "the earlier actors are not freed";
  ASSERT_EQ(gates.size(), 3u);
  const std::vector<u32> kept = {kKeptKind + 3, kKeptKind + 2, kKeptKind + 1, kKeptKind};
  EXPECT_EQ(links[0], kept);
  EXPECT_EQ(links[1], kept);
  EXPECT_EQ(link_kinds(gates[2]), (std::vector<u32>{0, 0, 0, 0})) << "no free record: links of 0";
  EXPECT_EQ(gate(), 0u) << "the fourth exchange has no gate";
  // The last exchange goes on without its gate to the end.
  k->play_until([] { return scene().active == 0; }, 600);
  EXPECT_EQ(scene().active, 0);
  EXPECT_TRUE(k->sounds.empty()) << "no gate, no gate sounds";
}

TEST_F(Subgate, SkipFromStepTwoHandsOffToStage3Area1) {
  // Sets the story flag belonging to scene 30, on which the skip depends.
  func_8001DA8C(StoryFlagNumbers::kSceneSkipBase + kScene);
  auto k = kit({0});
  k->message_frames = 0;
  k->press_start(1);  // step 0
  k->press_start(2);  // step 1
  k->play(3);
  EXPECT_EQ(scene().unk_04 & 0xFF, 0u) << "no skip in steps 0 and 1";
  k->press_start(5);
  k->play(3);
  // Phase 2 is the hand-off, so the skip goes round the finish function in phase 1.
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 2);
  EXPECT_EQ(k->sounds, std::vector<i32>{392});
  EXPECT_EQ(ps1_r32(kTextStatusWord) & TextStatus::open_bit(0), 0u) << "window 0 closed";
  u32 entered = 0;
  k->enter_area = [&] { ++entered; };
  // The hand-off waits on its fade, which is ended by hand here.
  k->on_frame(12, [] { fade_kit::clear(); });
  k->play_until([] { return scene().active == 0; }, 100);
  EXPECT_EQ(scene().active, 0);
  EXPECT_EQ(entered, 1u);
  EXPECT_EQ(k->fades, std::vector<std::string>{"fade 10"});
  EXPECT_EQ(ps1_r8(0x800C1B89), 3);
  EXPECT_EQ(ps1_r8(0x800C1B8A), 1);
  EXPECT_EQ(req().target_stage, 3);
  EXPECT_EQ(req().target_area, 1);
  EXPECT_EQ(req().x, -3232);
  EXPECT_EQ(req().z, 1536);
  EXPECT_EQ(req().heading, 3072);
  EXPECT_EQ(req().fade_in, 2);
  EXPECT_EQ(req().fade_out, 0xFF);
}

TEST_F(Subgate, FinishPlacesThePlayerAndTheGateAndSkipsAMissingGate) {
  for (const bool with_gate : {true, false}) {
    // Lays the stage anew for each case, so the values written with a gate cannot carry over into
    // the case without one.
    SetUp();
    Ps1Address g = 0;
    if (with_gate) {
      g = func_80031518();
      ps1_w8(g, 1);
    }
    ps1_w32(kGateWord, g);
    scene().active = 1;
    st0c::Stg_finish_subgate_entry_scene(kSceneWorkAddr);
    EXPECT_EQ(scene().active, 0);
    EXPECT_EQ(h(kPlayerRecordAddr + 0x14), -6284);
    EXPECT_EQ(h(kPlayerRecordAddr + 0x43A), -1);
    // With a gate word of 0 there is no record to look at; reaching this point already shows that
    // the finish copes with it.
    if (!with_gate) continue;
    EXPECT_EQ(ps1_r8(g) & 6, 6);
    EXPECT_EQ(ps1_r8(g + 9), 3);
    EXPECT_EQ(h(g + 0x18), 5275);
    EXPECT_EQ(h(g + 0x56), 91);
    EXPECT_EQ(ps1_r8(g + 0xEC), 2);
    EXPECT_EQ(h(g + 0x44), 320);
  }
}

TEST_F(Subgate, AreaStepsSpawnOnceAndTheFlagScenes) {
  // Spawn lists: one record of kind 0x40 + n each.
  const Ps1Address lists[6] = {0x8010CB40, 0x8010CB48, 0x8010CB50, 0x8010CB58, 0x8010CB60, 0x8010CB68};
  for (u32 n = 0; n < 6; ++n) {
    const Ps1Address rows = 0x80118000 + 0x40 * n;
    ps1_rec<SpawnListPair>(lists[n]) = {1, rows};
    auto& r = ps1_rec<SceneSpawnRecord>(rows);
    r = {};
    r.slot = c_u8(static_cast<i32>(n + 1));
    r.kind = c_u8(static_cast<i32>(0x40 + n));
    r.pool_class = 0x20;
  }
  using Row = i32 (*)(Ps1Address);
  // The expected kind names the list a row reads: 0x41 is list 1, at 0x8010CB48, shared by two of
  // the rows.
  struct Case {
    Row row;
    u32 kind;
    bool clears_413;
  } cases[] = {{st0c::St0c_spawn_list_set_FF_C7A8_0, 0x40, false}, {st0c::St0c_spawn_list_set_FF_C7B8_0, 0x40, false},
               {st0c::St0c_scene_spawn_list_once_a, 0x41, true},   {st0c::St0c_scene_spawn_list_once_b, 0x41, true},
               {st0c::St0c_scene_spawn_list_once_c, 0x42, true},   {st0c::St0c_scene_spawn_list_once_d, 0x43, true},
               {st0c::St0c_scene_spawn_list_once_e, 0x44, true},   {st0c::St0c_scene_spawn_list_once_f, 0x45, true}};
  for (const Case& c : cases) {
    // Empties the pool between cases. Otherwise the count of 1 and the look at the first slot
    // below would also see the previous case's actor.
    func_8002EE90(kSelect20, 128);
    Pool_flush_pending_frees();
    ps1_w32(kAreaOneShotWord, 0);
    tile_at(413).attribute = 0x0123;
    c.row(kAreaWorkAddr);
    // The second call must add nothing, since the first left the one-shot word at 255.
    c.row(kAreaWorkAddr);
    EXPECT_EQ(live20(), 1u) << c.kind;
    EXPECT_EQ(ps1_r8(kPool20.first + 2), c.kind);
    EXPECT_EQ(ps1_r8(kAreaOneShotWord), 255);
    EXPECT_EQ(tile_at(413).attribute & 0xFFF, c.clears_413 ? 0 : 0x123) << c.kind;
  }
  // Flag 48: scene 30 while clear, then the tile and the locks once set.
  ps1_w32(kAreaOneShotWord, 0);
  st0c::Stg_step_subgate_flag_transition(kAreaWorkAddr);
  EXPECT_EQ(scene().scene_id, 30);
  EXPECT_EQ(ps1_r8(kAreaOneShotWord), 1);
  // With flag 48 still clear the step stays at 1 and waits.
  st0c::Stg_step_subgate_flag_transition(kAreaWorkAddr);
  EXPECT_EQ(ps1_r8(kAreaOneShotWord), 1);
  func_8001DA8C(48);
  tile_at(413).attribute = 0x0123;
  st0c::Stg_step_subgate_flag_transition(kAreaWorkAddr);
  EXPECT_EQ(ps1_r8(kAreaOneShotWord), 255);
  EXPECT_EQ(tile_at(413).attribute & 0xFFF, 0);
  // Flag 40 starts scene 24 on every frame it is set.
  scene() = {};
  st0c::St0c_step_flag_28_transition(kAreaWorkAddr);
  EXPECT_EQ(scene().active, 0);
  func_8001DA8C(40);
  st0c::St0c_step_flag_28_transition(kAreaWorkAddr);
  EXPECT_EQ(scene().scene_id, 24);
}

TEST_F(Subgate, EntrySpawnNeedsAnEmptyStepFlag539AndNot554) {
  auto& r = ps1_rec<SceneSpawnRecord>(0x8010D874);
  r = {};
  r.slot = 3;
  r.kind = 0x47;
  r.pool_class = 0x20;
  struct Case {
    u8 step;
    bool f539, f554, spawned;
  } cases[] = {{0, true, false, true}, {1, true, false, false}, {0, false, false, false}, {0, true, true, false}};
  for (const Case& c : cases) {
    func_8002EE90(kSelect20, 128);
    Pool_flush_pending_frees();
    // Flags outlast a case, so without this the third case would still find 539 set by the second.
    // Clearing 511 makes the last check prove that this very call set it.
    for (const u32 n : {539u, 554u, 511u}) Sce_flag_clear(n);
    if (c.f539) func_8001DA8C(539);
    if (c.f554) func_8001DA8C(554);
    ps1_w32(kAreaOneShotWord, c.step);
    st0c::St0c_flag_1FF_set_with_flag_21B_spawn(kAreaWorkAddr);
    EXPECT_EQ(live20(), c.spawned ? 1u : 0u) << int(c.step) << c.f539 << c.f554;
    // Flag 511 (0x1FF) is set in every case, whether or not the actor spawns.
    EXPECT_TRUE(Sce_flag_test(511));
  }
}

}  // namespace
