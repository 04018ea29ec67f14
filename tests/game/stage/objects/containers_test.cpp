// The award containers as the player meets them: examined with the check
// button over real frames (target seek, the player's message request, the
// class-0xE0 pool, the sphere pass, the text windows running the row
// messages' texts), hit, turned, popped and destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stages/st04/st04.h"
#include "game/stages/st05/st05.h"
#include "game/stages/st08/st08.h"
#include "game/stages/st0d/st0d.h"
#include "game/stages/st10/st10.h"
#include "game/stages/st19/st19.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/text_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

// One overlay's rows in the order its block's tables list them.
struct AwardOverlay {
  u32 stage;
  Ps1Address block;
  StgRoutine *a_run, *a_modes[3], *a_subtypes[3], *a_states[3], *b_run, *b_modes[4];
};
#define AWARD_OVERLAY(ns, stage, block)                                                                          \
  AwardOverlay {                                                                                                 \
    stage, block, &ns::Stg_award_a_run, {&ns::Stg_award_a_init, &ns::Stg_award_a_update, &ns::Stg_award_a_end}, \
        {&ns::Stg_award_a_state_run, &ns::Stg_award_a_part_pose, &ns::Stg_award_a_part_move},                    \
        {&ns::Stg_award_a_wait, &ns::Stg_award_a_give, &ns::Stg_award_a_turn}, &ns::Stg_award_b_update,          \
        {&ns::Stg_award_b_init, &ns::Stg_award_b_wait, &ns::Stg_award_b_give, &ns::Stg_award_b_end},            \
  }
const AwardOverlay kOverlays[] = {
    AWARD_OVERLAY(st04, 0x04, 0x80111C84), AWARD_OVERLAY(st05, 0x05, 0x80137690),
    AWARD_OVERLAY(st08, 0x08, 0x80114160), AWARD_OVERLAY(st0d, 0x0D, 0x8011244C),
    AWARD_OVERLAY(st10, 0x10, 0x8011494C), AWARD_OVERLAY(st19, 0x19, 0x80118290),
};
#undef AWARD_OVERLAY

constexpr Ps1Address P = kPlayerRecordAddr;
constexpr u16 kCheckButton = 0x0080;
constexpr u8 kBox = 5, kPlain = 6;  // the class-0xE0 kinds the stage's table gives them
constexpr Ps1Address kKindTable = 0x8017F000;
constexpr i16 kWobble[8] = {64, -64, 128, -128, 32, -32, 8, 256};
// The row messages' texts: rows 0-2 name texts 100, 103, 106 (plain, item, money).
constexpr u32 kRowText[3] = {100, 103, 106};
constexpr i16 kBoxX = 1000, kBoxY = -1, kBoxZ = 1400;

class Containers : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_text_tables();
    kit_text_font();
    for (u32 n = 0; n < kMessageWindowCount; ++n) {  // closed, as the system set-up leaves them
      message_window(n).number = static_cast<i16>(n);
      message_window(n).message = kMessageBare;
      ps1_w32(kMessageWindowBitsAddr + 4 * n, TextStatus::open_bit(n));
    }
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    game_block().state = kStatePlay;
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;
    // Each text: a window, a glyph, its command, then a close after three frames.
    const auto text = [](u8 glyph, i32 cmd) {
      std::vector<u8> t = {0x8C, 16, 0, 20, 0, 10, 4, glyph};
      if (cmd >= 0) t.push_back(c_u8(cmd));
      for (u8 c : {0x84, 3, 0}) t.push_back(c);
      return t;
    };
    for (u32 row = 0; row < 3; ++row) {
      ps1_w16(kMessageRowTable + 2 * row, c_u16(kRowText[row]));
      kit_call_text(kRowText[row], text(1, -1));
      kit_call_text(kRowText[row] + 1, text(2, 0xC7));  // the item command
      kit_call_text(kRowText[row] + 2, text(3, 0xC8));  // the price to the money
    }
    for (u32 item = 0; item < 32; ++item) kit_call_text(kCallTableIndexed + item, {4, 0x91});  // below the row texts
    // Fixed-bank messages 0-15 for the message requests.
    for (u32 n = 0; n < 16; ++n) {
      ps1_w16(kFixedBankAddr + 2 * n, c_u16(0x40 + 0x20 * n));
      kit_text(text(c_u8(8 + n), -1), kFixedBankAddr + 0x40 + 0x20 * n);
    }
    overlay(kOverlays[0]);
    PlayerRecord& p = kit_player(kBoxX, -1, kBoxZ + 128);  // facing -z, the box 128 ahead
    p.flags = 3;
    ps1_w16(P + kPadMasksAt + 2 * 9, kCheckButton);
  }

 public:
  // Overlay `o` loaded in area 0 with its container block and the two kinds.
  static void overlay(const AwardOverlay& o) {
    kit_stage(o.stage, 0);
    const stg::Award k{o.block};
    const auto words = [](Ps1Address at, StgRoutine* const* fns, u32 n) {
      for (u32 i = 0; i < n; ++i) ps1_w32(at + 4 * i, game_fn_addr(fns[i]));
    };
    words(k.a_modes(), o.a_modes, 3);
    words(k.a_subtypes(), o.a_subtypes, 3);
    words(k.a_states(), o.a_states, 3);
    words(k.b_modes(), o.b_modes, 4);
    for (Ps1Address box : {k.a_reach(), k.b_reach()}) kit_words(box, {0x0028FFD8u, 0x0028FFD8u, 0x0064FF9Cu});
    for (u32 i = 0; i < 8; ++i) ps1_store<i16>(k.wobble() + 2 * i, kWobble[i]);
    ps1_w32(kScratchKindTableE0, kKindTable);
    ps1_w32(kKindTable + 4 * kBox, game_fn_addr(o.a_run));
    ps1_w32(kKindTable + 4 * kPlain, game_fn_addr(o.b_run));
    ps1_w32(kStageModelEntryTableAddr, 0);
    for (u32 v = 0; v < 3; ++v) model_row(kBox, v, 0xE0);
    model_row(kPlain, 0, 0xE0);
  }

  // A container as the spawn list leaves it: {id, kind, value, yaw} and the
  // prerequisite flag after the position.
  static Ps1Address container(u8 kind, u8 id, u8 content, u8 value, i16 prerequisite = 0, u32 slot = 0, u8 yaw = 0) {
    const Ps1Address r = kit_place(kPoolE0, slot, 1, kind);
    AwardRecord& a = ps1_rec<AwardRecord>(r);
    a.spawn[0] = id;
    a.spawn[1] = content;
    a.spawn[2] = value;
    a.spawn[3] = yaw;
    a.pos[0] = kBoxX;
    a.pos[1] = kBoxY;
    a.pos[2] = kBoxZ;
    a.prerequisite_spawn = prerequisite;
    return r;
  }
  static AwardRecord& rec(Ps1Address r) { return ps1_rec<AwardRecord>(r); }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(P); }

  // One play frame in the play step's order: the player's message request,
  // the pools, then the player's own step, whose target seek (while he
  // stands, the check button held when `examine`) the pools see next frame;
  // the sphere pass, the frees, the text windows. What opened in window 0 is
  // noted.
  void frame(bool examine = false) {
    ps1_w16(P + kInputHeldAt, examine ? kCheckButton : 0);
    Player_step_request();
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
    Actor_step_pool_E0();  // what class 0x20 kinds do is not theirs: that pool is not stepped
    if (player().mode == 1 && player().state == 0) Actor_seek_target(P);
    spheres_ = spheres();
    Nearobj_collide_pairs();
    Pool_flush_pending_frees();
    kit_text_frame();
    note_window();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  static bool window0_open() { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(0)) != 0; }

  // What window 0 showed, by its text: "plain1", "item1", "money1" (row
  // messages) or "fixed7" (fixed-bank message 7).
  void note_window() {
    const MessageWindow& w = message_window(0);
    if (!(w.flags & TextFlag::kOpen) || w.page == page_) return;
    page_ = w.page;
    std::string name;
    for (u32 row = 0; row < 3; ++row)
      for (u32 t = 0; t < 3; ++t)
        if (w.page == kKitCallTexts + 0x100 * (kRowText[row] + t))
          name = std::string(t == 0 ? "plain" : t == 1 ? "item" : "money") + std::to_string(row);
    for (u32 n = 0; n < 16; ++n)
      if (w.page == kFixedBankAddr + 0x40 + 0x20 * n) name = "fixed" + std::to_string(n);
    shown_ += (shown_.empty() ? "" : " ") + (name.empty() ? "?" : name);
  }

  // The player examines container `r`: the check button for a frame, then
  // frames until the container is back at rest (at most 40). What was shown;
  // the player's own step then gives him back play.
  std::string visit(Ps1Address r) {
    shown_.clear();
    page_ = 0;
    frame(true);
    frame();
    EXPECT_TRUE(rec(r).state != 0 || rec(r).mode != 1) << "not picked";
    for (int f = 0; f < 40 && (rec(r).state != 0 || rec(r).mode != 1); ++f) frame();
    EXPECT_EQ(player().reach_target, 0u);
    EXPECT_EQ(player().flags & 2, 2);
    EXPECT_FALSE(window0_open());
    frames(2);
    player().mode = 1;
    player().state = 0;
    return shown_;
  }

  std::string shown_;
  Ps1Address page_ = 0;
  std::vector<std::string> spheres_;
};

TEST_F(Containers, ExaminingHandsTheContentOverOnceAndTheFlagRemembersIt) {
  struct Case {
    u8 kind, id, content, value;
    i16 prerequisite;
    const char *first, *second;
    u32 flag;          // the container flag set after the first visit (0 none)
    u32 money, item;   // money after the visits, item flag 1280 + item set (kNone none)
  };
  constexpr u32 kNone = ~0u;
  const Case cases[] = {
      {kBox, 3, 0x05, 7, 0, "item0", "plain0", 1027, 0, 7},
      {kPlain, 3, 0x05, 7, 0, "item1", "plain1", 1027, 0, 7},
      {kBox, 4, 0x81, 0x2C, 0, "money0", "plain0", 1028, 300, kNone},
      {kPlain, 0x7F, 0xFF, 0xFE, 0, "money1", "plain1", 1151, 32766, kNone},
      // Ids 0x80-0xFF are signed: flags 896-1023, the scene-seen flags.
      {kBox, 0xFF, 0x05, 9, 0, "item0", "plain0", 1023, 0, 9},
      {kPlain, 0x80, 0x82, 1, 0, "money1", "plain1", 896, 513, kNone},
      // A message gives nothing and can be read again; kind 1 shows nothing when examined.
      {kBox, 5, 0x00, 6, 0, "fixed6", "fixed6", 0, 0, kNone},
      {kPlain, 5, 0x00, 6, 0, "fixed6", "fixed6", 0, 0, kNone},
      {kBox, 6, 0x01, 9, 0, "", "", 0, 0, kNone},
      {kPlain, 6, 0x01, 9, 0, "", "", 0, 0, kNone},
      // Empty: value 0xFF, the burst content, a prerequisite flag not set.
      {kBox, 7, 0x05, 0xFF, 0, "plain0", "plain0", 0, 0, kNone},
      {kPlain, 7, 0x85, 0xFF, 0, "plain1", "plain1", 0, 0, kNone},
      {kBox, 8, 0x01, 0x10, 0, "plain0", "plain0", 0, 0, kNone},
      {kBox, 9, 0x05, 7, 600, "plain0", "plain0", 0, 0, kNone},
      {kPlain, 9, 0x05, 7, 700, "plain1", "plain1", 0, 0, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " id " << int(c.id) << " content "
                                    << int(c.content) << "/" << int(c.value));
    TearDown();
    SetUp();
    const Ps1Address r = container(c.kind, c.id, c.content, c.value, c.prerequisite);
    frame();
    EXPECT_EQ(visit(r), c.first);
    for (u32 f = 896; f < 1152; ++f) EXPECT_EQ(Sce_flag_test(f), f == c.flag ? 1 : 0) << f;
    EXPECT_EQ(visit(r), c.second);
    EXPECT_EQ(game_block().money, c.money);
    for (u32 i = 0; i < 0x80; ++i) EXPECT_EQ(Sce_flag_test(kFlagOwnedItemBase + i), i == c.item ? 1 : 0) << i;
    EXPECT_EQ(rec(r).mode, 1);
    EXPECT_EQ(rec(r).state, 0);
  }
}

TEST_F(Containers, APrerequisiteOrAnEarlierVisitDecidesWhatAVisitGives) {
  for (const u8 kind : {kBox, kPlain}) {
    SCOPED_TRACE(int(kind));
    TearDown();
    SetUp();
    const Ps1Address r = container(kind, 2, 0x05, 7, 600);
    frame();
    const std::string row = kind == kBox ? "0" : "1";
    EXPECT_EQ(visit(r), "plain" + row);
    func_8001DA8C(600);
    EXPECT_EQ(visit(r), "item" + row);
    EXPECT_EQ(Sce_flag_test(1026), 1);
    // A container whose flag a save already holds is empty.
    const Ps1Address full = container(kind, 3, 0x81, 0, 0, 1);
    func_8001DA8C(1027);
    rec(r).unk_10 = 0;  // only the second one is in reach
    frame();
    EXPECT_EQ(visit(full), "plain" + row);
    EXPECT_EQ(game_block().money, 0u);
  }
}

// The content goes over only through its message: while text is suppressed
// the message does not open, and the container keeps its content.
TEST_F(Containers, AMessageThatDoesNotOpenLeavesTheContentInTheContainer) {
  struct Case {
    u8 kind;
    bool status_bit;
    u32 no_text;
  };
  for (const Case& c : {Case{kBox, true, 0}, Case{kBox, false, 1}, Case{kPlain, true, 0}, Case{kPlain, false, 5}}) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.status_bit << " " << c.no_text);
    TearDown();
    SetUp();
    const Ps1Address r = container(c.kind, 2, 0x81, 0x00, 0);
    frame();
    if (c.status_bit) ps1_w32(kTextStatusWord, TextStatus::kSuppressed);
    ps1_w32(kNoTextWord, c.no_text);
    EXPECT_EQ(visit(r), "");
    EXPECT_EQ(Sce_flag_test(1026), 0);
    EXPECT_EQ(player().scripted_clip, kAwardHeldClip);  // he was held and let go
    ps1_w32(kTextStatusWord, 0);
    ps1_w32(kNoTextWord, 0);
    EXPECT_EQ(visit(r), c.kind == kBox ? "money0" : "money1");
    EXPECT_EQ(game_block().money, 256u);
    EXPECT_EQ(Sce_flag_test(1026), 1);
  }
}

TEST_F(Containers, EveryOverlayBindsBothFamiliesToItsBlock) {
  for (const AwardOverlay& o : kOverlays) {
    SCOPED_TRACE(o.stage);
    TearDown();
    SetUp();
    overlay(o);
    const Ps1Address box = container(kBox, 1, 0x83, 0, 0, 0);
    frame();
    EXPECT_EQ(rec(box).unk_10, static_cast<i32>(o.block + 0x24));
    EXPECT_EQ(visit(box), "money0");
    rec(box).unk_10 = 0;
    const Ps1Address plain = container(kPlain, 2, 0x04, 3, 0, 1);
    frame();
    EXPECT_EQ(rec(plain).unk_10, static_cast<i32>(o.block + 0x50));
    EXPECT_EQ(visit(plain), "item1");
    EXPECT_EQ(game_block().money, 768u);
    EXPECT_EQ(Sce_flag_test(kFlagOwnedItemBase + 3), 1);
  }
}

TEST_F(Containers, InitBindsTheModelTurnsTheMatrixAndPostsTheSphere) {
  const Ps1Address box = container(kBox, 0x21, 0x05, 1, 77, 0, 8);
  const Ps1Address plain = container(kPlain, 0x22, 0x05, 1, -3, 1, 3);
  kit_words(box + 0x48, {0x1234, 0x5678});
  frame();
  for (const Ps1Address r : {box, plain}) {
    EXPECT_EQ(rec(r).flags, 7);
    EXPECT_EQ(rec(r).mode, 1);
    EXPECT_EQ(rec(r).prerequisite_spawn, 0);
    EXPECT_EQ(rec(r).colour, 0x808080u);
    EXPECT_EQ(rec(r).hit, 0);
    EXPECT_EQ(rec(r).model, model_of(rec(r).kind, 0));
  }
  EXPECT_EQ(rec(box).link, 77u);
  EXPECT_EQ(rec(plain).link, 0xFFFFFFFDu);
  // The box's yaw in 64ths, the plain container's in quarter turns.
  GteMatrix m{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
  RotMatrixY(512, &m);
  EXPECT_EQ(std::memcmp(rec(box).matrix.m, m.m, sizeof m.m), 0);
  GteMatrix q{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
  RotMatrixY(3072, &q);
  EXPECT_EQ(std::memcmp(rec(plain).matrix.m, q.m, sizeof q.m), 0);
  // Both post their sphere 45 up each frame; the box 40 wide, the plain one 50.
  frame();
  EXPECT_EQ(spheres_, (std::vector<std::string>{"8000/40 04000000 g224", "8000/48 04000000 g225"}));
}

// A hit while the box holds something turns it a quarter turn, one notch a
// frame with the wobble; content kind 1 then shows its message.
TEST_F(Containers, AHitWithContentTurnsTheBoxAQuarterTurn) {
  struct Case {
    u8 content, value;
    std::vector<i32> sounds;
    const char* shown;
  };
  for (const Case& c : {Case{0x05, 7, {kSoundAwardTurn}, ""}, Case{0x01, 9, {}, "fixed9"}}) {
    SCOPED_TRACE(int(c.content));
    TearDown();
    SetUp();
    const Ps1Address r = container(kBox, 2, c.content, c.value);
    frame();
    kit_take_sounds();
    rec(r).hit = 0x38000005;  // a weapon hit, as the sphere pass leaves it
    frame();
    EXPECT_EQ(rec(r).state, 2);
    std::vector<u8> yaws;
    for (int f = 0; f < 17; ++f) {
      frame();
      yaws.push_back(rec(r).sub_step);
    }
    EXPECT_EQ(kit_take_sounds(), c.sounds);
    EXPECT_EQ(yaws.front(), 1);
    EXPECT_EQ(yaws[15], 16);
    EXPECT_EQ(rec(r).step, 3);
    GteMatrix m{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
    RotMatrixZ(kWobble[7] >> 2, &m);
    RotMatrixY(15 * 64, &m);
    EXPECT_EQ(std::memcmp(rec(r).matrix.m, m.m, sizeof m.m), 0);
    shown_.clear();
    for (int f = 0; f < 12 && rec(r).state != 0; ++f) frame();
    EXPECT_EQ(shown_, c.shown);
    EXPECT_EQ(rec(r).state, 0);
    EXPECT_EQ(Sce_flag_test(1026), 0);
    // A second turn goes on from where the first stopped.
    rec(r).hit = 0x20000000;
    frames(18);
    EXPECT_EQ(rec(r).sub_step, 32);
  }
}

// A hit on an empty box pops its lid: the lid flies 17 steps up and back,
// advancing the box's yaw counter, and lands on the 18th.
TEST_F(Containers, AHitOnAnEmptyBoxPopsItsLid) {
  const Ps1Address r = container(kBox, 2, 0x05, 0xFF);
  frame();
  kit_take_sounds();
  rec(r).hit = 0x38000001;
  frame();
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundAwardLid});
  const Ps1Address lid = kPoolE0.first + kPoolE0.size;
  ASSERT_EQ(rec(lid).flags, 7);
  EXPECT_EQ(rec(lid).subtype, 2);
  EXPECT_EQ(rec(lid).link, r);
  EXPECT_EQ(rec(lid).model, model_of(kBox, 2));
  EXPECT_EQ(rec(r).subtype, 1);
  EXPECT_EQ(rec(r).model, model_of(kBox, 1));
  // The lid is in the pool after the box: it runs from the next frame.
  std::vector<i32> heights;
  for (int f = 0; f < 40 && rec(lid).flags != 0; ++f) {
    frame();
    if (rec(lid).flags) heights.push_back(rec(lid).pos[1]);
  }
  // 17 steps at or above its start (80 above the box), then freed in the 18th.
  EXPECT_EQ(heights, (std::vector<i32>{-113, -141, -165, -185, -201, -213, -221, -225, -225, -221, -213, -201,
                                       -185, -165, -141, -113, -81}));
  EXPECT_EQ(rec(lid).flags, 0);
  EXPECT_EQ(rec(r).sub_step, 17);
  EXPECT_EQ(rec(r).subtype, 0);
  EXPECT_EQ(rec(r).model, model_of(kBox, 0));
  GteMatrix m{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
  RotMatrixY(17 * 64, &m);
  EXPECT_EQ(std::memcmp(rec(r).matrix.m, m.m, sizeof m.m), 0);
  // No free record for a lid: only the sound.
  for (u32 s = 1; s < kPoolE0.slots; ++s) kit_place(kPoolE0, s, 0, 0x7F, 0);
  rec(r).hit = 0x20000000;
  frame();
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundAwardLid});
  EXPECT_EQ(rec(r).subtype, 0);
}

TEST_F(Containers, EveryLidJumpOfTheBurstBoxReleasesThreeMoreCreatures) {
  const Ps1Address r = container(kBox, 2, 0x01, 0x10);
  frame();
  const auto creatures = [] {
    std::vector<std::string> out;
    for (u32 s = 0; s < kPool20.slots; ++s) {
      const ActorRecord& a = ps1_rec<ActorRecord>(kPool20.first + kPool20.size * s);
      if (a.flags == 0) continue;
      out.push_back(std::to_string(a.kind) + "/" + std::to_string(a.slot) + " y" + std::to_string(a.angle[1]) + " @" +
                    std::to_string(a.pos[0]) + "," + std::to_string(a.pos[1]) + "," + std::to_string(a.pos[2]) +
                    (a.pos_fx[1] == c_sll(a.pos[1], 16) ? "" : " fx?"));
    }
    return out;
  };
  for (int jump = 1; jump <= 2; ++jump) {
    SCOPED_TRACE(jump);
    rec(r).hit = 0x38000002;
    frames(2);  // the hit pops the lid; the lid's first step releases them
    EXPECT_EQ(creatures().size(), 3u * jump);
    frames(20);
    EXPECT_EQ(rec(r).subtype, 0);
  }
  EXPECT_EQ(creatures()[0], "16/1 y0 @1000,-1,1400");
  EXPECT_EQ(creatures()[1], "16/1 y1536 @1000,-1,1400");
  EXPECT_EQ(creatures()[2], "16/1 y3072 @1000,-1,1400");
}

TEST_F(Containers, Bit31DestroysWithTheEndEffectAndATryEachFrameWhenNoSlotIsFree) {
  struct Case {
    u8 kind;
    u32 hit;
    bool examine;
    const char* after;  // "end", or the mode/state the hit frame leaves
  };
  // Examining wins over a hit on the box; the end wins on the plain
  // container; the box tests a knock-back first; the plain container takes
  // no other hit.
  const Case cases[] = {
      {kBox, 0x80000000u, false, "end"},    {kPlain, 0x80000004u, false, "end"},
      {kPlain, 0x80000000u, true, "end"},   {kBox, 0x80000000u, true, "1/1"},
      {kBox, 0xB8000000u, false, "1/2"},    {kPlain, 0x38000009u, false, "1/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.hit << " " << c.examine);
    TearDown();
    SetUp();
    const Ps1Address r = container(c.kind, 2, 0x05, 4);
    frame();
    fill_effect_pool(0);
    if (c.examine) frame(true);  // his seek picks it: the container sees it with the hit
    rec(r).hit = static_cast<i32>(c.hit);
    frame();
    if (std::string(c.after) != "end") {
      EXPECT_EQ(std::to_string(rec(r).mode) + "/" + std::to_string(rec(r).state), c.after);
      continue;
    }
    frames(2);  // no free slot: it waits
    EXPECT_EQ(rec(r).flags, 7);
    EXPECT_EQ(rec(r).mode, c.kind == kBox ? 2 : 3);
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
      func_80031988(e);
    }
    Pool_flush_pending_frees();
    frame();
    EXPECT_EQ(rec(r).flags, 0);
    EXPECT_EQ(kit_live_effects(), std::vector<std::string>{"128/65 f5 @1000,-41,1400"});
  }
}

}  // namespace
