/*
 * Runs the title as a task: it loads the title pack, then once a pass calls the handler that the
 * work's state picks from a table, until the main task is asked to take over. Handlers move
 * through their own steps with sub_state and use fades to time the changes. They share one
 * TitleWork, which also holds the step and timer of the 3D scene. Title_draw_backdrop ends by
 * updating that scene, so a handler calls either it or Title_update_scene_frame in a frame;
 * calling both would run the scene's timer twice as fast.
 */
#include "game/core/title.h"

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/core/menu_prims.h"
#include "game/render/render.h"

namespace mp = menu_prims;

namespace {

constexpr u16 kUp = 0x0010, kRight = 0x0020, kDown = 0x0040, kLeft = 0x0080, kStart = 0x0008, kTriangle = 0x1000;
constexpr u16 kCrossOrStart = 0x4008;
constexpr u8 kStartTitleMode = 0x80;

TitleWork& work_at(Ps1Address work) { return ps1_rec<TitleWork>(work); }
u16 pressed() { return ps1_r16(kPad1PressedMask); }
void sound(i32 id) { Sound_queue_command(id, 1, 0); }
void set_state(TitleWork& t, u8 state, u8 sub) {
  t.state = state;
  t.sub_state = sub;
}
void hand_over_to_main_task() { Thread_request_reopen(Game_run_main_task); }

// Red goes in the lowest byte: rgb(192, 255, 224) is 0xE0FFC0.
u32 rgb(u32 r, u32 g, u32 b) { return r | g << 8 | b << 16; }

// Pictures of the title: pages and palettes in video memory.
u32 title_tpage8(i32 x) { return GetTPage(1, 0, x, 256); }
// The first GetTPage argument is the texel depth: 0 for 4-bit here, 1 for 8-bit above.
u32 title_tpage4() { return GetTPage(0, 0, 320, 256); }

}  // namespace

void Title_run_task() {
  ps1_w8(kScratchVblankQuota, 2);
  ps1_w32(kTitleWord98AB4, 0);
  GameStateBlock& b = game_block();
  b.sub_area = 0;
  b.chapter = 0;
  b.start_flags = 0;
  Hud_reset_work();
  Cd_enqueue_6(kTitlePack);
  Cd_wait_idle();
  Music_request_area_sequence();
  Moji_work_stop_all();
  Player_clear_request();
  Screen_fx_clear_slots();
  Title_copy_image_blocks();
  for (;;) {
    TitleWork& t = title_work();
    // Handled before the table call, so the menu's handler already runs in the same pass as the
    // button press.
    if (t.state == kTitleStateScreen && (pressed() & kCrossOrStart)) {
      sound(130);
      t.state = kTitleStateMenu;
      const i16 level = fade_work().level;
      // Sub-state 1 skips the menu's own wait and fade-in. It is chosen when the fade level is
      // above 0, or is 0 with the byte at +8 clear; otherwise the menu starts at 0 and does both.
      t.sub_state = (level > 0 || (level == 0 && ps1_r8(kFadeWorkAddr + 8) == 0)) ? 1 : 0;
    }
    game_table_fn<void(Ps1Address)>(kTitleStateTable, title_work().state, "title state table")(kTitleWorkAddr);
    Pool_flush_pending_frees();
    Thread_yield_with_value(1);
  }
}
PC_R4_FN(Title_run_task, PLACEHOLDER)

void Title_copy_image_blocks() {
  for (u32 i = 0; i < 3; ++i)
    for (u32 n = 0; n < 256; n += 4) ps1_w32(kTitlePaletteCopies[i] + n, ps1_r32(kTitlePaletteRows[i] + n));
}
PC_R4_FN(Title_copy_image_blocks, PLACEHOLDER)

void Title_start_scene(Ps1Address work) {
  TitleWork& t = work_at(work);
  if (t.sub_state == 0) {
    if (fade_running()) return;
    // Stays 1 across the yield until the next call, while the pools and the environment are being
    // replaced.
    ps1_w32(kSkipDrawWord, 1);
    ps1_w32(kPrimAreaMode, 0);
    Pool_reset_actor_pools(1);
    Fog_first_setup();
    Stage_reset_low_work();
    Scene_apply_environment(kTitleTextureTable, kTitleEnvironment);
    ps1_w32(kScratchKindTable20, kTitleKindTable);
    t.sub_state = 1;
  } else if (t.sub_state == 1) {
    ps1_w32(kSkipDrawWord, 0);
    t.object_step = 0;
    // Has to come before the fade is started, because object step 0 places nothing while a fade is
    // running.
    Title_step_scene_objects(work);
    Fade_start_task(2);
    // The fade is already under way, so the next state is entered at sub-state 1 instead of 0.
    set_state(t, kTitleStateScreen, 1);
  }
}
PC_R4_FN(Title_start_scene, PLACEHOLDER)

void Title_update_scene_frame() {
  // The switch and the restore are a pair: nothing between them may leave the function early.
  Stack_switch_scratchpad();
  Title_step_scene_objects(kTitleWorkAddr);
  Actor_step_pool_20();
  Camera_aim_at_target(kTitleCameraEye, kTitleCameraTarget);
  Stack_restore_scratchpad();
  Model_draw_jointed_pools();
  frame_splice_main_ot();
}
PC_R4_FN(Title_update_scene_frame, PLACEHOLDER)

void Title_step_scene_objects(Ps1Address work) {
  // The scene cycles on its own counter: step 0 places the objects, step 1 holds them for
  // kTitleObjectFrames calls, and step 2 waits until the next round is allowed.
  TitleWork& t = work_at(work);
  switch (t.object_step) {
    case 0:
      if (fade_running()) return;
      for (u32 i = 0; i < kTitleObjects; ++i) {
        const Ps1Address r = Pool_take_class20_actor();
        // Running out of actors is not an error: the scene goes on with those already placed.
        if (r == 0) break;
        ObjectHeader& h = ps1_rec<ObjectHeader>(r);
        h.flags = 1;
        h.kind = 0;
        h.subtype = static_cast<u8>(i);
        ps1_w8(r + 4, 0);
        ps1_w8(r + 5, 0);
        // The whole word is cleared first because the variant then fills only its first byte.
        ps1_w32(r + 12, 0);
        ps1_w8(r + 12, c_u8(t.scene_variant));
      }
      t.object_step = 1;
      t.object_timer = kTitleObjectFrames;
      break;
    case 1:
      t.object_timer = c_u16(t.object_timer - 1);
      if (t.object_timer != 0) return;
      func_8002EE90(2, kHoldFree);
      t.object_step = 2;
      // The variant runs from 0 to 8 and round again: 7 gives 8, 8 gives 0. The new value is used
      // when the objects are next placed.
      t.scene_variant = t.scene_variant > 7 ? 0 : c_u16(t.scene_variant + 1);
      break;
    case 2: {
      const TitleWork& now = title_work();
      const bool menu_shown =
          now.state == kTitleStateMenu || now.state == kTitleStateContinue || now.state == kTitleStateControls;
      // A new round starts only while the menu, continue or controls state is showing. In the
      // title screen state the scene stays at step 2.
      if (!fade_running() && menu_shown) t.object_step = 0;
      break;
    }
    default:
      break;
  }
}
PC_R4_FN(Title_step_scene_objects, PLACEHOLDER)

void Title_step_scene_hold(Ps1Address work) {
  TitleWork& t = work_at(work);
  switch (t.sub_state) {
    case 0:
      if (fade_running()) return;
      Fade_start_task(2);
      [[fallthrough]];
    // Entering at sub-state 1 sets up the same countdown without starting a second fade.
    case 1:
      Moji_work_stop_all();
      t.countdown = kTitleCountdown;
      Title_draw_backdrop();
      t.sub_state = 2;
      break;
    case 2:
      Title_draw_backdrop();
      if (!fade_running()) t.sub_state = 3;
      break;
    case 3: {
      Title_draw_backdrop();
      Title_draw_lower_quads();
      const i16 was = t.countdown;
      // The test uses the value before the decrement, so a countdown of 3 is seen as 3, 2, 1 and
      // the fade out starts on the third frame.
      t.countdown = c_s16(was - 1);
      if (was == 1) {
        Fade_start_task(10);
        t.sub_state = 4;
      }
      break;
    }
    case 4:
      Moji_work_stop_all();
      Title_draw_backdrop();
      // The backdrop is still drawn on this last frame, and the next state begins at its sub-state
      // 0.
      if (!fade_running()) set_state(t, c_u8(t.state + 1), 0);
      break;
    default:
      break;
  }
}
PC_R4_FN(Title_step_scene_hold, PLACEHOLDER)

void Title_toggle_stage(Ps1Address work) {
  TitleWork& t = work_at(work);
  const u8 was = t.stage_toggle;
  t.stage_toggle = was ^ 1;
  GameStateBlock& b = game_block();
  b.area = 0;
  b.start_flags = kStartTitleMode;
  // The toggle alternates the stage from call to call: a toggle of 0 gives stage 1 and becomes 1,
  // then 1 gives stage 7 and becomes 0.
  b.stage = was == 1 ? 7 : 1;
  hand_over_to_main_task();
}
PC_R4_FN(Title_toggle_stage, PLACEHOLDER)

namespace {

// The tab under the cursor moves, and on the mode tab the mode cycles through
// the modes the cleared games allow.
void title_menu_input(TitleWork& t) {
  GameStateBlock& b = game_block();
  const u16 p = pressed();
  // The buttons below are tested one after another, not as alternatives, so Down and Cross in one
  // frame move the cursor first and then confirm the new tab.
  const bool four_tabs = b.unk_18 != 0;
  auto mode_right = [&] {
    i32 m = b.mode + 1;
    // Past mode 2 the cycle returns to 0 when unk_1A is set and otherwise to 1, which leaves just
    // modes 1 and 2.
    if (m > 2) m = b.unk_1A != 0 ? 0 : 1;
    b.mode = c_u8(m);
    sound(129);
  };
  if ((p & kUp) && t.menu_tab > 0) {
    t.menu_tab = c_s8(t.menu_tab - 1);
    sound(129);
  }
  // The last tab is 3 with the mode tab shown and 2 without it, so the limit is one less than
  // that.
  if ((p & kDown) && t.menu_tab <= (four_tabs ? 2 : 1)) {
    t.menu_tab = c_s8(t.menu_tab + 1);
    sound(129);
  }
  if ((p & kLeft) && t.menu_tab == 3) {
    i32 m = b.mode - 1;
    // The mirror of mode_right: with unk_1A clear, going left from mode 1 gives 2, because 0 is
    // not offered.
    if (b.unk_1A == 0 ? m <= 0 : m < 0) m = 2;
    b.mode = c_u8(m);
    sound(129);
  }
  if ((p & kRight) && t.menu_tab == 3) mode_right();
  if (p & kCrossOrStart) {
    switch (t.menu_tab) {
      case 0:
        t.sub_state = 5;
        Fade_start_task(22);
        sound(166);
        break;
      case 1:
        set_state(t, kTitleStateContinue, 0);
        Fade_start_task(9);
        sound(167);
        break;
      case 2:
        set_state(t, kTitleStateControls, 0);
        Fade_start_task(9);
        sound(168);
        break;
      case 3:
        mode_right();
        break;
      default:
        break;
    }
  }
  // Tested last, so when it is pressed together with Cross its state change replaces the one made
  // above.
  if (p & kTriangle) {
    sound(131);
    t.cancel_mark = 1;
    set_state(t, kTitleStateScreen, 1);
  }
}

void draw_menu(const TitleWork& t) {
  Title_draw_backdrop();
  Title_menu_tabs_draw(t.menu_tab);
}

// Sub-state 0 of the continue and controls states: the menu stays on screen
// until the fade that led here is over.
bool wait_then_fade_in(TitleWork& t) {
  if (fade_running()) {
    draw_menu(t);
    return false;
  }
  Fade_start_task(1);
  return true;
}

}  // namespace

// Sub-state 0 waits out a running fade without drawing, 1 sets up, 2 waits for the fade-in, 3
// takes input and 5 starts the game. Other values just keep the menu drawn.
void Title_menu_step(Ps1Address work) {
  TitleWork& t = work_at(work);
  switch (t.sub_state) {
    case 0:
      if (fade_running()) return;
      Fade_start_task(1);
      [[fallthrough]];
    case 1: {
      Moji_work_stop_all();
      t.countdown = kTitleCountdown;
      GameStateBlock& b = game_block();
      b.stage = 0;
      b.area = 0;
      draw_menu(t);
      t.sub_state = 2;
      break;
    }
    case 2:
      draw_menu(t);
      if (!fade_running()) t.sub_state = 3;
      break;
    case 3:
      // Input comes before drawing, so a moved cursor shows in the same frame. The menu is drawn
      // once more even if the input has just left this state.
      title_menu_input(t);
      draw_menu(t);
      break;
    case 5:
      draw_menu(t);
      Moji_work_stop_all();
      // Cleared so that this start is not taken for a continue or for the title mode start of
      // Title_toggle_stage. The hand-over does not wait for the fade started with the choice.
      game_block().start_flags = 0;
      hand_over_to_main_task();
      break;
    default:
      draw_menu(t);
      break;
  }
}
PC_R4_FN(Title_menu_step, PLACEHOLDER)

void Title_continue_step(Ps1Address work) {
  TitleWork& t = work_at(work);
  switch (t.sub_state) {
    case 0:
      if (!wait_then_fade_in(t)) break;
      [[fallthrough]];
    case 1:
      Moji_work_stop_all();
      t.countdown = kTitleCountdown;
      t.sub_state = 2;
      break;
    case 2:
      // Both pad masks are emptied before the card screen runs, so buttons cannot act on it until
      // the fade-in is over.
      ps1_w16(kPad1HeldMask, 0);
      ps1_w16(kPad1PressedMask, 0);
      Card_screen_step(0);
      Title_update_scene_frame();
      if (!fade_running()) t.sub_state = 3;
      break;
    case 3:
      // A result of 0 stays in this sub-state and 1 moves on to sub-state 4. A larger one would
      // land in the default case, which only draws the menu backdrop.
      t.sub_state = c_u8(3 + Card_screen_step(0));
      Title_update_scene_frame();
      break;
    case 4:
      // The card screen is finished here. Start flags equal to kStartContinue lead into the game;
      // anything else fades back to the menu, whose sub-state 0 waits for that fade.
      if (game_block().start_flags == kStartContinue) {
        Fade_start_task(22);
        hand_over_to_main_task();
        break;
      }
      Fade_start_task(9);
      Title_update_scene_frame();
      set_state(t, kTitleStateMenu, 0);
      break;
    default:
      break;
  }
  Menu_draw_backdrop();
}
PC_R4_FN(Title_continue_step, PLACEHOLDER)

void Title_message_step(Ps1Address work) {
  TitleWork& t = work_at(work);
  switch (t.sub_state) {
    case 0:
      if (!wait_then_fade_in(t)) break;
      [[fallthrough]];
    case 1:
      // All windows are stopped first; done after the next call, this would close the message just
      // opened.
      Moji_work_stop_all();
      // Entry 39 of a table of 4-byte text addresses. kMessageBare tells the window code that the
      // address is the text itself, not a bank.
      func_8005382C(0, ps1_r32(kCardMessageTableAddr + 4 * 39), kMessageBare);
      t.sub_state = 2;
      t.countdown = kTitleCountdown;
      Title_update_scene_frame();
      break;
    case 2: {
      const bool chosen = (ps1_r32(kTextStatusWord) & TextStatus::kChosen) != 0;
      const bool start = (pressed() & kStart) != 0;
      if (chosen || start) {
        // Either an answer in the window or Start returns to the menu, but the sound is queued
        // here only when no answer was chosen.
        if (!chosen) sound(131);
        Fade_start_task(9);
        set_state(t, kTitleStateMenu, 0);
      }
      Title_update_scene_frame();
      break;
    }
    default:
      break;
  }
  Menu_draw_backdrop();
}
PC_R4_FN(Title_message_step, PLACEHOLDER)

void Title_reset_task_state(Ps1Address work) { set_state(work_at(work), 0, 0); }
PC_R4_FN(Title_reset_task_state, PLACEHOLDER)

void Title_advance_step_after_fade(Ps1Address work) {
  TitleWork& t = work_at(work);
  if (!fade_running()) t.sub_state = c_u8(t.sub_state + 1);
}
PC_R4_FN(Title_advance_step_after_fade, PLACEHOLDER)

void Title_advance_kind_after_fade(Ps1Address work) {
  TitleWork& t = work_at(work);
  // Unlike Title_advance_step_after_fade, this moves to the next state and starts it at sub-state
  // 0.
  if (!fade_running()) set_state(t, c_u8(t.state + 1), 0);
}
PC_R4_FN(Title_advance_kind_after_fade, PLACEHOLDER)

void Title_draw_backdrop() {
  const u32 t8 = title_tpage8(320), b8 = title_tpage8(576);
  const Ps1Address main_ot = ps1_r32(kScratchMainOt);
  mp::link(main_ot + 4 * 132, mp::textured_quad(32, 8, 287, 168, 0, 0, 255, 160, GetClut(0, 496), t8));
  const Ps1Address e7 = mp::buffer_entry(7), e6 = mp::buffer_entry(6);
  const u32 clut = GetClut(0, 498);
  mp::link(e7, mp::textured_quad(0, 0, 160, 160, 0, 0, 160, 160, clut, b8));
  // The right half shows the same 160 texels as the left half, mirrored: the texture coordinate
  // runs from 160 at the middle of the screen down to 0 at its edge.
  mp::link(e7, mp::textured_quad(160, 0, 320, 160, 160, 0, 0, 160, clut, b8));
  mp::Chain fade(e6);
  // Blend mode 2 subtracts the quad's colour from the picture. Black takes nothing away and white
  // takes everything, so rows 144 to 160 shade gradually into black. The mode has to reach the GPU
  // before the semi-transparent quad that uses it.
  fade.add(mp::draw_mode(GetTPage(0, 2, 0, 0)));
  fade.add(mp::shaded_quad(0x3A, 0, 144, 320, 160, 0, rgb(255, 255, 255)));
  mp::link(e7, mp::shaded_quad(0x38, 0, 162, 320, 240, 0, rgb(192, 255, 224)));
  // Comes last because it splices the main ordering table into the frame, and the first quad above
  // was linked into that table.
  Title_update_scene_frame();
}
PC_R4_FN(Title_draw_backdrop, PLACEHOLDER)

void Title_draw_lower_quads() {
  const u32 tpage = title_tpage4(), clut = GetClut(0, 497);
  const Ps1Address e2 = mp::buffer_entry(2);
  mp::link(e2, mp::textured_quad(56, 176, 56 + 208, 176 + 16, 0, 160, 208, 176, clut, tpage));
  // The strip is 256 pixels wide but its texture coordinate stops at 255, the largest value a byte
  // can hold.
  mp::link(e2, mp::textured_quad(32, 208, 32 + 256, 208 + 24, 0, 176, 255, 200, clut, tpage));
}
PC_R4_FN(Title_draw_lower_quads, PLACEHOLDER)

void Title_menu_tabs_draw(i32 tab) {
  struct Quad {
    i32 x0, y0, x1, y1, u0, v0, u1, v1;
  };
  static constexpr Quad kTabs[3] = {{104, 148, 216, 164, 0, 200, 112, 216},
                                    {104, 164, 216, 180, 112, 200, 224, 216},
                                    {120, 180, 200, 196, 0, 216, 80, 232}};
  static constexpr Quad kModes[3] = {{132, 196, 188, 212, 80, 216, 136, 232},
                                     {120, 196, 200, 212, 136, 216, 216, 232},
                                     {132, 196, 188, 212, 0, 232, 56, 248}};
  const u32 tpage = title_tpage4();
  const Ps1Address e2 = mp::buffer_entry(2);
  mp::Chain chain(e2);
  const GameStateBlock& b = game_block();
  const bool four = b.unk_18 != 0;
  // The panel is 16 pixels taller when the mode row is shown beneath the three tabs.
  chain.add(mp::flat_quad(0x2A, 96, 144, 224, four ? 216 : 200, 0));
  for (i32 i = 0; i < 3; ++i) {
    const Quad& q = kTabs[i];
    // The tabs are 4-bit pictures with palettes of 16 colours side by side in row 497, so the
    // selected tab changes only its palette, from x 16 to x 32.
    chain.add(mp::textured_quad(q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, GetClut(i == tab ? 32 : 16, 497),
                                tpage));
  }
  // MENDED: the mode byte comes from a save; past 2 it indexed past the three
  // mode quads, and then no quad is drawn.
  if (four && b.mode <= 2) {
    const Quad& q = kModes[b.mode];
    // Each mode has two palettes, the lower one for when its tab is selected: mode 1 uses x 96, or
    // 80 under the cursor.
    const i32 px = 64 + 32 * b.mode - (tab == 3 ? 16 : 0);
    chain.add(mp::textured_quad(q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, GetClut(px, 497), tpage));
  }
}
PC_R4_FN(Title_menu_tabs_draw, PLACEHOLDER)

void Menu_draw_backdrop() {
  // The pattern slides diagonally by 0 to 63 pixels and then jumps back by one whole tile, which
  // cannot be seen because all tiles are alike. Starting at -64 with 7 columns and 5 rows keeps a
  // 320 x 240 screen covered at both ends of the slide.
  const i32 s = frame_counter() & 63;
  mp::Chain chain(mp::buffer_entry(7));
  // Sprites carry no texture page of their own, so the page has to be set ahead of them.
  chain.add(mp::draw_mode(13));
  for (i32 row = 0; row < 5; ++row)
    for (i32 col = 0; col < 7; ++col)
      chain.add(mp::sprite(-64 + 64 * col + s, -64 + 64 * row + s, 64, 64, 0xC0, 0x88, 0x3E77));
}
PC_R4_FN(Menu_draw_backdrop, PLACEHOLDER)

namespace {

// MENDED: the console brought the offset into range by repeated subtraction
// or addition of the span: a negative size never got there and looped for
// ever, and a size of 1,024 cells or more overflowed the span. A size of 0 or
// less is left unwrapped like 0; larger sizes are bounded to 1,023 cells.
i32 wrap_offset(i32 offset, i16 cells) {
  if (cells <= 0) return offset;
  // Offsets are 16.16 pixels and a cell is 32 pixels. With 4 cells the span is 128 pixels, so an
  // offset of -1 pixel becomes 127. At 1,023 cells the span still fits in 32 signed bits.
  const i64 span = static_cast<i64>(cells > 1023 ? 1023 : cells) * 32 * 65536;
  i64 r = static_cast<i64>(offset) % span;
  if (r < 0) r += span;
  return static_cast<i32>(r);
}

}  // namespace

void Title_wrap_background_scroll(Ps1Address layer) {
  BackdropLayer& l = ps1_rec<BackdropLayer>(layer);
  // A layer of kind 0 keeps its horizontal offset unwrapped; the vertical one is wrapped for every
  // kind.
  if (l.kind != 0) l.scroll_x = wrap_offset(l.scroll_x, l.width);
  l.scroll_y = wrap_offset(l.scroll_y, l.height);
  // The whole-pixel copies are taken after the wrap, so they match the stored offsets. The
  // arithmetic shift rounds down, making -0.5 pixel -1.
  l.int_x = c_s16(c_sra(l.scroll_x, 16));
  l.int_y = c_s16(c_sra(l.scroll_y, 16));
}
PC_R4_FN(Title_wrap_background_scroll, PLACEHOLDER)
