// Downtown's lamp game, player double and spinning vehicle played as the
// frame step runs them: lamps against the master's index (the pulse of 32
// frames), the kicked button flying twice as far with knock-back or a fast
// player, the double following the hidden player, and the vehicle's loop,
// hits (counted only while window 0 is closed), hops and scripted end.
#include <algorithm>
#include <optional>

#include "tests/game/kit/map_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stages/st05/downtown_fixture.h"

namespace downtown {
namespace {

// Each kind is an index into the class-0x60 routine table filled in SetUp. The master gets the
// idle routine, so its bytes change only when a test or another record writes them.
constexpr u8 kLampKind = 0x20, kDoubleKind = 0x21, kVehicleKind = 0x22, kMasterKind = 0x23;
constexpr Ps1Address kModel = 0x80176000;

class DowntownLampsAndVehicle : public DowntownTest {
 protected:
  void SetUp() override {
    DowntownTest::SetUp();
    using namespace st05;
    // The order of the words is the state number held in byte 8 of a record: a kicked button goes
    // to state 2, the launch, and then to state 3, which frees it. Reordering the words changes
    // what those numbers run.
    kit_words(0x801322A8, {game_fn_addr(&St05_init_actor_at_floor), game_fn_addr(&St05_step_slot_brightness_or_volume),
                           game_fn_addr(&St05_dispatch_slot_actor_launch_phase),
                           game_fn_addr(&St05_defer_record_10C_free_5390)});
    kit_words(0x801322A0, {game_fn_addr(&St05_step_slot_actor_launch), game_fn_addr(&St05_step_slot_actor_tumble)});
    kit_words(0x801322B8, {game_fn_addr(&St05_init_actor_at_player_position),
                           game_fn_addr(&St05_step_actor_follow_player_pose)});
    // These are the vehicle's states by byte 8. It starts in 0, is driven and hit in 1, and
    // reaches 3 when the scripted end is over; the linked record is sent to 4.
    kit_words(0x801323AC, {game_fn_addr(&St05_init_placed_model_actor), game_fn_addr(&Stg_hit_spin_step),
                           game_fn_addr(&St05_idle_placed_hit_spin_actor_2),
                           game_fn_addr(&St05_step_actor_append_near_object),
                           game_fn_addr(&St05_clear_carry_links_and_free)});
    kit_words(0x801323C0, {game_fn_addr(&St05_set_mode_waypoint_approach),
                           game_fn_addr(&St05_step_actor_waypoint_approach),
                           game_fn_addr(&St05_step_actor_turn_to_next_waypoint)});
    // Phases of the vehicle's end by byte 0x0B: 0 while it still takes hits, 1 waiting for the
    // touch, 2 slowing down, 3 the burst, 4 waiting for the burst's record to be freed, 5 the
    // finish.
    kit_words(0x801323CC, {game_fn_addr(&St05_idle_hit_spin_0), game_fn_addr(&St05_wait_hit_and_set_spin_speed),
                           game_fn_addr(&St05_step_hit_spin_slowdown),
                           game_fn_addr(&Stg_step_downtown_object_burst),
                           game_fn_addr(&St05_wait_burst_effect_free),
                           game_fn_addr(&St05_finish_hit_spin_and_reset_player)});
    // Steps of the player's sequence by byte 0x0C, which held the hits left until the last one was
    // taken. Step 3 reuses the idle routine, so nothing more happens once the camera cut is made.
    kit_words(0x801323E4, {game_fn_addr(&St05_hold_player_when_free), game_fn_addr(&St05_step_player_pad_sequence),
                           game_fn_addr(&St05_step_actor_camera_cut), game_fn_addr(&St05_idle_hit_spin_0)});
    ps1_w32(kTable60 + 4 * kLampKind, game_fn_addr(&St05_dispatch_slot_actor_state));
    ps1_w32(kTable60 + 4 * kDoubleKind, game_fn_addr(&St05_dispatch_player_following_actor));
    // The double rewrites its kind from 0x21 to 0x1F in its first frame, so both rows must lead to
    // the same routine or it would stop following from the second frame on.
    ps1_w32(kTable60 + 4 * 0x1F, game_fn_addr(&St05_dispatch_player_following_actor));
    ps1_w32(kTable60 + 4 * kVehicleKind, game_fn_addr(&St05_update_hit_spin_actor));
    ps1_w32(kTable60 + 4 * kMasterKind, kIdleRoutine);
    // Class-0x60 model rows: lamps and buttons by subtype, the double's kind 4, the vehicle.
    std::vector<u32> rows;
    // A row is four words: a key, the model and two zeros. The key packs class, kind and variant
    // from the low byte up, so kind 0x20 with variant 4 gives 0x00042060.
    auto row = [&](u8 kind, u8 variant) {
      rows.push_back(0x60 | kind << 8 | static_cast<u32>(variant) << 16);
      rows.insert(rows.end(), {kModel, 0, 0});
    };
    for (u8 v = 0; v < 5; ++v) row(kLampKind, v);
    row(4, 2);
    row(kVehicleKind, 0);
    row(kVehicleKind, 1);
    // The table opens with its row count and the rows follow 4 bytes later. Here 5 + 1 + 2 rows
    // make 32 words, so the count is 8.
    ps1_w32(kStageModelEntryTableAddr, static_cast<u32>(rows.size() / 4));
    for (u32 i = 0; i < rows.size(); ++i) ps1_w32(kStageModelEntryTableAddr + 4 + 4 * i, rows[i]);
    for (u32 n = 0; n < kMessageWindowCount; ++n) {
      ps1_w32(kMessageWindowBitsAddr + 4 * n, TextStatus::open_bit(n));
      message_window(n).number = static_cast<i16>(n);
      message_window(n).message = kMessageBare;
    }
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.pos[0] = 0, p.pos[1] = -1, p.pos[2] = 0;
    // Emplacing destroys the previous play, so a test that calls SetUp again for its next case
    // starts with a fresh frame count and empty sound and message lists.
    play_.emplace(5, kNoAreaRoutine);
    play_->message_frames = 0;  // windows stay open until a test closes them
    // Rewinding the queues every frame lets a test read them after play(1) as the output of that
    // one frame. A test that assigns its own callback replaces this one whole and has to repeat
    // the resets it relies on.
    play_->each_frame = [] {
      ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
      ps1_w32(kNearObjectCountAddr, 0);
      ps1_w32(kShadowCountAddr, 0);
    };
  }
  // Writes the 16-bit position alone; the 16.16 copy from 0x1C on is left to the record's own
  // routine. The y of -1 matches the player's in SetUp.
  Ps1Address object(u32 slot, u8 kind, u8 subtype, i16 x, i16 z) {
    const Ps1Address r = kit_place(kPool60, slot, 1, kind);
    ps1_w8(r + 3, subtype);
    ps1_store<i16>(r + 0x14, x);
    ps1_store<i16>(r + 0x16, -1);
    ps1_store<i16>(r + 0x18, z);
    return r;
  }
  std::optional<KitScenePlay> play_;
};

TEST_F(DowntownLampsAndVehicle, LampsShowTheMastersIndexWithA32FramePulse) {
  const Ps1Address master = object(10, kMasterKind, 0, 0, 0);
  ps1_w8(master + 0x0C, 2);
  Ps1Address lamps[4];
  for (u8 n = 0; n < 4; ++n) {
    lamps[n] = object(n, kLampKind, n, static_cast<i16>(100 * n), 500);
    // Byte 0x0E ties a lamp to its master by the value of the master's byte 1, and byte 0x0F is
    // the lamp's number. With the master's index at 2, lamps 0 and 1 are below it, lamp 2 is on it
    // and lamp 3 is past it.
    ps1_w8(lamps[n] + 0x0E, ps1_r8(master + 1));
    ps1_w8(lamps[n] + 0x0F, n);
  }
  // The first frame is spent on the state 0 setup, which finds the model and moves to state 1; the
  // colours are checked from the next frame on.
  play_->play(1);
  EXPECT_EQ(ps1_r8(lamps[0] + 8), 1);
  EXPECT_EQ(ps1_r32(lamps[0] + 0x88), kModel);
  std::vector<u32> pulse;
  for (u16 f = 0; f < 64; ++f) {
    // The counter is set by hand before each frame, so the phase of the pulse is known: frame 3
    // gives 0xF0 - 3 * 8 = 0xD8 and frame 20 gives 0x80 + 4 * 8 = 0xA0.
    ps1_w16(kScratchFrameCounter, f);
    play_->play(1);
    EXPECT_EQ(ps1_r32(lamps[0] + 0xB4), 0x808080u) << "below the index: normal";
    EXPECT_EQ(ps1_r32(lamps[1] + 0xB4), 0x808080u);
    EXPECT_EQ(ps1_r32(lamps[3] + 0xB4), 0x404040u) << "past the index: dark";
    pulse.push_back(ps1_r32(lamps[2] + 0xB4));
    EXPECT_EQ(ps1_r32(kContactQueueWriteAddr) - kContactQueueAddr, 4 * sizeof(ContactRequest));
  }
  // Falling from 0xF0 to 0x78 on frames 0-15, rising from 0x80 to 0xF8 on 16-31.
  EXPECT_EQ(pulse[0], 0xF0F0F0u);
  EXPECT_EQ(pulse[15], 0x787878u);
  EXPECT_EQ(pulse[16], 0x808080u);
  EXPECT_EQ(pulse[31], 0xF8F8F8u);
  for (u32 f = 0; f < 32; ++f) EXPECT_EQ(pulse[f], pulse[f + 32]) << f;
  // One 32-bit addition compares three colour channels at once. No channel goes above 0xF0 after
  // the addition, so nothing carries into its neighbour.
  for (u32 f = 1; f < 16; ++f) EXPECT_EQ(pulse[f] + 0x080808, pulse[f - 1]) << f;
}

TEST_F(DowntownLampsAndVehicle, KickedButtonFliesTwiceAsFarWithKnockBackOrAFastPlayer) {
  struct Case {
    const char* name;
    u32 hit;
    i16 player_speed;
    bool doubled;
  };
  // Holds the distance of the first case that is not doubled. The plain kick therefore has to stay
  // ahead of the doubled cases, which would otherwise be compared with twice zero.
  i32 plain = 0;
  // The speeds 600 and 601 pin the limit: exactly 600 still flies the plain distance, and one more
  // doubles it.
  for (const Case& c : {Case{"kick", 0x02000000, 0, false}, Case{"knock-back", 0x20000000, 0, true},
                        Case{"fast", 0x02000000, 601, true}, Case{"at 600", 0x02000000, 600, false}}) {
    SCOPED_TRACE(c.name);
    // Every case needs a new button and a new play, since the last one ended with the button freed
    // and sound 360 in the list.
    SetUp();
    // A flat 16 x 16-cell area: room for the longest flight.
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr) = {64, 64, 16, 16, kKitAreaCells};
    KitMap map(16, 16, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    for (u32 z = 0; z < 16; ++z)
      for (u32 x = 0; x < 16; ++x) map.terrain(x, z, 0);
    const Ps1Address master = object(10, kMasterKind, 0, 0, 0);
    const Ps1Address button = object(0, kLampKind, 4, 7000, 4000);
    ps1_w8(button + 0x0E, ps1_r8(master + 1));
    kit_box(0x80176100, -8, 8, -8, 8, -16, 0);
    ps1_w32(button + 0x78, 0x80176100);
    // Two frames are needed: the first sets the button up, and the second runs its normal step,
    // which queues the sphere checked below.
    play_->play(2);
    // Not kicked: a sphere over the button (y - 50, radius 50) on its hit word.
    ASSERT_EQ(ps1_r32(kNearObjectCountAddr), 1u);
    EXPECT_EQ(ps1_load<i16>(kNearObjectQueueAddr + 2), ps1_load<i16>(button + 0x16) - 50);
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    // A full turn is 4096, so 1024 is a quarter turn. The flight then runs along x alone, which is
    // why z must still be 4000 at the landing.
    p.angle[1] = 1024;  // facing -x
    p.vel[0] = c.player_speed;
    ps1_w32(button + 0xBC, c.hit);
    play_->play(1);
    EXPECT_EQ(ps1_r8(button + 8), 2);
    EXPECT_EQ(ps1_r8(master + 0x0D), 30) << "the master's countdown";
    EXPECT_EQ(play_->sounds, (std::vector<i32>{360}));
    // play_until gives back the number of frames it ran, so a result equal to the limit means that
    // the button never left state 2.
    const u32 f = play_->play_until([button] { return ps1_r8(button + 8) != 2; }, 200);
    ASSERT_LT(f, 200u) << "it lands";
    const i32 x = ps1_load<i16>(button + 0x14) - 7000;
    EXPECT_LT(x, -100) << "off the player's facing";
    EXPECT_EQ(ps1_load<i16>(button + 0x18), 4000);
    if (!c.doubled && plain == 0) plain = x;
    if (c.doubled) EXPECT_NEAR(x, 2 * plain, 8);
    else EXPECT_EQ(x, plain);
    play_->play(1);
    EXPECT_EQ(ps1_r8(button), 0) << "mode 3 frees it";
  }
}

TEST_F(DowntownLampsAndVehicle, PlayerDoubleStandsInForTheHiddenPlayer) {
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  p.pos[0] = 300, p.pos[1] = -1, p.pos[2] = 700;
  p.angle[1] = 512;
  // Subtype 2 has to match the model row added for kind 4 with variant 2; the lookup is made under
  // that kind, not under the double's own.
  const Ps1Address r = object(0, kDoubleKind, 2, 0, 0);
  play_->play(1);
  EXPECT_EQ(p.flags & 2, 0) << "the player is hidden";
  EXPECT_EQ(ps1_r8(r + 2), 0x1F) << "kind 4's model, then its own kind";
  EXPECT_EQ(ps1_r32(r + 0x88), kModel);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_load<i16>(r + 0x14), 300);
  // The player is moved after the setup frame, so the checks below show that his position and yaw
  // are copied again while following, into both the 16-bit and the 16.16 fields.
  p.pos[0] = 320, p.pos[2] = 650;
  p.angle[1] = 700;
  play_->play(1);
  EXPECT_EQ(ps1_load<i16>(r + 0x14), 320);
  EXPECT_EQ(ps1_load<i16>(r + 0x18), 650);
  EXPECT_EQ(ps1_load<i32>(r + 0x24), 650 << 16);
  EXPECT_EQ(ps1_load<i16>(r + 0x56), 700);
  EXPECT_EQ(ps1_load<i16>(r + 0xAC), 320);
  const GteMatrix& m = ps1_rec<GteMatrix>(r + 0x8C);
  // rcos gives 4096 for 1, so the shift brings the product back to the scale of 256. A yaw of 700
  // is about 61.5 degrees, which makes the expected value about 122.
  EXPECT_NEAR(m.m[0][0], (256 * rcos(700)) >> 12, 2) << "a quarter scale, turned by the yaw";
  EXPECT_NE(kit_shadows().find(" 48/"), std::string::npos);
}

TEST_F(DowntownLampsAndVehicle, RoutePointIsReachedWithin511OnBothAxes) {
  // A route point is two signed bytes, x and z, in units of 256, so point 3 starts at offset 6.
  // The -2 is stored as 0xFE and has to be read back as signed.
  ps1_w8(0x801322CC + 2 * 3, 4);
  ps1_w8(0x801322CC + 2 * 3 + 1, static_cast<u8>(-2));  // (1024, -512)
  const Ps1Address r = object(0, kVehicleKind, 0, 0, 0);
  struct Case {
    i16 x, z;
    bool reached;
  };
  // The second and third cases are off by 511 on both axes and still count, so the test is a
  // square around the point and not a circle. An offset of 512 on a single axis is enough to fail.
  for (const Case& c : {Case{1024, -512, true}, Case{1024 - 511, -512 + 511, true}, Case{1024 + 511, -512 - 511, true},
                        Case{1024 - 512, -512, false}, Case{1024 + 512, -512, false}, Case{1024, -512 + 512, false}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z));
    ps1_store<i16>(r + 0x14, c.x);
    ps1_store<i16>(r + 0x18, c.z);
    EXPECT_EQ(st05::Stg_route_point_reached(r, 3), c.reached ? 1 : 0);
  }
}

TEST_F(DowntownLampsAndVehicle, VehicleDrivesItsFourteenWaypointsAndStartsAgain) {
  // Four corners of a square; row i drives to corner i mod 4 and turns to the next.
  const i8 corners[4][2] = {{4, 0}, {4, 4}, {0, 4}, {0, 0}};
  for (u32 k = 0; k < 4; ++k) kit_bytes(0x801322CC + 2 * k, reinterpret_cast<const u8*>(corners[k]), 2);
  // In each 4-byte row, byte 0 is the point to drive to and byte 3 the point to turn to
  // afterwards. Fourteen rows take 56 bytes and end exactly at 0x8013231C, where the start
  // positions begin.
  for (u32 i = 0; i < 14; ++i) {
    const u8 w[4] = {static_cast<u8>(i % 4), 0, 0, static_cast<u8>((i + 1) % 4)};
    kit_bytes(0x801322E4 + 4 * i, w, 4);
  }
  const i16 start[4] = {0, -1, 0, 0};
  // The offset of 8 skips one 8-byte start position and fills the second, the one for the subtype
  // 1 vehicle placed below.
  kit_bytes(0x8013231C + 8, reinterpret_cast<const u8*>(start), 8);
  const Ps1Address r = object(0, kVehicleKind, 1, 0, 0);
  play_->byte_field("waypoint", r + 0x0A);
  play_->play(1);
  EXPECT_EQ(ps1_r8(r + 8), 1);
  EXPECT_EQ(ps1_load<i16>(r + 0x4C), 16);
  i32 top = 0;
  // The sampler runs during play, so it doubles as a way to catch the highest speed at 0x44, which
  // a check made after the run would miss.
  play_->field("state", [&] {
    top = std::max<i32>(top, ps1_load<i16>(r + 0x44));
    return ps1_r8(r + 9);
  });
  // The index is already 0 at the start, so waiting for 0 straight away would end at once.
  // Reaching 13 first proves that the later 0 is the wrap.
  ASSERT_LT(play_->play_until([r] { return ps1_r8(r + 0x0A) == 13; }, 3000), 3000u);
  ASSERT_LT(play_->play_until([r] { return ps1_r8(r + 0x0A) == 0; }, 3000), 3000u);
  std::vector<i64> want;
  for (i64 i = 0; i <= 13; ++i) want.push_back(i);
  want.push_back(0);
  EXPECT_EQ(play_->history("waypoint"), want);
  EXPECT_EQ(top, 768) << "the speed tops out";
}

// Subtype 0 with three hits: messages 5, 0 (none), 7, ... by index.
class DowntownVehicleHits : public DowntownLampsAndVehicle {
 protected:
  // Builds on the base setup, then plays one frame so that the vehicle is past its own setup and
  // takes hits from the first call of hit(). The hit count is written before that frame.
  void SetUp() override {
    DowntownLampsAndVehicle::SetUp();
    const u8 messages[6] = {5, 0, 7, 9, 11, 13};
    kit_bytes(0x801323A0, messages, 6);
    const u8 others[4] = {21, 0, 23, 25};
    kit_bytes(0x801323A8, others, 4);
    // Every waypoint row drives to point 0, far away: it keeps approaching.
    ps1_w8(0x801322CC, 100);
    rec_ = object(0, kVehicleKind, 0, 0, 0);
    ps1_w8(rec_ + 0x0C, 3);
    play_->byte_field("hits", rec_ + 0x0C);
    play_->byte_field("phase", rec_ + 0x0B);
    play_->play(1);
  }
  // Puts the word into the hit field during the next frame and plays that frame, so one call is
  // one hit. The address is copied to a local because the callback is stored and should not depend
  // on the fixture object.
  void hit(u32 word) {
    const Ps1Address r = rec_;
    play_->on_frame(play_->frame_number() + 1, [r, word] { ps1_w32(r + 0xBC, word); });
    play_->play(1);
  }
  // Windows do not close by themselves here, so a hit that opened a message blocks the counting of
  // later ones until the test calls window0(false). Other windows' bits are left as they are.
  void window0(bool open) {
    const u32 bit = TextStatus::open_bit(0);
    ps1_w32(kTextStatusWord, open ? ps1_r32(kTextStatusWord) | bit : ps1_r32(kTextStatusWord) & ~bit);
  }
  Ps1Address rec_ = 0;
};

TEST_F(DowntownVehicleHits, HitsCountOnlyWhileWindow0IsClosed) {
  window0(true);
  // The low part of the word carries the damage, here 4. Below, 0x08000000 has none and 0x28000004
  // adds the knock-back bit 0x20000000; neither takes a hit away.
  hit(0x08000004);
  EXPECT_EQ(ps1_r8(rec_ + 0x0C), 3) << "a message shows: the hit only spins it";
  EXPECT_EQ(ps1_r32(rec_ + 0xCC), 256u - 64u) << "spin, less one frame's decay";
  window0(false);
  play_->messages.clear();
  hit(0x08000004);
  EXPECT_EQ(ps1_r8(rec_ + 0x0C), 2);
  // Byte 0x0F is the index of the next message. It now points at the table's second byte, a 0, so
  // the next hit counts without opening a window.
  EXPECT_EQ(ps1_r8(rec_ + 0x0F), 1);
  EXPECT_TRUE(st05::window0_open()) << "message 5";
  window0(false);
  hit(0x08000004);  // message byte 0: none
  EXPECT_EQ(ps1_r8(rec_ + 0x0C), 1);
  window0(false);
  // No damage, or knock-back: not a hit.
  hit(0x08000000);
  hit(0x28000004);
  EXPECT_EQ(ps1_r8(rec_ + 0x0C), 1);
  EXPECT_EQ(play_->messages, (std::vector<i32>{5}));
  window0(false);
  hit(0x08000004);  // the last: no message, the scripted end begins
  // The byte reads 1 before and after this hit but changes its meaning, from hits left to sequence
  // step. The phase at 0x0B is what shows that the end has begun.
  EXPECT_EQ(ps1_r8(rec_ + 0x0C), 1) << "now the player-sequence index: the hold has begun";
  EXPECT_EQ(ps1_r8(rec_ + 0x0B), 1);
  EXPECT_EQ(play_->messages, (std::vector<i32>{5}));
}

TEST_F(DowntownVehicleHits, OtherSubtypesCycleFourMessagesWithAFadeStepAndNeverRunOut) {
  ps1_w8(rec_ + 3, 1);
  for (u32 i = 0; i < 6; ++i) {
    window0(false);
    hit(0x08000004);
  }
  // Six hits walk the table 21, 0, 23, 25 and wrap: the second and sixth land on the 0 and show
  // nothing, which leaves four messages.
  EXPECT_EQ(play_->messages, (std::vector<i32>{21, 23, 25, 21}));
  EXPECT_EQ(ps1_r8(rec_ + 0x0C), 3);
  EXPECT_EQ(ps1_r8(rec_ + 0x0B), 0);
}

TEST_F(DowntownVehicleHits, PlayerStandingOnItMakesItHopOncePer24Frames) {
  ps1_w8(rec_ + 3, 1);  // its hops use up no hits
  for (u32 i = 0; i < 8; ++i) ps1_store<i16>(0x80132390 + 2 * i, static_cast<i16>(i + 1));
  const Ps1Address r = rec_;
  std::vector<u32> hops;
  // The player is placed again each frame relative to the vehicle, since a hop moves it. Y grows
  // downwards, so subtracting 15 puts him 15 above, the largest distance that still counts as
  // standing on it.
  play_->each_frame = [r] {
    ps1_w32(kNearObjectCountAddr, 0);
    ps1_w32(r + 0xBC, 0x02000000);
    ps1_store<i16>(kPlayerRecordAddr + 0x16, c_s16(ps1_load<i16>(r + 0x16) - 15));
  };
  for (u32 f = 1; f <= 80; ++f) {
    // A hop is recognised by its sound: the frame in which the list grows is the frame in which
    // the hop starts.
    const u32 before = static_cast<u32>(play_->sounds.size());
    play_->play(1);
    if (play_->sounds.size() > before) hops.push_back(f);
  }
  EXPECT_EQ(hops, (std::vector<u32>{1, 25, 49, 73}));
  for (i32 s : play_->sounds) EXPECT_EQ(s, 393);
  // The player more than 15 above it: no hop.
  play_->each_frame = [r] {
    ps1_w32(r + 0xBC, 0x02000000);
    ps1_store<i16>(kPlayerRecordAddr + 0x16, c_s16(ps1_load<i16>(r + 0x16) - 16));
  };
  play_->sounds.clear();
  // The next hop would have been due at frame 97, the 17th of these 30, so the silence comes from
  // the distance and not from the wait between hops.
  play_->play(30);
  EXPECT_TRUE(play_->sounds.empty());
}

TEST_F(DowntownVehicleHits, HopsUseUpTheHitsOfSubtype0) {
  const Ps1Address r = rec_;
  play_->each_frame = [r] {
    ps1_w32(r + 0xBC, 0x02000000);
    ps1_store<i16>(kPlayerRecordAddr + 0x16, ps1_load<i16>(r + 0x16));
  };
  // With hops due on frames 1, 25 and 49, 60 frames reach the third. The first two bring the count
  // from 3 to 1, and the third takes the last hit and starts phase 1 instead.
  play_->play(60);
  EXPECT_EQ(play_->sounds, (std::vector<i32>{393, 393})) << "the third takes the last hit: no hop";
  EXPECT_EQ(ps1_r8(r + 0x0B), 1);
}

TEST_F(DowntownVehicleHits, ScriptedEndHoldsThePlayerMakesHimJumpAndGivesHimBack) {
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  p.mode = 1, p.state = 0, p.flags = 3;
  // The scripted jump is built from the player's own button assignments, so they must be filled in
  // for the pad words counted below to appear.
  ps1_w16(kPlayerRecordAddr + 0x128, 0x8000);  // left
  ps1_w16(kPlayerRecordAddr + 0x12A, 0x2000);  // right
  ps1_w16(kPlayerRecordAddr + 0x138, 0x0040);  // jump
  // The linked record it stops, and the burst's spawn records.
  const Ps1Address linked = object(5, kMasterKind, 0, 400, 0);
  ps1_store<i16>(linked + 0x44, 300);
  // The field at 0xB8 has two uses in turn: the linked record until it is stopped, and later the
  // burst effect that the vehicle waits for.
  ps1_w32(rec_ + 0xB8, linked);
  const u8 piece[4] = {1, kPropKind, 0, 0x60}, mark[4] = {2, 0x32, 0, 0xE0};
  kit_bytes(0x80132354, piece, 4);
  kit_bytes(0x80132368, mark, 4);
  kit_bytes(0x8013237C, piece, 4);
  ps1_w8(rec_ + 0x0C, 1);
  play_->byte_field("step", rec_ + 0x0C);
  std::vector<u16> pads;
  // The pad word is collected in a separate list because a field's history records changes, and a
  // jump held for two frames would show up there once.
  play_->field("pad", [&pads] {
    pads.push_back(ps1_r16(0x800C0F96));
    return pads.back();
  });
  hit(0x08000004);
  EXPECT_EQ(ps1_r8(rec_ + 0x0B), 1);
  play_->play(30);
  // Held, set to mode 3, then its scripted input: a jump away from the vehicle, held two frames.
  EXPECT_EQ(p.mode, 3);
  EXPECT_EQ(p.state, 1) << "the action after the hold's 0";
  EXPECT_EQ(p.control_flags & 0x60, 0x60) << "no input of his own, scripted input";
  EXPECT_EQ(ps1_r8(rec_ + 0x0C), 2) << "the pad sequence ended";
  u32 pressed = 0;
  // Either direction is accepted together with jump, as the side he jumps to depends on where he
  // stands relative to the vehicle.
  for (u16 m : pads) pressed += m == (0x2000 | 0x40) || m == (0x8000 | 0x40);
  EXPECT_EQ(pressed, 2u);
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x0C), 0u);
  // The touch without damage speeds it off and stops the linked record.
  hit(0x08000000);
  EXPECT_EQ(ps1_r8(rec_ + 0x0B), 2);
  EXPECT_EQ(ps1_r8(linked + 8), 4);
  EXPECT_EQ(ps1_load<i16>(linked + 0x44), 0);
  EXPECT_EQ(ps1_load<i16>(rec_ + 0x44), 768);
  play_->play_until([this] { return ps1_r8(rec_ + 0x0B) == 4; }, 60);
  EXPECT_EQ(ps1_r8(rec_) & 2, 0) << "hidden by the burst";
  const Ps1Address burst = ps1_r32(rec_ + 0xB8);
  ASSERT_NE(burst, 0u);
  EXPECT_EQ(ps1_r8(burst + 2), 0x80);
  EXPECT_EQ(ps1_r8(burst + 3), 0x41);
  EXPECT_EQ(ps1_load<i16>(burst + 0x3A), ps1_load<i16>(rec_ + 0x16) - 100);
  EXPECT_EQ(std::count(play_->sounds.begin(), play_->sounds.end(), 394), 1);
  // QUIRK kept: slowing by 32 from 768 passes 256 exactly, never from above
  // it to below it, so the slow-down sound does not play.
  EXPECT_EQ(std::count(play_->sounds.begin(), play_->sounds.end(), 395), 0);
  play_->play(1);
  EXPECT_EQ(ps1_r8(rec_ + 0x0C), 3) << "the camera cut after phase 3";
  EXPECT_EQ(ps1_r8(kCameraModeByte), 3);
  EXPECT_EQ(ps1_rec<SceneCameraMotion>(kSceneCameraMotionAddr).angles[2], 768 << 16);
  play_->play(5);
  EXPECT_EQ(ps1_r8(rec_ + 0x0B), 4) << "the burst effect still runs";
  // Clearing the first byte frees the burst's record by hand. Phase 4 waits for exactly that, as
  // the five frames before showed, and then the finish can run.
  ps1_w8(burst, 0);
  const u32 f = play_->play_until([this] { return ps1_r8(rec_ + 8) == 3; }, 200);
  ASSERT_LT(f, 200u);
  EXPECT_EQ(ps1_r8(kCameraModeByte), 1);
  EXPECT_EQ(p.flags & 2, 2) << "given back";
  EXPECT_EQ(p.mode, 3);
  EXPECT_EQ(p.state, 3) << "the held player's release";
}

}  // namespace
}  // namespace downtown
