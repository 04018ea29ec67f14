// The opening ruin's own effects on the stage effect walk, over the
// overlay's tables as the disc lays them: glow and spark sources and their
// pulses, jittered sprites, the rows of dust puffs, the fan of drifting
// pieces, the effect palette animation's script switch and the palette and
// texture cycler.
#include <set>
#include <vector>

#include "game/stage/objects/palette_anim.h"
#include "game/stages/st00/ruin_fx.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using namespace st00;

constexpr Ps1Address kPulseChildren = 0x8011CD60, kPulseSources = 0x8011CD68, kColourSteps = 0x8011CD74;
constexpr Ps1Address kJitterChildren = 0x8011CD94, kJitterFrames = 0x8011CDA8;
constexpr Ps1Address kDustSources = 0x8011CDC0, kDustChildren = 0x8011CDC4, kDustRows = 0x8011CDCC;
constexpr u8 kMarked = 0xEE;  // written into +0x0F of every slot before a frame; a take clears it

class RuinEffects : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // Kind 0: the slots a full pool is filled with, which do nothing.
    stage_effects(0, {{0, game_fn_addr(St00_idle_periodic_emitter_kind_2)},
                      {kGlowKind, game_fn_addr(StgFx_dispatch_source_or_child_a)},
                      {kJitterKind, game_fn_addr(StgFx_dispatch_source_or_child_b)},
                      {kDustKind, game_fn_addr(StgFx_dispatch_source_or_child_c)},
                      {kPieceKind, game_fn_addr(St00_step_piece_emitter_or_piece)}});
    kit_words(kPulseChildren, {game_fn_addr(St00_step_pulse_effect_piece), game_fn_addr(St00_defer_record_48_free_72DC)});
    kit_words(kPulseSources, {game_fn_addr(St00_emit_jittered_fx_every_fourth_call),
                              game_fn_addr(St00_emit_fx_every_eighth_call_then_free),
                              game_fn_addr(St00_idle_periodic_emitter_kind_2)});
    kit_words(kColourSteps, {0x00020202, 0x00010101});  // step indices 0 and 1
    kit_words(kJitterChildren, {game_fn_addr(Stg_step_jittered_sprite), game_fn_addr(St00_defer_record_48_free_7538)});
    kit_words(kDustSources, {game_fn_addr(St00_spawn_effect_rows_twice_then_advance)});
    kit_words(kDustChildren, {game_fn_addr(St00_step_effect_motion_rows), game_fn_addr(St00_defer_record_48_free_7720)});
    // Dust rows: u 0x40 rising 2 for 3 frames growing 1, u 0x60 for 2 frames shrinking 3, end.
    kit_words(kDustRows, {0x0103FE40, 0xFD020060, 0});
  }
  static std::vector<Ps1Address> slots() {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const ObjectPool& b = i < 32 ? kEffectBank0 : kEffectBank1;
      out.push_back(b.first + b.size * (i % 32));
    }
    return out;
  }
  static void mark_all() {
    for (Ps1Address s : slots()) ps1_w8(s + 0x0F, kMarked);
  }
  // Live effects of a kind that are children (or sources), and those the
  // last frame took.
  static std::vector<Ps1Address> live_of(u8 kind, bool children = true) {
    std::vector<Ps1Address> out;
    for (Ps1Address s : slots()) {
      const auto& e = ruin_fx(s);
      if ((e.flags & 1) && e.kind == kind && (e.child != 0) == children) out.push_back(s);
    }
    return out;
  }
  static u32 taken_last_frame(u8 kind) {
    u32 n = 0;
    for (Ps1Address s : live_of(kind))
      if (ps1_r8(s + 0x0F) != kMarked) ++n;
    return n;
  }
  // One frame of the stage effect walk; the children each kind took.
  static u32 frame_taking(u8 kind) {
    mark_all();
    stage_frame();
    return taken_last_frame(kind);
  }
  static Ps1Address source(u8 kind, u8 subtype, i8 step = 0) {
    const Ps1Address s = effect(1, kind, subtype, 1000, -200, 500, 0x1C);
    ruin_fx(s).step = step;
    return s;
  }
};

TEST_F(RuinEffects, GlowSourceEmitsForeverSparkSourceEndsAfterThreeChildren) {
  struct Case {
    u8 subtype;
    std::vector<u32> children_at;  // the frames (from 1) that took a child
    bool ends;
  };
  const Case cases[] = {{0, {1, 5, 9, 13, 17, 21, 25, 29, 33, 37}, false}, {1, {1, 9, 17}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subtype);
    SetUp();
    const Ps1Address src = source(kGlowKind, c.subtype, 1);
    std::vector<u32> at;
    for (u32 f = 1; f <= 40; ++f)
      if (frame_taking(kGlowKind) == 1) at.push_back(f);
    EXPECT_EQ(at, c.children_at);
    EXPECT_EQ(live(src), !c.ends);
  }
}

TEST_F(RuinEffects, SpawnedGlowIsJitteredAboutItsSource) {
  const Ps1Address src = source(kGlowKind, 0, 7);
  const u32 r[3] = {rand_ahead(0), rand_ahead(1), rand_ahead(2)};
  stage_frame();
  const auto kids = live_of(kGlowKind);
  ASSERT_EQ(kids.size(), 1u);
  const auto& e = ruin_fx(kids[0]);
  EXPECT_EQ(e.pos[0], 1000 + static_cast<i32>(r[0] % 20) - 10);
  EXPECT_EQ(e.pos[1], -200 + static_cast<i32>((r[1] >> 8) % 38) - 19);
  EXPECT_EQ(e.pos[2], 500 + static_cast<i32>((r[2] >> 4) % 20) - 10);
  EXPECT_EQ(e.draw, 0x3D48000Eu);  // step 7 draws from the glows' own page
  EXPECT_EQ(e.step, 7);
  EXPECT_EQ(e.size, 3);
  EXPECT_EQ(ruin_fx(src).life, 1);
}

TEST_F(RuinEffects, GlowBrightensSixteenFramesFadesEightSparkGrowsThirtyTwo) {
  // A glow of step 1 (0x010101): +8 a channel for 16 frames, -16 for 8.
  const Ps1Address glow = effect(3, kGlowKind, 0, 0, 0, 0, 0x1C);
  auto& g = ruin_fx(glow);
  g.child = 1;
  g.step = 1;
  g.life = 24;
  g.colour = 0x2E000000;
  std::vector<u32> colours;
  for (u32 f = 0; f < 24; ++f) {
    stage_frame();
    colours.push_back(ruin_fx(glow).colour);
  }
  EXPECT_EQ(colours[15], 0x2E808080u);
  EXPECT_EQ(colours[0], 0x2E080808u);
  EXPECT_EQ(colours[16], 0x2E707070u);
  EXPECT_EQ(colours[23], 0x2E000000u);
  EXPECT_TRUE(live(glow));
  stage_frame();  // its release
  EXPECT_FALSE(live(glow));

  SetUp();
  const Ps1Address src = source(kGlowKind, 1, 1);
  stage_frame();
  const auto kids = live_of(kGlowKind);
  ASSERT_EQ(kids.size(), 1u);
  const Ps1Address spark = kids[0];
  func_80031988(src);
  EXPECT_EQ(ruin_fx(spark).colour, 0x2E808080u - 0x040404u * (ruin_fx(spark).life == 31 ? 1 : 0));
  i32 last = 0;
  u32 frames = ruin_fx(spark).life == 31 ? 1 : 0;
  while (ruin_fx(spark).mode == 0) {
    stage_frame();
    ++frames;
    EXPECT_GE(ruin_fx(spark).size, last);
    last = ruin_fx(spark).size;
  }
  EXPECT_EQ(frames, 32u);
  EXPECT_EQ(last, 17);  // 256 + sum of the speeds 256, 248, ..., 8, over 256
  EXPECT_EQ(ruin_fx(spark).colour, 0x2E000000u);
  stage_frame();
  EXPECT_FALSE(live(spark));
}

TEST_F(RuinEffects, JitteredSpriteFallsThroughItsFrameListThenEnds) {
  kit_words(kJitterFrames, {0x00400020, 0xFFFF0060});
  const Ps1Address s = effect(3, kJitterKind, 0, 10, 100, 20, 0x1C);
  ruin_fx(s).child = 1;
  std::vector<u32> us, modes;
  for (u32 f = 0; f < 3; ++f) {
    stage_frame();
    us.push_back(ruin_fx(s).u);
    modes.push_back(ruin_fx(s).mode);
  }
  EXPECT_EQ(us, (std::vector<u32>{0x20, 0x40, 0x60}));
  EXPECT_EQ(modes, (std::vector<u32>{0, 0, 1}));
  EXPECT_EQ(ruin_fx(s).pos[1], 118);
  stage_frame();
  EXPECT_FALSE(live(s));
}

TEST_F(RuinEffects, DustSourceSpawnsTwoRowsOfPuffsOnItsFirstAndFifthFrames) {
  const Ps1Address src = source(kDustKind, 0);
  std::vector<u32> rands;
  for (u32 k = 0; k < 24 * 5; ++k) rands.push_back(rand_ahead(k));
  std::vector<u32> taken;
  for (u32 f = 1; f <= 5; ++f) {
    taken.push_back(frame_taking(kDustKind));
    if (f == 1) {
      // Puff i is the i-th slot taken: z, z speed, x, size and timer draws.
      const auto puffs = live_of(kDustKind);
      ASSERT_EQ(puffs.size(), 24u);
      u32 i = 0;
      for (Ps1Address p : puffs) {
        SCOPED_TRACE(i);
        const auto& e = ruin_fx(p);
        const u32* r = &rands[5 * i];
        const bool front = i < 12;
        // Stepped once already when the walk reached it after its source.
        const bool stepped = p > src;
        EXPECT_EQ(e.pos[2], 500 + static_cast<i32>(r[0] & 15) + (front ? -71 : 57) + (stepped ? e.step : 0));
        EXPECT_EQ(e.step, front ? 7 - static_cast<i32>(r[1] & 15) : static_cast<i32>((r[1] & 7) | 8));
        EXPECT_EQ(e.pos[0], static_cast<i32>(i % 12) * 64 + 1000 + static_cast<i32>(r[2] & 63) - 351);
        EXPECT_EQ(e.size, static_cast<i32>(r[3] & 7) + 29 + (stepped ? 1 : 0));
        EXPECT_EQ(e.timer, static_cast<i32>(r[4] & 3) + 3 - (stepped ? 1 : 0));
        EXPECT_EQ(e.colour, 0x2E403028u);
        ++i;
      }
    }
  }
  EXPECT_EQ(taken, (std::vector<u32>{24, 0, 0, 0, 24}));
  EXPECT_TRUE(live(src));
  stage_frame();
  EXPECT_FALSE(live(src));
}

TEST_F(RuinEffects, DustSourceWithFewSlotsMakesFewerPuffsOnTheSameSchedule) {
  const Ps1Address src = source(kDustKind, 0);
  fill_effect_pool(10);
  std::vector<u32> taken;
  for (u32 f = 1; f <= 5; ++f) taken.push_back(frame_taking(kDustKind));
  EXPECT_EQ(taken, (std::vector<u32>{10, 0, 0, 0, 0}));
  stage_frame();
  EXPECT_FALSE(live(src));
}

TEST_F(RuinEffects, DustPuffFollowsItsScriptRowsThenEnds) {
  const Ps1Address p = effect(3, kDustKind, 0, 0, 0, 0, 0x1C);
  auto& e = ruin_fx(p);
  e.child = 1;
  e.step = -2;
  e.size = 30;
  e.timer = 3;
  std::vector<i32> ys, sizes, us;
  for (u32 f = 0; f < 5; ++f) {
    stage_frame();
    ys.push_back(ruin_fx(p).pos[1]);
    sizes.push_back(ruin_fx(p).size);
    us.push_back(ruin_fx(p).u);
  }
  EXPECT_EQ(ys, (std::vector<i32>{-2, -4, -6, -6, -6}));
  EXPECT_EQ(sizes, (std::vector<i32>{31, 32, 33, 30, 27}));
  EXPECT_EQ(us, (std::vector<i32>{0x40, 0x40, 0x40, 0x60, 0x60}));
  EXPECT_EQ(ruin_fx(p).pos[2], -10);
  EXPECT_EQ(ruin_fx(p).mode, 1);
  stage_frame();
  EXPECT_FALSE(live(p));
}

TEST_F(RuinEffects, PieceEmitterTakesFortyFivePiecesInThirtyFrames) {
  kit_words(kGameLocalsAddr + 0xF00, {0x00640032, 0x0000FF38});  // (50, 100, -200)
  const Ps1Address em = St00_spawn_drifting_effect_at_angles(kGameLocalsAddr + 0xF00, 0, 0);
  ASSERT_NE(em, 0u);
  std::vector<u32> per_frame;
  for (u32 f = 1; f <= 30; ++f) {
    per_frame.push_back(frame_taking(kPieceKind));
    EXPECT_EQ(live(em), f < 30) << f;
  }
  std::vector<u32> expected(15, 1);
  expected.resize(30, 2);
  EXPECT_EQ(per_frame, expected);
}

TEST_F(RuinEffects, MovingPieceKeepsItsLastSpeedOnceItsEmitterIsGone) {
  kit_words(kGameLocalsAddr + 0xF00, {0, 0});
  const Ps1Address em = St00_spawn_drifting_effect_at_angles(kGameLocalsAddr + 0xF00, 0, 0);
  Ps1Address piece = 0;
  for (u32 f = 1; f <= 28; ++f) {
    stage_frame();
    if (f == 16) {
      for (Ps1Address s : live_of(kPieceKind))
        if (ruin_fx(s).subtype == 1) piece = s;
    }
  }
  ASSERT_NE(piece, 0u);
  auto z_step = [&] {
    const i32 z = ruin_fx(piece).pos[2];
    stage_frame();
    return ruin_fx(piece).pos[2] - z;
  };
  EXPECT_EQ(z_step(), 15);  // the emitter's 29th frame: 15 units
  EXPECT_EQ(z_step(), 15);  // its last: it raises the speed to 16 and goes
  EXPECT_FALSE(live(em));
  // Another emitter of pieces in the freed slot is not the piece's.
  ASSERT_EQ(St00_spawn_drifting_effect_at_angles(kGameLocalsAddr + 0xF00, 0, 0), em);
  ruin_fx(em).mode = 1;
  ruin_fx(em).speed = 100 << 16;
  EXPECT_EQ(z_step(), 15);
  EXPECT_EQ(z_step(), 15);
}

// The effect palette animation of subtype 1 switches to its second script on
// the frame whose colour index begins 0x70; subtype 0 plays on.
TEST_F(RuinEffects, ScriptSwitchOnTheMarkedFrameForSubtypeOne) {
  constexpr Ps1Address kScripts = 0x8011CF28, kRows = 0x8011CF38, kFirst = 0x8011E000, kSecond = 0x8011E100;
  kit_words(kScripts, {kFirst, kSecond});
  kit_words(kRows, {0x00000100, 0x00000100});
  kit_words(kFirst, {0x00050070, 0x00050010, 0xFF050020});
  kit_words(kSecond, {0xFF7F0030});
  for (u8 subtype : {0, 1}) {
    SCOPED_TRACE(subtype);
    const Ps1Address e = effect(1, 0x20, subtype, 0, 0, 0, 0x1C);
    auto& a = ps1_rec<PaletteAnimRecord>(e);
    a.script = a.entry = kFirst;
    a.mode = 1;
    a.duration = 5;
    St00_step_animation_script_switch(e);
    EXPECT_EQ(a.mode, subtype == 1 ? 2 : 1);
    EXPECT_EQ(a.entry, subtype == 1 ? kSecond : kFirst);
    EXPECT_EQ(a.counter, 1);
  }
}

// The cycler on three model slots whose palette records' colour blocks it
// brightens, and a texture node whose rows it slides.
class PaletteCycler : public RuinEffects {
 protected:
  static constexpr Ps1Address kIds = 0x8011CE7C, kTextureRows = 0x8011CE88, kModes = 0x8011CE74;
  static constexpr Ps1Address kIdTable = 0x8013A000, kSlots = 0x80140000, kTexNode = 0x80142000;
  void SetUp() override {
    RuinEffects::SetUp();
    kit_words(kModes, {game_fn_addr(St00_init_palette_anim), game_fn_addr(St00_palette_anim_step)});
    kit_words(kIds, {0x101, 0x102, 0x103});
    for (u32 i = 0; i < 3; ++i) {
      const Ps1Address slot = kSlots + 0x400 * i;
      ps1_w32(kIdTable + 8 * i, 0x101 + i);
      ps1_w32(kIdTable + 8 * i + 4, slot & 0xFFFFFF);
      ps1_w32(slot + 0x18, slot + 0x100);  // word 6: the palette record
      ps1_w32(slot + 0x1C, slot + 0x140);
      ps1_w32(slot + 0x108, (slot + 0x200) & 0xFFFFFF);
      ps1_w32(slot + 0x148, (slot + 0x240) & 0xFFFFFF);
      for (u32 w = 0; w < 8; ++w) {
        ps1_w32(slot + 0x200 + 4 * w, 0x00100010 * (i + 1) + w);
        ps1_w32(slot + 0x240 + 4 * w, 0xABCD0000 + w);
      }
    }
    // Texture row sets: id 0x104's pair (0, 0), two rows; the other three
    // sets have no rows.
    ps1_w32(kIdTable + 24, 0x104);
    ps1_w32(kIdTable + 28, (kSlots + 0xC00) & 0xFFFFFF);
    ps1_w32(kSlots + 0xC00 + 0x18, (kSlots + 0xD00) & 0xFFFFFF);  // the pair list
    kit_words(kSlots + 0xD00, {0, kTexNode & 0xFFFFFF, 0});
    for (u32 t = 0; t < 4; ++t) kit_words(kTextureRows + 16 * t, {0x104, 0, 0, t == 0 ? 2u : 0u});
    kit_words(kTexNode, {0x21201110, 0x41403130, 0x23221312, 0x43423332});
    rec_ = Pool_take_classC0_object();
    ps1_w8(rec_, 1);
  }
  void frame() {
    St00_dispatch_palette_animation(rec_);
    Pool_flush_pending_frees();
  }
  Ps1Address rec_ = 0;
};

TEST_F(PaletteCycler, FreesItselfWhenAnIdIsMissing) {
  for (u32 missing = 0; missing < 3; ++missing) {
    SCOPED_TRACE(missing);
    SetUp();
    ps1_w32(kIdTable + 8 * missing, 0x999);
    frame();
    EXPECT_EQ(ps1_r8(rec_), 0);
    EXPECT_EQ(ps1_r8(rec_ + kRecMode), 0);
  }
}

TEST_F(PaletteCycler, ColoursRiseForSixtyThreeFramesAndDropOnTheSixtyFourth) {
  frame();  // the set-up saves the blocks
  ASSERT_EQ(ps1_r8(rec_ + kRecMode), 1);
  for (u32 f = 1; f <= 130; ++f) {
    frame();
    const u32 k = f % 64;
    for (u32 i = 0; i < 3; ++i) {
      const Ps1Address live = kSlots + 0x400 * i + 0x200;
      EXPECT_EQ(ps1_r32(live + 4), 0x00100010 * (i + 1) + 1 + k * 0x10001) << f << " node " << i;
      EXPECT_EQ(ps1_r32(kSlots + 0x400 * i + 0x244), 0xABCD0001u);  // the second block is only kept
    }
    // u of the four corners: one texel a frame, back by 63 on the wrap frame.
    EXPECT_EQ(ps1_r8(kTexNode + 0), c_u8(0x10 + k)) << f;
    EXPECT_EQ(ps1_r8(kTexNode + 6), c_u8(0x40 + k));
    EXPECT_EQ(ps1_r8(kTexNode + 8), c_u8(0x12 + k));
    EXPECT_EQ(ps1_r8(kTexNode + 1), 0x11);  // v untouched
    EXPECT_EQ(ps1_r8(kTexNode + 9), 0x13);
  }
  EXPECT_EQ(ps1_r8(rec_ + 0x0B), 130 % 16);
}

// The picture: node 0's live colour block is live palette row 0, whose
// entry 1 the kit texture shows; uploaded as the frame does, a quad of the
// texture draws the cycled colour: the saved colour plus the phase index,
// carrying from red into green past 31.
TEST_F(PaletteCycler, CycledColoursDrawThroughTheGpu) {
  constexpr Ps1Address kLiveRow0 = kClutStagingAddr + 2 * 8192;
  ps1_w32(kSlots + 0x108, kLiveRow0 & 0xFFFFFF);
  for (u32 w = 0; w < 8; ++w) ps1_w32(kLiveRow0 + 4 * w, 0x02000200);
  kit_words(kClutUploadRectLow, {480u << 16, 16u << 16 | 256});
  kit_words(kClutUploadRectHigh, {496u << 16, 16u << 16 | 256});
  frame();  // the set-up keeps the block
  const std::vector<u32> quad = {0x2C808080, kit_xy(110, 70), kKitPaletteField | 0x0000, kit_xy(210, 70),
                                 kKitTexPage << 16 | 0x001F, kit_xy(110, 170), 0x1F00, kit_xy(210, 170), 0x1F1F};
  std::vector<u16> drawn;
  for (u32 f = 1; f <= 64; ++f) {
    frame();
    if (f != 1 && f != 31 && f != 40 && f != 64) continue;
    Stage_image_upload();
    kit_reference_hash({});  // a cleared screen
    gpu_soft_gp0(quad.data(), static_cast<u32>(quad.size()));
    drawn.push_back(static_cast<u16>(kit_pixel(160, 120) & 0x7FFF));
  }
  EXPECT_EQ(drawn, (std::vector<u16>{0x0201, 0x021F, 0x0228, 0x0200}));
}

}  // namespace
