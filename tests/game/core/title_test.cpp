// The title's drawing services: the scrolling menu backdrop through the soft
// GPU and the scroll wrap of background layers.
#include <cstdint>

#include "console/gpu/gpu.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "tests/game/core/fade_kit.h"
#include "tests/game/kit/render_kit.h"

namespace {

// A 4-bit texel of the backdrop's 64 x 64 cell at (0xC0, 0x88) of page 13:
// index (u + 3v) mod 16, so that every row and column of the cell differs.
u32 backdrop_index(u32 u, u32 v) { return (u + 3 * v) % 16; }
// Bit 15 is set and red is never 0, so no entry is 0x0000, the value the GPU skips as transparent.
// Red rises and blue falls with the index: 0 gives 0xFC01, and 15 gives red 31, blue 16.
u16 backdrop_colour(u32 index) { return static_cast<u16>(0x8000 | (index * 2 + 1) | (31 - index) << 10); }

void lay_backdrop_texture() {
  // A 4-bit page packs four texels into a VRAM word, so u 0xC0 is 48 words into the page: tex_x is
  // 832 + 48 = 880, and the 64-texel cell is 16 words wide.
  const u32 page_x = 13 * 64, tex_x = page_x + 0xC0 / 4, tex_y = 0x88;
  for (u32 v = 0; v < 64; ++v)
    for (u32 w = 0; w < 16; ++w) {
      u16 half = 0;
      // The leftmost texel goes in the lowest four bits. For v 0, w 0 the indices 0, 1, 2, 3 make
      // 0x3210.
      for (u32 k = 0; k < 4; ++k) half = static_cast<u16>(half | backdrop_index(4 * w + k, v) << (4 * k));
      vram[(tex_y + v) * PC_VRAM_WIDTH + tex_x + w] = half;
    }
  // CLUT word 0x3E77: x = 0x37 * 16, y = 0x3E77 >> 6.
  const u32 clut_x = (0x3E77 & 0x3F) * 16, clut_y = 0x3E77 >> 6;
  // The palette lands at x 880, y 249, below the cell's rows 136 to 199, so neither write spoils
  // the other.
  for (u32 i = 0; i < 16; ++i) vram[clut_y * PC_VRAM_WIDTH + clut_x + i] = backdrop_colour(i);
}

using TitleDraw = RenderTest;

// The pattern is one 64 x 64 cell repeated over the screen, moving one
// pixel right and down each frame and wrapping every 64 frames.
TEST_F(TitleDraw, MenuBackdropTilesTheScreenAndScrollsDiagonally) {
  lay_backdrop_texture();
  // 63 is the last shift before the wrap, and 85 must draw the same as 21, since just the low six
  // bits of the counter count.
  for (u16 frame : {0, 5, 63, 64 + 21}) {
    // Each round needs an empty ordering table and a rewound primitive pointer; otherwise the
    // previous frame's primitives would stay linked and the count of 36 would fail.
    ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    ps1_w16(kScratchFrameCounter, frame);
    Menu_draw_backdrop();
    const std::vector<KitPrim> prims = kit_display_prims();
    // One draw mode word that selects page 13, then 35 opaque textured rectangles. The mode has to
    // come first, because rectangles carry no texture page of their own.
    ASSERT_EQ(prims.size(), 36u);
    EXPECT_EQ(prims[0].words[0] >> 24, 0xE1u);
    EXPECT_EQ(prims[0].words[0] & 0x1FF, 13u);
    for (std::size_t i = 1; i < prims.size(); ++i) EXPECT_EQ(prims[i].code(), 0x64u);
    kit_draw_display();
    const u32 s = frame & 63;
    // Steps of 5 over 320 pixels give 64 samples, and 5 shares no factor with 64, so a sampled row
    // meets each column of the cell once.
    for (u32 y = 0; y < 240; y += 7)
      for (u32 x = 0; x < 320; x += 5) {
        // Adding 64 before taking s away keeps the unsigned value from going below zero. At frame
        // 5, x 0 shows u 59: the cell has moved five pixels right.
        const u32 u = (x + 64 - s) % 64, v = (y + 64 - s) % 64;
        ASSERT_EQ(kit_pixel(static_cast<i32>(x), static_cast<i32>(y)), backdrop_colour(backdrop_index(u, v)))
            << "frame " << frame << " at " << x << "," << y;
      }
  }
}

// Offsets are 16.16 pixels; a cell is 32 pixels.
constexpr i32 kCell = 32 << 16;

using TitleScroll = GameTest;

// A layer spans its size in cells times 32 pixels, and the wrapped offset lies from 0 up to that
// span. 1,024 cells would be 2^31, one more than an i32 holds, hence the bound of 1,023. There
// INT32_MIN plus one span is still -2097152, so a second is added to give 2143289344.
TEST_F(TitleScroll, WrapBringsOffsetsIntoTheLayerAndLeavesBadSizesAlone) {
  struct Case {
    const char* what;
    u8 kind;
    i16 width, height;
    i32 x, y;
    i32 want_x, want_y;
  } cases[] = {
      {"inside", 1, 4, 2, 5 << 16, 7 << 16, 5 << 16, 7 << 16},
      {"past the right and bottom edges", 1, 4, 2, 4 * kCell + 0x1234, 2 * kCell + (3 << 16), 0x1234, 3 << 16},
      {"left of the first column, above the first row", 1, 4, 2, -1, -(1 << 16), 4 * kCell - 1,
       2 * kCell - (1 << 16)},
      {"many spans away", 1, 3, 1, 7 * 3 * kCell + 9, -5 * kCell - 2, 9, kCell - 2},
      {"a parallax layer keeps its x", 0, 4, 2, 9 * kCell, 3 * kCell, 9 * kCell, kCell},
      {"width and height 0 stay unwrapped", 1, 0, 0, -7 * kCell, 9 * kCell, -7 * kCell, 9 * kCell},
      // Sizes that never ended or overflowed on the console.
      {"negative sizes stay unwrapped", 1, -4, -1, 5 * kCell, -3 * kCell, 5 * kCell, -3 * kCell},
      {"1,024 cells and more are bounded to 1,023", 1, 1024, 0x7FFF, INT32_MIN, -1, 2143289344, 1023 * kCell - 1},
  };
  for (const Case& c : cases) {
    // The whole RAM is cleared so that no field of the case before, such as the word at +12, can
    // make this one pass.
    std::fill(std::begin(ps1ram), std::end(ps1ram), 0);
    BackdropLayer& l = ps1_rec<BackdropLayer>(kBackdropLayersAddr);
    l.kind = c.kind;
    l.width = c.width;
    l.height = c.height;
    l.scroll_x = c.x;
    l.scroll_y = c.y;
    Title_wrap_background_scroll(kBackdropLayersAddr);
    EXPECT_EQ(l.scroll_x, c.want_x) << c.what;
    EXPECT_EQ(l.scroll_y, c.want_y) << c.what;
    // The integer parts, y high and x low, in the word at +12.
    EXPECT_EQ(ps1_r32(kBackdropLayersAddr + 12),
              static_cast<u32>(c.want_y) >> 16 << 16 | static_cast<u32>(c.want_x) >> 16)
        << c.what;
  }
}

// The title's states one frame at a time, over the render kit's buffers.
constexpr u16 kUp = 0x0010, kRight = 0x0020, kDown = 0x0040, kLeft = 0x0080, kStart = 0x0008, kTriangle = 0x1000,
              kCross = 0x4000;
constexpr Ps1Address kObjectList = 0x80031000, kObjectRow = 0x80030020, kCardModeRow = 0x80030030;
u32 g_object_calls = 0;
i32 g_card_result = 0;
void title_object(Ps1Address) { ++g_object_calls; }
i32 card_mode() { return g_card_result; }

// Calls single state handlers directly, without the frame loop, so a test sets the state and
// sub-state in the title work itself and reads them back after each call.
class TitleStates : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    fade_kit::lay_tables();
    // The write pointer must start at the head of the queue, because step() reads the sounds from
    // there up to the pointer.
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    rows_.add(kObjectRow, title_object, "title_object");
    rows_.add(kCardModeRow, card_mode, "card_mode");
    rows_.install();
    // The routine is reached through a chain: the scratch table's entry leads to the title's kind
    // table, that to the object list, and that to the row registered above.
    kit_words(kScratchKindTable20, {kTitleKindTable});
    kit_words(kTitleKindTable, {kObjectList});
    kit_words(kObjectList, {kObjectRow});
    kit_words(kCardModeTableAddr, {kCardModeRow});
    g_object_calls = 0;
    g_card_result = 0;
  }
  // One frame of a handler with a newly pressed mask: "state/sub", the sounds
  // and the fade it started.
  static std::string step(void (*handler)(Ps1Address), u16 pressed = 0) {
    ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    // The press is rewritten on every call, so it lasts one frame. The held mask is left alone,
    // and a test that needs it sets it.
    ps1_w16(kPad1PressedMask, pressed);
    // Cleared before the handler runs, so the text below names a fade only if this very call
    // started it.
    fade_kit::clear();
    handler(kTitleWorkAddr);
    const TitleWork& t = title_work();
    std::string out = std::to_string(t.state) + "/" + std::to_string(t.sub_state);
    for (Ps1Address r = kSoundCommandQueueAddr; r < ps1_r32(kSoundCommandWritePtr); r += sizeof(SoundCommand))
      out += " s" + std::to_string(ps1_rec<SoundCommand>(r).id);
    // Rewound after reading, or the next step would report these sounds again.
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    if (!fade_kit::started().empty()) out += " " + fade_kit::started();
    return out;
  }
  KitRows rows_;
};

// Tabs run from 0 to 2, or to 3 once unk_18 is set. On tab 3 left and right cycle the mode through
// 1 and 2, and through 0 as well when unk_1A is set. A move that changes nothing makes no sound,
// which is how the cases tell a stop from a step.
TEST_F(TitleStates, MenuMovesTheTabAndCyclesTheModesTheClearsAllow) {
  struct Case {
    const char* what;
    u16 cleared, second;
    i8 tab;
    u8 mode;
    u16 press;
    i8 tab_after;
    u8 mode_after;
    const char* want;
  } cases[] = {
      {"up at the top", 0, 0, 0, 1, kUp, 0, 1, "4/3"},
      {"up", 0, 0, 2, 1, kUp, 1, 1, "4/3 s129"},
      {"down", 0, 0, 1, 1, kDown, 2, 1, "4/3 s129"},
      {"down stops at tab 2 of three", 0, 0, 2, 1, kDown, 2, 1, "4/3"},
      {"a cleared game adds the mode tab", 1, 0, 2, 1, kDown, 3, 1, "4/3 s129"},
      {"down stops at the mode tab", 1, 0, 3, 1, kDown, 3, 1, "4/3"},
      {"left from 1 wraps to 2 without a second clear", 1, 0, 3, 1, kLeft, 3, 2, "4/3 s129"},
      {"left from 2", 1, 0, 3, 2, kLeft, 3, 1, "4/3 s129"},
      {"left from 0 wraps to 2", 1, 1, 3, 0, kLeft, 3, 2, "4/3 s129"},
      {"left from 1 reaches 0 with a second clear", 1, 1, 3, 1, kLeft, 3, 0, "4/3 s129"},
      {"right past 2 wraps to 1", 1, 0, 3, 2, kRight, 3, 1, "4/3 s129"},
      {"right past 2 wraps to 0 with a second clear", 1, 1, 3, 2, kRight, 3, 0, "4/3 s129"},
      {"cross on the mode tab is right", 1, 0, 3, 1, kCross, 3, 2, "4/3 s129"},
      {"left off the mode tab", 1, 0, 1, 1, kLeft, 1, 1, "4/3"},
      {"new game", 0, 0, 0, 1, kCross, 0, 1, "4/5 s166 loading 4.0"},
      {"continue", 0, 0, 1, 1, kStart, 1, 1, "5/0 s167 fade 9"},
      {"controls", 0, 0, 2, 1, kCross, 2, 1, "6/0 s168 fade 9"},
      {"triangle back to the title screen", 0, 0, 1, 1, kTriangle, 1, 1, "2/1 s131"},
  };
  for (const Case& c : cases) {
    TitleWork& t = title_work();
    t.state = kTitleStateMenu;
    // Sub-state 3 is the one that takes the pad, so every case starts there, whatever the last one
    // left behind.
    t.sub_state = 3;
    t.menu_tab = c.tab;
    t.cancel_mark = 0;
    GameStateBlock& b = game_block();
    b.unk_18 = c.cleared;
    b.unk_1A = c.second;
    b.mode = c.mode;
    EXPECT_EQ(step(Title_menu_step, c.press), c.want) << c.what;
    EXPECT_EQ(t.menu_tab, c.tab_after) << c.what;
    EXPECT_EQ(b.mode, c.mode_after) << c.what;
    EXPECT_EQ(t.cancel_mark, c.press == kTriangle ? 1 : 0) << c.what;
  }
}

TEST_F(TitleStates, MenuTabsShowTheCurrentTabAndTheModeWithAClearedGame) {
  game_block().unk_18 = 1;
  game_block().mode = 2;
  Title_menu_tabs_draw(3);
  const std::vector<KitPrim> prims = kit_display_prims();
  // The veil, three tabs and the mode row. Without a cleared game the mode row is missing and the
  // veil ends 16 pixels higher, at 200.
  ASSERT_EQ(prims.size(), 5u);
  EXPECT_EQ(prims[0].code(), 0x2Au);                   // the veil behind, to y 216
  EXPECT_EQ(prims[0].words[4], kit_xy(224, 216));
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(prims[1 + i].words[2] >> 16, GetClut(16, 497)) << i;
  // For mode 2 this comes to palette x 112; the plain tabs use 16, or 32 for the current one.
  EXPECT_EQ(prims[4].words[2] >> 16, GetClut(64 + 32 * 2 - 16, 497));  // the mode, as the current tab
  EXPECT_EQ(prims[4].words[1], kit_xy(132, 196));
  EXPECT_EQ(prims[4].words[2] & 0xFFFF, 0u | 232u << 8);  // mode 2 from u 0, v 232
  // The second draw links into the same table, so without this the walk would find the first five
  // primitives too.
  ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
  game_block().unk_18 = 0;
  Title_menu_tabs_draw(1);
  const std::vector<KitPrim> three = kit_display_prims();
  ASSERT_EQ(three.size(), 4u);
  EXPECT_EQ(three[0].words[4], kit_xy(224, 200));
  // Index 2 is tab 1, since the veil takes index 0.
  EXPECT_EQ(three[2].words[2] >> 16, GetClut(32, 497));
}

TEST_F(TitleStates, ContinueRunsTheCardScreenAndReturnsToTheMenuWhenCancelled) {
  TitleWork& t = title_work();
  t.state = kTitleStateContinue;
  t.sub_state = 1;
  // Set to a nonzero value so that the check for 0 below proves the handler cleared it.
  ps1_w16(kPad1HeldMask, 0x20);
  EXPECT_EQ(step(Title_continue_step), "5/2");
  EXPECT_EQ(t.countdown, 900);
  // A press ends the wait at once, with the countdown still near 900.
  EXPECT_EQ(step(Title_continue_step, 0x40), "5/3");
  EXPECT_EQ(ps1_r16(kPad1HeldMask), 0);  // the card screen sees no pad on its first frame
  EXPECT_EQ(step(Title_continue_step), "5/3");
  g_card_result = 1;
  EXPECT_EQ(step(Title_continue_step), "5/4");
  // Start flags of 0 mean that no game was loaded, so sub-state 4 goes back to the menu.
  game_block().start_flags = 0;
  EXPECT_EQ(step(Title_continue_step), "4/0 fade 9");
  // A loaded game hands the slot to the main task.
  t.state = kTitleStateContinue;
  // The cancelled run left the work at 4/0, so both fields are put back to try the same sub-state
  // with a loaded game.
  t.sub_state = 4;
  game_block().start_flags = kStartContinue;
  EXPECT_EQ(step(Title_continue_step), "5/4 loading 4.0");
  EXPECT_EQ(ps1_r32(kReopenEntry), game_fn_addr(Game_run_main_task));
  // Every frame ends with the menu backdrop's 36 primitives in entry 7.
  EXPECT_EQ(kit_walk(kKitDisplayBuffer + 0x70 + 4 * 7, kKitDisplayBuffer + 0x70, 1).size(), 36u);
}

TEST_F(TitleStates, ControlsTextClosesOnAChoiceOrOnStart) {
  kit_words(kCardMessageTableAddr + 4 * 39, {0x80150000});
  for (u32 n = 0; n < kMessageWindowCount; ++n) message_window(n).message = kMessageBare;
  TitleWork& t = title_work();
  t.state = kTitleStateControls;
  t.sub_state = 1;
  EXPECT_EQ(step(Title_message_step), "6/2");
  EXPECT_EQ(message_window(0).page, 0x80150000u);
  EXPECT_EQ(step(Title_message_step), "6/2");
  EXPECT_EQ(step(Title_message_step, kStart), "4/0 s131 fade 9");
  t.state = kTitleStateControls;
  t.sub_state = 2;
  // The other way out: bit 30 of the status word closes the text with no press, and so without
  // sound 131.
  ps1_w32(kTextStatusWord, 1u << 30);
  EXPECT_EQ(step(Title_message_step), "4/0 fade 9");
}

TEST_F(TitleStates, SceneObjectsComeFor300FramesAndReturnOnlyWithTheMenu) {
  TitleWork& t = title_work();
  t.state = kTitleStateScreen;
  t.object_step = 0;
  // One past the last variant. The objects still receive 8, because the variant moves on only when
  // their 300 frames are over.
  t.scene_variant = 8;
  Title_step_scene_objects(kTitleWorkAddr);
  EXPECT_EQ(t.object_step, 1);
  u32 taken = 0;
  for (u32 slot = 0; slot < 16; ++slot) {
    const Ps1Address r = kPool20.first + kPool20.size * slot;
    if (ps1_r8(r) != 1) continue;
    ++taken;
    EXPECT_EQ(ps1_r8(r + 3), slot);  // subtype: its number
    EXPECT_EQ(ps1_r8(r + 12), 8);    // the scene variant
  }
  EXPECT_EQ(taken, 16u);
  // The call that took the objects is not counted: 299 more leave the step at 1, and the 300th
  // ends it.
  for (u32 n = 0; n < 299; ++n) Title_step_scene_objects(kTitleWorkAddr);
  EXPECT_EQ(t.object_step, 1);
  Title_step_scene_objects(kTitleWorkAddr);
  EXPECT_EQ(t.object_step, 2);
  EXPECT_EQ(t.scene_variant, 0);  // past 7: back to 0
  Title_step_scene_objects(kTitleWorkAddr);
  EXPECT_EQ(t.object_step, 2);  // not on the title screen
  // Leaving the title screen puts the step back to 0, from which the objects can be taken again.
  t.state = kTitleStateControls;
  Title_step_scene_objects(kTitleWorkAddr);
  EXPECT_EQ(t.object_step, 0);
}

TEST_F(TitleStates, TheTitleScreenHoldsFor900FramesThenGoesToTheAttractStage) {
  TitleWork& t = title_work();
  t.state = kTitleStateScreen;
  t.sub_state = 1;
  t.object_step = 2;
  EXPECT_EQ(step(Title_step_scene_hold), "2/2");
  EXPECT_EQ(step(Title_step_scene_hold), "2/3");
  // The 900 frames are counted from the first call in sub-state 3: 899 stay there and the next
  // starts the fade.
  for (u32 n = 0; n < 899; ++n) ASSERT_EQ(step(Title_step_scene_hold), "2/3") << n;
  EXPECT_EQ(step(Title_step_scene_hold), "2/4 fade 10");
  EXPECT_EQ(step(Title_step_scene_hold), "3/0");
  // The attract stages alternate 1 and 7 in title mode.
  for (i8 want : {1, 7, 1}) {
    // Each call starts from the stage the one before left, so the order of the wanted values
    // matters: 1 leads to 7, and 7 back to 1.
    Title_toggle_stage(kTitleWorkAddr);
    EXPECT_EQ(game_block().stage, want);
    EXPECT_EQ(game_block().area, 0);
    EXPECT_EQ(game_block().start_flags, 0x80);
    EXPECT_EQ(ps1_r32(kReopenEntry), game_fn_addr(Game_run_main_task));
  }
}

}  // namespace
