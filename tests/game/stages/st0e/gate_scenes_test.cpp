// The ruin gate's area handlers, its chapter scene played through the
// scene-playback kit (to story flag 0x528, the darkening step and the next
// chapter; skipped during its set-up) and the scene actor that falls once the
// block has burst, talks when selected and bursts away.
#include <algorithm>

#include "game/core/core.h"
#include "tests/game/stages/st0e/ruin_gate_fixture.h"

namespace {

using namespace st0e;

// Drives the gate's area steps, its chapter scene and the falling scene actor against emulated
// memory, then reads the outcome back from fixed addresses. GateScenes first lays out the routine
// table, spawn records, camera scripts and cue rows that the scene reads, so its tests depend on
// that data as much as on the routines. Area handlers are called directly, one step at a time. The
// scene and the actor run frame by frame through KitScenePlay, which logs sounds, fades, messages
// and disc requests for the checks.
constexpr u32 kScene = 26;
constexpr i16 kCueFrames = 80;

bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }
// A row counts as locked when its flag from 2016 up is set and its flag from 1984 up is clear; row
// 3 uses flags 2019 and 1987.
bool locked(u32 r) { return Sce_flag_test(2016 + r) != 0 && Sce_flag_test(1984 + r) == 0; }
bool scene_active() { return ps1_r8(kSceneWorkAddr) != 0; }
u8 scene_id() { return ps1_rec<SceneWork>(kSceneWorkAddr).scene_id; }
Ps1Address slot(u32 n) { return ps1_rec<SceneWork>(kSceneWorkAddr).slots[n]; }
u8 area_step() { return ps1_r8(kAreaWorkAddr + 4); }

class GateScenes : public RuinGateTest {
 protected:
  // The base set-up must come first, as the writes here go on top of the tables and pools it
  // prepares. Some tests call this again inside a loop to start each case afresh.
  void SetUp() override {
    RuinGateTest::SetUp();
    // The XA tables of group 2: file 0 is disc file 30.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090000, {30, 31});
    kit_words(0x80090100, {0x80090200, 0x80090200});
    // The scene's step byte runs through these three routines in order, which is why a full play
    // shows the history 0, 1, 2.
    kit_words(0x8010FF44, {game_fn_addr(St0e_setup_cutscene), game_fn_addr(St0e_step_skippable_cutscene),
                           game_fn_addr(St0e_finish_cutscene_and_advance_chapter)});
    spawn_record(0x8010FF50, 0, kSlot0Kind, 0x40, 600, -1, 600);
    spawn_record(0x8010FF64, 1, kSlot1Kind, 0x20, 800, -1, 600);
    KitScenePlay::camera_script(0x8010FF78);
    KitScenePlay::camera_script(0x8010FFC8);
    const u32 idle = game_fn_addr(St0e_idle_linked_actor_cue_1);
    KitScenePlay::cues(0x80110118, {{0, 0, -1, idle}});
    // The first row holds for kCueFrames, so the scene's length can be checked against it.
    KitScenePlay::cues(0x80110128, {{0, 0, kCueFrames, game_fn_addr(Stg_cue_velmora_actor_phase_5)},
                                    {0xFF, 0, -1, idle}});
    // Entry 13 of a table of halfwords. With the level starting at 128, one application gives 128
    // - 24 = 104, the value the full play expects.
    ps1_store<i16>(kFadeStepTable + 2 * 13, -24);
    ps1_store<i16>(kLightLevelAddr, 128);
    // A pickup resting in the area: the scene pauses it and lets it go on.
    object60(3, kPickupKind, 1500, -1, 1500);
  }
  static void spawn_record(Ps1Address at, u8 slot, u8 kind, u8 cls, i32 x, i32 y, i32 z) {
    auto& s = ps1_rec<SceneSpawnRecord>(at);
    // Clearing the whole record first keeps stale bytes out of the fields that are not given here.
    s = {};
    s.slot = slot;
    s.kind = kind;
    s.pool_class = cls;
    s.x = c_s16(x);
    s.y = c_s16(y);
    s.z = c_s16(z);
  }
  static KitScenePlay scene_play() {
    KitScenePlay k = play();
    k.scene(kScene, game_fn_addr(Stg_dispatch_f04));
    return k;
  }
  // The disc files of the XA streams requested, in order.
  static std::vector<u32> stream_files(const KitScenePlay& kit) {
    std::vector<u32> out;
    // A stream request is logged with the prefix "disc 4.", seven characters long, so the number
    // starts at index 7. Other disc log entries are passed over.
    for (const std::string& d : kit.discs)
      if (d.rfind("disc 4.", 0) == 0) out.push_back(static_cast<u32>(std::stoul(d.substr(7))));
    return out;
  }
  // Stands in for the drive: the stream counts as playing once the read bit is set, so each test
  // picks the frame on which that happens.
  static void reading(bool on) { ps1_w8(kCdStatusByte, on ? PC_CD_STAT_READ : 0); }
  // Must name the same slot 3 that SetUp fills with the pickup.
  static Ps1Address pickup() { return kPool60.first + 3 * kPool60.size; }
};

TEST_F(GateScenes, TheGateLocksItsRowUntilFlag67AndStartsScene25OnFlag30WithFlag7B0StartingScene0First) {
  struct Case {
    const char* what;
    u8 step;
    std::vector<u32> flags;
    u8 step_after;
    i32 scene;  // -1 none
    bool row_locked;
  };
  const Case cases[] = {
      {"entry", 0, {}, 1, -1, false},
      {"locks", 1, {}, 2, -1, true},
      {"already open", 1, {67}, 3, -1, false},
      {"waits for flag 67", 2, {}, 2, -1, true},
      {"opens", 2, {67}, 3, -1, false},
      {"waits for flag 30", 3, {}, 3, -1, true},
      {"starts scene 0x19", 3, {30}, 0xFF, 0x19, true},
      {"done", 0xFF, {30, 67}, 0xFF, -1, true},
      {"flag 0x7B0 at entry", 0, {0x7B0}, 0, 0, false},
      {"flag 0x7B0 before the lock", 1, {0x7B0}, 1, 0, false},
      {"flag 0x7B0 before the scene", 3, {0x7B0, 30}, 3, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Story flags, the row's lock and a started scene would otherwise carry over from one case
    // into the next.
    SetUp();
    // A marker value: the step out of entry clears this halfword, and each other case must leave
    // it alone.
    ps1_w16(0x800C1CA4, 0x1234);
    // Row 3 as the previous step left it: locked from step 2 on.
    if (c.step >= 2) Scene_update_paired_slot_flags(3, 1, 0);
    for (u32 f : c.flags) func_8001DA8C(f);
    ps1_w8(kAreaWorkAddr + 4, c.step);
    Stg_step_velmora_entry_3_gate(kAreaWorkAddr);
    EXPECT_EQ(area_step(), c.step_after);
    EXPECT_EQ(scene_active(), c.scene >= 0);
    if (c.scene >= 0) EXPECT_EQ(scene_id(), c.scene);
    EXPECT_EQ(locked(3), c.row_locked && !(c.step == 2 && c.step_after == 3));
    // The conditional binds more loosely than &&, so 0 is expected just for the move from step 0
    // to 1. With flag 0x7B0 at entry the step stays 0 and the marker survives.
    EXPECT_EQ(ps1_r16(0x800C1CA4), c.step == 0 && c.step_after == 1 ? 0 : 0x1234);
  }
  // The three plain handlers start scene 0 only with the flag.
  for (StgRoutine* row : {&Stg_area_start_transition_0_on_flag_7B0_3, &Stg_area_start_transition_0_on_flag_7B0_4,
                          &Stg_area_start_transition_0_on_flag_7B0_5}) {
    // Clears flag 0x7B0 and the scene left by the previous handler, without which the first call
    // below could not show that nothing starts.
    SetUp();
    row(kAreaWorkAddr);
    EXPECT_FALSE(scene_active());
    func_8001DA8C(0x7B0);
    row(kAreaWorkAddr);
    EXPECT_TRUE(scene_active());
    EXPECT_EQ(scene_id(), 0);
  }
}

TEST_F(GateScenes, TheChapterScenePlaysItsStreamAndCueAndEndsOnFlag528WithStep13AndTheNextChapter) {
  KitScenePlay kit = scene_play();
  kit.byte_field("step", kSceneWorkAddr + 4);
  kit.byte_field("pickup", pickup() + 6);
  kit.flag_field(0x528);
  // The drive starts reading on frame 10, after the 8 frames played first, so the slots are
  // checked while the scene is still being set up.
  kit.on_frame(10, [] { reading(true); });
  const u8 chapter = game_block().chapter;
  const u8 pickup_enable = ps1_r8(pickup() + 6);
  Scene_start_transition(kScene);
  kit.play(8);
  ASSERT_NE(slot(0), 0u);
  ASSERT_NE(slot(1), 0u);
  // Kept now because the record is checked again after the scene has ended.
  const Ps1Address actor0 = slot(0);
  EXPECT_EQ(ps1_r8(actor0 + 2), kSlot0Kind);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 3, 0);   // hidden and held
  EXPECT_NE(ps1_r8(pickup() + 6), pickup_enable);     // paused and hidden
  const u32 played = kit.play_until([] { return !scene_active(); }, 400);
  ASSERT_LE(played, 400u);
  EXPECT_EQ(Sce_flag_test(0x528), 1);
  EXPECT_EQ(ps1_load<i16>(kLightLevelAddr), 104);
  EXPECT_EQ(game_block().chapter, chapter + 1);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 3, 3);
  EXPECT_EQ(ps1_r8(actor0) & 1, 0);  // slot 0's record freed
  EXPECT_EQ(ps1_r8(pickup() + 6), pickup_enable);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  EXPECT_EQ(kit.mix_fades, (std::vector<i32>{16, 32}));
  EXPECT_EQ(stream_files(kit), (std::vector<u32>{30})) << ::testing::PrintToString(kit.discs);
  EXPECT_TRUE(has(kit.fades, "fade 1")) << ::testing::PrintToString(kit.fades);
  EXPECT_TRUE(has(kit.fades, "loading 2.0")) << ::testing::PrintToString(kit.fades);  // type 20
  EXPECT_TRUE(has(kit.fades, "fade 2"));
  EXPECT_FALSE(has(kit.fades, "fade 8"));
  // The cue row ran to its end after the stream began.
  EXPECT_GE(played + 8, static_cast<u32>(10 + kCueFrames));
  EXPECT_EQ(kit.history("step"), (std::vector<i64>{0, 1, 2}));
}

TEST_F(GateScenes, StartDuringTheSetUpSkipsOnStepOnesFirstFrameAndReleasesSlot1) {
  game_block().skip_any_scene = 1;
  KitScenePlay kit = scene_play();
  kit.on_frame(9, [] { reading(true); });
  // Frame 6 comes before the read bit set on frame 9, so the press falls within step 0 and has to
  // be remembered until step 1.
  kit.press_start(6);  // the stream is not yet playing
  Scene_start_transition(kScene);
  kit.play_until([] { return ps1_r8(kSceneWorkAddr + 4) == 1; }, 40);
  // Taken before the skip, so that the record's live bit can still be read once it has been
  // released.
  const Ps1Address side = slot(1);
  ASSERT_NE(side, 0u);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 0x0A), 3);
  kit.play(1);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 4), 2);
  EXPECT_EQ(ps1_r8(side) & 1, 0);  // mode 2: it freed itself
  EXPECT_TRUE(has(kit.fades, "fade 8")) << ::testing::PrintToString(kit.fades);
  kit.play_until([] { return !scene_active(); }, 60);
  EXPECT_EQ(Sce_flag_test(0x528), 1);
  // The full play logs this loading screen and no "fade 8"; the skipped one does the reverse, yet
  // both set flag 0x528.
  EXPECT_FALSE(has(kit.fades, "loading 2.0"));
}

class SceneActor : public RuinGateTest {
 protected:
  static Ps1Address actor(i32 x, i32 y, i32 z) {
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 1);
    ps1_w8(r + 2, kSceneActorKind);
    put(r, x, y, z);
    return r;
  }
};

TEST_F(SceneActor, ItWaitsForFlag60CFallsAndLandsOnceThenTalksEachTimeTheSelectedPlayerAsks) {
  const Ps1Address r = actor(0, -400, 700);
  KitScenePlay kit = play();
  kit.play(20);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_load<i16>(r + 0x6E), 5);
  EXPECT_EQ(ps1_load<i16>(r + 0x16), -400);  // held up until the block bursts
  func_8001DA8C(kFlagBlockBurst);
  // Height grows downwards here: the fall goes from -400 to -1, and the byte at +9 turns 1 once
  // the actor stands.
  kit.play_until([r] { return ps1_r8(r + 9) == 1; }, 120);
  ASSERT_EQ(ps1_r8(r + 9), 1);
  EXPECT_EQ(ps1_load<i16>(r + 0x16), -1);
  EXPECT_EQ(ps1_r8(r + 0x74), 0);
  // Thirty more frames give a repeated landing the chance to show up as a third sound.
  kit.play(30);
  // The landing and the settling fall's end; standing, no more.
  EXPECT_EQ(kit.sounds, (std::vector<i32>{391, 391}));
  EXPECT_EQ(ps1_load<i16>(r + 0x16), -1);
  EXPECT_EQ(ps1_load<i16>(r + 0x46), 0);

  // Selected twice: message 26 each time, the selection dropped.
  for (int n = 1; n <= 2; ++n) {
    // Writing the actor's address into the player's selection word is what asks it to talk. The
    // actor clears the word itself, so each round must write it again.
    ps1_w32(kPlayerRecordAddr + 0x184, r);
    kit.play(12);
    EXPECT_EQ(std::count(kit.messages.begin(), kit.messages.end(), 26), n);
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);
    EXPECT_EQ(ps1_r8(r + 0x0A), 0);
  }
  // While window 0 shows another text it waits to talk.
  kit.message_frames = 0;
  func_80053A08(0, 9);
  ps1_w32(kPlayerRecordAddr + 0x184, r);
  kit.play(6);
  EXPECT_EQ(ps1_r8(r + 0x0A), 2);
  EXPECT_EQ(std::count(kit.messages.begin(), kit.messages.end(), 26), 2);
}

TEST_F(SceneActor, OnThePositiveXSideItBurstsIntoItsObjectAndIsReleasedDroppingTheSelection) {
  // Gives the object left by the burst an idle routine, so its fields stay as the actor wrote
  // them.
  ps1_w32(kKind60 + 4 * 0x2A, kIdleRow);
  const Ps1Address r = actor(0, -1, 700);
  KitScenePlay kit = play();
  // Lets the init run before the actor is moved to x 40; of the next two frames one is for the
  // burst and one for the release.
  kit.play(1);
  ps1_store<i16>(r + 0x14, 40);
  ps1_w32(kPlayerRecordAddr + 0x184, r);
  kit.play(2);
  EXPECT_EQ(ps1_r8(r) & 1, 0);
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);
  EXPECT_EQ(effects_of("128/64"), 1u);
  EXPECT_EQ(effects_of("17/0"), 8u);
  u32 objects = 0;
  for (u32 s = 0; s < kPool60.slots; ++s) {
    const Ps1Address o = kPool60.first + kPool60.size * s;
    if ((ps1_r8(o) & 1) && ps1_r8(o + 2) == 0x2A) {
      ++objects;
      EXPECT_EQ(ps1_r8(o + 3), 1);
      EXPECT_EQ(ps1_r8(o + 0x0C), 3);
      // The released actor's record still holds its last height, which the new object must share.
      EXPECT_EQ(pos(o), (std::vector<i32>{40, ps1_load<i16>(r + 0x16), 700}));
    }
  }
  EXPECT_EQ(objects, 1u);
}

}  // namespace
