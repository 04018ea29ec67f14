// Slot emitters on stages 0x0B and 0x0D, run by the stage effect walk through
// their form routines and mode tables: the init, each form's warm-up, offset
// and slot ages (by the sprites each slot's draw queues), the end conditions,
// stage 0x0D's pause and the spiral variants past the tables.
#include <string>
#include <vector>

#include "game/stage/objects/slot_emitters.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st0d/st0d.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

enum Form : u8 { kSpiral = 0, kSpread = 1, kSingle = 2 };
constexpr Ps1Address kForms[] = {0x80050100, 0x80050110, 0x80050120};
constexpr Ps1Address kEnd = 0x80050030;
int g_ends = 0;

struct Overlay {
  u8 stage;
  Ps1Address distance, height, forms, modes;
  i32 (*run)(Ps1Address);
  i32 (*init)(Ps1Address);
  i32 (*steps[3])(Ps1Address);
  i32 (*draws[3])(Ps1Address, i32, i32);
};
const Overlay kOverlays[] = {
    {0x0B, 0x8011BE30, 0x8011BE40, 0x8011BE48, 0x8011BE54, st0b::Stg_slot_emitter_run_variant,
     st0b::Stg_slot_emitter_init,
     {st0b::Stg_slot_emitter_spiral_step, st0b::Stg_slot_emitter_spread_step, st0b::Stg_slot_emitter_single_step},
     {st0b::Stg_draw_slot_pair_spiral, st0b::Stg_draw_slot_pair_spread, st0b::Stg_draw_slot_single}},
    {0x0D, 0x801124A8, 0x801124B8, 0x801124C0, 0x801124CC, st0d::Stg_slot_emitter_run_variant,
     st0d::Stg_slot_emitter_init,
     {st0d::Stg_slot_emitter_spiral_step, st0d::Stg_slot_emitter_spread_step, st0d::Stg_slot_emitter_single_step},
     {st0d::Stg_draw_slot_pair_spiral, st0d::Stg_draw_slot_pair_spread, st0d::Stg_draw_slot_single}},
};
const Overlay* g_ovl = nullptr;

class SlotEmittersTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    g_ends = 0;
    // Each form's routine runs the emitter's mode from the form's mode table.
    rows_.add(kForms[0], +[](Ps1Address r) { return form(r, 0); }, "spiral form");
    rows_.add(kForms[1], +[](Ps1Address r) { return form(r, 1); }, "spread form");
    rows_.add(kForms[2], +[](Ps1Address r) { return form(r, 2); }, "single form");
    rows_.add(kEnd, +[](Ps1Address r) -> i32 { return ++g_ends, func_80031988(r), 0; }, "release");
    rows_.install();
    overlay(kOverlays[0]);
    owner_ = kit_place(kPool20, 0, 1, 0x30, 0);  // not stepped
    auto& o = ps1_rec<ActorRecord>(owner_);
    o.pos[0] = 1000;
    o.pos[1] = -50;
    o.pos[2] = 1000;
    o.vel[0] = 1;   // +0x44: moving
    ps1_w8(owner_ + 0x0C, 1);
  }
  static i32 form(Ps1Address r, u32 f) {
    return stg::call({g_ovl->modes + 12 * f, 1}, ps1_r8(r + kRecMode), r, "slot emitter modes");
  }
  static void overlay(const Overlay& o) {
    g_ovl = &o;
    stage_effects(o.stage, {{kSlotEmitterKind, game_fn_addr(o.run)}});
    kit_words(o.forms, {kForms[0], kForms[1], kForms[2]});
    for (u32 f = 0; f < 3; ++f)
      kit_words(o.modes + 12 * f, {game_fn_addr(o.init), game_fn_addr(o.steps[f]), kEnd});
    kit_words(o.distance, {200, 300});
    kit_words(o.height, {30, 40});
  }
  Ps1Address emitter(Form f, i8 variant = 0) const {
    const Ps1Address e = effect(1, kSlotEmitterKind, f, 0, 0, 0, 0x1C);
    ps1_w8(e + kSlotEmitterOwner, ps1_r8(owner_ + 1));
    ps1_w8(e + kSlotEmitterVariant, static_cast<u8>(variant));
    return e;
  }
  // One frame of the stage effect kinds; the sprites its slot draws queued.
  static std::vector<std::string> run() {
    ps1_w32(kEffectSpriteCountAddr, 0);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    stage_frame();
    return queued(0);
  }
  // The sprites queued from entry `from` on, one string each.
  static std::vector<std::string> queued(u32 from) {
    std::vector<std::string> out;
    for (u32 i = from; i < ps1_r32(kEffectSpriteCountAddr); ++i) {
      std::string w;
      for (u32 k = 1; k < 10; ++k) w += std::to_string(ps1_r32(ps1_r32(kEffectSpriteQueueAddr + 4 * i) + 4 * k)) + " ";
      out.push_back(w);
    }
    return out;
  }
  // What form f's draw queues for emitter e at a heading and age; taken
  // back out of the queue.
  static std::vector<std::string> drawn_by(Form f, Ps1Address e, i32 heading, i32 age) {
    const u32 count = ps1_r32(kEffectSpriteCountAddr), next = scratch<u32>(kScratchPrimNext);
    g_ovl->draws[f](e, heading, age);
    std::vector<std::string> out = queued(count);
    ps1_w32(kEffectSpriteCountAddr, count);
    scratch<u32>(kScratchPrimNext) = next;
    return out;
  }
  static i16 at(Ps1Address e, u32 axis) { return ps1_load<i16>(e + 0x1C + 2 * axis); }

  KitRows rows_;
  Ps1Address owner_ = 0;
};

TEST_F(SlotEmittersTest, InitClearsTheSlotsAndTheWarmUp) {
  const Ps1Address e = emitter(kSpread);
  for (u32 i = 0; i < 32; ++i) ps1_w8(e + kSlotEmitterSlots + i, 0xEE);
  ps1_w8(e + kSlotEmitterWarmUp, 40);
  ps1_w8(e + kRecState, 5);
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(ps1_r8(e + kRecMode), 1);
  EXPECT_EQ(ps1_r8(e + kRecState), 0);
  EXPECT_EQ(ps1_r8(e + kSlotEmitterWarmUp), 0);
  for (u32 i = 0; i < 32; ++i) EXPECT_EQ(ps1_r8(e + kSlotEmitterSlots + i), 0) << i;
}

TEST_F(SlotEmittersTest, EachFormWarmsUpItsSlotsAndCyclesTheirAges) {
  // yaw 1024: x forward; the spiral sits behind (heading 3072).
  ps1_store<i16>(owner_ + 0x56, 1024);
  struct Case { Form f; u32 every, slots; i32 last_age, heading, x, y, z; char draw; u32 sprites; };
  const Case cases[] = {
      {kSpiral, 4, 6, 24, 3072, 1000 - 200, -50 - 30, 1000, 'p', 2},
      {kSpread, 2, 6, 12, 1024, 1500, -50 - 96, 1000, 's', 2},
      {kSingle, 2, 4, 8, 1024, 1320, -50 - 16, 1000, '1', 1},
  };
  kit_words(g_ovl->distance + 8, {64});  // the spiral's first size
  for (const Case& c : cases) {
    const Ps1Address e = emitter(c.f);
    run();  // the init
    std::vector<u32> first(c.slots, 0);
    for (u32 n = 1; n <= 100; ++n) {
      const auto d = run();
      // Slot i starts on the frame whose warm-up reaches (i + 1) x every
      // and draws from the next one, at ages 0 to the last, round again.
      const u32 running = std::min(c.slots, (std::min(n, 64u) - 1) / c.every);
      const u32 slots = n > 64 ? c.slots : running;
      ASSERT_EQ(d.size(), slots * c.sprites) << c.draw << n;
      std::vector<std::string> want;
      for (u32 i = 0; i < slots; ++i) {
        const u32 start = (i + 1) * c.every + 1;
        for (const std::string& w : drawn_by(c.f, e, c.heading, static_cast<i32>((n - start) % (c.last_age + 1))))
          want.push_back(w);
      }
      ASSERT_EQ(d, want) << c.draw << n;
    }
    EXPECT_EQ(ps1_r8(e + kSlotEmitterWarmUp), 64);
    EXPECT_EQ(at(e, 0), c.x) << c.draw;
    EXPECT_EQ(at(e, 1), c.y) << c.draw;
    EXPECT_EQ(at(e, 2), c.z) << c.draw;
    func_80031988(e);
    Pool_flush_pending_frees();
  }
}

TEST_F(SlotEmittersTest, EndConditionsOfTheForms) {
  struct Case { const char* what; Form f; i8 variant; u8 owner_flags; i16 moving; bool ends; };
  const Case cases[] = {
      {"spiral 0, owner gone", kSpiral, 0, 0, 1, true},
      {"spiral 0, owner stopped", kSpiral, 0, 1, 0, false},
      {"spiral 1, owner stopped", kSpiral, 1, 1, 0, true},
      {"spiral 1, owner gone", kSpiral, 1, 0, 1, false},
      {"spiral 2, owner gone and stopped", kSpiral, 2, 0, 0, false},
      {"spiral -1, owner gone and stopped", kSpiral, -1, 0, 0, false},
      {"spread, owner gone", kSpread, 0, 0, 1, true},
      {"spread, owner stopped", kSpread, 0, 1, 0, false},
      {"single, owner stopped", kSingle, 0, 1, 0, true},
      {"single, owner gone", kSingle, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    const Ps1Address e = emitter(c.f, c.variant);
    ps1_w8(owner_, 1);
    ps1_store<i16>(owner_ + 0x44, 1);
    for (int n = 0; n < 10; ++n) run();  // started, slot 0 drawing
    g_ends = 0;
    ps1_w8(owner_, c.owner_flags);
    ps1_store<i16>(owner_ + 0x44, c.moving);
    const auto d = run();
    EXPECT_EQ(d.empty(), c.ends) << c.what;
    EXPECT_EQ(ps1_r8(e + kRecMode), c.ends ? 2 : 1) << c.what;
    EXPECT_EQ(ps1_r8(e + kSlotEmitterWarmUp), c.ends ? 9 : 10) << c.what;
    run();  // the end routine frees it
    EXPECT_EQ(g_ends, c.ends ? 1 : 0) << c.what;
    EXPECT_EQ(taken(kEffectBank0, e), !c.ends) << c.what;
    if (!c.ends) {
      func_80031988(e);
      Pool_flush_pending_frees();
    }
  }
}

TEST_F(SlotEmittersTest, Stage0DHoldsEmittersWhoseOwnerIsPaused) {
  for (const Overlay& o : kOverlays) {
    overlay(o);
    const Ps1Address e = emitter(kSpread);
    for (int n = 0; n < 8; ++n) run();
    const u32 ages = ps1_r32(e + kSlotEmitterSlots);
    ps1_w8(owner_ + 0x0C, 0);
    const bool held = o.stage == 0x0D;
    const auto d = run();
    EXPECT_EQ(d.empty(), held) << o.stage;
    EXPECT_EQ(ps1_r8(e + kSlotEmitterWarmUp), held ? 7 : 8) << o.stage;
    EXPECT_EQ(ps1_r32(e + kSlotEmitterSlots) == ages, held) << o.stage;
    ps1_w8(owner_ + 0x0C, 1);
    EXPECT_FALSE(run().empty()) << o.stage;
    func_80031988(e);
    Pool_flush_pending_frees();
  }
}

TEST_F(SlotEmittersTest, SpiralVariantsReadTheirDistanceAndHeightByIndex) {
  // Variant 1 uses the second words; variant 2 reads past both tables: the
  // size table's first word as its distance, the form table's first word as
  // its height.
  for (const Overlay& o : kOverlays) {
    overlay(o);
    kit_words(o.distance + 8, {64});  // the size table follows the distances
    struct Case { i8 variant; i32 distance, height; };
    const Case cases[] = {{0, 200, 30}, {1, 300, 40}, {2, 64, static_cast<i32>(kForms[0])}};
    for (const Case& c : cases) {
      const Ps1Address e = emitter(kSpiral, c.variant);
      run();
      run();
      EXPECT_EQ(at(e, 2), 1000 - c.distance) << o.stage << " variant " << int(c.variant);  // yaw 0: behind is -z
      EXPECT_EQ(at(e, 1), c_s16(-50 - c.height)) << o.stage << " variant " << int(c.variant);
      func_80031988(e);
      Pool_flush_pending_frees();
    }
  }
}

}  // namespace
