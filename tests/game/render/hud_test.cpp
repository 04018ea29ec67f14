// The HUD over frames: bars taken and given back, the life gauge opening,
// idling and closing, the slide around a cut scene, and the gauges' pictures
// through the soft GPU against pictures of plain rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/kit/render_kit.h"

namespace {

// A palette whose entry 1 is green without the mask bit, so that textured
// quads and plain rectangles write the same pixels.
constexpr u16 kClut = 480 << 6 | 1;  // (16, 480)
constexpr Ps1Address kOwnerA = 0x800B8000, kOwnerB = 0x800B8400, kOwnerC = 0x800B8800, kOwnerD = 0x800B8C00;
constexpr Ps1Address kLevelTable = 0x80150000;

// Green level a modulation byte gives the kit texel, as an 8-bit colour.
constexpr u32 green(u32 c) { return ((31 * c) >> 7) << 3; }

struct Rect {
  i32 x, y, w, h;
  u32 c;  // modulation byte (grey colour word)
};

class HudTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    vram[480 * PC_VRAM_WIDTH + 16 + 1] = 0x03E0;
    kit_words(kHudLifeHandlers, {game_fn_addr(Hud_life_gauge_check_idle), game_fn_addr(Hud_life_gauge_mode1_nop),
                                 game_fn_addr(Hud_life_gauge_mode2_nop)});
    // The weapon row's disc entry is the arm weapon's refill: a quiet handler stands in.
    kit_words(kHudWeaponHandlers, {game_fn_addr(Hud_row_update_nop)});
    kit_words(kHudBarHandlers, {game_fn_addr(Hud_row_update_nop)});
    for (u32 i = 1; i <= 28; ++i) ps1_w8(kHudOpeningSets + i, static_cast<u8>(1 + i % 4));
    for (u32 i = 1; i <= 6; ++i) ps1_w8(kHudClosingSets + i, static_cast<u8>(4 - i % 3));
    for (u32 n = 0; n < kHudSpriteCount; ++n) sprite(n, 0x80, 0, 0);  // nothing visible until a test sizes it
    Hud_reset_work();
  }
  static void sprite(u32 n, u32 c, i32 w, i32 h, i32 dx = 0, i32 dy = 0) {
    HudSprite& d = ps1_rec<HudSprite>(hud_sprite_addr(n));
    d.texture_word = 0x2C000000u | c << 16 | c << 8 | c;
    d.dx = static_cast<i16>(dx);
    d.dy = static_cast<i16>(dy);
    d.width = static_cast<i16>(w);
    d.height = static_cast<i16>(h);
    d.u = 8;
    d.v = 8;
    d.clut = kClut;
    d.page = kKitTexPage;
  }
  // One frame of the HUD into a fresh overlay list and primitive area.
  static void frame() {
    ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    Hud_step();
  }
  static void frames(u32 n) {
    for (u32 i = 0; i < n; ++i) frame();
  }
  // The picture the display list makes against rectangles in link order
  // (drawn last to first, as the overlay list draws them).
  static void expect_picture(const char* name, std::vector<Rect> linked) {
    std::vector<std::vector<u32>> cmds;
    for (auto it = linked.rbegin(); it != linked.rend(); ++it) {
      if (it->w <= 0 || it->h <= 0) continue;
      cmds.push_back({0x60000000u | green(it->c) << 8, kit_xy(it->x, it->y), kit_xy(it->w, it->h)});
    }
    const u32 want = kit_reference_hash(cmds);
    kit_draw_display();
    kit_expect_picture(name, want);
  }
  static HudRow& row(u32 n) { return ps1_rec<HudRow>(hud_row_addr(n)); }
  static void life(i32 life, i32 maximum) {
    ps1_w16(kPlayerRecordAddr + 0x6E, static_cast<u16>(life));
    ps1_w16(kPlayerRecordAddr + 0xB0, static_cast<u16>(maximum));
  }
  static void owner(Ps1Address a, i32 life, i32 maximum) {
    ps1_w16(a + 0x6E, static_cast<u16>(life));
    ps1_w16(a + 0xB0, static_cast<u16>(maximum));
  }
  static u32 taken() { return ps1_r32(kHudBarsTaken); }
};

// Three bars at most; a fourth is refused with the count; removing an owner
// frees its row whole, so a second removal finds nothing and the count stays.
TEST_F(HudTest, BarsAreTakenAndGivenBackOverFrames) {
  for (Ps1Address o : {kOwnerA, kOwnerB, kOwnerC, kOwnerD}) owner(o, 10, 20);
  EXPECT_EQ(Hud_row_take(kOwnerA, -4, 2, 0x10, 0x2C004000), kOwnerA);
  frame();
  EXPECT_EQ(Hud_row_take_keep_word(kOwnerB, 0, 0, 0x01), kOwnerB);
  EXPECT_EQ(Hud_row_take(kOwnerC, 0, 0, 0x00, 0x2C400000), kOwnerC);
  frame();
  EXPECT_EQ(ps1_r32(kHudDrawMask) & 4, 4u);
  EXPECT_EQ(Hud_row_take(kOwnerD, 0, 0, 0, 0), 3u);
  EXPECT_EQ(row(2).owner, kOwnerA);
  EXPECT_EQ(row(2).flags, 3);
  EXPECT_EQ(row(2).state, 1);
  EXPECT_EQ(row(2).offset_x, -4);
  EXPECT_EQ(row(2).colour, 0x2C004000u);
  EXPECT_EQ(row(3).colour, 0u);  // kept
  Hud_row_remove_object(kOwnerB);
  EXPECT_EQ(taken(), 2u);
  frame();
  // The freed middle row is the first free one again.
  EXPECT_EQ(Hud_row_take(kOwnerD, 0, 0, 0, 0), kOwnerD);
  EXPECT_EQ(row(3).owner, kOwnerD);
  Hud_rows_clear();
  EXPECT_EQ(taken(), 0u);
  for (u32 n = 2; n <= 4; ++n) EXPECT_EQ(row(n).owner, 0u) << n;
  // Giving back a bar after all were cleared finds no row and counts nothing.
  Hud_row_remove_object(kOwnerA);
  EXPECT_EQ(taken(), 0u);
  EXPECT_EQ(Hud_row_take(kOwnerA, 0, 0, 0, 0), kOwnerA);
  EXPECT_EQ(taken(), 1u);
  Hud_row_remove_object(kOwnerA);
  Hud_row_remove_object(kOwnerA);
  EXPECT_EQ(taken(), 0u);
  frame();
  EXPECT_EQ(ps1_r32(kHudDrawMask) & 4, 0u);
}

// An object bar at its place plus its offsets: frame, end cap at the
// track's length, the fill leftward in the row's colour, the track; an owner
// at life 0 shows no fill.
TEST_F(HudTest, ObjectBarPicture) {
  const u32 base = (kHudBarSetsAddr - kHudSpritesAddr) / 20 + 5;  // set 1
  sprite(base + kBarFrame, 0x80, 6, 8);
  sprite(base + kBarEndCap, 0x70, 3, 8, -3, 0);
  sprite(base + kBarFill, 0x80, 1, 4, 0, 2);
  sprite(base + kBarFillTip, 0x80, 2, 4, -2, 2);
  sprite(base + kBarTrack, 0x20, 1, 6, 0, 1);
  owner(kOwnerA, 61, 160);
  owner(kOwnerB, 0, 160);
  Hud_row_take(kOwnerA, -20, 10, 0x21, 0x2C404040);  // shift 2, set 1
  Hud_row_take(kOwnerB, -20, 30, 0x21, 0x2C404040);
  frame();
  // x 268: track 40, fill ceil(61 / 4) = 16 in the colour's level 0x40.
  expect_picture("hud_object_bars", {
                                        {268, 26, 6, 8, 0x80}, {225, 26, 3, 8, 0x70}, {252, 28, 16, 4, 0x40},
                                        {250, 28, 2, 4, 0x40}, {228, 27, 40, 6, 0x20},
                                        {268, 46, 6, 8, 0x80}, {225, 46, 3, 8, 0x70}, {228, 47, 40, 6, 0x20},
                                    });
}

// Set 2 of the bar sprites is the stage bar's, which a bar may use; a set past
// the sprite descriptors draws nothing.
TEST_F(HudTest, AnObjectBarOfSetTwoUsesTheStageBarSprites) {
  const u32 base = (kHudStageBarSprites - kHudSpritesAddr) / 20;
  sprite(base + kBarFrame, 0x80, 6, 8);
  sprite(base + kBarEndCap, 0x70, 3, 8, -3, 0);
  sprite(base + kBarFill, 0x80, 1, 4, 0, 2);
  sprite(base + kBarFillTip, 0x80, 2, 4, -2, 2);
  sprite(base + kBarTrack, 0x20, 1, 6, 0, 1);
  owner(kOwnerA, 61, 160);
  owner(kOwnerB, 61, 160);
  Hud_row_take(kOwnerA, -20, 10, 0x22, 0x2C404040);  // shift 2, set 2
  Hud_row_take(kOwnerB, -20, 30, 0x23, 0x2C404040);  // set 3
  frame();
  expect_picture("hud_object_bar_set2", {{268, 26, 6, 8, 0x80}, {225, 26, 3, 8, 0x70}, {252, 28, 16, 4, 0x40},
                                         {250, 28, 2, 4, 0x40}, {228, 27, 40, 6, 0x20}});
}

// The stage bar grows rightward from its place by the row's shift.
TEST_F(HudTest, StageHealthBarPicture) {
  const u32 base = (kHudStageBarSprites - kHudSpritesAddr) / 20;
  sprite(base + kBarFrame, 0x80, 4, 8);
  sprite(base + kBarEndCap, 0x70, 2, 8);
  sprite(base + kBarFill, 0x50, 1, 4, 0, 2);
  sprite(base + kBarTrack, 0x20, 1, 6, 0, 1);
  row(kHudLife).flags = 0;
  ps1_w16(kStageHealthBarAddr, 33);
  ps1_w16(kStageHealthBarAddr + 2, 96);
  Hud_row5_setup(10, 4, 1);
  frame();
  expect_picture("hud_stage_bar", {{10, 28, 4, 8, 0x80}, {58, 28, 2, 8, 0x70}, {10, 30, 17, 4, 0x50},
                                   {10, 29, 48, 6, 0x20}});
  Hud_row5_clear();
  frame();
  EXPECT_TRUE(kit_display_prims().empty());
}

// The open life gauge: caps around a body stretched to the height, one
// segment per 16 points 5 pixels apart upward, a partial one, the top piece.
TEST_F(HudTest, LifeGaugePicture) {
  const u32 open = kHudLifeOpenSet * kHudLifeSetSprites;
  sprite(open + kLifeFrame, 0x80, 12, 2);
  sprite(open + kLifeTopCap, 0x70, 10, 3, 0, -3);
  sprite(open + kLifeBottomCap, 0x60, 10, 3);
  sprite(open + kLifeBody, 0x50, 8, 1);
  sprite(open + kLifeSegment, 0x40, 6, 4, 1, -4);
  sprite(open + kLifePartial, 0x30, 6, 2, 1, -2);
  sprite(open + kLifeTop, 0x20, 4, 2);
  life(40, 100);  // height (100 >> 4) x 5 = 30
  row(kHudLife).state = kHudOpen;
  row(kHudLife).hold = 1;  // kept open
  frame();
  EXPECT_EQ(ps1_r32(kHudDrawMask) & 1, 1u);
  expect_picture("hud_life_gauge", {{8, 113, 10, 3, 0x70}, {8, 136, 10, 3, 0x60}, {8, 116, 8, 20, 0x50},
                                    {8, 136, 12, 2, 0x80}, {9, 132, 6, 4, 0x40}, {9, 127, 6, 4, 0x40},
                                    {9, 124, 6, 2, 0x30}, {8, 100, 4, 2, 0x20}});
}

// MENDED: a negative maximum life drew the body as a tall sprite from a
// wrapped height; it now has no height, and the top piece sits 6 above.
TEST_F(HudTest, NegativeMaximumLifeDrawsNoHeight) {
  const u32 open = kHudLifeOpenSet * kHudLifeSetSprites;
  sprite(open + kLifeBody, 0x50, 8, 1);
  sprite(open + kLifeTop, 0x20, 4, 2);
  life(-5, -160);
  row(kHudLife).state = kHudOpen;
  row(kHudLife).hold = 1;
  frame();
  expect_picture("hud_life_negative", {{8, 130, 4, 2, 0x20}});
}

// Opening runs frames 28 to 2 through the opening sets, then the gauge is
// open; standing still for 90 frames closes it through the closing sets.
// A hold keeps it open until released; while invulnerable it neither opens
// nor holds.
TEST_F(HudTest, LifeGaugeOpensIdlesAndCloses) {
  life(64, 64);
  HudRow& r = row(kHudLife);
  EXPECT_EQ(Hud_check_or_open_life_gauge(0), 0);
  EXPECT_EQ(Hud_check_or_open_life_gauge(1), 1);
  EXPECT_EQ(r.state, kHudOpening);
  EXPECT_EQ(r.frame_index, 28);
  frames(26);
  EXPECT_EQ(r.state, kHudOpening);
  frame();
  EXPECT_EQ(r.state, kHudOpen);
  EXPECT_EQ(Hud_check_or_open_life_gauge(0), 1);
  // The idle handler ran on each of those frames before the drawing.
  EXPECT_EQ(r.idle_frames, 27);
  frames(62);
  EXPECT_EQ(r.state, kHudOpen);
  frame();  // idle 90
  EXPECT_EQ(r.state, kHudClosing);
  EXPECT_EQ(r.frame_index, 5);
  frames(4);
  EXPECT_EQ(r.state, kHudClosed);

  Hud_hold_life_gauge_open();
  EXPECT_EQ(r.state, kHudOpening);
  frames(200);
  Hud_life_gauge_close();
  EXPECT_EQ(r.state, kHudOpen);
  EXPECT_EQ(Hud_check_life_gauge_release(0), 0);
  EXPECT_EQ(Hud_check_life_gauge_release(1), 0);
  EXPECT_EQ(r.state, kHudClosing);
  EXPECT_EQ(Hud_check_life_gauge_release(0), 1);
  frames(5);
  EXPECT_EQ(r.state, kHudClosed);

  r.invulnerable = 2;
  EXPECT_EQ(Hud_check_or_open_life_gauge(1), 0);
  Hud_hold_life_gauge_open();
  EXPECT_EQ(r.state, kHudClosed);
  EXPECT_EQ(r.hold, 0);
  EXPECT_EQ(Hud_test_inhibit_after_cooldown(), 0);
  frames(2);  // counted down
  Hud_hold_life_gauge_open();
  EXPECT_EQ(Hud_test_inhibit_after_cooldown(), 1);
  EXPECT_EQ(Hud_get_life_gauge_close_inhibit(), 1);
  Hud_life_gauge_release_hold();
  EXPECT_EQ(r.state, kHudOpening);  // a released hold only clears it
  Hud_life_gauge_release_hold();
  EXPECT_EQ(r.state, kHudClosing);
  // Released while inhibited, even a closed gauge plays its closing again.
  r.state = kHudClosed;
  r.hold = 1;
  EXPECT_EQ(Hud_check_life_gauge_release(1), 0);
  EXPECT_EQ(r.state, kHudClosing);
  EXPECT_EQ(r.frame_index, 6);
  EXPECT_EQ(r.hold, 0);
}

// A blink mode draws the blink sprite of the 12-step cycle on top; blinking
// once is one drawing, a held blink keeps cycling until cleared.
TEST_F(HudTest, TheLifeGaugeBlinksThroughItsCycle) {
  for (u32 k = 0; k < kHudBlinkSteps; ++k) sprite(kHudBlinkSprite + k, 0x10 + k, 4, 4);
  auto blink = []() -> i32 {
    const auto prims = kit_display_prims();
    const u32 c = prims.empty() ? 0 : prims.back().words[0] & 0xFF;  // linked first, drawn last
    return c >= 0x10 && c < 0x10 + kHudBlinkSteps ? static_cast<i32>(c - 0x10) : -1;
  };
  frame();
  EXPECT_EQ(blink(), -1);
  Hud_life_gauge_blink_once();
  frame();
  EXPECT_EQ(blink(), 2);  // the counter went on without drawing
  EXPECT_EQ(row(kHudLife).mode, 0);
  frame();
  EXPECT_EQ(blink(), -1);
  Hud_life_gauge_blink_hold();
  std::vector<i32> steps;
  for (u32 i = 0; i < 12; ++i) {
    frame();
    steps.push_back(blink());
  }
  EXPECT_EQ(steps, (std::vector<i32>{4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3}));
  Hud_life_gauge_blink_clear();
  frame();
  EXPECT_EQ(blink(), -1);
}

// The idle rule: a moving player keeps the gauge until 150 frames open; a
// still one closes it at 90 idle frames, or at 60 after 60 frames of blinking.
TEST_F(HudTest, LifeGaugeCloseRules) {
  struct Case {
    const char* what;
    bool moving;
    u8 blink;
    u32 frames_to_close;
  } cases[] = {{"moving", true, 0, 150}, {"still", false, 0, 90}, {"still and blinking", false, 2, 60}};
  for (const Case& c : cases) {
    Hud_reset_work();
    HudRow& r = row(kHudLife);
    r.state = kHudOpen;
    r.mode = c.blink;
    u32 n = 0;
    while (r.state == kHudOpen && n < 400) {
      const i16 x = c.moving ? static_cast<i16>(n) : 0;
      ps1_w16(kPlayerRecordAddr + 0x14, static_cast<u16>(x));
      ps1_w16(kPlayerRecordAddr + 0x2C, static_cast<u16>(c.moving ? x - 1 : x));
      frame();
      ++n;
    }
    EXPECT_EQ(n, c.frames_to_close) << c.what;
  }
}

// A cut scene slides the HUD out 8 pixels a frame for 10 frames; then
// nothing is drawn; when it ends the HUD slides back in and is shown.
TEST_F(HudTest, CutSceneSlidesTheHudOutAndBackIn) {
  const u32 open = kHudLifeOpenSet * kHudLifeSetSprites;
  sprite(open + kLifeFrame, 0x80, 12, 2);
  life(16, 16);
  row(kHudLife).state = kHudOpen;
  row(kHudLife).hold = 1;
  frame();
  EXPECT_EQ(kit_display_prims().size(), 6u);  // caps, body, frame, one segment, top piece
  ps1_w8(kSceneWorkAddr, 1);
  frame();
  EXPECT_EQ(ps1_r32(kHudSlideState), kSlidingOut);
  EXPECT_EQ(row(kHudLife).x, 8);
  EXPECT_EQ(ps1_r32(kHudHidden), 1u);
  std::vector<i32> xs, weapon_xs;
  for (u32 i = 0; i < 10; ++i) {
    frame();
    xs.push_back(row(kHudLife).x);
    weapon_xs.push_back(row(kHudWeapon).x);
  }
  EXPECT_EQ(xs, (std::vector<i32>{0, -8, -16, -24, -32, -40, -48, -56, -64, -72}));
  EXPECT_EQ(weapon_xs.back(), 360);
  EXPECT_EQ(row(kHudFirstBar + 2).x, 368);
  EXPECT_EQ(row(kHudStageBar).x, -80);
  EXPECT_EQ(static_cast<i32>(ps1_r32(kHudOffsetX)), -72);
  EXPECT_EQ(ps1_r32(kHudSlideState), kSlideHidden);
  frames(3);
  EXPECT_TRUE(kit_display_prims().empty());
  EXPECT_EQ(ps1_r32(kHudDrawMask), 0u);

  ps1_w8(kSceneWorkAddr, 0);
  frame();
  EXPECT_EQ(ps1_r32(kHudSlideState), kSlidingIn);
  xs.clear();
  for (u32 i = 0; i < 10; ++i) {
    frame();
    xs.push_back(row(kHudLife).x);
    EXPECT_EQ(row(kHudLife).own_position, 1) << i;
  }
  EXPECT_EQ(xs, (std::vector<i32>{-64, -56, -48, -40, -32, -24, -16, -8, 0, 8}));
  EXPECT_EQ(ps1_r32(kHudSlideState), kSlideShown);
  frame();
  EXPECT_EQ(row(kHudLife).own_position, 0);
  EXPECT_EQ(ps1_r32(kHudHidden), 0u);
  EXPECT_EQ(kit_display_prims().size(), 6u);
}

// The weapon gauge fills upward from its place by energy x 65,536 >> shift;
// the endless maximum draws its own sprite.
TEST_F(HudTest, WeaponGaugePicture) {
  sprite(kHudWeaponFrameSprite, 0x30, 6, 1);
  sprite(kHudWeaponFillSprite, 0x80, 4, 1, 1, 0);
  sprite(kHudWeaponEndlessSprite, 0x60, 8, 8, 0, -8);
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  p.normal_weapon = 1;
  p.special_weapon = 3;
  p.weapons[3].levels[1] = 2;
  p.weapons[3].energy = 100;
  kit_words(kWeaponLevelTables + 12, {kLevelTable});
  ps1_w16(kLevelTable + 8 * 2 + 2, 160);
  ps1_w8(kWeaponGaugeShifts + 36, 18);  // a quarter pixel a point
  row(kHudLife).flags = 0;
  row(kHudWeapon).state = 1;
  row(kHudWeapon).offset_y = -10;
  frame();
  EXPECT_EQ(ps1_r32(kHudDrawMask), 2u);
  expect_picture("hud_weapon_gauge", {{281, 155, 4, 25, 0x80}, {280, 140, 6, 40, 0x30}});

  ps1_w16(kLevelTable + 8 * 2 + 2, 0x7FFF);
  frame();
  expect_picture("hud_weapon_endless", {{280, 172, 8, 8, 0x60}});
}

// MENDED: indices the console read unchecked stop with the value named.
TEST_F(HudTest, OutOfRangeIndicesAreFatal) {
  row(kHudLife).handler = 3;
  EXPECT_DEATH(frame(), "life gauge handler table: handler index 3 outside its 3 entries");
  row(kHudLife).handler = 0;
  row(kHudWeapon).handler = 1;
  EXPECT_DEATH(frame(), "weapon gauge handler table: handler index 1");
  row(kHudWeapon).handler = 0;
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  p.normal_weapon = 1;
  p.special_weapon = 16;
  EXPECT_DEATH(frame(), "special weapon id 16 outside the 16 weapons");
  p.special_weapon = -1;
  EXPECT_DEATH(frame(), "special weapon id -1");
}

}  // namespace
