// The airship take-off: the steam emitter and its rising particles in the
// effect pool, the airship's brightness pulse and its keyframe-driven slot
// record, the walking scene actors, the sinking actor and the four-frame
// texture animation.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "console/gpu/gpu.h"
#include "game/stages/st18/st18.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/jointed_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using namespace st18;

// Sets up the steam effect's tables for stage 0x18 and gives access to its slots. A test makes an
// emitter through the sinking actor, runs stage_frame() and finds the slots again with steam():
// form 0 is the emitter, form 1 its particles.
class Takeoff : public ObjectTest {
 protected:
  static constexpr Ps1Address kShip = 0x80170000, kLists = 0x80102200;
  void SetUp() override {
    ObjectTest::SetUp();
    // Kind 0 (what fill_effect_pool's slots hold) does nothing.
    stage_effects(0x18, {{kSteamKind, game_fn_addr(&St18_run_type_0E_object)},
                         {0, game_fn_addr(&St18_step_area_01_idle)}});
    // Mode tables are indexed by a record's mode, so the order matters: start, then the running
    // step, then the release. The emitter and the particle each have such a table.
    kit_words(kSteamEmitterModes, {game_fn_addr(&St18_begin_type_0E_emission),
                                   game_fn_addr(&St18_emit_type_0E_child_every_5_ticks),
                                   game_fn_addr(&St18_defer_record_48_free_05B0)});
    kit_words(kSteamParticleModes, {game_fn_addr(&St18_init_type_0E_child_effect),
                                    game_fn_addr(&St18_step_type_0E_frame_pairs),
                                    game_fn_addr(&St18_defer_record_48_free_06A0)});
    kit_words(kSteamStates, {game_fn_addr(&Stg_step_rising_type_0E_effect)});
    // List n: n + 3 entries {16 n + i, 100 + i}.
    for (u32 n = 0; n < 4; ++n) {
      // Lists lie 0x20 bytes apart. The longest, list 3, has 6 entries of 2 bytes, so none runs
      // into the next.
      ps1_w32(kSteamFrameLists + 4 * n, kLists + 0x20 * n);
      ps1_w8(kSteamFrameCounts + n, c_u8(static_cast<i32>(n + 3)));
      for (u32 i = 0; i < n + 3; ++i) {
        // The first byte names both list and entry because i stays below 16: entry 1 of list 2 is
        // {33, 101}. A particle that reads the wrong list is therefore noticed.
        ps1_w8(kLists + 0x20 * n + 2 * i, c_u8(static_cast<i32>(16 * n + i)));
        ps1_w8(kLists + 0x20 * n + 2 * i + 1, c_u8(static_cast<i32>(100 + i)));
      }
    }
  }
  // The emitter the sinking actor leaves at its own x and z.
  static Ps1Address emitter_at(i16 x, i16 z) {
    ps1_store<i16>(kShip + 0x14, x);
    ps1_store<i16>(kShip + 0x18, z);
    // Step 0 is the one in which the actor spawns its emitter; with a later step the call below
    // would only lower it.
    ps1_w8(kShip + kRecStep, 0);
    Stg_spawn_type_0E_and_lower_actor(kShip);
    // Returns the first emitter in pool order, so use it while no other is alive. If none was
    // made, at() throws and the test fails there.
    return steam(0).at(0);
  }
  // The live steam slots of one form, in pool order.
  static std::vector<Ps1Address> steam(u8 form) {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      // Slots are numbered through both banks, 32 to a bank: number 40 is slot 8 of the second.
      const ObjectPool& b = i < 32 ? kEffectBank0 : kEffectBank1;
      const Ps1Address s = b.first + (i % 32) * b.size;
      // Bit 0 of the first byte marks a live slot. Without that test, a freed slot that still
      // holds its old kind and form would be counted.
      if ((ps1_r8(s) & 1) && ps1_r8(s + 2) == kSteamKind && ps1_r8(s + kSteamForm) == form) out.push_back(s);
    }
    return out;
  }
};

TEST_F(Takeoff, EmitterReleasesAParticleEveryFifthFrameAndKeepsAtMostSevenAlive) {
  const Ps1Address e = emitter_at(300, -200);
  EXPECT_EQ(ps1_r8(e + 6) & 0x20, 0x20) << "kept across areas";
  EXPECT_EQ(ps1_load<i16>(e + kEmitterPos + 2), 0);
  EXPECT_EQ(ps1_load<i16>(e + kEmitterRadius), 500);
  // One count per frame, starting with frame 1, so live[n] belongs to frame n + 1.
  std::vector<size_t> live;
  std::map<Ps1Address, u32> born;
  std::vector<u32> lives;
  for (u32 f = 1; f <= 40; ++f) {
    stage_frame();
    const auto now = steam(1);
    for (const Ps1Address p : now)
      if (!born.count(p)) born[p] = f;
    // erase() invalidates the iterator it is given and returns the next one, so the loop advances
    // by hand only when nothing was removed.
    for (auto it = born.begin(); it != born.end();) {
      if (std::find(now.begin(), now.end(), it->first) == now.end()) {
        lives.push_back(f - it->second);
        it = born.erase(it);
      } else {
        ++it;
      }
    }
    live.push_back(now.size());
  }
  // Births fall on frames 6, 11, 16, 21, 26, 31 and 36, and a particle is seen for 32 frames. The
  // seventh therefore arrives before the first has gone at 6 + 32 = 38.
  EXPECT_EQ(*std::max_element(live.begin(), live.end()), 7u);
  EXPECT_EQ(live[5], 1u) << "the first particle leaves on the sixth frame";
  EXPECT_EQ(live[36], 7u);
  // Frame 40: the first particle is gone and the next is not due until frame 41, so six are left.
  EXPECT_EQ(live[39], 6u);
  // Seen for the 32 frames of its rise; its release, a frame later, frees it.
  EXPECT_EQ(lives, (std::vector<u32>{32})) << "the first particle has risen and gone";
  EXPECT_EQ(steam(0), (std::vector<Ps1Address>{e}));
}

TEST_F(Takeoff, ParticleSpiralsAroundWhereItsEmitterIsNowAndRisesFortyAFrame) {
  const Ps1Address e = emitter_at(0, 0);
  // Six frames, because the first particle appears on the sixth.
  for (u32 f = 0; f < 6; ++f) stage_frame();
  const Ps1Address p = steam(1).at(0);
  i32 y = ps1_load<i16>(p + kEmitterPos + 2);
  // The emitter moves 100 a frame: the spiral (radius at most 1000) goes with it.
  for (u32 f = 0; f < 14; ++f) {
    // The emitter is moved before the frame runs, so the particle works with this position and the
    // same 100 * (f + 1) can be taken off its x below.
    ps1_store<i16>(e + kEmitterPos, c_s16(100 * static_cast<i32>(f + 1)));
    stage_frame();
    const i32 dx = ps1_load<i16>(p + kEmitterPos) - 100 * static_cast<i32>(f + 1);
    const i32 dz = ps1_load<i16>(p + kEmitterPos + 4);
    // Squares are compared to avoid a root. The limit is 1001 instead of 1000 to allow one unit
    // for rounding to whole coordinates.
    EXPECT_LE(dx * dx + dz * dz, 1001 * 1001) << f;
    EXPECT_EQ(ps1_load<i16>(p + kEmitterPos + 2), y - 40);
    y -= 40;
  }
  // Rising straight on, it no longer follows.
  for (u32 f = 0; f < 3; ++f) stage_frame();
  const i16 x = ps1_load<i16>(p + kEmitterPos);
  // A jump this large would show in the particle's x at once if it still read the emitter's
  // position.
  ps1_store<i16>(e + kEmitterPos, 5000);
  stage_frame();
  EXPECT_EQ(ps1_load<i16>(p + kEmitterPos), x);
  // Its sprite cycles through its own frame list.
  const u32 list = ps1_r8(p + kSteamList), frame = ps1_r8(p + kSteamFrame);
  // The expected bytes follow from the lists written in SetUp(): entry `frame` of list `list` is
  // {16 * list + frame, 100 + frame}.
  EXPECT_EQ(ps1_r8(p + kSteamCell), 16 * list + frame);
  EXPECT_EQ(ps1_r8(p + kSteamCell + 1), 100 + frame);
  // 0x2C is the GPU's command for a textured quad, and 0x808080 is the neutral colour that leaves
  // the texture's brightness as it is.
  EXPECT_EQ(ps1_r32(p + 0x18), 0x2C808080u);
}

TEST_F(Takeoff, FullPoolGivesNoParticleAndTheEmitterGoesOn) {
  const Ps1Address e = emitter_at(0, 0);
  // The pool is filled only after the emitter has its slot, otherwise there would be nothing to
  // test. The fillers are of kind 0, whose handler does nothing.
  fill_effect_pool(0);
  for (u32 f = 0; f < 12; ++f) stage_frame();
  EXPECT_TRUE(steam(1).empty());
  // A spawn that fails still restarts the countdown. Were it left at its end, the emitter would
  // try again on the very next frame.
  EXPECT_EQ(ps1_r8(e + kEmitterCountdown), 4) << "counting again from 5 after frames 6 and 11";
}

TEST_F(Takeoff, SinkingActorLeavesItsEmitterOnceThenDropsOneOrTwoUnitsAFrame) {
  ps1_store<i32>(kShip + 0x20, 0);
  emitter_at(10, 20);
  Stg_spawn_type_0E_and_lower_actor(kShip);
  Stg_spawn_type_0E_and_lower_actor(kShip);
  EXPECT_EQ(steam(0).size(), 1u);
  // Three calls have been made, and the height is down by two whole units in 16.16 fixed point.
  // With step 2 set by hand, a single further call takes off another two.
  EXPECT_EQ(ps1_load<i32>(kShip + 0x20), -0x20000);
  ps1_w8(kShip + kRecStep, 2);
  Stg_spawn_type_0E_and_lower_actor(kShip);
  EXPECT_EQ(ps1_load<i32>(kShip + 0x20), -0x40000);
  // On a full pool the actor goes on sinking without an emitter.
  fill_effect_pool(0);
  ps1_w8(kShip + kRecStep, 0);
  Stg_spawn_type_0E_and_lower_actor(kShip);
  // The step moves on although no emitter could be made, so the actor does not stay in step 0 and
  // try again.
  EXPECT_EQ(ps1_r8(kShip + kRecStep), 1);
}

// Reduces the airship to its pulse and keyframe work: its states are replaced by an idle routine,
// its trigger lists are empty and its clip stands still. What a call changes then comes from the
// code under test.
class Airship : public Takeoff {
 protected:
  static constexpr Ps1Address kKey = 0x80171000, kEndRow = 0x80171010, kSlot3 = 0x80172000;
  void SetUp() override {
    Takeoff::SetUp();
    for (u32 s = 0; s < 6; ++s) ps1_w32(kShipStates + 4 * s, game_fn_addr(&St18_step_sine_height_actor_state_00_idle));
    ps1_w8(kEndRow, 0xFF);
    ps1_w32(0x801078B4 + 0x10, kEndRow);  // slot 5's trigger cursors: no rows
    ps1_w32(0x801078B4 + 0x14, kEndRow);
    // The word at 0x98 points to the current keyframe, so a test chooses the key by writing the
    // byte at kKey.
    ps1_w32(kShip + 0x98, kKey);
    ps1_w8(kShip + 0x0D, 1);  // held: no clip to advance
  }
  static u16 colour() { return ps1_r16(kShip + kShipPulseColour); }
};

TEST_F(Airship, BrightnessPulsesFifteenStepsUpAndDownUntilFrozen) {
  ps1_w16(kShip + kShipBright, 0);
  std::vector<i32> steps;
  for (u32 f = 0; f < 32; ++f) {
    Stg_step_slot5_actor_and_brightness(kShip);
    // Recovers the step from the colour. 0x4210 holds 16 in each of the three 5-bit channels and
    // 0x421 adds one to each, so step 15 gives 0x7FFF, 31 everywhere. One more step would carry
    // into the neighbouring channel.
    steps.push_back((colour() - 0x4210) / 0x421);
    EXPECT_EQ((colour() - 0x4210) % 0x421, 0);
  }
  // The pulse turns at 15 and at 0 without repeating either: 15 steps up, 15 down and the first 2
  // of the next rise make the 32 frames.
  std::vector<i32> want;
  for (i32 s = 1; s <= 15; ++s) want.push_back(s);
  for (i32 s = 14; s >= 0; --s) want.push_back(s);
  want.push_back(1);
  want.push_back(2);
  EXPECT_EQ(steps, want);
  EXPECT_EQ(colour(), 0x4210 + 2 * 0x421);
  // Freezing has to hold both the colour and the step, so that the five calls leave the pulse at 2
  // and not at a later step with an old colour.
  ps1_w8(kShip + kShipFreeze, 0xFF);
  for (u32 f = 0; f < 5; ++f) Stg_step_slot5_actor_and_brightness(kShip);
  EXPECT_EQ(colour(), 0x4210 + 2 * 0x421);
  EXPECT_EQ(ps1_r8(kShip + kShipBright), 2);
}

TEST_F(Airship, SetUpWritesTheSchedulesScaleAndJointColours) {
  kit_model_table(kStageModelEntryTableAddr,
                  {{0x20, 3, 0, kit_anim_data({KitClip{{KitFrame{0, 1}}, {kit_pose({{0, 0, 0}})}}}, {KitBone{}}, {})}});
  const Ps1Address r = kit_place(kPool20, 0, 1, 3);
  // A pattern over the whole range of joint words makes a stray write visible: whatever the set-up
  // should leave alone must still read 0x1111.
  for (u32 a = 0x180; a < 0x248; a += 2) ps1_w16(r + a, 0x1111);
  // Both bytes are nonzero beforehand, so reading the halfword as 0 afterwards shows that both
  // were cleared.
  ps1_w16(r + kShipBright, 0x0107);
  Stg_init_vertex_schedule_and_brightness(r);
  EXPECT_EQ(ps1_r32(kShipScheduleWords), kShipSchedules[0]);
  EXPECT_EQ(ps1_r32(kShipScheduleWords + 4), kShipSchedules[1]);
  for (u32 j = 0; j < 24; ++j) EXPECT_EQ(ps1_r16(r + 0x186 + 8 * j), 0x4210) << j;
  EXPECT_EQ(ps1_r16(r + 0x184), 0x1111) << "only the colour halfword of each joint";
  // The colours lie 8 bytes apart from 0x186, so joint 23's is at 0x23E. 0x246 is where a 25th
  // would be, which catches a loop that runs one too far.
  EXPECT_EQ(ps1_r16(r + 0x246), 0x1111) << "24 joints";
  EXPECT_EQ(ps1_r16(r + 0x158), 512);
  EXPECT_EQ(ps1_r8(r + kRecMode), 1);
  EXPECT_EQ(ps1_r16(r + kShipBright), 0);
}

TEST_F(Airship, KeyframeSetsTheSlotThreeRecordsHalfwordFromItsStatesTable) {
  // The stage's three tables overlap: each is laid where its cases read it.
  for (u32 k = 0; k <= 40; ++k) ps1_w16(kShipKeysState1 + 2 * k, c_u16(0x1000 + static_cast<i32>(k)));
  for (u32 k = 0; k <= 40; ++k) ps1_w16(kShipKeysState5 + 2 * k, c_u16(0x5000 + static_cast<i32>(k)));
  for (u32 k = 0; k <= 5; ++k) ps1_w16(kShipKeysState2 + 2 * k, c_u16(0x2000 + static_cast<i32>(k)));
  struct Case {
    u8 state, clip, key;
    // The expected halfword shows table and key together: state 5 with key 27 gives 0x5000 + 0x1B
    // = 0x501B, and state 1 with key 34 gives 0x1022.
    u16 want;  // 0xFFFF: untouched
  };
  for (const Case& c : {Case{2, 0, 4, 0x2004}, Case{2, 0, 5, 0xFFFF}, Case{5, 21, 27, 0x501B}, Case{5, 21, 26, 0xFFFF},
                        Case{5, 20, 30, 0xFFFF}, Case{1, 0, 34, 0x1022}, Case{1, 0, 33, 0xFFFF},
                        Case{3, 21, 40, 0xFFFF}}) {
    SCOPED_TRACE(testing::Message() << "state " << int{c.state} << " clip " << int{c.clip} << " key " << int{c.key});
    ps1_w32(kSceneWorkAddr + 0x30, kSlot3);
    // Written anew for each case, since a value left by the previous one would hide that nothing
    // was stored.
    ps1_w16(kSlot3 + 0x0C, 0xFFFF);
    ps1_w8(kShip + kRecState, c.state);
    ps1_w8(kShip + 0xAC, c.clip);
    ps1_w8(kKey, c.key);
    Stg_step_slot5_actor_and_brightness(kShip);
    EXPECT_EQ(ps1_r16(kSlot3 + 0x0C), c.want);
  }
  // An empty slot word names no record.
  ps1_w32(kSceneWorkAddr + 0x30, 0);
  ps1_w8(kShip + kRecState, 2);
  ps1_w8(kKey, 1);
  // There is no comparison here: the check is that the call returns when the slot word is 0
  // instead of writing through it.
  Stg_step_slot5_actor_and_brightness(kShip);
}

// The airship drawn through the soft GPU: its pulsing joint (joint 20) is
// the only one shown, a quad facing the eye whose colour is the joint's.
TEST_F(Airship, PulseBrightensThePictureOfItsJoint) {
  struct Shot {
    u8 step;      // the pulse's step as the frames begin (rising)
    u32 frames;   // pulse frames before the picture
    // Five steps from 0 give (16 + 5) * 8 = 168 = 0xA8, and ten steps from 5 give (16 + 15) * 8 =
    // 248 = 0xF8. Starting at 5 and ending at 15 keeps the second shot on the rise.
    u32 command;  // the quad's colour word: (16 + step) x 8 in each channel
  };
  std::vector<u16> centre;
  for (const Shot& s : {Shot{0, 5, 0x2CA8A8A8}, Shot{5, 10, 0x2CF8F8F8}}) {
    SCOPED_TRACE(s.frames);
    SetUp();  // a fresh frame for each picture
    // A dim green texel, so that the colour's brightening shows unclipped.
    vram[480 * PC_VRAM_WIDTH + 1] = 0x8000 | 8 << 5;
    KitStage stage;
    KitSection quad;
    quad.verts = {{-64, -64, 0}, {64, -64, 0}, {-64, 64, 0}, {64, 64, 0}};
    quad.quads = {{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}}};
    quad.tex_word = kKitPaletteField | kKitTexPage;
    const Ps1Address mesh = kit_model_set_mesh(stage, {quad});
    const Ps1Address set = kit_model_set(stage, {mesh, mesh, mesh});
    std::vector<KitJoint> joints(21, KitJoint{0, -1, {0, 0, 1536}, 0x4210});
    // The joints are built hidden; clearing this flag shows the last one alone.
    joints[20].table_flag = 0;
    // The pulsing word is joint 20's colour in the 1,444-byte layout.
    const Ps1Address r = kit_jointed(kPool40, 2, set, {0, 0, 1536}, 0, joints);
    ps1_w32(r + 0x98, kKey);
    ps1_w8(r + 0x0D, 1);
    ps1_w8(r + kShipBright, s.step);
    for (u32 f = 0; f < s.frames; ++f) Stg_step_slot5_actor_and_brightness(r);
    Model_draw_jointed(r);
    const auto prims = kit_world_prims();
    // A single primitive proves that the other twenty joints stayed hidden, so prims[0] really is
    // the pulsing quad.
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].words[0], s.command);
    const u32 want = kit_reference_hash({prims[0].words});
    kit_draw_world();
    centre.push_back(kit_pixel(160, 120));
    kit_expect_picture("airship_pulse_" + std::to_string(s.step + s.frames), want);
  }
  // Adds the three 5-bit channels, so two pixels can be compared by brightness whatever their hue.
  const auto level = [](u16 p) { return (p & 31) + (p >> 5 & 31) + (p >> 10 & 31); };
  EXPECT_GT(level(centre[0]), 0);
  EXPECT_GT(level(centre[1]), level(centre[0])) << "brighter at the top of the pulse";
}

class Walkers : public Takeoff {
 protected:
  void SetUp() override {
    Takeoff::SetUp();
    // Seventeen clips because the positive walker ends on clip 16. Their content does not matter
    // here, so they share one still pose.
    std::vector<KitClip> clips(17, KitClip{{KitFrame{0, 1}}, {kit_pose({{0, 0, 0}})}});
    kit_anim(kShip, clips, {KitBone{}}, {});
  }
  static i32 yaw() { return ps1_load<i16>(kShip + 0x56); }
};

TEST_F(Walkers, PositiveTurnWalksTwentyFramesTurnsTwentyEightAndGoesStraight) {
  std::vector<i32> yaws;
  for (u32 f = 0; f < 70; ++f) {
    Stg_step_actor_positive_turn(kShip);
    yaws.push_back(yaw());
  }
  EXPECT_EQ(ps1_r8(kShip + 0xAC), 16);
  // yaws[n] is taken after call n + 1. After 21 calls the yaw is still 1500; the next 28 add 20
  // each, which gives 2060 at yaws[48], and it stays there to the last frame.
  EXPECT_EQ(yaws[20], 1500) << "straight for the count of 20";
  EXPECT_EQ(yaws[21], 1520);
  EXPECT_EQ(yaws[48], 1500 + 20 * 28);
  EXPECT_EQ(yaws[69], 1500 + 20 * 28);
  EXPECT_EQ(ps1_r8(kShip + kRecStep), 3);
  // Moving 5 units a frame along its yaw from (-330, -430).
  EXPECT_NE(ps1_load<i32>(kShip + 0x1C), c_sll(-330, 16));
}

TEST_F(Walkers, NegativeTurnNeverStopsTurningOnceStarted) {
  for (u32 f = 0; f < 21; ++f) Stg_step_actor_negative_turn(kShip);
  EXPECT_EQ(yaw(), 0);
  EXPECT_EQ(ps1_r8(kShip + 0xAC), 2);
  i32 last = yaw();
  // 300 frames of -20 make -6000, more than one whole turn of 4096, so a walker that stopped after
  // a full circle would be found out.
  for (u32 f = 0; f < 300; ++f) {
    Stg_step_actor_negative_turn(kShip);
    // The difference is cut to 16 bits, which allows for a wrap of the stored halfword. A yaw
    // reduced to 0..4095 would fail: its step across 0 would read as +4076.
    EXPECT_EQ(static_cast<i16>(yaw() - last), -20) << f;
    last = yaw();
  }
  EXPECT_EQ(ps1_r8(kShip + kRecStep), 2);
}

TEST_F(Takeoff, TextureAnimationShowsFourRowsThenFreesItselfAfterSixteenFrames) {
  constexpr Ps1Address kSet = 0x80173000, kList = 0x80173100, kRows = 0x80173200;
  ps1_w32(kSet + 0x18, kList);
  // Third word of the list: the destination that the animation's rows are copied to. The test
  // watches it at kRows.
  kit_words(kList, {0x00000001, 0, kRows, 0});
  for (u32 f = 0; f < 4; ++f)
    for (u32 b = 0; b < 8; ++b) ps1_w8(kTextureAnimRows + 8 * f + b, c_u8(static_cast<i32>(0x10 * f + b)));
  Pool_reset_actor_pools(1);
  const Ps1Address a = Pool_take_classC0_object();
  ps1_w8(a, 1);
  ps1_w32(a + 0x0C, 0);
  ps1_w32(a + 0x1C, kSet);
  std::vector<u32> shown;
  u32 frames = 0;
  // The frame limit ends the loop if the object never frees itself; the count of 16 below then
  // fails.
  while (ps1_r8(a) != 0 && frames < 30) {
    St18_play_four_frame_uv_anim_once(a);
    // The object's release is only queued by its routine, so the pending frees have to be flushed
    // for its first byte to become 0 and end the loop.
    Pool_flush_pending_frees();
    shown.push_back(ps1_r8(kRows));
    ++frames;
  }
  EXPECT_EQ(frames, 16u);
  // The first row is seen for 3 frames, the next two for 4 each and the last for 5, which makes
  // the 16.
  EXPECT_EQ(shown, (std::vector<u32>{0, 0, 0, 0x10, 0x10, 0x10, 0x10, 0x20, 0x20, 0x20, 0x20, 0x30, 0x30, 0x30,
                                     0x30, 0x30}));
  // The row's last byte, 0x10 * 3 + 7, shows that the copy reaches the end of its 8 bytes.
  EXPECT_EQ(ps1_r8(kRows + 7), 0x37);
}

TEST_F(Takeoff, AreaRoutineStartsTheTakeOffSceneOnce) {
  ps1_w32(kAreaWorkAddr + 4, 0);
  Stg_begin_transition_30(kAreaWorkAddr);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr), 1);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 1), 48);
  // Clearing the scene byte by hand stands for a scene that has ended. The second call must leave
  // it at 0, because the area's own step at offset 4 is already 1.
  ps1_w8(kSceneWorkAddr, 0);
  Stg_begin_transition_30(kAreaWorkAddr);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr), 0);
  EXPECT_EQ(ps1_r8(kAreaWorkAddr + 4), 1);
}

}  // namespace
