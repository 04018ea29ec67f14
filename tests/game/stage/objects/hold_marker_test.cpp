// The hold marker and the life refill as the player meets them: the marker
// picked with the check button and the refill called by its story flag, each
// holding him through the real hold (he must be idle), his scripted clips
// played by his own step, the message windows closed as the text engine
// leaves them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stages/st03/st03.h"
#include "game/stages/st0c/st0c.h"
#include "game/stages/st10/st10.h"
#include "game/stages/st11/st11.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st1b/st1b.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/card_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address P = kPlayerRecordAddr;
constexpr u16 kCheckButton = 0x0080;
constexpr u8 kMarkerKind = 11, kRefillKind = 12;
constexpr Ps1Address kKindTable = 0x8017F000;
constexpr i16 kX = 1000, kY = -1, kZ = 1400;
constexpr u32 kItemText = 100;  // message row 2's text; type 0 opens the one after it
// Clip lengths (one frame each, the last held).
constexpr u32 kTakeFrames = 6, kDoneFrames = 8, kStartFrames = 5, kHealFrames = 7;
// The item flags, sprite cells and message values by subtype.
constexpr u32 kItemFlags[4] = {600, 601, 602, 603};
constexpr u8 kCells[4][4] = {{0, 0, 0, 0}, {0, 64, 24, 3}, {0, 96, 16, 5}, {32, 128, 40, 7}};

struct MarkerOverlay {
  u32 stage;
  Ps1Address block;
  StgRoutine *frame, *modes[3];
};
#define MARKER_OVERLAY(ns, stage, block)                                                                     \
  MarkerOverlay {                                                                                           \
    stage, block, &ns::Stg_run_state_clear_f48,                                                             \
        {&ns::Stg_hold_marker_init, &ns::Stg_hold_marker_wait_interact, &ns::Stg_hold_marker_hold_player}   \
  }
const MarkerOverlay kMarkers[] = {
    MARKER_OVERLAY(st0c, 0x0C, 0x8010D848),
    MARKER_OVERLAY(st10, 0x10, 0x801149A8),
    MARKER_OVERLAY(st11, 0x11, 0x8010E178),
};
#undef MARKER_OVERLAY

// The stage's frame routine where it is built (else the test dispatches by the mode byte).
struct RefillOverlay {
  u32 stage;
  Ps1Address modes;
  StgRoutine* rows[3];
  StgRoutine* frame;
};
const RefillOverlay kRefills[] = {
    {0x03, 0x8011CA64, {&st03::Stg_set_mode_1, &st03::Stg_life_refill_wait_flag, &st03::Stg_life_refill_run},
     &st03::St03_dispatch_life_refill},
    {0x13, 0x80118C3C, {&st13::Stg_set_mode_1, &st13::Stg_life_refill_wait_flag, &st13::Stg_life_refill_run}, nullptr},
    {0x1B, 0x80113E50, {&st1b::Stg_set_mode_1, &st1b::Stg_life_refill_wait_flag, &st1b::Stg_life_refill_run}, nullptr},
};

class HoldTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    text_windows();
    table_texts({206, 220, kItemText + 1});
    ps1_w16(kMessageRowTable + 2 * 2, kItemText);
    std::vector<KitPlayerClip> clips;
    for (u8 c : {0, 1, 2}) clips.push_back(kit_player_clip(c, 4));
    clips.push_back(kit_player_clip(kMarkerTakeClip, kTakeFrames));
    clips.push_back(kit_player_clip(kMarkerDoneClip, kDoneFrames));
    clips.push_back(kit_player_clip(kRefillStartClip, kStartFrames));
    clips.push_back(kit_player_clip(kRefillHealClip, kHealFrames));
    stepped_player(clips, kX, -1, kZ + 128, 0, 30);
    ps1_w16(P + kPadMasksAt + 2 * 9, kCheckButton);
    marker_overlay(kMarkers[1]);
    refill_ = refill_modes_ = page_ = 0;
    refill_frame_ = nullptr;
    open_for_ = 3;
    clip_ = 0xFF;
    shown_.clear();
    clips_.clear();
  }

 public:
  // Overlay `o` in area 0 with its item block: its mode table, a ReachBox,
  // the item flags, stage rows (another stage's, the loaded one's, the end),
  // sprite cells and message values 10 + subtype; the marker's kind runs
  // the overlay's frame routine.
  static void marker_overlay(const MarkerOverlay& o, bool own_row = true) {
    kit_stage(o.stage, 0);
    const stg::HoldMarker k{o.block};
    for (u32 i = 0; i < 3; ++i) ps1_w32(o.block + 4 * i, game_fn_addr(o.modes[i]));
    kit_words(k.reach(), {0x0028FFD8u, 0x0028FFD8u, 0x0064FF9Cu});
    for (u32 s = 0; s < 4; ++s) {
      ps1_w32(k.flags() + 4 * s, kItemFlags[s]);
      ps1_w32(k.values() + 4 * s, 10 + s);
      kit_bytes(k.cells() + 4 * s, kCells[s], 4);
    }
    const u8 rows[3][8] = {{0x05, 2, 1, 7, 0x40, 0, 0x10, 0},
                           {c_u8(own_row ? o.stage : 0x06), 1, 2, 5, 0xF0, 0x01, 0xE0, 0x01},
                           {0x80, 0, 0, 0, 0, 0, 0, 0}};
    for (u32 i = 0; i < 3; ++i) kit_bytes(k.rows() + 8 * i, rows[i], 8);
    ps1_w32(kScratchKindTableE0, kKindTable);
    ps1_w32(kKindTable + 4 * kMarkerKind, game_fn_addr(o.frame));
    ps1_w32(kStageModelEntryTableAddr, 0);
    model_row(kMarkerKind, 0, 0xE0);
  }
  static Ps1Address marker(u8 subtype, u32 slot = 0) {
    const Ps1Address r = kit_place(kPoolE0, slot, 1, kMarkerKind);
    std::memset(ps1_to_host(r + kRecMode), 0, 8);
    auto& m = ps1_rec<HoldMarkerRecord>(r);
    m.subtype = subtype;
    m.pos[0] = kX;
    m.pos[1] = kY;
    m.pos[2] = kZ;
    return r;
  }
  static HoldMarkerRecord& rec(Ps1Address r) { return ps1_rec<HoldMarkerRecord>(r); }
  static MarkerSprite& sprite(Ps1Address r) { return ps1_rec<MarkerSprite>(r + kMarkerSpriteAt); }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(P); }
  static bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }

  // One play frame: the message request, the pools (and the refill's frame
  // routine, or its dispatch by the mode byte where that is not built), the player's
  // own step, his seek while he stands (the check button held when `use`),
  // the sphere pass, the frees. Window 0 is closed once open `open_for_`
  // frames; texts, clips and the player's modes are noted.
  void frame(bool use = false) {
    ps1_w16(P + kInputHeldAt, use ? kCheckButton : 0);
    Player_step_request();
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
    Actor_step_pool_E0();
    if (refill_frame_)
      refill_frame_(refill_);
    else if (refill_)
      stg::call({refill_modes_, 1}, ps1_r8(refill_ + kRecMode), refill_, "life refill mode table");
    Actor_mode_step(P);
    if (player().mode == 1 && player().state == 0) Actor_seek_target(P);
    spheres_ = spheres();
    if (ps1_r32(kNearObjectCountAddr) != 0) {
      const auto& e = ps1_rec<NearObjectEntry>(kNearObjectQueueAddr);
      centre_ = std::to_string(e.centre[0]) + "," + std::to_string(e.centre[1]) + "," + std::to_string(e.centre[2]);
    }
    Nearobj_collide_pairs();
    Pool_flush_pending_frees();
    ++frame_;
    const u8 clip = anim_state(P).clip;
    if (clip != clip_) {
      clip_ = clip;
      clips_ += (clips_.empty() ? "" : " ") + std::to_string(clip);
    }
    const MessageWindow& w = message_window(0);
    if (!window0_open()) return;
    if (w.page != page_) {
      page_ = w.page;
      open_frames_ = 0;
      const u32 i = (w.page - kTableTexts) / 0x40;
      shown_ += (shown_.empty() ? "" : " ") + (i < 3 ? std::to_string(i == 2 ? kItemText + 1 : 206 + 14 * i)
                                                     : std::string("?"));
    }
    if (++open_frames_ == open_for_) {
      kit_text_ack();
      page_ = 0;
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  Ps1Address refill_ = 0, refill_modes_ = 0;
  StgRoutine* refill_frame_ = nullptr;
  u32 open_for_ = 3, open_frames_ = 0, frame_ = 0;
  u8 clip_ = 0xFF;
  std::string shown_, clips_, centre_;
  Ps1Address page_ = 0;
  std::vector<std::string> spheres_;
};

TEST_F(HoldTest, TheMarkerSetsUpItsModelOrItsSpriteFromTheStageRow) {
  struct Case {
    u8 subtype;
    bool own_row;
    bool freed;
    u8 flags;
  };
  const Case cases[] = {{0, true, false, 7}, {1, true, false, 0x2B}, {2, true, false, 0x2B}, {3, true, false, 0x2B},
                        {0, false, false, 7}, {1, false, true, 0},   {3, false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "subtype " << int(c.subtype) << " own row " << c.own_row);
    TearDown();
    SetUp();
    marker_overlay(kMarkers[1], c.own_row);
    const Ps1Address r = marker(c.subtype);
    frame();
    if (c.freed) {
      EXPECT_FALSE(taken(kPoolE0, r));
      continue;
    }
    EXPECT_EQ(rec(r).flags, c.flags);
    EXPECT_EQ(rec(r).mode, 1);
    EXPECT_EQ(static_cast<u32>(rec(r).unk_10), kMarkers[1].block + 0x0C);
    if (c.subtype == 0) {
      EXPECT_EQ(rec(r).model, model_of(kMarkerKind, 0));
      EXPECT_EQ(rec(r).colour, 0x808080u);
      GteMatrix m{{{768, 0, 0}, {0, 768, 0}, {0, 0, 768}}, 0, {0, 0, 0}};
      RotMatrixX(1024, &m);
      EXPECT_EQ(std::memcmp(&rec(r).matrix, &m, sizeof m), 0);
      continue;
    }
    const MarkerSprite& s = sprite(r);
    EXPECT_EQ(s.tpage, 1 << 7 | 2 << 5 | 5);
    // Row CLUT (0x1F0, 0x1E0): 0x1F | 0x1E0 << 6; subtype 3 its own, raised by its size.
    EXPECT_EQ(s.clut, c.subtype == 3 ? kMarkerRaisedClut : 0x1F | 0x1E0 << 6);
    EXPECT_EQ(s.colour, 0x808080u);
    EXPECT_EQ(s.v, kCells[c.subtype][1]);
    EXPECT_EQ(s.size, kCells[c.subtype][2]);
    EXPECT_EQ(s.rotation, kCells[c.subtype][3]);
    EXPECT_EQ(s.pos[0], kX);
    EXPECT_EQ(s.pos[1], c.subtype == 3 ? kY - kCells[3][2] : kY);
    EXPECT_EQ(s.pos[2], kZ);
  }
}

// Waiting, the marker keeps a 40-wide sphere at its shown place; sprites 1
// and 2 step their u through four 32-texel cells, four frames each.
TEST_F(HoldTest, TheWaitingMarkerPostsItsSphereAndAnimatesItsSprite) {
  for (const u8 subtype : {0, 1, 2, 3}) {
    SCOPED_TRACE(int(subtype));
    TearDown();
    SetUp();
    const Ps1Address r = marker(subtype);
    player().pos[2] = 3000;  // out of reach
    frame();
    std::string us;
    for (const u16 fc : {0, 3, 4, 8, 12, 15, 16}) {
      scratch<u16>(kScratchFrameCounter) = fc;
      frame();
      us += std::to_string(sprite(r).u) + " ";
    }
    if (subtype != 0) EXPECT_EQ(us, subtype == 3 ? "32 32 32 32 32 32 32 " : "0 0 32 64 96 96 0 ");
    EXPECT_EQ(spheres_, std::vector<std::string>{"8000/40 04000000 g224"});
    EXPECT_EQ(centre_, subtype == 3 ? "1000,-41,1400" : "1000,-1,1400");
  }
}

// Taken: the marker waits for the player to be idle, holds him, plays his
// taking clip, hides 18 frames after asking for it, opens the item message
// with its value as the call index once the clip has ended; the model form
// floats 200 over his head spinning (a byte counter, 10 a frame, the yaw 16
// times it) while the window is open, then plays his done clip. The item's
// flag is set, he is let go and the marker freed.
TEST_F(HoldTest, TakingTheMarker) {
  for (const u8 subtype : {0, 2}) {
    SCOPED_TRACE(int(subtype));
    TearDown();
    SetUp();
    const Ps1Address r = marker(subtype);
    frame();
    frame(true);
    player().weapon_followup = 1;  // busy: not idle yet
    frames(6);
    EXPECT_EQ(rec(r).mode, 2);
    EXPECT_EQ(rec(r).state, 0);
    EXPECT_EQ(player().mode, 1);
    player().weapon_followup = 0;
    open_for_ = 40;
    clips_.clear();
    u32 asked = 0, hidden = 0;
    std::vector<u8> spins;
    bool above = false, matrix_ok = true;
    for (int f = 0; f < 200 && taken(kPoolE0, r); ++f) {
      const u8 state = rec(r).state, spin = rec(r).step;
      frame();
      if (state == 1) asked = frame_;
      if (!hidden && state == 2 && !(rec(r).flags & 2)) hidden = frame_;
      if (state == 4 && rec(r).state == 4) {
        spins.push_back(rec(r).step);
        if (subtype == 0) {
          above = rec(r).pos[1] == player().pos[1] - 200 && rec(r).pos[0] == player().pos[0] && (rec(r).flags & 2);
          GteMatrix m{{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}, 0, {0, 0, 0}};
          RotMatrixY(16 * spin, &m);
          matrix_ok = matrix_ok && std::memcmp(&rec(r).matrix, &m, sizeof m) == 0;
        }
      }
    }
    EXPECT_FALSE(taken(kPoolE0, r));
    EXPECT_EQ(hidden - asked, 18u);
    EXPECT_EQ(shown_, "101");
    EXPECT_EQ(ps1_r8(kTextCallIndex), 10 + subtype);
    EXPECT_EQ(clips_, subtype == 0 ? "52 53" : "52");
    ASSERT_GE(spins.size(), 30u);
    for (size_t i = 1; i < spins.size(); ++i) EXPECT_EQ(spins[i], c_u8(spins[i - 1] + 10)) << i;
    EXPECT_EQ(spins[25], c_u8(spins[0] + 250));
    if (subtype == 0) {
      EXPECT_TRUE(above);
      EXPECT_TRUE(matrix_ok);
    }
    for (u32 s = 0; s < 4; ++s) EXPECT_EQ(Sce_flag_test(kItemFlags[s]), s == subtype ? 1 : 0) << s;
    EXPECT_EQ(player().reach_target, 0u);
    EXPECT_EQ(player().flags & 2, 2);
    frames(2);
    EXPECT_EQ(player().mode, 1);
  }
}

TEST_F(HoldTest, EveryMarkerOverlayBindsItsBlock) {
  for (const MarkerOverlay& o : kMarkers) {
    SCOPED_TRACE(o.stage);
    TearDown();
    SetUp();
    marker_overlay(o);
    const Ps1Address r = marker(1);
    frame();
    EXPECT_EQ(static_cast<u32>(rec(r).unk_10), o.block + 0x0C);
    EXPECT_EQ(sprite(r).size, kCells[1][2]);
    frame(true);
    for (int f = 0; f < 200 && taken(kPoolE0, r); ++f) frame();
    EXPECT_EQ(shown_, "101");
    EXPECT_EQ(Sce_flag_test(kItemFlags[1]), 1);
  }
}

// The life refill on flag 0x60C: it waits for the player to be idle, plays
// his clips 0x30, 0x36 and 0x35 with messages 206 and 220, refills his life
// and lets him go; the flag is cleared only at the very end, so setting it
// again meanwhile changes nothing, and it serves again when set anew.
TEST_F(HoldTest, TheLifeRefillRunsOnItsFlag) {
  for (const RefillOverlay& o : kRefills) {
    SCOPED_TRACE(o.stage);
    TearDown();
    SetUp();
    kit_stage(o.stage, 0);
    for (u32 i = 0; i < 3; ++i) ps1_w32(o.modes + 4 * i, game_fn_addr(o.rows[i]));
    refill_ = 0x801CD000;
    refill_modes_ = o.modes;
    refill_frame_ = o.frame;
    frames(3);
    EXPECT_EQ(ps1_r16(refill_ + kRecMode), 1);
    player().weapon_followup = 1;  // busy: the hold waits
    func_8001DA8C(kRefillFlag);
    frames(5);
    EXPECT_EQ(ps1_r16(refill_ + kRecMode), 2);
    EXPECT_EQ(player().mode, 1);
    player().weapon_followup = 0;
    kit_take_sounds();
    clips_.clear();
    shown_.clear();
    bool flag_kept = true;
    for (int f = 0; f < 200 && ps1_r8(refill_ + kRecMode) == 2; ++f) {
      if (ps1_r8(refill_ + kRecState) == 3) func_8001DA8C(kRefillFlag);  // set again meanwhile
      frame();
      if (ps1_r8(refill_ + kRecMode) == 2) flag_kept = flag_kept && Sce_flag_test(kRefillFlag) == 1;
    }
    EXPECT_TRUE(flag_kept);
    EXPECT_EQ(ps1_r16(refill_ + kRecMode), 1);
    EXPECT_EQ(Sce_flag_test(kRefillFlag), 0);
    EXPECT_EQ(clips_, "48 54 53");
    EXPECT_EQ(shown_, "206 220");
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundHealDone});
    EXPECT_EQ(player().life, 100);
    EXPECT_EQ(player().flags & 2, 2);
    EXPECT_EQ(player().reach_target, 0u);
    frames(4);
    EXPECT_EQ(ps1_r16(refill_ + kRecMode), 1);
    EXPECT_EQ(player().mode, 1);
    // Set anew, it serves again.
    player().life = 20;
    func_8001DA8C(kRefillFlag);
    for (int f = 0; f < 200 && !(ps1_r8(refill_ + kRecMode) == 1 && !Sce_flag_test(kRefillFlag)); ++f) frame();
    EXPECT_EQ(player().life, 100);
  }
}

}  // namespace
