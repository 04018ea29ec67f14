// The companion animal played through the scene kit: its selection acted on
// only at rest, the talk scene pushing a near player away and ending with
// flag 1601, flag 1600 giving only the short scene, the kick that ends on the
// third floor hit, and the scripted moves scenes give it.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stages/st05/downtown_fixture.h"

namespace downtown {
namespace {

// Plays the companion's routines frame by frame over tables laid in emulated memory, then compares
// its record, the player, the camera, flags, messages and sounds with expected values. SetUp lays
// the tables, places companion and player, and plays one frame, so a test starts with the
// companion already initialised and at rest. From there a test either selects it through the
// player's record or writes its mode byte by hand, and plays on through play_. The held-shot test
// at the end calls two step routines directly instead.
constexpr u8 kKind = 0x2A;
// Mode numbers, which are also positions in the routine table SetUp writes at 0x80131868: kTalk is
// 3 because St05_run_doblin_scene is its fourth entry. Entry 0, the set-up routine, has no name
// here. Reordering either side alone makes a test run the wrong routine.
constexpr u8 kRest = 1, kHop = 2, kTalk = 3, kShort = 4, kFixed = 5, kWalkOff = 6, kKick = 7, kTrail = 8,
             kClip17 = 9;
constexpr i16 kBounce[3] = {-256, -192, -128};
// One length per phase, written beside the phase's clip number. Phase 4 has 14, which the hop test
// expects back as a frame count.
constexpr u32 kLengths[5] = {30, 6, 12, 6, 14};

class DowntownCompanion : public DowntownTest {
 protected:
  void SetUp() override {
    DowntownTest::SetUp();
    kit_words(0x80131868, {game_fn_addr(&st05::St05_init_doblin), game_fn_addr(&st05::St05_step_doblin_idle),
                           game_fn_addr(&st05::St05_step_actor_hop_with_sound),
                           game_fn_addr(&st05::St05_run_doblin_scene),
                           game_fn_addr(&st05::St05_step_message_0B_camera),
                           game_fn_addr(&st05::St05_step_actor_at_fixed_pose),
                           game_fn_addr(&st05::St05_step_actor_turn_and_advance_z),
                           game_fn_addr(&st05::St05_step_tossed_bounce),
                           game_fn_addr(&st05::St05_step_doblin_turning_trail),
                           game_fn_addr(&st05::St05_play_doblin_animation_11)});
    // Phases 0-4 play clips 1-5.
    for (u32 p = 0; p < 5; ++p) kit_words(0x80131890 + 8 * p, {p + 1, kLengths[p]});
    for (u32 i = 0; i < 3; ++i) ps1_store<i16>(0x801318B8 + 2 * i, kBounce[i]);
    // The talk scene's steps in running order. The talk test relies on this order when it waits
    // for state 2, the player spacing, to know that the camera hold at position 1 has been done.
    kit_words(0x801318D8, {game_fn_addr(&st05::St05_step_doblin_scene_start),
                           game_fn_addr(&st05::St05_step_doblin_camera_hold),
                           game_fn_addr(&st05::St05_step_doblin_player_spacing),
                           game_fn_addr(&st05::St05_step_doblin_text_cue), game_fn_addr(&st05::St05_step_doblin_hop),
                           game_fn_addr(&st05::St05_step_doblin_scene_flag),
                           game_fn_addr(&st05::St05_finish_doblin_scene)});
    kit_box(0x801318CC, -16, 16, -16, 16, -32, 0);
    // The kind's entry leads to a list of routines rather than to a routine. All eight places in
    // the list hold the same one, so the choice among them makes no difference.
    ps1_w32(kTable20 + 4 * kKind, 0x80174000);
    for (u32 m = 0; m < 8; ++m) ps1_w32(0x80174000 + 4 * m, game_fn_addr(&st05::St05_step_downtown_contact_actor));
    rec_ = kit_place(kPool20, 0, 3, kKind);
    // Two-frame clips that hold on their last frame.
    std::vector<KitClip> clips(24, KitClip{{{0, 1, 0, 0}, {0, 1, 0, 0xFF}}, {kit_pose({{0, 0, 0}})}});
    // The 24 clips are numbered 0 to 23, enough to include clip 17, which the last scripted move
    // starts.
    const KitAnimData d = kit_anim(rec_, clips, {KitBone{}}, {{0, 0, 0}});
    kit_model_table(kStageModelEntryTableAddr, {{0x20, kKind, 0, d}});
    ps1_store<i16>(rec_ + 0x14, 256);
    ps1_store<i16>(rec_ + 0x16, -1);
    ps1_store<i16>(rec_ + 0x18, 1500);

    kit_player_action_tables();
    std::vector<KitPlayerClip> body;
    for (u8 c : {0, 13, 130, 131}) body.push_back(kit_player_clip(c, 2));
    kit_player_clips(body);
    // 300 units from the companion along x, well beyond the 128 that the talk scene keeps.
    kit_player(256 + 300, -1, 1500);
    // Building the player of frames anew also empties its recorded sounds and messages, which
    // matters to the talk test because it calls SetUp once per case.
    play_.emplace(5, kNoAreaRoutine);
    play_->message_frames = 6;
    // What the kit does not run: the player's scripted-pose step in mode 3,
    // and the sound driver ending a mix fade 3 frames after it began.
    play_->each_frame = [this] {
      if (ps1_r8(kPlayerRecordAddr + 8) == 3) Actor_step_scripted_pose(kPlayerRecordAddr);
      // Counts frames on which the fade byte is set. Counts 1 to 3 leave it alone, the fourth
      // clears it, and the next frame puts the count back to 0.
      if (ps1_r8(kMixerFadeByte) == 0) fade_for_ = 0;
      else if (++fade_for_ > 3) ps1_w8(kMixerFadeByte, 0);
    };
    play_->byte_field("mode", rec_ + 8);
    play_->byte_field("state", rec_ + 9);
    play_->play(1);  // set-up
  }

  // Writes the whole-unit position and its 16.16 copy together, so that neither keeps the old
  // place; x = 316 is stored as 316 and as 316 << 16. Height is left as it was.
  void player_at(i32 x, i32 z) {
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.pos[0] = c_s16(x), p.pos[2] = c_s16(z);
    p.pos_fx[0] = c_sll(x, 16), p.pos_fx[2] = c_sll(z, 16);
  }
  // A selection is the companion's address in this word of the player's record. It stays pending
  // until the companion acts on it and clears it to 0.
  void select() { ps1_w32(kPlayerRecordAddr + 0x184, rec_); }
  u8 mode() const { return ps1_r8(rec_ + 8); }
  u8 player_control() const { return ps1_r8(kPlayerRecordAddr + 0xBD); }
  // Distance over the ground: height is ignored, and the result is an integer root. With dx = -60
  // and dz = 0 it is the root of 3600, 60.
  i32 distance() const {
    const i32 dx = ps1_load<i16>(rec_ + 0x14) - ps1_load<i16>(kPlayerRecordAddr + 0x14);
    const i32 dz = ps1_load<i16>(rec_ + 0x18) - ps1_load<i16>(kPlayerRecordAddr + 0x18);
    return static_cast<i32>(SquareRoot0(static_cast<u32>(dx * dx + dz * dz)));
  }
  // Returns the frames played until the mode leaves m. A run that never gets there returns limit +
  // 1, which is why callers check the result against the limit.
  u32 play_while(u8 m, u32 limit) {
    return play_->play_until([&] { return mode() != m; }, limit);
  }

  Ps1Address rec_ = 0;
  std::optional<KitScenePlay> play_;
  u32 fade_for_ = 0;
};

TEST_F(DowntownCompanion, SetUpRestsInPhase0AndPublishesItsAddress) {
  EXPECT_EQ(mode(), kRest);
  EXPECT_EQ(ps1_r32(st05::kCompanionAddr), rec_);
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x56), 1024);
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x158), 512);
  EXPECT_EQ(ps1_r32(rec_ + 0x78), 0x801318CCu);
  EXPECT_EQ(ps1_load<i32>(rec_ + 0x24), 1500 << 16);
}

TEST_F(DowntownCompanion, SelectionDuringAHopIsActedOnOnceBackAtRest) {
  // Starts the hop by hand in phase 4 with its counter at 0.
  ps1_w8(rec_ + 8, kHop);
  ps1_w8(rec_ + 0x0D, 4);
  ps1_w8(rec_ + 0x0E, 0);
  select();
  const u32 hop = play_while(kHop, 40);
  EXPECT_EQ(hop, kLengths[4]) << "the hop lasts its phase's length";
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), rec_) << "not taken while it hops";
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x16), -1) << "landed";
  // The hop's last frame only restores the rest mode. It takes one more frame for the rest routine
  // to see the pending selection.
  play_->play(1);
  EXPECT_EQ(mode(), kTalk);
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x184), 0u);
  EXPECT_EQ(player_control() & 0x20, 0x20);
  EXPECT_EQ(play_->sounds, (std::vector<i32>{369})) << "the hop's sound on its 8th frame";
}

// QUIRK kept: the selection toggles the player's drawn bit and the talk's end
// does not set it again.
TEST_F(DowntownCompanion, SelectionTogglesThePlayersDrawnBit) {
  for (const u8 drawn : {u8{2}, u8{0}}) {
    SCOPED_TRACE(int{drawn});
    // The pass before left the companion in its talk mode, where a selection would not be taken.
    ps1_w8(rec_ + 8, kRest);
    ps1_w8(kPlayerRecordAddr, 1 | drawn);
    select();
    play_->play(1);
    EXPECT_EQ(mode(), kTalk);
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 2, drawn ^ 2);
  }
}

TEST_F(DowntownCompanion, TalkSceneSpacesThePlayerAt128AndEndsWithFlag1601) {
  struct Case {
    i32 away;
    bool pushed;
  };
  for (const Case& c : {Case{60, true}, Case{300, false}}) {
    SCOPED_TRACE(c.away);
    SetUp();
    player_at(256 + c.away, 1500);
    select();
    std::vector<i16> xs;
    // Used as a per-frame sampler: the returned 0 is of no interest. The lambda refers to this
    // pass's xs, so it must not be played after the pass; the next SetUp replaces play_ first.
    play_->field("px", [&xs] {
      xs.push_back(ps1_load<i16>(kPlayerRecordAddr + 0x14));
      return 0;
    });
    // The held camera looks at the midpoint of its first joint and the player, 96 higher.
    ASSERT_LE(play_->play_until([&] { return ps1_r8(rec_ + 9) == 2; }, 60), 60u);
    const auto& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
    // Checked before play goes on, since the expected midpoint uses the player's present position
    // and a near player is about to be moved. For x, 256 and 316 give 286; for y, -1 and -1 give
    // -97.
    for (u32 i = 0; i < 3; ++i)
      EXPECT_EQ(cam.move_dest_point[i], (ps1_load<i16>(rec_ + 0x180 + 2 * i) + ps1_load<i16>(kPlayerRecordAddr + 0x14 + 2 * i)) / 2 -
                                            (i == 1 ? 96 : 0))
          << i;
    const u32 f = play_while(kTalk, 600);
    ASSERT_LE(f, 600u);
    EXPECT_EQ(mode(), kRest);
    EXPECT_TRUE(flag(1601));
    EXPECT_EQ(play_->messages, (std::vector<i32>{4}));
    bool moved = false;
    for (size_t i = 1; i < xs.size(); ++i) moved |= xs[i] != xs[0];
    EXPECT_EQ(moved, c.pushed);
    EXPECT_GE(distance(), 128) << "the player stands at a polite distance";
    // A pushed player must end 128 to 139 away, so he is moved just far enough.
    if (c.pushed) EXPECT_LT(distance(), 128 + 12);
    EXPECT_EQ(player_control() & 0x20, 0);
    EXPECT_EQ(scene().active, 0);
    // They face each other: its yaw is his heading - 2048, unmasked.
    EXPECT_EQ(ps1_load<i16>(rec_ + 0x56), ps1_load<i16>(kPlayerRecordAddr + 0x442) - 2048);
  }
}

TEST_F(DowntownCompanion, WithFlag1600SelectionGivesOnlyTheShortScene) {
  flag_on(1600);
  // Two different values, so that the checks of blend_weight and blend_base at the end would also
  // notice them swapped.
  ps1_w8(0x80138084, 7);
  ps1_w8(0x80138034, 9);
  select();
  play_->play(1);
  EXPECT_EQ(mode(), kShort);
  // The first frame took the selection; this one runs the short scene's own routine for the first
  // time.
  play_->play(1);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 2, 0) << "hidden for the shot";
  {
    // The shot looks at its first joint, 32 higher: the move's point as three words.
    const auto& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
    const i32 joint[3] = {ps1_load<i16>(rec_ + 0x180), ps1_load<i16>(rec_ + 0x182), ps1_load<i16>(rec_ + 0x184)};
    EXPECT_EQ(cam.move_dest_point[0], joint[0]);
    EXPECT_EQ(cam.move_dest_point[1], joint[1] - 32);
    EXPECT_EQ(cam.move_dest_point[2], joint[2]);
  }
  const u32 f = play_while(kShort, 400);
  ASSERT_LE(f, 400u);
  EXPECT_EQ(play_->messages, (std::vector<i32>{11}));
  EXPECT_FALSE(flag(1601));
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr) & 2, 2);
  EXPECT_EQ(player_control() & 0x20, 0);
  const auto& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
  EXPECT_EQ(cam.blend_weight, 7);
  EXPECT_EQ(cam.blend_base, 9);
  EXPECT_EQ(scene().active, 0);
}

TEST_F(DowntownCompanion, KickFlightEndsOnTheThirdFloorHitThenSetsFlag1602) {
  ps1_store<i16>(kPlayerRecordAddr + 0x56, 0);  // facing -z: it flies that way
  ps1_w8(rec_ + 8, kKick);
  ps1_w8(rec_ + 0x0F, 0);
  play_->byte_field("hits", rec_ + 0x0E);
  play_->flag_field(1602);
  play_->field("z", [&] { return ps1_load<i16>(rec_ + 0x18); });
  const auto trace = play_->play(120);
  EXPECT_TRUE(flag(66));
  EXPECT_TRUE(flag(1602));
  EXPECT_EQ(player_control() & 0x20, 0);
  // The history lists a value only when it changes, so 120 frames leave four entries.
  EXPECT_EQ(play_->history("hits"), (std::vector<i64>{0, 1, 2, 3}));
  EXPECT_EQ(play_->sounds, (std::vector<i32>{297, 11, 297, 297})) << "sound 11 once the mix fade is over";
  // It comes to rest where the third hit stopped it, and 1602 follows later.
  const auto zh = play_->history("z");
  ASSERT_GE(zh.size(), 3u);
  EXPECT_LT(zh.back(), 1500);
  std::string hit3, f1602;
  // Finds the first row showing each event. A row begins with its frame number, which atoi reads,
  // stopping at the first character that is not a digit.
  for (const auto& row : trace) {
    if (hit3.empty() && row.find("hits=3") != std::string::npos) hit3 = row;
    if (f1602.empty() && row.find("f1602=1") != std::string::npos) f1602 = row;
  }
  ASSERT_FALSE(hit3.empty());
  ASSERT_FALSE(f1602.empty());
  EXPECT_LT(std::atoi(hit3.c_str()), std::atoi(f1602.c_str()));
  EXPECT_EQ(ps1_load<i32>(rec_ + 0x44), 0);
  EXPECT_EQ(ps1_load<i32>(rec_ + 0x48), 0);
}

TEST_F(DowntownCompanion, ScriptedMovesStandWalkOffAndRunTheirCurve) {
  ps1_w8(rec_ + 8, kFixed);
  play_->play(1);
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x14), 1936);
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x18), 4191);
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x56), 2048);

  // The state byte is cleared along with each new mode, because the previous routine may have left
  // it at a later step.
  ps1_w8(rec_ + 8, kWalkOff);
  ps1_w8(rec_ + 9, 0);
  const u32 turned = play_->play_until([&] { return ps1_r8(rec_ + 9) == 2; }, 40);
  EXPECT_EQ(turned, 1u + 16u) << "2048 down to 0 by 128 a frame";
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x56), 0);
  const i32 z0 = ps1_load<i32>(rec_ + 0x24);
  play_->play(10);
  // In 16.16 units -1817 << 8 is about -7.1 a frame, so ten frames carry it some 71 units towards
  // -z.
  EXPECT_EQ(ps1_load<i32>(rec_ + 0x24), z0 + 10 * (-1817 << 8));

  ps1_w8(rec_ + 8, kTrail);
  ps1_w8(rec_ + 9, 0);
  ps1_w8(rec_ + 0x0F, 0);
  play_->play(1);
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x14), 1347);
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x18), 4512);
  EXPECT_EQ(ps1_r8(rec_ + 0x0F), 2);
  play_->play(8);  // counters 2-9: standing
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x14), 1347);
  EXPECT_TRUE(kit_live_effects().empty());
  play_->play(1);  // counter 10: 80 units forward along yaw 0 (-z), leaving dust
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x18), 4512 - 80);
  const auto dust = kit_live_effects();
  ASSERT_EQ(dust.size(), 1u);
  i32 dx = 0, dy = 0, dz = 0;
  // The result is 3 only if the literal text in front matches too, so this checks the effect's
  // kind as well as reading its position.
  ASSERT_EQ(std::sscanf(dust[0].c_str(), "131/0 f1 @%d,%d,%d", &dx, &dy, &dz), 3) << dust[0];
  EXPECT_LE(std::abs(dx - 1347), 16);
  EXPECT_TRUE(dy <= -1 && dy >= -16) << dy;
  EXPECT_LE(std::abs(dz - (4512 - 80)), 16);

  ps1_w8(rec_ + 8, kClip17);
  ps1_w8(rec_ + 9, 0);
  play_->play(1);
  EXPECT_EQ(ps1_r8(rec_ + 0xAC), 17) << "clip 17 started";
}

// Both held shots take the camera's pitch as its whole word.
TEST_F(DowntownCompanion, HeldShotsTakeTheWholePitchWord) {
  struct Case {
    i32 (*step)(Ps1Address);
    i32 pitch;
  };
  for (const Case& c : {Case{&st05::St05_step_doblin_camera_hold, 0x12345},
                        Case{&st05::St05_step_message_0B_camera, 0x12345 + 64}}) {
    SCOPED_TRACE(c.pitch);
    auto& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
    // Wider than 16 bits on purpose: a halfword read would yield 0x2345 and fail. The first
    // routine passes the pitch on unchanged, the second adds 64, giving 0x12385.
    cam.pitch = 0x12345;
    ps1_w8(rec_ + 9, 0);
    c.step(rec_);
    EXPECT_EQ(cam.move_dest[2], c.pitch);
  }
}

}  // namespace
}  // namespace downtown
