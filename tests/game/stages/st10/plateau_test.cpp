// The plateau: the area layer by story flags, scene 99 played and skipped
// (also in the frame its cue script ends) with its player cue routine, a full
// effect pool holding that routine back, the watcher's message scene, the
// scaled actor's effects and the effect spawners.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/stages/st10/st10.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

// The address under which SetUp registers a do-nothing routine, and the table of 0x80 kind entries
// that it points at that routine.
constexpr Ps1Address kIdleObjectRow = 0x80008010, kObjectKinds = 0x80117000;
constexpr u8 kRecordKind = 0x22;

class Plateau : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x10, 0, 0);
    kit_area_map(0);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    // The unary plus turns the captureless lambda into a plain function pointer.
    rows_->add(kIdleObjectRow, +[](Ps1Address) {}, "idle_object");
    rows_->install();
    kit_idle_class20_kinds(kScratchKindTable20, kKitKindTables);
    ps1_w32(kScratchKindTable60, kObjectKinds);
    // Kinds 0 to 0x7F share the idle row, so the class-0x60 records the scene places do nothing by
    // themselves.
    for (u32 k = 0; k < 0x80; ++k) ps1_w32(kObjectKinds + 4 * k, kIdleObjectRow);
    game_block().state = kStatePlay;
    KitScenePlay::scene(99, game_fn_addr(st10::St10_step_olbar_scene_controller));
    KitScenePlay::camera_script(0x80110174);
    // The scene's records: class 0x60 in slots 0 and 1.
    record(0x801101A0, 0, kRecordKind, 0x60, 500);
    record(0x801101B4, 1, c_u8(kRecordKind + 1), 0x60, 600);
    // The player's cue routine for scene 99. A test that wants another one must overwrite this
    // word after SetUp, which writes it anew.
    kit_words(0x801101E0, {game_fn_addr(st10::Stg_step_olbar_player_cue_sequence)});
  }
  // The rows go first, while what the base fixture set up still stands.
  void TearDown() override {
    rows_.reset();
    ObjectTest::TearDown();
  }
  std::unique_ptr<KitRows> rows_;

  // Writes a spawn record at a fixed y of -20 and z of 40; the clearing first leaves the fields
  // not named here at zero.
  static void record(Ps1Address at, u8 slot, u8 kind, u8 cls, i16 x) {
    auto& r = ps1_rec<SceneSpawnRecord>(at);
    r = {};
    r.slot = slot;
    r.kind = kind;
    r.pool_class = cls;
    r.x = x;
    r.y = -20;
    r.z = 40;
  }
  static SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
  // Reads a halfword as signed, so that 0xFF88 compares as -120.
  static i32 h(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
  // Counts the slots in use (byte 0 not zero) whose kind byte, at offset 2, matches.
  static u32 live(const ObjectPool& p, u8 kind) {
    u32 n = 0;
    for (u32 i = 0; i < p.slots; ++i) {
      const Ps1Address r = p.first + p.size * i;
      n += ps1_r8(r) != 0 && ps1_r8(r + 2) == kind;
    }
    return n;
  }
  // Effect slots of kind byte `kind` (both banks).
  static std::vector<Ps1Address> effects(u8 kind) {
    std::vector<Ps1Address> out;
    for (const ObjectPool* b : {&kEffectBank0, &kEffectBank1})
      for (u32 i = 0; i < b->slots; ++i) {
        const Ps1Address e = b->first + b->size * i;
        if (ps1_r8(e) != 0 && ps1_r8(e + 2) == kind) out.push_back(e);
      }
    return out;
  }
  // Writes the cue list and registers the watched fields before the transition starts, so the
  // histories cover the scene from its beginning. The caller still has to play the frames.
  std::unique_ptr<KitScenePlay> kit(const std::vector<KitCue>& cues) {
    KitScenePlay::cues(0x801101C8, cues);
    auto k = std::make_unique<KitScenePlay>(0x10, game_fn_addr(st10::Stg_area_handler_run));
    k->byte_field("step", kSceneWorkAddr + 4);
    k->byte_field("cue_step", kPlayerRecordAddr + 0x0D);
    Scene_start_transition(99);
    return k;
  }
};

// The cue has -1 where the skip test has 5: the script does not end the scene by itself, and the
// player's routine has to run through to step 9.
TEST_F(Plateau, Scene99PlaysItsMessagesAndTurnsTheFirstRecordIntoAnEffect) {
  auto k = kit({{0, 0, -1, game_fn_addr(st10::St10_idle_olbar_scene_cue)}, {0xFF, 0, -1, 0}});
  // The 100 frames are only a cap; the check of the active byte after it tells an ended scene from
  // one that ran out of frames.
  k->play_until([] { return scene().active == 0; }, 100);
  EXPECT_EQ(scene().active, 0);
  EXPECT_EQ(k->messages, (std::vector<i32>{6, 7, 8}));
  EXPECT_EQ(k->history("step"), (std::vector<i64>{1, 11}));
  EXPECT_EQ(k->history("cue_step"), (std::vector<i64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  const std::vector<Ps1Address> fx = effects(0x80);
  ASSERT_EQ(fx.size(), 1u);
  // A little-endian halfword over bytes 2 and 3: the low byte 0x80 is the kind effects() looked
  // for, the high byte is 0x41.
  EXPECT_EQ(ps1_r16(fx[0] + 2), 0x4180);
  EXPECT_EQ(ps1_r8(fx[0]), 5);
  EXPECT_EQ(h(fx[0] + 0x38), 500);
  // The effect takes the record's x of 500 unchanged, but its y is 100 less: -20 - 100 = -120.
  EXPECT_EQ(h(fx[0] + 0x3A), -120);
  EXPECT_EQ(live(kPool60, kRecordKind), 0u) << "the first record became the effect";
  EXPECT_EQ(live(kPool60, kRecordKind + 1), 1u);
  EXPECT_EQ(h(kPlayerRecordAddr + 0x438), -8716);
  EXPECT_EQ(h(kPlayerRecordAddr + 0x442), 2048);
  EXPECT_EQ(player().flags & 2, 2);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
}

TEST_F(Plateau, AFullEffectPoolHoldsThePlayerCueRoutineAtStep7) {
  std::vector<Ps1Address> taken;
  // Takes slots until the allocator gives 0; the addresses are kept so that one slot can be given
  // back later.
  while (const Ps1Address e = func_80031618()) {
    ps1_w8(e, 1);
    taken.push_back(e);
  }
  auto k = kit({{0, 0, -1, game_fn_addr(st10::St10_idle_olbar_scene_cue)}, {0xFF, 0, -1, 0}});
  // Without the -1 cue the script could end the scene during these 40 frames and hide the wait at
  // step 7.
  k->play(40);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x0D), 7);
  EXPECT_EQ(scene().active, 1);
  // One slot is enough: it is given back and the pending frees flushed before play resumes, and
  // the scene then has 10 frames to end.
  func_80031988(taken.back());
  Pool_flush_pending_frees();
  k->play_until([] { return scene().active == 0; }, 10);
  EXPECT_EQ(scene().active, 0);
  // The slots taken by hand were only given byte 0, so the kind 0x80 counted here is the routine's
  // own effect.
  EXPECT_EQ(effects(0x80).size(), 1u);
}

TEST_F(Plateau, SkipEndsThroughStep10AlsoInTheFrameTheScriptEnds) {
  // The player's part idles: the cue script alone ends the scene.
  for (const u32 start : {0u, 3u}) {
    // Each start value needs a fresh stage, as the run before it has played the scene to its end.
    SetUp();
    func_8001DA8C(StoryFlagNumbers::kSceneSkipBase + 99);
    // Must follow SetUp, which puts the real player routine back in this word.
    kit_words(0x801101E0, {game_fn_addr(st10::St10_idle_olbar_scene_cue)});
    auto k = kit({{0, 0, 5, game_fn_addr(st10::St10_idle_olbar_scene_cue)}, {0xFF, 0, -1, 0}});
    u32 ended_at = 0;
    // Notes the first frame in which the cue reads 0xFF, the list's end mark; the test for 0 keeps
    // later frames from overwriting it.
    k->field("cue", [&] {
      if (ended_at == 0 && scene().cue == 0xFF) ended_at = k->frame_number();
      return scene().cue;
    });
    if (start != 0) k->press_start(start);
    k->play_until([] { return scene().active == 0; }, 20);
    SCOPED_TRACE(testing::Message() << "Start on frame " << start);
    if (start == 0) {
      EXPECT_EQ(k->history("step"), (std::vector<i64>{1, 11})) << "the script's end: step 2, then 11";
      // With the player's routine idle nothing turns the first record into an effect, and without
      // step 10 nothing frees it, so it is still there.
      EXPECT_EQ(live(kPool60, kRecordKind), 1u);
      // Again, Start in the frame that sees the end.
      SetUp();
      func_8001DA8C(StoryFlagNumbers::kSceneSkipBase + 99);
      kit_words(0x801101E0, {game_fn_addr(st10::St10_idle_olbar_scene_cue)});
      auto k2 = kit({{0, 0, 5, game_fn_addr(st10::St10_idle_olbar_scene_cue)}, {0xFF, 0, -1, 0}});
      // The end mark was seen after frame ended_at, so the controller first acts on it in the next
      // frame; Start has to fall in that one for the two to meet.
      k2->press_start(ended_at + 1);
      k2->play_until([] { return scene().active == 0; }, 20);
      EXPECT_EQ(k2->history("step"), (std::vector<i64>{1, 10, 11})) << "the skip wins";
      EXPECT_EQ(live(kPool60, kRecordKind), 0u) << "step 10 frees the first record";
      u32 stops = 0;
      // rfind with position 0 matches only at the start of the string, so this counts the log
      // entries that begin with "disc 2.".
      for (const std::string& d : k2->discs) stops += d.rfind("disc 2.", 0) == 0;
      EXPECT_EQ(stops, 1u) << "the stream is stopped";
    } else {
      EXPECT_EQ(k->history("step"), (std::vector<i64>{1, 10, 11}));
      EXPECT_EQ(live(kPool60, kRecordKind), 0u);
    }
    EXPECT_EQ(scene().active, 0);
  }
}

TEST_F(Plateau, EntryRowStartsScene99OnceThenPlacesItsSecondRecord) {
  // A spawn list with a count of zero, so the row's own list adds no records to those counted
  // below.
  ps1_rec<SpawnListPair>(0x8011004C) = {0, 0};
  st10::Stg_setup_olbar_entry_flag_48(kAreaWorkAddr);
  EXPECT_EQ(scene().scene_id, 99);
  EXPECT_TRUE(Sce_flag_test(72));
  EXPECT_EQ(live(kPool60, kRecordKind + 1), 0u);
  st10::Stg_setup_olbar_entry_flag_48(kAreaWorkAddr);
  EXPECT_EQ(ps1_r8(kAreaOneShotWord), 1);
  // A later entry: the second record, not kept across areas, and no scene.
  scene() = {};
  // Step 0 again but with flag 72 still set, which is what makes this a later entry; the scene
  // work was cleared so that a restarted scene would show.
  ps1_w32(kAreaOneShotWord, 0);
  st10::Stg_setup_olbar_entry_flag_48(kAreaWorkAddr);
  EXPECT_EQ(scene().active, 0);
  ASSERT_EQ(live(kPool60, kRecordKind + 1), 1u);
  // Slot 1 holds the address of the second record; bit 0x20 of its byte 6 is the one for staying
  // across areas.
  EXPECT_EQ(ps1_r8(scene().slots[1] + 6) & 0x20, 0);
}

TEST_F(Plateau, IntroHandlersPlaceTheirRecordsByFlagsAndMarkTheArea) {
  record(0x801149C0, 2, 0x30, 0x20, 0);
  // Three records 20 bytes apart, in slots 3, 4 and 5, sharing kind 0x31 so that one count covers
  // them.
  for (u32 i = 0; i < 3; ++i) record(0x801100FC + 20 * i, c_u8(static_cast<i32>(3 + i)), 0x31, 0x20, 0);
  using Row = i32 (*)(Ps1Address);
  // One handler call: the step and flags it starts from, then how many records of a kind it should
  // leave. Flag 553 or a step of 1 stops the first handler's spawn, and the last two handlers
  // place nothing even with both flags set.
  struct Case {
    Row row;
    u8 step;
    std::vector<u32> flags;
    u32 kind, count;
  } cases[] = {{st10::St10_flag_1FF_set_with_flag_21B_spawn, 0, {539}, 0x30, 1},
               {st10::St10_flag_1FF_set_with_flag_21B_spawn, 0, {539, 553}, 0x30, 0},
               {st10::St10_flag_1FF_set_with_flag_21B_spawn, 1, {539}, 0x30, 0},
               {st10::Stg_spawn_olbar_flag_1E_records, 0, {30}, 0x31, 3},
               {st10::Stg_spawn_olbar_flag_1E_records, 0, {}, 0x31, 0},
               {st10::Stg_flag_1FF_set_areas_2_3, 0, {30, 539}, 0x31, 0},
               {st10::Stg_flag_1FF_set_areas_4_5, 0, {30, 539}, 0x30, 0}};
  for (const Case& c : cases) {
    // The cases share one SetUp, so the pool, the flags and the step are put back by hand. Flag
    // 511 is among those cleared; otherwise the last check would pass on the case before.
    func_8002EE90(kSelect20, 128);
    Pool_flush_pending_frees();
    for (const u32 n : {30u, 539u, 553u, 511u}) Sce_flag_clear(n);
    for (const u32 n : c.flags) func_8001DA8C(n);
    ps1_w32(kAreaOneShotWord, c.step);
    EXPECT_EQ(c.row(kAreaWorkAddr), 0);
    EXPECT_EQ(live(kPool20, c.kind), c.count) << c.flags.size();
    EXPECT_TRUE(Sce_flag_test(511));
  }
}

TEST_F(Plateau, ScaledActorMakesItsEffectOnItsFirstStepThenEveryNinth) {
  // Two routines, picked by the record's byte 8: the first call runs the set-up and leaves 1
  // there, and the calls after it run the second.
  kit_words(0x801148CC, {game_fn_addr(st10::Stg_init_olbar_scaled_actor),
                         game_fn_addr(st10::Stg_step_olbar_scaled_actor_and_effect)});
  kit_model_table(kStageModelEntryTableAddr, {{0x60, 0x40, 0, KitAnimData{0x80170000, 0, 0, 0}}});
  const Ps1Address r = func_80031518();
  ps1_w8(r, 1);
  // Kind 0x40 matches the model table's entry above.
  ps1_w8(r + 2, 0x40);
  ps1_w16(r + 0x14, 100);
  ps1_w16(r + 0x16, -10);
  ps1_w16(r + 0x18, 200);
  // 1024 of 4096 is a quarter turn.
  ps1_w16(r + 0x56, 1024);
  st10::Stg_snapshot_olbar_actor_motion(r);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_r8(r) & 6, 6);
  EXPECT_EQ(ps1_r16(r + 0x8C), 0) << "a quarter turn about y, scaled to 512: m[0][0] 0";
  // The third halfword of the matrix, m[0][2]: the sine of a quarter turn is one, which the scale
  // makes 512, while the cosine gives the 0 at m[0][0].
  EXPECT_EQ(h(r + 0x90), 512);
  std::vector<u32> made;
  for (u32 f = 1; f <= 20; ++f) {
    // An effect is noticed by the count growing over one call, so the frames listed are those of
    // the calls that made one: 1, then 1 + 9 = 10, then 19.
    const size_t before = effects(0x0B).size();
    st10::Stg_snapshot_olbar_actor_motion(r);
    if (effects(0x0B).size() > before) made.push_back(f);
  }
  EXPECT_EQ(made, (std::vector<u32>{1, 10, 19}));
  const Ps1Address e = effects(0x0B).front();
  // Offsets from the actor's place: y is -10 - 80 = -90 and z is 200 - 40 = 160.
  EXPECT_EQ(h(e + 0x1E), -90);
  EXPECT_EQ(h(e + 0x20), 160);
  EXPECT_EQ(ps1_r32(r + 0xBC), 0u);
}

// Both spawners must give the same effect at the record's exact place, with no offset added to y
// as in scene 99.
TEST_F(Plateau, Kind5SpawnersTakeASlotAtTheRecordOrGiveNull) {
  const Ps1Address r = func_80031518();
  ps1_w16(r + 0x14, 7);
  ps1_w16(r + 0x16, -8);
  ps1_w16(r + 0x18, 9);
  for (i32 (*spawn)(Ps1Address) : {st10::St10_spawn_kind5_effect_at_pos_A380, st10::St10_spawn_kind5_effect_at_pos_A3A0}) {
    const Ps1Address e = static_cast<Ps1Address>(spawn(r));
    ASSERT_NE(e, 0u);
    EXPECT_EQ(ps1_r8(e), 5);
    // Kind byte 0x80 as for the scene's effect, but with 0x42 above it instead of 0x41.
    EXPECT_EQ(ps1_r16(e + 2), 0x4280);
    EXPECT_EQ(h(e + 0x38), 7);
    EXPECT_EQ(h(e + 0x3A), -8);
    EXPECT_EQ(h(e + 0x3C), 9);
  }
  // Empties the effect pool, so that the next spawn has no slot to take and must return 0.
  while (func_80031618() != 0) {
  }
  EXPECT_EQ(st10::St10_spawn_kind5_effect_at_pos_A380(r), 0);
}

// The watcher's scene 29 in this stage: the north gate's message scene with
// the plateau's scripts and place.
TEST_F(Plateau, WatcherMessageScenePlacesThePlayerOnThePlateau) {
  // A cue of 1000 frames outlasts the 60 played, so the script cannot be what ends the scene.
  KitScenePlay::cues(0x8011013C, {{1, 0, 1000, game_fn_addr(st10::St10_idle_olbar_scene_cue)}});
  KitScenePlay::camera_script(0x8011014C);
  KitScenePlay k(0x10, game_fn_addr(st10::Stg_area_handler_run));
  k.message_frames = 0;
  // With message_frames at 0 the kit leaves the window open; clearing the open bits on frame 8 is
  // what closes it, and the scene is expected to end in that same frame.
  k.on_frame(8, [] { ps1_w32(kTextStatusWord, ps1_r32(kTextStatusWord) & ~TextStatus::kAnyOpen); });
  KitScenePlay::scene(29, game_fn_addr(st10::Stg_dispatch_f04));
  kit_words(0x80110138, {game_fn_addr(st10::St10_step_message_scene_player_cues)});
  Scene_start_transition(29);
  const u32 frames = k.play_until([] { return scene().active == 0; }, 60);
  EXPECT_EQ(frames, 8u) << "the end on the first frame without a window";
  EXPECT_EQ(k.messages, std::vector<i32>{0});
  EXPECT_EQ(h(kPlayerRecordAddr + 0x14), -256);
  EXPECT_EQ(h(kPlayerRecordAddr + 0x18), -291);
  // Half a turn of 4096.
  EXPECT_EQ(h(kPlayerRecordAddr + 0x56), 2048);
  EXPECT_EQ(ps1_r32(kSceneCameraScriptAddr) != 0, true);
}

}  // namespace
