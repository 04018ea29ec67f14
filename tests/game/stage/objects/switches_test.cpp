// The hit switch pressed by hits through the sphere pair pass, with its flag,
// sound, squash and hold; the gate's set-up with and without a record for its
// companion, its opening (which reaches the companion only when there is one)
// and its release.
#include <cstring>
#include <string>
#include <vector>

#include "game/stages/st0e/st0e.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st14/st14.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr u8 kSwitchKind = 0x2A, kGateKind = 0x2B;
constexpr u8 kShotClass = 5;  // a class the switch's (6) meets

struct Overlay {
  u32 stage;
  Ps1Address modes, states;
  u32 frame, init, step, idle, press, hold, free;
  i32 (*init_child)(Ps1Address);
  i32 (*child_release)(Ps1Address);
  i16 companion[3];
  Ps1Address gate_modes;
  u32 gate_frame, gate_wait;
  u32 ask_flag, open_flag, done_flag;
};
const std::vector<Overlay>& overlays() {
  static const std::vector<Overlay> o = {
      {0x0E, 0x80110674, 0x80110680, game_fn_addr(st0e::Stg_hit_switch_frame_update),
       game_fn_addr(st0e::Stg_hit_switch_init), game_fn_addr(st0e::Stg_hit_switch_step),
       game_fn_addr(st0e::Stg_hit_switch_idle_unpressed), game_fn_addr(st0e::Stg_hit_switch_press),
       game_fn_addr(st0e::Stg_hit_switch_hold_release), game_fn_addr(st0e::Stg_obj_child_release),
       st0e::Stg_obj_init_child, st0e::Stg_obj_child_release, {1278, -598, 2816}, 0x8011068C,
       game_fn_addr(st0e::Stg_switch_gate_frame_update), game_fn_addr(st0e::Stg_scene_flag_wait_and_shrink), 0x608,
       0x60B, 0x1E},
      {0x13, 0x80117790, 0x8011779C, game_fn_addr(st13::Stg_hit_switch_frame_update),
       game_fn_addr(st13::Stg_hit_switch_init), game_fn_addr(st13::Stg_hit_switch_step),
       game_fn_addr(st13::Stg_hit_switch_idle_unpressed), game_fn_addr(st13::Stg_hit_switch_press),
       game_fn_addr(st13::Stg_hit_switch_hold_release), game_fn_addr(st13::Stg_obj_child_release),
       st13::Stg_obj_init_child, st13::Stg_obj_child_release, {-256, -220, 768}, 0x801177A8,
       game_fn_addr(st13::Stg_switch_gate_frame_update), game_fn_addr(st13::Stg_scene_flag_wait_and_shrink), 0x605,
       0x608, 0x27},
      {0x14, 0x80115550, 0x8011555C, game_fn_addr(st14::Stg_hit_switch_frame_update),
       game_fn_addr(st14::Stg_hit_switch_init), game_fn_addr(st14::Stg_hit_switch_step),
       game_fn_addr(st14::St14_idle_hit_switch_phase_0), game_fn_addr(st14::Stg_hit_switch_press),
       game_fn_addr(st14::Stg_hit_switch_hold_release), game_fn_addr(st14::Stg_obj_child_release),
       st14::Stg_obj_init_child, st14::Stg_obj_child_release, {-256, -220, 768}, 0x80115568,
       game_fn_addr(st14::Stg_switch_gate_frame_update), game_fn_addr(st14::Stg_scene_flag_wait_and_shrink), 0x605,
       0x608, 0x27},
  };
  return o;
}

ScaledPropRecord& rec(Ps1Address a) { return ps1_rec<ScaledPropRecord>(a); }
bool flag(u32 n) { return Sce_flag_test(n) != 0; }

class Switches : public ObjectTest {
 protected:
  void lay(const Overlay& o) {
    stage_effects(o.stage, {});
    // The switch's mode 2 is the overlay's free of a class-0xE0 record; the
    // gate's release stands in for it.
    kit_words(o.modes, {o.init, o.step, o.free});
    kit_words(o.states, {o.idle, o.press, o.hold});
    stage_kind(kScratchKindTableE0, kSwitchKind, o.frame);
    ps1_w8(kClassMatrixAddr + 6, 0x80 >> kShotClass);
    for (u8 v : {0, 1, 2}) model_row(kSwitchKind, v, 0xE0);
    for (u8 v : {0, 3}) model_row(kGateKind, v, 0xE0);
  }
  static Ps1Address place_switch(u8 number, u8 subtype = 1) {
    std::memset(ps1_to_host(kPoolE0.first + 4 * kPoolE0.size + 2), 0, kPoolE0.size - 2);  // its id kept
    const Ps1Address a = kit_place(kPoolE0, 4, 1, kSwitchKind);
    rec(a).subtype = subtype;
    rec(a).unk_05 = number;
    rec(a).pos[0] = 1000;
    rec(a).pos[1] = -1;
    rec(a).pos[2] = 1200;
    return a;
  }
  // One frame: the class-0xE0 walk, then (with `hit`) a shot's sphere over
  // the switch's and the pair pass, whose hit the switch reads next frame.
  static void step(bool hit = false) {
    ps1_w32(kNearObjectCountAddr, 0);
    stage_frame();
    if (!hit) return;
    const i16 at[4] = {1000, -41, 1072, 0};
    std::memcpy(ps1_to_host(0x801F0000), at, 8);
    func_800341BC(0x801F0000, 20, 0, kShotClass << 13, 0x40, 0x801F0010, 0x38000005, 0, 0);
    Nearobj_collide_pairs();
  }
  static i16 height(Ps1Address a) { return rec(a).matrix[1][1]; }
  // Every window closed on the first answer.
  static void answer_first() { ps1_w32(kTextStatusWord, 0); }
};

TEST_F(Switches, AHitPressesTheSwitchItsFlagHeldFor128FramesThenItSpringsBack) {
  struct Case {
    u8 number;
    u32 flag;  // 0: none
  };
  for (const Overlay& o : overlays())
    for (const Case c : {Case{0, 0x605}, Case{1, 0x606}, Case{2, 0x604}, Case{3, 0}}) {
      SCOPED_TRACE(testing::Message() << "stage " << o.stage << " switch " << int(c.number));
      lay(o);
      for (u32 f : {0x604u, 0x605u, 0x606u}) Sce_flag_clear(f);
      const Ps1Address s = place_switch(c.number);
      step();
      EXPECT_EQ(rec(s).flags, 7);
      EXPECT_EQ(rec(s).model, model_of(kSwitchKind, 1));
      EXPECT_EQ(rec(s).colour, kHitSwitchColour);
      EXPECT_EQ(height(s), 4096);
      EXPECT_EQ(rec(s).mode, 1);
      step();
      EXPECT_EQ(spheres(), std::vector<std::string>{"C000/60 04000000 g" + std::to_string(rec(s).id)});
      kit_take_sounds();
      step(true);
      EXPECT_EQ(rec(s).state, 0);  // the hit is read a frame late
      step();
      EXPECT_EQ(rec(s).state, 2);
      EXPECT_EQ(height(s), kHitSwitchPressed);
      EXPECT_EQ(kit_take_sounds(), c.flag ? std::vector<i32>{kSoundHitSwitchPress} : std::vector<i32>{});
      for (u32 f : {0x604u, 0x605u, 0x606u}) EXPECT_EQ(flag(f), f == c.flag) << f;
      for (u32 i = 0; i < 128; ++i) step();
      EXPECT_EQ(rec(s).state, 2);
      if (c.flag) EXPECT_TRUE(flag(c.flag));
      step();
      EXPECT_EQ(rec(s).state, 0);
      EXPECT_EQ(height(s), 4096);
      for (u32 f : {0x604u, 0x605u, 0x606u}) EXPECT_FALSE(flag(f)) << f;
      EXPECT_EQ(rec(s).word_48, 0u);
    }
}

TEST_F(Switches, AHitDuringTheHoldRestartsItSilentlyAndAFlagAlreadySetGivesNoSound) {
  for (const Overlay& o : overlays()) {
    SCOPED_TRACE(o.stage);
    lay(o);
    const Ps1Address s = place_switch(1);
    Sce_flag_clear(0x606);
    step();
    step(true);
    step();
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{kSoundHitSwitchPress});
    for (u32 i = 0; i < 99; ++i) step();
    step(true);
    EXPECT_EQ(rec(s).sub_step, 28);
    step();
    EXPECT_EQ(rec(s).sub_step, 128);
    EXPECT_TRUE(kit_take_sounds().empty());
    for (u32 i = 0; i < 128; ++i) step();
    EXPECT_TRUE(flag(0x606));
    step();
    EXPECT_FALSE(flag(0x606));

    // Set by something else before the press: set again, no sound.
    func_8001DA8C(0x606);
    step(true);
    step();
    EXPECT_EQ(rec(s).state, 2);
    EXPECT_TRUE(kit_take_sounds().empty());
  }
}

// The companion's kind runs here: it notes the companion's mode each frame.
std::vector<int>& companion_modes() {
  static std::vector<int> m;
  return m;
}
i32 companion_stand_in(Ps1Address c) {
  companion_modes().push_back(ps1_r8(c + 0x08));
  return 0;
}
constexpr Ps1Address kCompanionRow = 0x80FF0200;
constexpr u8 kGateCompanionKind = kKindGateCompanion;

TEST_F(Switches, TheGateSetsUpWithItsCompanionOrAloneOpensOnItsFlagsAndAnswerAndIsReleased) {
  KitRows rows;
  rows.add(kCompanionRow, companion_stand_in);
  rows.install();
  for (const Overlay& o : overlays())
    for (bool full : {false, true}) {
      SCOPED_TRACE(testing::Message() << "stage " << o.stage << (full ? " pool full" : ""));
      lay(o);
      Pool_reset_actor_pools(1);
      kit_words(o.gate_modes, {game_fn_addr(o.init_child), o.gate_wait, game_fn_addr(o.child_release)});
      stage_kind(kScratchKindTableE0, kGateKind, o.gate_frame);
      stage_kind(kScratchKindTableE0, kGateCompanionKind, kCompanionRow);
      kit_words(kFadeStartLevels, {255u << 16, 0x00080008, 0x00080008});
      if (thread_slot(kFadeSlot).state != kSlotFree) Thread_close_slot(kFadeSlot);
      fade_work() = FadeWork{};
      for (u32 f : {o.ask_flag, o.open_flag, o.done_flag}) Sce_flag_clear(f);
      const Ps1Address g = kit_place(kPoolE0, 0, 1, kGateKind);
      rec(g).subtype = 0;
      rec(g).spawn[0] = 3;
      for (u32 i = 0; i < 3; ++i) rec(g).pos[i] = 500;
      rec(g).scale = 77;
      rec(g).word_30 = 0x1234;
      if (full)
        for (u32 i = 1; i < 32; ++i) kit_place(kPoolE0, i, 1, 0x7F);
      ps1_w32(kNearObjectCountAddr, 0);
      o.init_child(g);
      EXPECT_EQ(rec(g).flags, 7);
      // Stage 0E binds the model by the subtype, the others by +0x0C.
      EXPECT_EQ(rec(g).model, model_of(kGateKind, o.stage == 0x0E ? 0 : 3));
      EXPECT_EQ(rec(g).colour, kSwitchGateColour);
      EXPECT_EQ(ps1_r16(g + 0x08), 1);
      EXPECT_EQ(rec(g).step, 0);
      EXPECT_EQ(rec(g).scale, 4096);
      EXPECT_EQ(rec(g).matrix[0][0], 4096);
      // The waiting step ran at once: its sphere is queued.
      EXPECT_EQ(spheres(), std::vector<std::string>{"8000/148 04000001 g" + std::to_string(rec(g).id)});
      const Ps1Address c = rec(g).word_48;
      if (full) {
        EXPECT_EQ(c, 0u);
      } else {
        ASSERT_NE(c, 0u);
        EXPECT_EQ(rec(c).flags, 1);
        EXPECT_EQ(rec(c).kind, kKindGateCompanion);
        EXPECT_EQ(ps1_r32(c + 0x08), 0u);  // mode, state, step
        EXPECT_EQ(ps1_r32(c + 0x0C), 0u);
        for (u32 i = 0; i < 3; ++i) EXPECT_EQ(rec(c).pos[i], o.companion[i]);
      }
      if (full)
        for (u32 i = 1; i < 32; ++i) ps1_w8(kPoolE0.first + i * kPoolE0.size, 0);  // not stepped
      std::vector<u8> others(kPoolE0.size * 31);
      std::memcpy(others.data(), ps1_to_host(kPoolE0.first + kPoolE0.size), others.size());

      // Asked, answered with the first choice while the open flag is set:
      // 64 frames of shrinking, then the gate opens and its companion with it.
      func_8001DA8C(o.ask_flag);
      step();
      EXPECT_EQ(rec(g).step, 1);
      func_8001DA8C(o.open_flag);
      answer_first();
      companion_modes().clear();
      for (u32 i = 0; i < 64; ++i) step();
      EXPECT_EQ(rec(g).scale, 0);
      EXPECT_EQ(rec(g).mode, 1);
      step();
      EXPECT_EQ(rec(g).mode, 2);
      EXPECT_TRUE(flag(o.done_flag));
      if (!full) {
        // Its mode turns 2 in the frame the gate opens, before it is stepped.
        std::vector<int> modes(65, 0);
        modes[64] = 2;
        EXPECT_EQ(companion_modes(), modes);
      } else {
        EXPECT_EQ(std::memcmp(others.data(), ps1_to_host(kPoolE0.first + kPoolE0.size), others.size()), 0)
            << "a gate without a companion touches no other record";
      }
      step();
      EXPECT_FALSE(taken(kPoolE0, g));
      if (c) EXPECT_TRUE(taken(kPoolE0, c));
      EXPECT_EQ(fade_work().level, 255);  // fade 8
    }
}

}  // namespace
