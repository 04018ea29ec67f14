// Palette animations: the colours a script leaves in the banks frame by frame,
// in copy and blend modes, its jumps, holds and end, the blend's arithmetic,
// stage 00's 16-colour form, the mode-table dispatch and every overlay's block.
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/stage/objects/objects.h"
#include "game/stages/st00/st00.h"
#include "game/stages/st02/st02.h"
#include "game/stages/st03/st03.h"
#include "game/stages/st05/st05.h"
#include "game/stages/st07/st07.h"
#include "game/stages/st08/st08.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st0d/st0d.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st14/st14.h"
#include "game/stages/st15/st15.h"
#include "game/stages/st16/st16.h"
#include "game/stages/st17/st17.h"
#include "game/stages/st1a/st1a.h"
#include "game/stages/st1d/st1d.h"
#include "game/stages/st1e/st1e.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

constexpr Ps1Address kSt03Block = 0x8011C6EC;
constexpr Ps1Address kScriptAt = 0x8011F000;  // overlay data past the block
constexpr u32 kAnimIndex = 5;
constexpr u16 kDest = 8192 + 0x40;  // live bank row 0, colour 64
// Frame colours: frame k's 16 colours at index 0x100 + 0x10 k.
constexpr u16 frame_index(u32 k) { return static_cast<u16>(0x100 + 0x10 * k); }
constexpr Ps1Address colour_at(u32 index) { return 0x800AD168 + 2 * index; }

struct Entry {
  u32 frame;  // frame colours used
  u8 duration, code;
};

class PaletteAnim : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Pool_reset_actor_pools(1);
  }
  // Frame k holds colours 0x1000 k + i (frame 0 the value 0x7000 + i, so no
  // frame is all zero).
  static void frames(u32 n) {
    for (u32 k = 0; k < n; ++k)
      for (u32 i = 0; i < 16; ++i) ps1_w16(colour_at(frame_index(k)) + 2 * i, static_cast<u16>((k ? 0x1000 * k : 0x7000) + i));
  }
  static void script(Ps1Address table, u32 index, const std::vector<Entry>& es) {
    ps1_w32(table + 4 * index, kScriptAt);
    for (u32 k = 0; k < es.size(); ++k) {
      ps1_w16(kScriptAt + 4 * k, frame_index(es[k].frame));
      ps1_w8(kScriptAt + 4 * k + 2, es[k].duration);
      ps1_w8(kScriptAt + 4 * k + 3, es[k].code);
    }
  }
  static void row(Ps1Address block, u32 index, u16 count, u16 blend) {
    const Ps1Address r = block + 0x6C + 6 * index;
    ps1_w16(r, kDest);
    ps1_w16(r + 2, count);
    ps1_w16(r + 4, blend);
  }
  static Ps1Address record(u32 index) {
    const Ps1Address r = Pool_take_classC0_object();
    ps1_w8(r + 3, static_cast<u8>(index));
    return r;
  }
  static u16 dest(u32 i = 0) { return ps1_r16(colour_at(kDest) + 2 * i); }
  static bool freed(const ObjectPool& p, Ps1Address r) {
    return (ps1_r32(p.pending) & pool_bit((r - p.first) / p.size)) != 0;
  }
  // Which frame's colours the destination shows: '0'.. or '-' for none.
  static char shown() {
    const u16 c = dest();
    if (c == 0) return '-';
    return static_cast<char>('0' + (c == 0x7000 ? 0 : c / 0x1000));
  }
};

// Copy mode: the frames shown after each game frame.
TEST_F(PaletteAnim, CopyScriptsShowEachEntryWhenItEnds) {
  struct Case {
    const char* what;
    std::vector<Entry> script;
    u32 frames;
    const char* trace;
    bool ends;
  };
  const Case cases[] = {
      {"next, next, jump to 0", {{0, 1, 0}, {1, 1, 0}, {2, 0, 0x80}}, 7, "-122001", false},
      {"jump 0x81 to entry 1", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0x81}}, 4, "1212", false},
      {"128 and more advance every frame", {{0, 0x80, 0}, {1, 0xC0, 0}, {2, 0xFF, 0x80}}, 4, "1201", false},
      {"hold re-enters its entry", {{0, 2, 0xFF}}, 6, "--0000", false},
      {"hold after a next", {{0, 0, 0}, {1, 1, 0xFF}}, 5, "-1111", false},
      {"0xFF of duration 0 at the start ends", {{0, 0, 0xFF}}, 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    frames(3);
    script(kSt03Block, kAnimIndex, c.script);
    row(kSt03Block, kAnimIndex, 16, 0);
    const Ps1Address r = record(kAnimIndex);
    st03::Stg_anim_start(r);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    std::string trace;
    for (u32 f = 0; f < c.frames; ++f) {
      st03::Stg_anim_update(r);
      trace += shown();
    }
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(freed(kPoolC0, r), c.ends);
    if (c.ends) EXPECT_EQ(dest(), 0);
  }
}

// A duration of 127 never ends: its counter wraps to -128 and comes round to 0,
// where a copy shows palette A again.
TEST_F(PaletteAnim, Duration127NeverEnds) {
  frames(3);
  script(kSt03Block, kAnimIndex, {{0, 0, 0}, {1, 127, 0}, {2, 0, 0x80}});
  row(kSt03Block, kAnimIndex, 16, 0);
  const Ps1Address r = record(kAnimIndex);
  st03::Stg_anim_start(r);
  for (u32 f = 1; f <= 300; ++f) {
    st03::Stg_anim_update(r);
    ASSERT_EQ(shown(), f < 256 ? '-' : '0') << "frame " << f;
  }
  EXPECT_EQ(static_cast<i8>(ps1_r8(r + 0x0D)), 300 - 256);
  EXPECT_FALSE(freed(kPoolC0, r));
}

// Copy counts: max(1, count / 16) blocks of 16.
TEST_F(PaletteAnim, CopyWritesWholeBlocks) {
  for (auto [count, written] : {std::pair{5u, 16u}, {0u, 16u}, {16u, 16u}, {47u, 32u}, {48u, 48u}}) {
    SCOPED_TRACE(count);
    SetUp();
    for (u32 i = 0; i < 64; ++i) ps1_w16(colour_at(0x300) + 2 * i, static_cast<u16>(0x4000 + i));
    ps1_w32(kSt03Block + 4 * kAnimIndex, kScriptAt);
    kit_words(kScriptAt, {0x0000'0300, 0xFF00'0300});  // next; then hold at once
    row(kSt03Block, kAnimIndex, static_cast<u16>(count), 0);
    const Ps1Address r = record(kAnimIndex);
    st03::Stg_anim_start(r);
    st03::Stg_anim_update(r);
    u32 n = 0;
    for (u32 i = 0; i < 64; ++i) n += dest(i) == 0x4000 + i;
    EXPECT_EQ(n, written);
    EXPECT_EQ(dest(written), 0);
  }
}

// Blend mode through the frames: the worked example 0x0000 to 0x7FFF over 3,
// the hold that follows, and an entry of duration 0.
TEST_F(PaletteAnim, BlendScripts) {
  struct Case {
    const char* what;
    std::vector<Entry> script;
    std::vector<u16> shown;  // destination colour 0 after each frame
  };
  // Frame 0 black, frame 1 white, frame 2 pure red (each its 16 colours alike).
  const Case cases[] = {
      {"black to white over 3, then held", {{0, 0, 0}, {0, 0, 0}, {1, 3, 0xFF}}, {0x8000, 0xA94A, 0xD294, 0xFFFF, 0xFFFF}},
      // MENDED: the duration-0 entry shows its own colours, then the next entry
      // starts from them.
      {"duration 0 shows its own colours", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 2, 0xFF}}, {0xFFFF, 0xFFFF, 0xC21F, 0x801F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (u32 i = 0; i < 16; ++i) {
      ps1_w16(colour_at(frame_index(0)) + 2 * i, 0x0000);
      ps1_w16(colour_at(frame_index(1)) + 2 * i, 0x7FFF);
      ps1_w16(colour_at(frame_index(2)) + 2 * i, 0x001F);
    }
    script(kSt03Block, kAnimIndex, c.script);
    row(kSt03Block, kAnimIndex, 3, 1);
    const Ps1Address r = record(kAnimIndex);
    st03::Stg_anim_start(r);
    std::vector<u16> shown;
    for (size_t f = 0; f < c.shown.size(); ++f) {
      st03::Stg_anim_update(r);
      shown.push_back(dest());
      EXPECT_EQ(dest(1), dest(0));
      EXPECT_EQ(dest(2), dest(0));
      EXPECT_EQ(dest(3), 0) << "only count colours";
    }
    EXPECT_EQ(shown, c.shown);
  }
}

// The blend of one colour: channels from a toward b, truncated toward a, mask
// bits ignored, bit 15 set; out-of-range counters not masked.
TEST_F(PaletteAnim, BlendArithmetic) {
  struct Case {
    u16 a, b;
    i32 t, d;
    u16 out;
  } const cases[] = {
      {0x0000, 0x7FFF, 1, 3, 0xA94A},
      {0x8000, 0x0000, 1, 2, 0x8000},   // mask bits of a and b ignored
      {0x001F, 0x0000, 1, 3, 0x8015},   // 31 - 31/3 = 21: toward a
      {0x0000, 0x001F, 2, 3, 0x8014},   // 62 / 3 = 20
      {0x7C00, 0x0000, 2, 3, 0xAC00},   // blue 31 - 20 = 11
      {0x0000, 0x001F, -128, 127, 0xFFE1},  // red -31 spills over every bit
      {0x0000, 0x03E0, -128, 127, 0xFC20},  // green -31 << 5
      {0x0000, 0x001F, -56, 127, 0xFFF3},   // -1736 / 127 = -13
      {0x1234, 0x4321, 5, 0, 0xC321},   // duration 0: palette B
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    ps1_w16(colour_at(0x10), c.a);
    ps1_w16(colour_at(0x20), c.b);
    palette_blend(colour_at(0x10), colour_at(0x20), colour_at(kDest), 1, c.t, c.d);
    EXPECT_EQ(dest(), c.out) << std::hex << c.a << " " << c.b;
  }
}

// A duration of 127 blends with negative counters after its 127th frame.
TEST_F(PaletteAnim, Duration127BlendsOnWithNegativeCounters) {
  ps1_w16(colour_at(frame_index(1)), 0x001F);
  script(kSt03Block, kAnimIndex, {{0, 0, 0}, {0, 0, 0}, {1, 127, 0}});
  row(kSt03Block, kAnimIndex, 1, 1);
  const Ps1Address r = record(kAnimIndex);
  st03::Stg_anim_start(r);
  std::vector<u16> at;
  for (u32 f = 1; f <= 201; ++f) {
    st03::Stg_anim_update(r);
    if (f == 1 || f == 128 || f == 129 || f == 201) at.push_back(dest());
  }
  // Counters 0, 127, -128, -56.
  EXPECT_EQ(at, (std::vector<u16>{0x8000, 0x801F, 0xFFE1, 0xFFF3}));
}

// Stage 00's 16-colour form on an effect slot: one block, its own tables, and
// its end frees the slot.
TEST_F(PaletteAnim, SixteenColourForm) {
  frames(3);
  constexpr Ps1Address kScripts = 0x8011CF28, kRows = 0x8011CF38;
  script(kScripts, 2, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0x80}});
  ps1_w16(kRows + 4 * 2, kDest);
  ps1_w16(kRows + 4 * 2 + 2, 0);
  const Ps1Address r = func_80031618();
  ps1_w8(r + 3, 2);
  st00::Stg_anim_start_b(r);
  st00::Stg_anim_update_b(r);
  u32 n = 0;
  for (u32 i = 0; i < 16; ++i) n += dest(i) == 0x1000 + i;
  EXPECT_EQ(n, 16u);
  EXPECT_EQ(dest(16), 0) << "one block only";
  st00::Stg_anim_update_b(r);
  EXPECT_EQ(shown(), '2');
  // Blended on entry 0 (duration 0): its own colours, frame 0's, not A's.
  ps1_w16(kRows + 4 * 2 + 2, 1);
  st00::Stg_anim_palette16_step(r);
  EXPECT_EQ(dest(), 0x8000 | 0x7000);
  // The second entry of the advance moves it on like the first.
  EXPECT_EQ(st00::Stg_anim_advance_b(r), 0);
  EXPECT_EQ(ps1_r32(r + 0x20), kScriptAt + 4);
  // The end: a start on a 0xFF entry of duration 0.
  script(kScripts, 3, {{0, 0, 0xFF}});
  const Ps1Address e = func_80031618();
  ps1_w8(e + 3, 3);
  st00::Stg_anim_start_b(e);
  EXPECT_TRUE(freed(kEffectBank0, e));
  EXPECT_FALSE(freed(kEffectBank0, r));
}

// Every overlay's block, through its mode table where the overlay has
// Stg_anim_run.
TEST_F(PaletteAnim, EveryOverlaysBlock) {
  using Fn = i32 (*)(Ps1Address);
  struct Ov {
    u32 stage;
    Ps1Address block;
    Fn run, start, update;
  } const ovs[] = {
      {0x00, 0x8011D10C, nullptr, st00::Stg_anim_start, st00::Stg_anim_update},
      {0x02, 0x80107D0C, st02::Stg_anim_run, st02::Stg_anim_start, st02::Stg_anim_update},
      {0x03, 0x8011C6EC, st03::Stg_anim_run, st03::Stg_anim_start, st03::Stg_anim_update},
      {0x05, 0x80137C88, st05::Stg_anim_run, st05::Stg_anim_start, st05::Stg_anim_update},
      {0x07, 0x80106DF4, st07::Stg_anim_run, st07::Stg_anim_start, st07::Stg_anim_update},
      {0x08, 0x8011822C, st08::Stg_anim_run, st08::Stg_anim_start, st08::Stg_anim_update},
      {0x0B, 0x8011C054, st0b::Stg_anim_run, st0b::Stg_anim_start, st0b::Stg_anim_update},
      {0x0D, 0x8010E694, st0d::Stg_anim_run, st0d::Stg_anim_start, st0d::Stg_anim_update},
      {0x13, 0x801188C4, st13::Stg_anim_run, st13::Stg_anim_start, st13::Stg_anim_update},
      {0x14, 0x80116098, st14::Stg_anim_run, st14::Stg_anim_start, st14::Stg_anim_update},
      {0x15, 0x8010307C, st15::Stg_anim_run, st15::Stg_anim_start, st15::Stg_anim_update},
      {0x16, 0x80103E78, st16::Stg_anim_run, st16::Stg_anim_start, st16::Stg_anim_update},
      {0x17, 0x8011C478, st17::Stg_anim_run, st17::Stg_anim_start, st17::Stg_anim_update},
      {0x1A, 0x801395AC, nullptr, st1a::Stg_anim_start, st1a::Stg_anim_update},
      {0x1D, 0x8011546C, st1d::Stg_anim_run, st1d::Stg_anim_start, st1d::Stg_anim_update},
      {0x1E, 0x80105AA0, st1e::Stg_anim_run, st1e::Stg_anim_start, st1e::Stg_anim_update},
  };
  for (const Ov& o : ovs) {
    SCOPED_TRACE(o.stage);
    SetUp();
    kit_stage(o.stage, 0);
    frames(3);
    script(o.block, kAnimIndex, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0x80}});
    row(o.block, kAnimIndex, 16, 0);
    kit_words(o.block + 0x110, {game_fn_addr(o.start), game_fn_addr(o.update)});
    const Ps1Address r = record(kAnimIndex);
    std::string trace;
    for (u32 f = 0; f < 4; ++f) {
      o.run ? o.run(r) : (ps1_r8(r + 8) ? o.update(r) : o.start(r));
      trace += shown();
    }
    EXPECT_EQ(trace, "-120");
  }
}

// What the picture shows: the kit texture's palette entry 1 lies in live row
// 0; blended from black to white and uploaded as the frame does, a quad of
// the texture draws the blend's colour at each counter.
class PaletteAnimPicture : public RenderTest {};

TEST_F(PaletteAnimPicture, BlendedPaletteDrawsThroughTheGpu) {
  Pool_reset_actor_pools(1);
  kit_words(kClutUploadRectLow, {480u << 16, 16u << 16 | 256});
  kit_words(kClutUploadRectHigh, {496u << 16, 16u << 16 | 256});
  ps1_w16(colour_at(frame_index(1)), 0x7FFF);
  ps1_w32(kSt03Block + 4 * kAnimIndex, kScriptAt);
  kit_words(kScriptAt, {frame_index(0), frame_index(0), 0xFF03'0000u | frame_index(1)});
  ps1_w16(kSt03Block + 0x6C + 6 * kAnimIndex, 8192 + 1);
  ps1_w16(kSt03Block + 0x6C + 6 * kAnimIndex + 2, 1);
  ps1_w16(kSt03Block + 0x6C + 6 * kAnimIndex + 4, 1);
  const Ps1Address r = Pool_take_classC0_object();
  ps1_w8(r + 3, kAnimIndex);
  st03::Stg_anim_start(r);
  const std::vector<u32> quad = {0x2C808080, kit_xy(110, 70), kKitPaletteField | 0x0000, kit_xy(210, 70),
                                 kKitTexPage << 16 | 0x001F, kit_xy(110, 170), 0x1F00, kit_xy(210, 170), 0x1F1F};
  std::vector<u16> drawn;
  for (u32 f = 0; f < 4; ++f) {
    st03::Stg_anim_update(r);
    Stage_image_upload();
    kit_reference_hash({});  // a cleared screen
    gpu_soft_gp0(quad.data(), static_cast<u32>(quad.size()));
    drawn.push_back(kit_pixel(160, 120));
    EXPECT_EQ(kit_pixel(100, 120), 0) << "only the quad";
  }
  // The mask bit is the texel's own (set) and not part of the picture's value.
  for (u16& c : drawn) c &= 0x7FFF;
  EXPECT_EQ(drawn, (std::vector<u16>{0x0000, 0x294A, 0x5294, 0x7FFF}));
}

}  // namespace
