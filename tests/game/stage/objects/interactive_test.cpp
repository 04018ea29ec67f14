// The chest and the launcher as the player meets them: examined with the
// check button over real frames (the class-0x20 pool, his target seek and
// message request, the sphere pass, the text windows running row 2's texts),
// the world frozen and thawed by the chest, the launcher woken, firing,
// resting, damaged and broken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stages/st00/st00.h"
#include "game/stages/st09/st09.h"
#include "game/stages/st0e/st0e.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st14/st14.h"
#include "game/stages/st1a/st1a.h"
#include "game/stages/st1d/st1d.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/text_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

struct InteractiveOverlay {
  u32 stage;
  Ps1Address block;
  StgRoutine *chest, *run, *modes[5];
};
#define INTERACTIVE_OVERLAY(ns, stage, block)                                                               \
  InteractiveOverlay {                                                                                      \
    stage, block, &ns::Stg_interactive_object_state, &ns::Stg_interactive_object_run,                       \
        {&ns::Stg_interactive_object_talk, &ns::Stg_interactive_object_countdown,                           \
         &ns::Stg_interactive_object_countdown, &ns::Stg_interactive_object_spawn_three,                    \
         &ns::Stg_interactive_object_destroy},                                                              \
  }
const InteractiveOverlay kOverlays[] = {
    INTERACTIVE_OVERLAY(st00, 0x00, 0x8011C028), INTERACTIVE_OVERLAY(st09, 0x09, 0x8011DFC4),
    INTERACTIVE_OVERLAY(st0e, 0x0E, 0x8011029C), INTERACTIVE_OVERLAY(st13, 0x13, 0x80118448),
    INTERACTIVE_OVERLAY(st14, 0x14, 0x80115AFC), INTERACTIVE_OVERLAY(st1a, 0x1A, 0x80131E18),
    INTERACTIVE_OVERLAY(st1d, 0x1D, 0x801155CC),
};
#undef INTERACTIVE_OVERLAY

constexpr Ps1Address P = kPlayerRecordAddr;
constexpr u16 kCheckButton = 0x0080;
constexpr u8 kChest = 0x30, kLauncher = 0x31;
constexpr Ps1Address kKindTable = 0x8017F000, kKindLists = 0x8017F400, kParams = 0x8017F800;
constexpr Ps1Address kLauncherText = 0x80152800;
constexpr u32 kRowText = 100;  // row 2's texts: plain, item, money
constexpr u32 kClipFrames[3] = {4, 6, 20};  // stand (loops), open, close (both hold their last frame)
constexpr i16 kX = 1000, kY = -1, kZ = 1400;
constexpr u8 kHitPoints = 20;
constexpr i32 kTextTypeSound = 0x84;  // the text windows' typing blip

class Interactives : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_text_tables();
    kit_text_font();
    for (u32 n = 0; n < kMessageWindowCount; ++n) {
      message_window(n).number = static_cast<i16>(n);
      message_window(n).message = kMessageBare;
      ps1_w32(kMessageWindowBitsAddr + 4 * n, TextStatus::open_bit(n));
    }
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    game_block().state = kStatePlay;
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;
    const auto text = [](u8 glyph, i32 cmd) {
      std::vector<u8> t = {0x8C, 16, 0, 20, 0, 10, 4, glyph};
      if (cmd >= 0) t.push_back(c_u8(cmd));
      for (u8 c : {0x84, 3, 0}) t.push_back(c);
      return t;
    };
    ps1_w16(kMessageRowTable + 2 * 2, c_u16(kRowText));
    kit_call_text(kRowText, text(1, -1));
    kit_call_text(kRowText + 1, text(2, 0xC7));
    kit_call_text(kRowText + 2, text(3, 0xC8));
    for (u32 item = 0; item < 32; ++item) kit_call_text(kCallTableIndexed + item, {4, 0x91});
    for (u32 n = 0; n < 16; ++n) {
      ps1_w16(kFixedBankAddr + 2 * n, c_u16(0x40 + 0x20 * n));
      kit_text(text(c_u8(8 + n), -1), kFixedBankAddr + 0x40 + 0x20 * n);
    }
    ps1_w32(kLauncherTextWord, kit_text(text(30, -1), kLauncherText));
    // Both kinds' parameter rows: 20 hit points; the launcher drops two crystals.
    ps1_w32(kKindParamTable20, kParams);
    for (u8 k : {kChest, kLauncher}) ps1_w32(kParams + 4 * k, kParams + 0x100 + 0x10 * (k & 1));
    ps1_w8(kParams + 0x100 + 8, kHitPoints);
    ps1_w32(kParams + 0x110, 2);
    ps1_w8(kParams + 0x110 + 8, kHitPoints);
    kit_bytes(kSightParamTableAddr, std::array<u8, 4>{8, 30, 255, 0}.data(), 4);
    models();
    overlay(kOverlays[0]);
    PlayerRecord& p = kit_player(kX, -1, kZ - 150);  // in front of an object facing -z, looking at it
    p.flags = 3;
    p.angle[1] = 2048;
    ps1_w16(P + kPadMasksAt + 2 * 9, kCheckButton);
  }

 public:
  static void overlay(const InteractiveOverlay& o) {
    kit_stage(o.stage, 0);
    const stg::InteractiveBlock k{o.block};
    for (u32 i = 0; i < 5; ++i) ps1_w32(k.modes() + 4 * i, game_fn_addr(o.modes[i]));
    kit_words(k.reach(), {0x0028FFD8u, 0x0028FFD8u, 0x0064FF9Cu});
    kit_box(k.probe(), -30, 30, -30, 30, -60, 0);
    ps1_w32(kScratchKindTable20, kKindTable);
    ps1_w32(kKindTable + 4 * kChest, kKindLists);
    ps1_w32(kKindTable + 4 * kLauncher, kKindLists + 4);
    ps1_w32(kKindLists, game_fn_addr(o.chest));
    ps1_w32(kKindLists + 4, game_fn_addr(o.run));
  }
  // One jointed model for both kinds: clips 0-2 of kClipFrames one-frame
  // entries, each entry's cue byte its number (the frame shown: +0xA6).
  static void models() {
    std::vector<KitClip> clips;
    for (u32 i = 0; i < 3; ++i) {
      KitClip c;
      for (u32 f = 0; f < kClipFrames[i]; ++f)
        c.frames.push_back(KitFrame{0, 1, c_u8(f), c_u8(f + 1 < kClipFrames[i] ? 0 : (i == 0 ? 0x80 : 0xFF))});
      c.poses = {kit_pose({{0, 0, 0}})};
      clips.push_back(c);
    }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}});
    kit_model_table(kStageModelEntryTableAddr, {{0x20, kChest, 0, d}, {0x20, kLauncher, 0, d}});
  }
  // An object of `kind` in class-0x20 slot `slot`, facing -z, as the area
  // spawn lays it: position and previous position, spawn bytes.
  static Ps1Address object(u8 kind, std::array<u8, 3> spawn = {0, 0, 0}, u32 slot = 0) {
    const Ps1Address r = kit_place(kPool20, slot, 1, kind);
    ActorRecord& a = ps1_rec<ActorRecord>(r);
    for (u32 i = 0; i < 3; ++i) a.spawn[i] = spawn[i];
    const i16 at[3] = {kX, kY, kZ};
    for (u32 i = 0; i < 3; ++i) {
      a.pos[i] = a.prev_pos[i] = at[i];
      a.pos_fx[i] = a.prev_pos_fx[i] = c_sll(at[i], 16);
    }
    return r;
  }
  static ActorRecord& act(Ps1Address r) { return ps1_rec<ActorRecord>(r); }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(P); }
  static u8 clip(Ps1Address r) { return ps1_r8(r + Interactive::kClip); }
  static i16 hp(Ps1Address r) { return ps1_load<i16>(r + Interactive::kHitPoints); }
  // The sounds queued since the last call, without the text windows' own.
  static std::vector<i32> object_sounds() {
    std::vector<i32> out;
    for (i32 id : kit_take_sounds())
      if (id != kTextTypeSound) out.push_back(id);
    return out;
  }
  static bool window_open(u32 n) { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(n)) != 0; }

  // One play frame in the play step's order: the message request, the
  // distances, the class-0x20 pool, the player's own target seek while he
  // stands (the check button held when `examine`), the sphere pass, the
  // frees, the text windows. What opened in window 0 is noted.
  void frame(bool examine = false) {
    ps1_w16(P + kInputHeldAt, examine ? kCheckButton : 0);
    Player_step_request();
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
    Actor_pools_update_distances();
    Actor_step_pool_20();  // what the launched class-0x60 kind does is not theirs
    if (player().mode == 1 && player().state == 0) Actor_seek_target(P);
    spheres_ = spheres();
    Nearobj_collide_pairs();
    Pool_flush_pending_frees();
    kit_text_frame();
    const MessageWindow& w = message_window(0);
    if ((w.flags & TextFlag::kOpen) && w.page != page_) {
      page_ = w.page;
      std::string name = "?";
      for (u32 t = 0; t < 3; ++t)
        if (w.page == kKitCallTexts + 0x100 * (kRowText + t)) name = std::string(t == 0 ? "plain" : t == 1 ? "item" : "money");
      for (u32 n = 0; n < 16; ++n)
        if (w.page == kFixedBankAddr + 0x40 + 0x20 * n) name = "fixed" + std::to_string(n);
      shown_ += (shown_.empty() ? "" : " ") + name;
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Frames noted as "frame:mode" at each change of the mode byte, until it is
  // back at `until` (at most 80); frames counted from 1.
  std::string modes_until(Ps1Address r, u8 until) {
    std::string out;
    u8 last = act(r).mode;
    for (int f = 1; f <= 80; ++f) {
      frame();
      if (act(r).mode != last) {
        last = act(r).mode;
        out += (out.empty() ? "" : " ") + std::to_string(f) + ":" + std::to_string(last);
        if (last == until) break;
      }
    }
    return out;
  }
  // The player examines the chest; its modes until it rests again, and what was shown.
  std::string visit(Ps1Address r) {
    shown_.clear();
    page_ = 0;
    frame(true);
    const std::string trace = modes_until(r, 1);
    frames(1);
    player().mode = 1;  // his own step gives him back play
    player().state = 0;
    return trace;
  }

  std::string shown_;
  Ps1Address page_ = 0;
  std::vector<std::string> spheres_;
};

TEST_F(Interactives, TheChestOpensHandsItsContentOverAndClosesThenRestsEmpty) {
  const Ps1Address r = object(kChest, {3, 0x05, 7});
  frame();
  EXPECT_EQ(act(r).mode, 2);
  EXPECT_EQ(clip(r), 0);
  kit_take_sounds();
  // Held (1), the world frozen (2), clip 1 to its end, the message, clip 2, let go.
  EXPECT_EQ(visit(r), "1:3 2:4 3:5 4:6 10:7 11:8 18:9 38:10 39:1");
  EXPECT_EQ(shown_, "item");
  EXPECT_EQ(object_sounds(), (std::vector<i32>{Interactive::kSoundOpen, Interactive::kSoundClose}));
  EXPECT_EQ(Sce_flag_test(1027), 1);
  EXPECT_EQ(Sce_flag_test(kFlagOwnedItemBase + 7), 1);
  EXPECT_EQ(player().scripted_clip, kAwardItemClip);
  EXPECT_EQ(player().reach_target, 0u);
  EXPECT_EQ(player().flags & 2, 2);
  // Emptied: the empty pose, no clips, row 2's plain message.
  frame();
  EXPECT_EQ(clip(r), 2);
  EXPECT_EQ(ps1_r8(r + 0xA6), 16);
  EXPECT_EQ(ps1_r16(r + Interactive::kFamilyFlags), Interactive::kEmptyPose);
  EXPECT_EQ(visit(r), "1:3 2:4 3:5 4:7 5:8 11:10 12:1");
  EXPECT_EQ(shown_, "plain");
  EXPECT_EQ(object_sounds(), std::vector<i32>{});
  EXPECT_EQ(act(r).mode, 2);  // the pose picked again from the flag
  EXPECT_EQ(ps1_r16(r + Interactive::kFamilyFlags), Interactive::kEmptyPose);
}

TEST_F(Interactives, TheChestsContentByKind) {
  struct Case {
    u8 id, kind, value;
    const char* shown;
    u32 flag, money;
  };
  const Case cases[] = {
      {3, 0x00, 6, "fixed6", 0, 0},       {3, 0x01, 9, "fixed0", 0, 0},
      {3, 0x82, 0x10, "money", 1027, 528}, {0x40, 0x05, 7, "fixed12", 1088, 0},
      {0x42, 0x05, 7, "fixed12", 1090, 0}, {0x41, 0x05, 7, "item", 1089, 0},
      {0x90, 0x05, 0xFF, "plain", 0, 0},  {0xC1, 0x81, 2, "money", 1024 - 63, 258},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.id) << " " << int(c.kind) << "/" << int(c.value));
    TearDown();
    SetUp();
    const Ps1Address r = object(kChest, {c.id, c.kind, c.value});
    frame();
    visit(r);
    EXPECT_EQ(shown_, c.shown);
    for (u32 f = 896; f < 1152; ++f) EXPECT_EQ(Sce_flag_test(f), f == c.flag ? 1 : 0) << f;
    EXPECT_EQ(game_block().money, c.money);
    EXPECT_EQ(player().scripted_clip, c.kind >= 2 && c.kind < 0x80 && c.value != 0xFF ? kAwardItemClip : kAwardHeldClip);
  }
}

// The content goes over only through its message; a message that does not
// open leaves it in the chest.
TEST_F(Interactives, AChestMessageThatDoesNotOpenLeavesTheContentInTheChest) {
  struct Case {
    u8 id;
    u32 status, no_text;
    u8 game_state;
  };
  for (const Case& c : {Case{3, TextStatus::kSuppressed, 0, kStatePlay}, Case{3, 0, 1, kStatePlay},
                        Case{0x40, 0, 0, 6}}) {
    SCOPED_TRACE(int(c.id));
    TearDown();
    SetUp();
    const Ps1Address r = object(kChest, {c.id, 0x05, 7});
    frame();
    ps1_w32(kTextStatusWord, c.status);
    ps1_w32(kNoTextWord, c.no_text);
    game_block().state = c.game_state;
    visit(r);
    EXPECT_EQ(shown_, "");
    EXPECT_EQ(Sce_flag_test(award_flag(r)), 0);
    EXPECT_EQ(clip(r), 0);  // it still holds its content
    ps1_w32(kTextStatusWord, 0);
    ps1_w32(kNoTextWord, 0);
    game_block().state = kStatePlay;
    visit(r);
    EXPECT_EQ(shown_, c.id == 3 ? "item" : "fixed12");
    EXPECT_EQ(Sce_flag_test(award_flag(r)), 1);
  }
}

TEST_F(Interactives, FromBehindTheSelectionIsDropped) {
  for (const u8 kind : {kChest, kLauncher}) {
    SCOPED_TRACE(int(kind));
    TearDown();
    SetUp();
    const Ps1Address r = object(kind, {3, 0x05, 7});
    frame();
    kit_player(kX, -1, kZ + 150).angle[1] = 0;  // behind it, looking at its back
    player().flags = 3;
    frame(true);
    ASSERT_EQ(player().reach_target, r);
    frame();
    EXPECT_EQ(player().reach_target, 0u);
    EXPECT_EQ(act(r).mode, kind == kChest ? 2 : 0);
    EXPECT_EQ(act(r).state, kind == kChest ? 0 : 1);
    frames(30);
    EXPECT_EQ(shown_, "");
    EXPECT_FALSE(window_open(4));
  }
}

// While it holds the player the chest toggles the step bit of every live
// record of every pool but the players' (a record already paused then steps),
// and sets them all at the end; the chest keeps its own set.
TEST_F(Interactives, TheChestFreezesEveryPoolButThePlayersAndThawsThemAll) {
  const Ps1Address r = object(kChest, {3, 0x05, 7});
  struct Live {
    Ps1Address rec;
    u8 enable;
  };
  // Pools this frame does not walk: they are read, not run.
  const std::vector<Live> live = {
      {kit_place(kPool10, 0, 1, 0x90, 3), 3}, {kit_place(kPool40, 0, 1, 0x7F, 2), 2},  // paused already
      {kit_place(kPool60, 4, 1, 0x90, 3), 3}, {effect(5, 0x81, 0, 0, 0, 0), 3},
      {effect(5, 0x05, 0, 0, 0, 0), 3},       {kit_place(kPoolC0, 2, 1, 0x7F, 3), 3},
      {kit_place(kPoolE0, 7, 1, 0x7F, 3), 3},
  };
  for (const Live& l : live) ps1_w8(l.rec + 6, l.enable);
  const u8 player_enable = player().enable;
  frame();
  frame(true);
  frames(2);  // picked, then held and frozen
  ASSERT_EQ(act(r).mode, 4);
  for (const Live& l : live) EXPECT_EQ(ps1_r8(l.rec + 6), l.enable ^ 1) << std::hex << l.rec;
  EXPECT_EQ(act(r).enable & 1, 1);
  EXPECT_EQ(act(r).flags & 1, 1);
  EXPECT_EQ(player().enable, player_enable);
  modes_until(r, 1);
  for (const Live& l : live) EXPECT_EQ(ps1_r8(l.rec + 6), l.enable | 1) << std::hex << l.rec;
  EXPECT_EQ(player().enable, player_enable);
}

TEST_F(Interactives, TheLauncherWakesWhenExaminedFromTheFront) {
  const Ps1Address r = object(kLauncher);
  frame();
  EXPECT_EQ(act(r).state, 1);
  EXPECT_EQ(hp(r), kHitPoints);
  EXPECT_EQ(ps1_load<i16>(r + 0x16), -1);  // on the ground
  // The sphere centre 48 behind it and 72 up; no sphere while dormant.
  EXPECT_EQ(ps1_load<i16>(r + Interactive::kSphereCentre), kX);
  EXPECT_EQ(ps1_load<i16>(r + Interactive::kSphereCentre + 2), kY - 72);
  EXPECT_EQ(ps1_load<i16>(r + Interactive::kSphereCentre + 4), kZ + 48);
  EXPECT_TRUE(spheres_.empty());
  // Dormant: hits do nothing.
  ps1_w32(r + Interactive::kHitWord, 0x38000005);
  frame();
  EXPECT_EQ(hp(r), kHitPoints);
  kit_take_sounds();
  frame(true);
  frame();
  EXPECT_EQ(act(r).state, 2);
  frame();
  EXPECT_EQ(act(r).state, 3);
  frame();  // the fixed text in window 4, clip 1; the player is not held
  EXPECT_EQ(act(r).state, 5);
  EXPECT_TRUE(window_open(4));
  EXPECT_EQ(message_window(4).page, kLauncherText);
  EXPECT_EQ(clip(r), 1);
  EXPECT_EQ(object_sounds(), std::vector<i32>{Interactive::kSoundOpen});
  EXPECT_EQ(player().reach_target, 0u);
  EXPECT_EQ(player().mode, 1);
  frame();
  EXPECT_EQ(act(r).mode, 1);
  EXPECT_EQ(act(r).step, 45);
  EXPECT_EQ(ps1_r32(r + Interactive::kSphereValue), Interactive::kValueAwake);
  EXPECT_EQ(spheres_, std::vector<std::string>{"8000/72 048C0002 g32"});
}

TEST_F(Interactives, TheLauncherFiresThreeWhenItSeesThePlayerThenRests) {
  for (const InteractiveOverlay& o : kOverlays) {
    SCOPED_TRACE(o.stage);
    TearDown();
    SetUp();
    overlay(o);
    const Ps1Address r = object(kLauncher);
    act(r).angle[1] = 1024;  // facing -x, the player ahead
    // The halfword after z goes with the position, at rest and into each launch.
    ps1_w16(r + 0x1A, 77);
    ps1_w16(r + 0x32, 77);
    kit_player(kX - 150, -1, kZ).angle[1] = 3072;
    player().flags = 3;
    frame();
    act(r).mode = 1;  // woken
    act(r).step = 45;
    ps1_w32(r + Interactive::kSphereValue, Interactive::kValueAwake);
    std::vector<int> launches;
    std::vector<std::string> at;
    kit_take_sounds();
    for (int f = 1; f <= 140; ++f) {
      const u32 before = ps1_r32(kPool60.occupancy);
      frame();
      if (ps1_r32(kPool60.occupancy) != before) {
        launches.push_back(f);
        const ObjectRecord& n = ps1_rec<ObjectRecord>(kPool60.first + kPool60.size * (launches.size() - 1));
        at.push_back(std::to_string(n.flags) + " k" + std::to_string(n.kind) + "/" + std::to_string(n.subtype) + " @" +
                     std::to_string(n.pos[0]) + "," + std::to_string(n.pos[1]) + "," + std::to_string(n.pos[2]) +
                     " y" + std::to_string(ps1_load<i16>(kPool60.first + kPool60.size * (launches.size() - 1) + 0x64)) +
                     " " + std::to_string(ps1_r32(kPool60.first + kPool60.size * (launches.size() - 1) + 0x9C)) + "/" +
                     std::to_string(ps1_r32(kPool60.first + kPool60.size * (launches.size() - 1) + 0xA0)) + " w" +
                     std::to_string(ps1_r16(kPool60.first + kPool60.size * (launches.size() - 1) + 0x1A)));
      }
      EXPECT_EQ(act(r).pos[0], kX);  // back at rest after each launch
    }
    // Rest 45, see him, three launches with four frames between, rest 30, again.
    EXPECT_EQ(launches, (std::vector<int>{47, 52, 57, 94, 99, 104}));
    // 110 sixteenths (6.875 units) ahead toward -x, 60 up.
    EXPECT_EQ(at[0], "3 k6/0 @993,-61,1400 y1024 32/16 w77");
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>(6, Interactive::kSoundLaunch));
  }
}

TEST_F(Interactives, ALaunchWaitsForAFreeRecord) {
  const Ps1Address r = object(kLauncher);
  frame();
  act(r).mode = 3;
  act(r).state = 1;
  for (u32 s = 0; s < kPool60.slots; ++s) kit_place(kPool60, s, 1, 0x7F);
  frames(3);
  EXPECT_EQ(act(r).state, 1);
  ps1_w32(kPool60.occupancy, ps1_r32(kPool60.occupancy) & ~pool_bit(9));
  frame();
  EXPECT_EQ(act(r).state, 2);
  EXPECT_EQ(ps1_rec<ObjectRecord>(kPool60.first + 9 * kPool60.size).kind, 6);
}

TEST_F(Interactives, TheLauncherTakesWeaponDamageAndBreaksWithItsDrop) {
  struct Case {
    u32 hit;
    i16 hp;  // after
  };
  // Damage needs a damage value and one of bits 0x38000000; a 16-bit drop.
  for (const Case& c : {Case{0x38000005u, 15}, Case{0x20000003u, 17}, Case{0x08000001u, 19},
                        Case{0x40000005u, 20}, Case{0x38000000u, 20}, Case{0x38010005u, 15}}) {
    SCOPED_TRACE(c.hit);
    TearDown();
    SetUp();
    const Ps1Address r = object(kLauncher);
    frame();
    act(r).mode = 1;
    act(r).step = 45;
    ps1_w32(r + Interactive::kHitWord, c.hit);
    frame();
    EXPECT_EQ(hp(r), c.hp);
    const bool hurt = c.hp != kHitPoints;
    EXPECT_EQ(ps1_load<i16>(r + Interactive::kHitPointsBefore), kHitPoints);
    EXPECT_EQ(ps1_load<i16>(r + Interactive::kFlash), hurt ? 10 : 0);
    EXPECT_EQ(ps1_r16(r + Interactive::kTint), hurt ? Interactive::kTintHit : Interactive::kTintNormal);
  }
  // Out of hit points: mode 4; with no effect slot free it waits, dropping nothing.
  TearDown();
  SetUp();
  const Ps1Address r = object(kLauncher);
  frame();
  act(r).mode = 3;
  act(r).state = 0;
  fill_effect_pool(0);
  ps1_w32(r + Interactive::kHitWord, 0x38000000u | kHitPoints);
  frame();
  EXPECT_EQ(act(r).mode, 4);
  frames(2);
  EXPECT_EQ(act(r).flags & 1, 1);
  for (u32 i = 0; i < kEffectSlots; ++i)
    func_80031988((i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size);
  Pool_flush_pending_frees();
  frame();
  EXPECT_EQ(act(r).flags & 1, 0);
  const std::vector<std::string> fx = kit_live_effects();
  ASSERT_EQ(fx.size(), 3u);
  EXPECT_EQ(fx[0], "128/0 f5 @1000,-73,1448");
  EXPECT_EQ(fx[1].substr(0, 4), "135/");  // its two money crystals
  EXPECT_EQ(fx[2].substr(0, 4), "135/");
}

}  // namespace
