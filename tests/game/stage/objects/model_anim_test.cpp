// Model, fog and glow animations: the gesture's clip requests across text
// pages in every link, the flight actors' frame over their own mode tables,
// stage 08's state dispatch, the take-off prop's matrix and tint and its
// actor's clip chain, the fog values of a fade frame by frame, and the glow
// emitter's pulses with their colour words through rise, hold and fall and
// the picture a pulse draws through the GPU.
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "game/stages/st00/st00.h"
#include "game/stages/st02/st02.h"
#include "game/stages/st03/st03.h"
#include "game/stages/st05/st05.h"
#include "game/stages/st06/st06.h"
#include "game/stages/st08/st08.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st0c/st0c.h"
#include "game/stages/st12/st12.h"
#include "game/stages/st16/st16.h"
#include "game/stages/st18/st18.h"
#include "game/stages/st19/st19.h"
#include "game/stages/st1a/st1a.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr i16 K = 4096;
using M3 = std::array<std::array<i16, 3>, 3>;
M3 rot(const GteMatrix& m) {
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m.m[i][j];
  return r;
}

// Test rows: a mode routine that nudges the 16.16 x by one, a routine that
// counts its calls in the record's +0x0F and answers 7, and one that does nothing.
constexpr u32 kNudgeRow = 0x80030040, kCountRow = 0x80030044, kIdleRow = 0x80030048;
i32 nudge(Ps1Address r) {
  ps1_w32(r + 0x1C, ps1_r32(r + 0x1C) + 1);
  return 0;
}
i32 count(Ps1Address r) {
  ps1_w8(r + 0x0F, c_u8(ps1_r8(r + 0x0F) + 1));
  return 7;
}
i32 idle(Ps1Address) { return 0; }

class ModelAnim : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    rows_.reset();
    rows_ = std::make_unique<KitRows>();
    rows_->add(kNudgeRow, &nudge, "nudge");
    rows_->add(kCountRow, &count, "count");
    rows_->add(kIdleRow, &idle, "idle");
    rows_->install();
  }
  // A class-0x20 actor of kind 4 stepped by `row`.
  static Ps1Address actor(u32 row) {
    stage_kind(kScratchKindTable20, 4, row);
    return kit_place(kPool20, 0, 3, 4);
  }
  std::unique_ptr<KitRows> rows_;
};

// --- the gesture ---

TEST_F(ModelAnim, GesturePlaysClip8OncePerPageInEveryLink) {
  const struct {
    u32 stage;
    StgRoutine* row;
  } links[] = {{0x06, st06::Stg_anim_8_on_window_flag},   {0x03, st03::Stg_anim_8_on_window_flag_a},
               {0x03, st03::Stg_anim_8_on_window_flag_b}, {0x03, st03::Stg_anim_8_on_window_flag_c},
               {0x03, st03::Stg_anim_8_on_window_flag_d}, {0x05, st05::Stg_anim_8_on_window_flag_a},
               {0x05, st05::Stg_anim_8_on_window_flag_b}};
  // Before each frame: whether a page starts (bit 21, written as the text
  // engine leaves it; other bits of an open window 0 beside it) and whether
  // the clip has reached its last entry.
  const struct {
    bool page, done;
  } frames[] = {{false, false}, {true, false}, {true, false}, {false, true},
                {false, true},  {true, true},  {false, false}, {false, true}};
  for (const auto& l : links) {
    SCOPED_TRACE(l.stage);
    SetUp();
    kit_stage(l.stage, 0);
    const Ps1Address a = actor(game_fn_addr(l.row));
    std::string trace;
    for (const auto& f : frames) {
      const u32 status = 0x88000000u | (f.page ? TextStatus::kPageEnded : 0);
      ps1_w32(kTextStatusWord, status);
      ps1_w8(a + 0xA7, f.done ? kClipDone : 0x05);
      stage_frame();
      trace += std::to_string(ps1_r8(a + 0x0A)) + "/" + std::to_string(ps1_r8(a + 0xAC)) + " ";
      EXPECT_EQ(ps1_r32(kTextStatusWord), status) << "the gesture only reads the bit";
    }
    // A page that starts while clip 8 plays is not noticed; a clip end in step 1 is not either.
    EXPECT_EQ(trace, "1/0 2/8 2/8 1/0 1/0 2/8 2/8 1/0 ");
    // A fresh actor whose first frame is a new page runs step 0 on into step 1.
    ps1_w8(a + 0x0A, 0);
    ps1_w8(a + 0xAC, 3);
    ps1_w32(kTextStatusWord, TextStatus::kPageEnded);
    stage_frame();
    EXPECT_EQ(ps1_r8(a + 0x0A), 2);
    EXPECT_EQ(ps1_r8(a + 0xAC), kGestureClip);
  }
}

// --- the animated actors ---

TEST_F(ModelAnim, AnimatedActorRunsItsModeThenRoundsThePositionAndBuildsTheYxzPose) {
  const struct {
    u32 stage;
    StgRoutine* row;
    Ps1Address modes;
  } rows[] = {{0x02, st02::Stg_animated_actor_frame_update, 0x80107520},
              {0x16, st16::Stg_animated_actor_frame_update_a, 0x80103BB8},
              {0x16, st16::Stg_animated_actor_frame_update_b, 0x80103C64}};
  for (const auto& o : rows) {
    SCOPED_TRACE(o.modes);
    SetUp();
    kit_stage(o.stage, 0);
    const Ps1Address a = actor(game_fn_addr(o.row));
    const KitAnimData d =
        kit_anim(a, {KitClip{{KitFrame{0, 1}, KitFrame{1, 4}}, {kit_pose({}), kit_pose({{8, 0, 0}})}}}, {KitBone{}}, {});
    Actor_anim_select_no_yaw_pose(a, 0, 0);
    ps1_w8(a + 0x08, 2);
    ps1_w32(o.modes + 8, kNudgeRow);  // only this row's table names a mode 2
    // 16.16 x 1.5 - 1/65536 (1.5 once the mode has run), y -1.5, z 0.5 - 1/65536.
    kit_words(a + 0x1C, {0x00017FFF, 0xFFFE8000, 0x00007FFF});
    for (u32 i = 0; i < 3; ++i) ps1_store<i16>(a + 0x158 + 2 * i, K);  // unit scale
    ps1_store<i16>(a + 0x54, 1024);  // the x angle: a yaw-only build would leave the root unturned
    stage_frame();
    EXPECT_EQ(ps1_r32(a + 0x1C), 0x00018000u);
    EXPECT_EQ(ps1_load<i16>(a + 0x14), 2) << "rounded after the mode routine ran";
    EXPECT_EQ(ps1_load<i16>(a + 0x16), -1) << "half rounds up";
    EXPECT_EQ(ps1_load<i16>(a + 0x18), 0);
    EXPECT_EQ(anim_state(a).frame, ps1_r32(d.clips) + 8) << "the clip stepped to its second entry";
    EXPECT_EQ(rot(ps1_rec<GteMatrix>(a + 0x160)), (M3{{{K, 0, 0}, {0, 0, -K}, {0, K, 0}}}));
  }
}

TEST_F(ModelAnim, Stage08AnimatedObjectRunsItsStateTableByTheStateByte) {
  kit_stage(0x08, 0);
  const Ps1Address r = func_80031518();
  ps1_w8(r + 0x09, 3);
  ps1_w32(0x80113B30 + 12, kCountRow);
  EXPECT_EQ(st08::Stg_animated_object_mode1_run(r), 7);
  EXPECT_EQ(ps1_r8(r + 0x0F), 1);
  ps1_w8(r + 0x09, 2);  // an empty entry stops the run
  EXPECT_DEATH(st08::Stg_animated_object_mode1_run(r), "0x80113B30");
}

// --- the take-off scene ---

TEST_F(ModelAnim, TakeOffPropFacesBackTurnsAboutZByItsAngleAndIsTintedItsGrey) {
  kit_stage(0x18, 0);
  stage_kind(kScratchKindTableE0, 9, game_fn_addr(st18::Stg_build_object_matrix));
  const Ps1Address p = Pool_take_classE0_object();
  ps1_w8(p, 3);
  ps1_w8(p + 2, 9);
  ps1_store<i16>(p + kPropTurnAt, 0x1234);
  ps1_w8(p + kPropGreyAt, 0x40);
  for (u32 i = 0; i < 32; ++i) ps1_w8(p + kPropMatrixAt + i, 0xAA);
  ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4) = ModelEntryRow{0xE0, 9, 0, 0, 0x80171000, 0, 0};
  ps1_w32(kStageModelEntryTableAddr, 1);
  stage_frame();
  EXPECT_EQ(ps1_r8(p), 7) << "draw routine 1";
  EXPECT_EQ(ps1_r32(p + 0x14), 0x80171000u);
  EXPECT_EQ(ps1_r8(p + 0x08), 1);
  EXPECT_EQ(ps1_load<i16>(p + kPropTurnAt), 0);
  const GteMatrix& m = ps1_rec<GteMatrix>(p + kPropMatrixAt);
  EXPECT_EQ(rot(m), (M3{{{-K, 0, 0}, {0, K, 0}, {0, 0, -K}}})) << "yaw 2048";
  EXPECT_EQ(m.t[0] | m.t[1] | m.t[2], 0);
  EXPECT_EQ(ps1_r32(p + kPropColourAt), 0x404040u);
  // Other code turns it a quarter about z and brightens it; the set-up is not run again.
  ps1_store<i16>(p + kPropTurnAt, 1024);
  ps1_w8(p + kPropGreyAt, 0xFF);
  ps1_w8(p + 0x0F, 0xEE);
  stage_frame();
  EXPECT_EQ(ps1_load<i16>(p + kPropTurnAt), 1024);
  EXPECT_EQ(rot(m), (M3{{{0, K, 0}, {K, 0, 0}, {0, 0, -K}}}));
  EXPECT_EQ(ps1_r32(p + kPropColourAt), 0xFFFFFFu) << "the grey byte alone, in three channels";
}

TEST_F(ModelAnim, TakeOffActorChainsClip27IntoClip21WhenItsFrameByteIs53) {
  kit_stage(0x18, 0);
  const Ps1Address a = actor(game_fn_addr(st18::Stg_chain_animation_1B_15));
  // Clip 27: a frame of keyframe 0, then one of keyframe 53; the other clips one held frame.
  std::vector<KitClip> clips(28, KitClip{{KitFrame{0, 1, 0, 0xFF}}, {kit_pose({})}});
  clips[27] = KitClip{{KitFrame{0, 1}, KitFrame{53, 1, 0, 0xFF}}, std::vector<std::array<u8, 128>>(54, kit_pose({}))};
  const KitAnimData d = kit_anim(a, clips, {KitBone{}}, {});
  const Ps1Address clip27 = ps1_r32(d.clips + 4 * 27), clip21 = ps1_r32(d.clips + 4 * 21);
  stage_frame();
  EXPECT_EQ(ps1_r8(a + 0xAC), 27);
  EXPECT_EQ(anim_state(a).frame, clip27);
  EXPECT_EQ(ps1_r8(a + 0x0A), 1);
  stage_frame();
  EXPECT_EQ(ps1_r8(a + 0xAC), 27) << "keyframe 0 is not the cue";
  Actor_anim_step_pose(a);  // the clip plays on to its keyframe-53 frame
  EXPECT_EQ(anim_state(a).frame, clip27 + 8);
  stage_frame();
  EXPECT_EQ(ps1_r8(a + 0xAC), 21);
  EXPECT_EQ(anim_state(a).frame, clip21);
  EXPECT_EQ(ps1_r8(a + 0x0A), 2);
  // Step 2 does nothing, whatever frame shows.
  anim_state(a).frame = clip27 + 8;
  ps1_w8(a + 0xAC, 5);
  stage_frame();
  EXPECT_EQ(ps1_r8(a + 0xAC), 5);
  EXPECT_EQ(ps1_r8(a + 0x0A), 2);
}

// --- the fog fade ---

TEST_F(ModelAnim, FogFadeMovesFromStartToTargetOverNPlusOneFramesAndFreesItself) {
  const struct {
    StgRoutine* row;
    u8 n;
    std::array<i16, 4> start, target;
    const char* fog;  // red, green, blue, near handed on each frame, as the environment keeps them
  } cases[] = {
      // n = 0: freed at once, the fog untouched.
      {st1a::Stg_colour_fade_step, 0, {10, 20, 30, 400}, {40, 50, 60, 1000}, ""},
      {st1a::Stg_colour_fade_step, 1, {10, 20, 30, 400}, {40, 50, 60, 1000}, "10,20,30,400 40,50,60,1000 "},
      // Signed fields, division truncating toward zero: -3 / 2 is -1 (kept as 255).
      {st1a::Stg_colour_fade_step_alt, 2, {-3, 100, 0, 300}, {0, 0, 255, 1000},
       "253,100,0,300 255,50,127,650 0,0,255,1000 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    SetUp();
    kit_stage(0x1A, 0);
    stage_kind(kScratchKindTable60, 3, game_fn_addr(c.row));
    Fog_set_far_color_and_near(1, 2, 3, 4);
    const Ps1Address r = func_80031518();
    ps1_w8(r, 1);
    ps1_w8(r + 2, 3);
    auto& f = ps1_rec<FogFadeRecord>(r);
    f.steps = c.n;
    for (u32 i = 0; i < 4; ++i) {
      f.start[i] = c.start[i];
      f.target[i] = c.target[i];
    }
    constexpr Ps1Address kOut = 0x801CF000;
    std::string fog;
    u32 frames = 0;
    Fog_get_far_color_and_near(kOut);
    std::array<u16, 4> last{};
    for (u32 i = 0; i < 4; ++i) last[i] = ps1_r16(kOut + 2 * i);
    while (taken(kPool60, r) && frames < 8) {
      stage_frame();
      ++frames;
      Fog_get_far_color_and_near(kOut);
      std::array<u16, 4> now{};
      for (u32 i = 0; i < 4; ++i) now[i] = ps1_r16(kOut + 2 * i);
      if (now != last || c.n != 0) {
        char b[48];
        std::snprintf(b, sizeof b, "%u,%u,%u,%u ", now[0], now[1], now[2], now[3]);
        fog += b;
      }
      last = now;
    }
    EXPECT_EQ(fog, c.fog);
    EXPECT_EQ(frames, c.n + 1u) << "freed in the frame that sets the target";
  }
}

// --- the glow emitter and pulses ---

struct GlowOverlay {
  u32 stage;
  StgRoutine *emit, *step;
  Ps1Address steps;
};
const GlowOverlay kGlow[] = {
    {0x00, st00::Stg_colour_pulse_emit_step, st00::Stg_colour_pulse_step, 0x8011CDF0},
    {0x0B, st0b::Stg_colour_pulse_emit_step, st0b::Stg_colour_pulse_step, 0x8011BC7C},
    {0x0C, st0c::Stg_colour_pulse_emit_step, st0c::Stg_colour_pulse_step, 0x8010D7E8},
    {0x12, st12::Stg_colour_pulse_emit_step, st12::Stg_colour_pulse_step, 0x80108B48},
    {0x19, st19::Stg_colour_pulse_emit_step, st19::Stg_colour_pulse_step, 0x80118308},
};
constexpr u8 kEmitterKind = 0x10, kPulseKind = 0x11;

// The live pulses as the emitter filled them.
std::string pulse_text(Ps1Address s) {
  const auto& p = ps1_rec<EffectSpriteSlot>(s);
  char b[160];
  std::snprintf(b, sizeof b, "%u k%02X f%u b%u %02X %u i%d page %04X pal %04X %08X at %d,%d,%d uv %02X,%02X size %d",
                p.flags, p.kind, p.subtype, p.sub_step, p.spawn[0], p.spawn[1], static_cast<i8>(p.spawn[2]),
                p.sprite.tpage, p.sprite.clut, p.sprite.colour, p.sprite.pos[0], p.sprite.pos[1], p.sprite.pos[2],
                p.sprite.cell[0], p.sprite.cell[1], p.sprite.half_size);
  return b;
}
std::vector<Ps1Address> pulses() {
  std::vector<Ps1Address> out;
  for (u32 i = 0; i < kEffectSlots; ++i) {
    const Ps1Address s = kEffectBank0.first + 72 * i;
    if ((ps1_r8(s) & 1) && ps1_r8(s + 2) == kPulseKind) out.push_back(s);
  }
  return out;
}

TEST_F(ModelAnim, GlowEmitterSendsPulsesEverySixteenFramesAndFreesItselfAfterTheSecond) {
  const struct {
    u8 counter, form;
    i8 index;
    bool full_at_first;  // no free slot in the first frame
    const char* emitted;  // the frames that emitted, then the frame the emitter was freed in
    const char* pulse;    // the first pulse
  } cases[] = {
      {0, 0, 2, false, "1 17 | 17", "3 k11 f0 b78 11 1 i2 page 002E pal 3D48 2E000000 at 100,-50,200 uv A0,60 size 16"},
      {0, 1, 7, false, "1 17 | 17", "3 k11 f1 b240 11 1 i7 page 000E pal 3D48 2E000000 at 100,-50,200 uv A0,60 size 16"},
      {12, 2, -1, false, "5 | 5", "3 k11 f2 b240 11 1 i-1 page 002E pal 3D48 2E000000 at 100,-50,200 uv A0,60 size 16"},
      // A full pool skips the first pulse; the emitter counts on.
      {0, 0, 2, true, "17 | 17", "3 k11 f0 b78 11 1 i2 page 002E pal 3D48 2E000000 at 100,-50,200 uv A0,60 size 16"},
  };
  for (const GlowOverlay& o : kGlow) {
    for (const auto& c : cases) {
      SCOPED_TRACE(o.stage);
      SCOPED_TRACE(c.emitted);
        SetUp();
      kit_stage(o.stage, 0);
      stage_kind(kScratchKindTableEffects, kEmitterKind, game_fn_addr(o.emit));
      ps1_w32(ps1_r32(kScratchKindTableEffects) + 4 * kPulseKind, kIdleRow);
      const Ps1Address e = effect(1, kEmitterKind, c.form, 100, -50, 200, 0x1C);
      ps1_w8(e + 0x0B, c.counter);
      ps1_w8(e + 0x0C, kPulseKind);
      ps1_w8(e + 0x0E, static_cast<u8>(c.index));
      std::vector<Ps1Address> fillers;
      if (c.full_at_first)
        while (const Ps1Address s = func_80031618()) fillers.push_back(s);
      std::string emitted, freed;
      std::vector<Ps1Address> seen;
      for (u32 f = 1; f <= 20; ++f) {
        if (f == 2 && c.full_at_first) func_80031988(fillers.back());
        const bool was = taken(kEffectBank0, e);
        stage_frame();
        if (pulses().size() > seen.size()) emitted += std::to_string(f) + " ";
        seen = pulses();
        if (was && !taken(kEffectBank0, e)) freed = std::to_string(f);
      }
      EXPECT_EQ(emitted + "| " + freed, c.emitted);
      ASSERT_FALSE(seen.empty());
      EXPECT_EQ(pulse_text(seen.front()), c.pulse);
    }
  }
}

TEST_F(ModelAnim, GlowPulseRisesHoldsAndFallsByItsOverlaysColourStep) {
  const struct {
    u8 form;
    i8 index;
    u32 step;
    // The colour word after the frames given, and the frame the mode moved on.
    std::vector<std::pair<u32, u32>> colours;
    u32 done;
  } cases[] = {
      {0, 2, 0x010101, {{15, 0x2E787878}, {16, 0x2E808080}, {46, 0x2E808080}, {47, 0x2E7C7C7C}, {78, 0x2E000000}}, 78},
      {1, 2, 0x010101, {{16, 0x2E808080}, {240, 0x2E808080}}, 240},
      {2, 2, 0x010101, {{16, 0x2E000000}, {240, 0x2E000000}}, 240},
      // The index is signed; the word adds whole, a channel's overflow carrying into the next.
      {1, -1, 0x000010, {{16, 0x2E000800}}, 240},
  };
  for (const GlowOverlay& o : kGlow) {
    for (const auto& c : cases) {
      SCOPED_TRACE(o.stage);
      SCOPED_TRACE(c.form);
        SetUp();
      kit_stage(o.stage, 0);
      stage_kind(kScratchKindTableEffects, kPulseKind, game_fn_addr(o.step));
      ps1_w32(o.steps - 4, 0x5A5A5A5A);
      ps1_w32(o.steps + 8, 0x5A5A5A5A);
      ps1_w32(o.steps + 4 * c.index, c.step);
      const Ps1Address s = effect(3, kPulseKind, c.form, 0, 0, 0, 0x1C);
      ps1_w8(s + 0x0B, c.form == 0 ? kGlowRiseHoldFall : kGlowLong);
      ps1_w8(s + 0x0E, static_cast<u8>(c.index));
      ps1_w32(s + 0x18, kGlowColourStart);
      u32 done = 0;
      std::vector<std::pair<u32, u32>> seen;
      for (u32 f = 1; f <= 240 && done == 0; ++f) {
        stage_frame();
        if (ps1_r8(s + 0x08) != 0) done = f;
        for (const auto& [at, colour] : c.colours)
          if (at == f) seen.emplace_back(f, ps1_r32(s + 0x18));
      }
      EXPECT_EQ(seen, c.colours);
      EXPECT_EQ(done, c.done);
      EXPECT_EQ(ps1_r8(s + 0x08), 1);
    }
  }
}

// What the picture shows: the glow cell of the effect page (u 0xA0-0xBF,
// v 0x60-0x7F of page 14, every texel palette entry 1, white) under the
// palette the pulse names, drawn by the effect sprite drawing as a 32-texel
// square whose brightness is the colour word: half at mid-rise, full at the
// top and through the hold, half again mid-fall, black at the end.
TEST_F(ModelAnim, GlowPulseDrawsTheGlowCellAtItsColourThroughTheGpu) {
  kit_stage(0x0C, 0);
  for (u32 y = 0x60; y < 0x80; ++y)
    for (u32 x = 896 + 0xA0 / 4; x < 896 + 0xC0 / 4; ++x) vram[y * PC_VRAM_WIDTH + x] = 0x1111;
  vram[(kGlowPalette >> 6) * PC_VRAM_WIDTH + (kGlowPalette & 0x3F) * 16 + 1] = 0x7FFF;
  stage_kind(kScratchKindTableEffects, kEmitterKind, game_fn_addr(st0c::Stg_colour_pulse_emit_step));
  ps1_w32(ps1_r32(kScratchKindTableEffects) + 4 * kPulseKind, game_fn_addr(st0c::Stg_colour_pulse_step));
  ps1_w32(0x8010D7E8 + 4 * 3, 0x010101);
  const Ps1Address e = effect(1, kEmitterKind, 0, 0, 0, 384, 0x1C);  // at the screen distance: texel for pixel
  ps1_w8(e + 0x0B, 16);  // one pulse, in the first frame, and the emitter is done
  ps1_w8(e + 0x0C, kPulseKind);
  ps1_w8(e + 0x0E, 3);
  std::vector<u16> centre, edge;
  u32 f = 0;
  for (u32 at : {8u, 16u, 46u, 62u, 78u}) {
    while (f < at) {
      stage_frame();
      ++f;
    }
    ClearOTagR(ps1_ptr<u32>(kKitWorldOt), static_cast<i32>(kWorldOtEntries));
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    kit_reference_hash({});  // a cleared screen
    Actor_draw_pool_48();
    kit_draw_world();
    centre.push_back(kit_pixel(160, 120));
    edge.push_back(kit_pixel(144, 104));
    EXPECT_EQ(kit_pixel(143, 120), 0) << "a 32-texel square about the centre";
    EXPECT_EQ(kit_pixel(176, 120), 0);
  }
  EXPECT_EQ(centre, (std::vector<u16>{0x3DEF, 0x7FFF, 0x7FFF, 0x3DEF, 0x0000}));
  EXPECT_EQ(edge, centre);
  EXPECT_EQ(pulses().size(), 1u);
}

}  // namespace
