// The support overlay's state machine: its states, the talk's menus, the
// weapon change and enhancement, item development, the car and the save talk.
#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/core/support_screen.h"
#include "game/render/render.h"

namespace {

// kCrossStart joins two button bits; the tests are for non-zero, so either button confirms.
constexpr u16 kUp = 0x0010, kDown = 0x0040, kTriangle = 0x1000, kCrossStart = 0x4008;
constexpr u32 kOwnedWeaponBase = 1216, kItemBase = 1280, kDevelopResultBase = 756, kCarFlagBase = 792;
constexpr u16 kPlaceAirfield = 0x0B13, kPlaceHangar = 0x061B;
constexpr i16 kTalkClip = 8;

u8 rb(Ps1Address a) { return ps1_r8(a); }
void wb(Ps1Address a, u32 v) { ps1_w8(a, c_u8(static_cast<i32>(v))); }
i16 rh(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
void wh(Ps1Address a, i32 v) { ps1_w16(a, c_u16(v)); }
i32 rw(Ps1Address a) { return static_cast<i32>(ps1_r32(a)); }
void ww(Ps1Address a, i32 v) { ps1_w32(a, static_cast<u32>(v)); }

u8 step() { return rb(kSupStep); }
u8 sub_step() { return rb(kSupSubStep); }
u8 sub_sub() { return rb(kSupSubSubStep); }
void set_step(u32 v) { wb(kSupStep, v); }
void set_sub(u32 v) { wb(kSupSubStep, v); }
void set_sub_sub(u32 v) { wb(kSupSubSubStep, v); }
void next_step() { set_step(step() + 1u); }
void next_sub_sub() { set_sub_sub(sub_sub() + 1u); }
// State, step, sub-step and sub-sub-step written as one word.
void state_word(u32 w) { ps1_w32(kSupState, w); }

u16 pressed() { return ps1_r16(kPad1PressedMask); }
u16 held() { return ps1_r16(kPad1HeldMask); }
u32 text_status() { return ps1_r32(kTextStatusWord); }
// The windows end once no message window is active; the answer is then the low byte.
bool windows_end() { return (text_status() & TextStatus::kAnyOpen) == 0; }
// Meaningful once windows_end() holds; the callers test that, or that the asking window has
// closed, before they use it.
i32 answer() { return static_cast<i32>(text_status() & TextStatus::kAnswer); }
bool window_open(u32 n) { return (text_status() & TextStatus::open_bit(n)) != 0; }
void message(i32 window, i32 n) { func_8005382C(window, kSupportBankAddr, n); }
// Leaves a request that Support_model_b_animate picks up and clears. The talk draws after its
// step, so the clip starts in the same frame.
void talk_clip() { wh(kSupClipRequest, kTalkClip); }
void sound(i32 id) { Sound_queue_command(id, 1, 0); }

u16 place() { return ps1_r16(kGameStateBlockAddr + 0x50); }
u32 stage_start_index() { return rb(kSupStartIndex + static_cast<u32>(game_block().stage)); }

i32 line() { return rw(kSupLine); }
u32 line_slot(i32 l) { return rb(c_add(kSupLineSlots, l)); }
bool weapon_owned(u32 slot) { return Sce_flag_test(kOwnedWeaponBase + slot) != 0; }
// Eight bytes per slot, with one level byte per stat row at the front. It takes a slot, not a list
// line.
Ps1Address weapon_slot(u32 slot) { return kPlayerRecordAddr + 0x4F4 + 8 * slot; }

// MENDED: a save can hold a level past the four entries of a price or gauge
// row; the console read the next row's entries (or the next line's). Levels
// past the row read its last entry; the level itself still grows as the
// console let it.
u32 row_level(u32 level) { return level < kWeaponLevels ? level : kWeaponLevels - 1; }
i32 enhance_price(i32 l, i32 row) {
  const u32 level = row_level(rb(weapon_slot(line_slot(l)) + static_cast<u32>(row)));
  return 10 * ps1_r16(kWeaponPriceTable + 40 * static_cast<u32>(l) + 8 * static_cast<u32>(row) + 2 * level);
}

// Glides: the start is the current view, the end the given one; 16 frames.
void glide_to(i32 x, i32 y, i32 z, i32 distance, i32 yaw, i32 pitch) {
  // The start is copied from the live view, so a glide begun at any moment leaves from where the
  // camera stands. Of the 16 bytes, Support_interpolate_view mixes the first three words.
  std::memcpy(ps1_to_host(kSupGlideStartPoint), ps1_to_host(kSupTarget), 16);
  std::memcpy(ps1_to_host(kSupGlideStartView), ps1_to_host(kSupView), 12);
  ww(kSupGlideEndPoint, x);
  ww(kSupGlideEndPoint + 4, y);
  ww(kSupGlideEndPoint + 8, z);
  ww(kSupGlideEndView, distance);
  ww(kSupGlideEndView + 4, yaw);
  ww(kSupGlideEndView + 8, pitch);
  // The weapon list uses this same counter for its slide, so a camera glide and a list move cannot
  // run independently.
  wh(kSupGlide, 16);
}
i32 view_yaw() { return rw(kSupView + 4); }
i32 view_pitch() { return rw(kSupView + 8); }
i16 model_x(Ps1Address m) { return rh(m + 0x14); }
i16 model_y(Ps1Address m) { return rh(m + 0x16); }
i16 model_z(Ps1Address m) { return rh(m + 0x18); }
void glide_to_b(i32 dx, i32 distance) {
  // Aims 118 units above the model's origin (y grows downward) and keeps the present yaw and
  // pitch, so only the target and the distance change.
  glide_to(model_x(kSupModelB) + dx, model_y(kSupModelB) - 118, model_z(kSupModelB), distance, view_yaw(), view_pitch());
}
// The same view that Support_open_step sets at the start.
void glide_home() { glide_to(64, -150, 0, 384, 0, 128); }
// One frame of a glide; true once it has ended.
bool glide() {
  // Counts down before mixing, so the first frame already moves and the last one, at 0, lands
  // exactly on the end view. A glide must have been started: from 0 the counter would go to -1 and
  // the end test would not be met.
  wh(kSupGlide, c_sub(rh(kSupGlide), 1));
  support::Support_interpolate_view();
  return rh(kSupGlide) == 0;
}
void turn_b(i32 by) { wh(kSupModelB + 86, c_add(rh(kSupModelB + 86), by)); }

// The change and the enhancement share their opening: glide to the
// character, set the list up, slide it in.
bool list_opening() {
  switch (sub_sub()) {
    case 0:
      glide_to_b(-64, 224);
      next_sub_sub();
      return false;
    case 1:
      if (glide()) next_sub_sub();
      // Sixteen frames of 36 turn the character by 576 units, where 4096 is a full circle.
      turn_b(36);
      return false;
    case 2:
      std::memset(ps1_to_host(kSupWeaponAngles), 0, 6);
      // The panel starts 208 to the left and step 3 adds 13 a frame, so it arrives after 16
      // frames. In the same 16 frames the carousel's x and z scales grow from 0 to 4096, which is
      // 1.0.
      wh(kSupPanelX, -208);
      wh(kSupPanelY, 8);
      ww(kSupCarouselScale, 0);
      ww(kSupCarouselScale + 4, 4096);
      ww(kSupCarouselScale + 8, 0);
      for (u32 i = 0; i < 3; ++i) ww(kSupWeaponScale + 4 * i, 256);
      support::Support_build_weapon_list();
      // Has to follow the build, which resets this counter to 0.
      wh(kSupGlide, 16);
      next_sub_sub();
      return false;
    case 3:
      ww(kSupCarouselScale, c_add(rw(kSupCarouselScale), 256));
      ww(kSupCarouselScale + 8, c_add(rw(kSupCarouselScale + 8), 256));
      wh(kSupPanelX, c_add(rh(kSupPanelX), 13));
      return rh(kSupPanelX) >= 0;
    default:
      return false;
  }
}
// The way back from the list: glide to the character, turning it back.
bool list_closing_glide() {
  const bool done = glide();
  turn_b(-36);
  return done;
}

// The change and the enhancement are one page over the weapon list: steps 0-3
// open it (`opened` once it is in), the page's own steps follow, three steps
// from `close` glide back (after `closing`) and return to the weapons menu,
// and from step 3 on the list is drawn by the page's frame routine.
struct WeaponListPage {
  // First of the three closing steps. The page's own steps must lie between 4 and close - 1, since
  // the numbers from close on are taken.
  u32 close;
  // Runs once the panel is in. It must advance the sub-sub-step, or the opening's last step would
  // run again.
  void (*opened)();
  void (*step)(u32 step);
  // May be null when the page has nothing to put away.
  void (*closing)();
  void (*frame)();
};
void weapon_list_page(const WeaponListPage& p) {
  // Read once, so a step set during this call takes effect on the next. The drawing test at the
  // end reads it afresh: the list appears in the very frame it is built, and is left out once the
  // return to the menu has cleared the step.
  const u32 s = sub_sub();
  if (s < 3) {
    list_opening();
  } else if (s == 3) {
    if (list_opening()) p.opened();
  } else if (s == p.close) {
    if (p.closing) p.closing();
    // The list drawing counts the shared counter down as well. From 16 it stands at 15 after this
    // frame, then loses two a frame, one here and one in the drawing, and reaches 0 inside glide()
    // on the eighth frame.
    glide_to_b(0, 256);
    next_sub_sub();
  } else if (s == p.close + 1) {
    if (list_closing_glide()) next_sub_sub();
  } else if (s == p.close + 2) {
    // State 3, step 5: the weapons menu, from its first sub-step.
    state_word(0x0503);
  } else {
    p.step(s);
  }
  if (sub_sub() >= 3) p.frame();
}

// The list cursor: the part shared by the change and the enhancement.
// Returns true when the cursor landed on an owned line by a move.
bool cursor_move() {
  // Reads held buttons, so keeping one down goes on moving once each slide has ended. With both
  // down, the second test wins.
  if (held() & kUp) wh(kSupMove, -1);
  if (held() & kDown) wh(kSupMove, 1);
  const i16 move = rh(kSupMove);
  i32 l = c_add(line(), move);
  // The 13 lines form a ring, so 12 and 0 are neighbours.
  if (l > 12) l = 0;
  if (l < 0) l = 12;
  ww(kSupLine, l);
  if (!weapon_owned(line_slot(l))) {
    wh(kSupGlide, 16 * move);
    return false;
  }
  if (move == 0) return false;
  // The sign carries the direction: 16 slides the list one way, -16 the other.
  wh(kSupGlide, 16 * move);
  wh(kSupMove, 0);
  // Ends the move and closes the old line's text; the caller opens the new one when it gets true.
  Moji_stop_slot(0);
  return true;
}

}  // namespace

namespace support {

void Support_init() {
  Memory_range_zero(kSupportWorkFirst, kSupportWorkLast);
  Memory_range_zero(kSupportCarouselFirst, kSupportCarouselLast);
}
PC_R4_OVL(support, Support_init, 0x801D8130)

i32 Support_step_screen() {
  game_table_fn<void()>(kSupStateTable, rb(kSupState), "support state table")();
  // Read after the handler has run, so a result set in this call is returned by this call.
  return rh(kSupResult);
}
PC_R4_OVL(support, Support_step_screen, 0x801D816C)

void Support_open_step() {
  if (step() == 0) {
    ww(kSupModelA, 0x00112003);
    ww(kSupModelA + 4, 0x30000);
    // Byte 8 picks the model's handler, and 0 selects the init entry, so both models are placed
    // when the view is first drawn.
    wb(kSupModelA + 8, 0);
    ww(kSupModelB, 0x00052003);
    ww(kSupModelB + 4, 0x30000);
    wb(kSupModelB + 8, 0);
    ww(kSupTarget, 64);
    ww(kSupTarget + 4, -150);
    ww(kSupTarget + 8, 0);
    ww(kSupView, 384);
    ww(kSupView + 4, 0);
    ww(kSupView + 8, 128);
    Support_set_player_start(static_cast<i32>(stage_start_index()));
    Sound_key_off_voices_15_to_23();
    set_step(1);
    return;
  }
  // Stays in this step until the mixer fade byte is 0; the main state and its sound start together
  // after that.
  if (ps1_r8(kMixerFadeByte) != 0) return;
  state_word(1);
  sound(43);
}
PC_R4_OVL(support, Support_open_step, PLACEHOLDER)

void Support_main_menu_step() {
  if (step() == 0) {
    // Flag 36 is used up here: it is cleared first, so state 5 is entered once and the usual menu
    // comes up next time.
    if (Sce_flag_test(36)) {
      Sce_flag_clear(36);
      state_word(5);
      return;
    }
    message(0, 1);
    set_step(1);
    return;
  }
  // QUIRK: the answer is not bounded; a larger one reads the model handlers as a state word.
  if (windows_end()) state_word(ps1_r32(kSupStateTable + 4 * static_cast<u32>(7 + answer())));
}
PC_R4_OVL(support, Support_main_menu_step, PLACEHOLDER)

void Support_leave() {
  if (step() == 0) {
    message(0, 28);
    set_step(1);
    return;
  }
  if (windows_end()) wh(kSupResult, 1);
}
PC_R4_OVL(support, Support_leave, PLACEHOLDER)

void Support_wait_text_set_result() {
  // Sign-extended, so a stored byte of 0xFF gives -1.
  if (windows_end()) wh(kSupResult, static_cast<i8>(rb(kSupResultByte)));
}
PC_R4_OVL(support, Support_wait_text_set_result, PLACEHOLDER)

void Support_pirell_splash_mine_step() {
  if (step() == 0) {
    message(0, 30);
    set_step(1);
    return;
  }
  if (!windows_end()) return;
  Support_set_player_start(8);
  const Ps1Address p = kPlayerRecordAddr;
  wb(p + 0x170, 11);
  // 0x172 is the selected slot, the same byte the weapon list opens on and the weapon change
  // writes. The sound sync and the refill come after the bytes are set.
  wb(p + 0x172, 11);
  wb(p + 0x171, 1);
  wb(p + 0x173, 1);
  wb(p + 0x44E, 1);
  wb(p + 0x44F, 1);
  Stage_sync_player_sounds();
  Player_refill_selected_weapon();
  state_word(2);
}
PC_R4_OVL(support, Support_pirell_splash_mine_step, PLACEHOLDER)

void Support_pirell_talk_step() {
  switch (step()) {
    case 0:
      glide_to_b(0, 256);
      set_step(1);
      break;
    case 1:
    case 10:
      // Step 1 leads on to the talk and step 10 to the return to the main menu, so both glides
      // share this code.
      if (glide()) next_step();
      break;
    case 2:
      message(0, 5);
      talk_clip();
      set_step(3);
      break;
    case 3:
      if (windows_end()) set_step(static_cast<u32>(answer() + 4));
      // Answers 0 to 4 become steps 4 to 8: talk, weapons, items, car, and the way out.
      break;
    case 4: Support_pirell_menu_talk(); break;
    case 5: Support_pirell_weapons_menu(); break;
    case 6: Support_pirell_item_menu(); break;
    case 7:
      // At this place the car menu is passed over and the talk goes straight to its way out.
      if (place() == kPlaceAirfield)
        set_step(9);
      else
        Support_pirell_car_menu();
      break;
    case 8: set_step(9); break;
    case 9:
      glide_home();
      set_step(10);
      break;
    case 11: state_word(1); break;
    default: next_step(); break;
  }
  // Support_pirell_car_leave sets -1 after it has entered the area again; the models and the view
  // are then not drawn any more.
  if (rh(kSupResult) >= 0) Support_draw_frame();
}
PC_R4_OVL(support, Support_pirell_talk_step, PLACEHOLDER)

void Support_data_talk_step() {
  switch (step()) {
    case 0:
      // The yaw of -336 equals the turn Support_model_a_init gives this model.
      glide_to(model_x(kSupModelA), -150, model_z(kSupModelA), 256, -336, -32);
      set_step(1);
      break;
    case 1:
    case 10:
      if (glide()) next_step();
      break;
    case 2:
      message(0, 143);
      set_step(3);
      break;
    case 3:
      if (!windows_end()) break;
      // Answer 1 saves and answer 3 leaves; other answers put the question again.
      set_step(answer() == 1 ? 4 : answer() == 3 ? 9 : 2);
      break;
    case 4: Support_data_save_step(); break;
    case 9:
      glide_home();
      set_step(10);
      break;
    case 11: state_word(1); break;
    default: next_step(); break;
  }
  Support_draw_frame();
}
PC_R4_OVL(support, Support_data_talk_step, PLACEHOLDER)

void Support_data_save_step() {
  // Called again each frame until it returns 1. The text is then stopped, because step 2 opens the
  // question anew.
  if (Card_screen_step(1) != 1) return;
  Moji_work_stop_all();
  set_step(2);
}
PC_R4_OVL(support, Support_data_save_step, PLACEHOLDER)

void Support_pirell_menu_talk() {
  if (sub_step() == 0) {
    message(0, 10);
    talk_clip();
    set_sub(1);
    return;
  }
  // State 3, step 2: the question is asked again without repeating the opening glide, which
  // belongs to steps 0 and 1.
  if (windows_end()) state_word(0x0203);
}
PC_R4_OVL(support, Support_pirell_menu_talk, PLACEHOLDER)

void Support_pirell_weapons_menu() {
  switch (sub_step()) {
    case 0:
      message(0, 15);
      message(1, 16);
      talk_clip();
      set_sub(1);
      break;
    case 1:
      if (windows_end()) set_sub(static_cast<u32>(answer() + 2));
      // Answer 0 goes to the change, 1 to the enhancement, 2 back to the talk's question. Two
      // windows are open here, and both must have ended.
      break;
    case 2: Support_pirell_change_weapon(); break;
    case 3: Support_pirell_enhance_weapon(); break;
    case 4: state_word(0x0203); break;
    default: break;
  }
}
PC_R4_OVL(support, Support_pirell_weapons_menu, PLACEHOLDER)

void Support_pirell_change_weapon() {
  // Step 4 browses, step 6 waits for the confirming text, and 7 starts the closing. The cursor
  // reports through kSupMenuResult: 0 still browsing, 1 chosen, 2 cancelled.
  static constexpr WeaponListPage kPage{
      7,
      [] {
        message(0, 100);
        talk_clip();
        wh(kSupMenuResult, 0);
        next_sub_sub();
      },
      [](u32 step) {
        switch (step) {
          case 4:
            if (Cd_is_busy()) break;
            // The cursor runs last in this chain, so its result is acted on in the following
            // frame.
            if (rh(kSupMenuResult) == 1)
              set_sub_sub(6);
            else if (rh(kSupMenuResult) == 2)
              set_sub_sub(7);
            else if (rh(kSupGlide) == 0)
              Support_pirell_change_weapon_cursor();
            break;
          case 6:
            if (windows_end()) set_sub_sub(7);
            break;
          default: break;
        }
      },
      nullptr, Support_weapon_list_frame};
  weapon_list_page(kPage);
}
PC_R4_OVL(support, Support_pirell_change_weapon, PLACEHOLDER)

void Support_pirell_change_weapon_cursor() {
  if (rh(kSupGlide) != 0) return;
  if (cursor_move()) {
    // The name table has two bytes per line, and the first is the message number.
    message(0, rb(kSupLineNames + 2 * static_cast<u32>(line())));
    std::memset(ps1_to_host(kSupWeaponAngles), 0, 6);
  }
  if (pressed() & kTriangle) {
    Moji_stop_slot(0);
    wh(kSupMenuResult, 2);
  } else if (pressed() & kCrossStart) {
    Moji_stop_slot(0);
    message(0, 101);
    sound(136);
    talk_clip();
    wh(kSupMenuResult, 1);
    const Ps1Address p = kPlayerRecordAddr;
    // Stores the slot, not the list line. The refill after it works on the selected weapon, so the
    // order matters.
    wb(p + 0x172, line_slot(line()));
    Player_refill_selected_weapon();
    // Only with this signed byte above 0 is the choice also copied to 0x170 and the sounds synced;
    // otherwise just the selection changes. Slot 0 gives 0 in 0x44F.
    if (static_cast<i8>(rb(p + 0x44E)) > 0) {
      func_8002EE90(8, 128);
      wb(p + 0x170, rb(p + 0x172));
      wb(p + 0x44F, rb(p + 0x172) > 0 ? 1 : 0);
      Stage_sync_player_sounds();
    }
  }
}
PC_R4_OVL(support, Support_pirell_change_weapon_cursor, PLACEHOLDER)

void Support_pirell_enhance_weapon() {
  // Step 4 browses and step 5 chooses a stat. From there 6 waits out the refusal, while 7 takes
  // the yes or no, 8 buys and 9 waits out the text; 6 and 9 lead back to 5. Step 10 starts the
  // closing.
  static constexpr WeaponListPage kPage{
      10,
      [] {
        Moji_set_text_param(line());
        message(0, 131);
        message(1, 130);
        talk_clip();
        wh(kSupMenuResult, 0);
        next_sub_sub();
      },
      [](u32 step) {
        switch (step) {
          case 4:
            // Opened once: the window keeps the help text while the list is browsed.
            if (!window_open(3)) message(3, 2);
            if (rh(kSupGlide) == 0) Support_pirell_enhance_weapon_cursor();
            if (rh(kSupMenuResult) == 1) {
              message(1, 132);
              wh(kSupStatRow, 0);
              // Makes the first call of the choice open the row's text and price even though the
              // row has not moved.
              wb(kSupFirstFrame, 1);
              wh(kSupMenuResult, 0);  // the stat choice gives its own results
              set_sub_sub(5);
            } else if (rh(kSupMenuResult) == 2) {
              set_sub_sub(10);
            }
            break;
          case 5:
            Support_pirell_enhance_choice();
            if (rh(kSupMenuResult) == 2) {
              message(0, 131);
              message(1, 130);
              wh(kSupMenuResult, 0);
              set_sub_sub(4);
            } else if (rh(kSupMenuResult) == 3 || rh(kSupMenuResult) == 1) {
              Moji_stop_slot(1);
              // Result 3 means the purchase question is open, result 1 that the money does not
              // suffice.
              set_sub_sub(rh(kSupMenuResult) == 3 ? 7 : 6);
              wh(kSupMenuResult, 0);
            }
            break;
          case 6:
          case 9:
            if (window_open(0)) break;
            message(1, 132);
            // Forces text and price to be set again; after a purchase the row's level, and with it
            // the price, may differ.
            wb(kSupFirstFrame, 1);
            set_sub_sub(5);
            break;
          case 7:
            if (window_open(0)) break;
            if (answer() == 0) {
              set_sub_sub(8);
            } else {
              message(1, 132);
              set_sub_sub(5);
            }
            break;
          case 8: {
            // The stat row is the byte offset inside the slot's levels, so row 2 raises the third
            // byte.
            const Ps1Address level = weapon_slot(line_slot(line())) + static_cast<u32>(rh(kSupStatRow));
            wb(level, rb(level) + 1u);
            // Pays the price kept when the question was asked. Working it out here would use the
            // level just raised and charge for the next one.
            Game_krenn_add(c_neg(rw(kSupPrice)), 0, 0);
            Player_refill_selected_weapon();
            message(0, 135);
            sound(137);
            set_sub_sub(9);
            break;
          }
          default: break;
        }
      },
      [] { Moji_stop_slot(3); }, Support_weapon_list_frame_2};
  weapon_list_page(kPage);
}
PC_R4_OVL(support, Support_pirell_enhance_weapon, PLACEHOLDER)

void Support_pirell_enhance_weapon_cursor() {
  if (cursor_move()) {
    Moji_set_text_param(line());
    message(0, 131);
    std::memset(ps1_to_host(kSupWeaponAngles), 0, 6);
  }
  if (pressed() & kTriangle) {
    Moji_stop_slot(0);
    Moji_stop_slot(1);
    wh(kSupMenuResult, 2);
  } else if (pressed() & kCrossStart) {
    Moji_stop_slot(0);
    // The stat choice opens on row 0, so that row's price is shown from the start.
    ww(kSupPrice, enhance_price(line(), 0));
    Moji_set_price(rw(kSupPrice));
    message(0, 153);
    wh(kSupMenuResult, 1);
  }
}
PC_R4_OVL(support, Support_pirell_enhance_weapon_cursor, PLACEHOLDER)

void Support_pirell_enhance_choice() {
  const bool first = rb(kSupFirstFrame) != 0;
  bool moved = false;
  if (!first) {
    i32 row = rh(kSupStatRow);
    // Rows 0 to 4 wrap: up from 0 goes to 4, and down from 4 goes to 0.
    if (pressed() & kUp) row = row == 0 ? 4 : row - 1, moved = true;
    if (pressed() & kDown) row = row == 4 ? 0 : row + 1, moved = true;
    wh(kSupStatRow, row);
  }
  const i32 row = rh(kSupStatRow), l = line();
  // Worked out on each call from the present row and level, so the amount tested below belongs to
  // the row shown.
  const i32 price = enhance_price(l, row);
  if (first || moved) {
    wb(kSupFirstFrame, 0);
    Moji_stop_slot(0);
    Moji_set_price(price);
    // The -1 entries are never used as message numbers: rows 1 and 4 take theirs from tables with
    // one byte per line.
    static constexpr i32 kRowMessages[5] = {153, -1, 156, 157, -1};
    const i32 m = row == 1   ? rb(c_add(kSupRow1Messages, l))
                  : row == 4 ? rb(c_add(kSupRow4Messages, l))
                             : kRowMessages[row];
    message(0, m);
  }
  if (pressed() & kTriangle) {
    // The page sees result 2 in the same call and sets step 4 over this one.
    next_sub_sub();
    wh(kSupMenuResult, 2);
    Moji_stop_slot(0);
    return;
  }
  // A confirming press counts only while the text status has its kVariant bit set; otherwise it is
  // ignored.
  if ((text_status() & TextStatus::kVariant) && (pressed() & kCrossStart)) {
    Moji_stop_slot(0);
    // Amounts are signed changes, so a cost is passed as a negative number, as it is to
    // Game_krenn_add.
    if (Game_krenn_cannot_pay(c_neg(price))) {
      message(0, 133);
      wh(kSupMenuResult, 1);
    } else {
      // Kept for step 8, which pays this amount after the answer.
      ww(kSupPrice, price);
      message(0, 134);
      wh(kSupMenuResult, 3);
    }
    talk_clip();
  }
}
PC_R4_OVL(support, Support_pirell_enhance_choice, PLACEHOLDER)

void Support_pirell_item_menu() {
  switch (sub_step()) {
    case 0:
      message(0, 20);
      talk_clip();
      set_sub(1);
      break;
    case 1:
      // Answer 0 starts the development, and answer 1 returns to the talk's question.
      if (windows_end()) set_sub(static_cast<u32>(answer() + 2));
      break;
    case 2: Support_pirell_item_ok(); break;
    case 3: state_word(0x0203); break;
    default: break;
  }
}
PC_R4_OVL(support, Support_pirell_item_menu, PLACEHOLDER)

void Support_pirell_item_ok() {
  // Taken before the switch, so it describes the fade as it stood before this call started one.
  const bool fade = ps1_r16(kFadeBusyWord) != 0;
  switch (sub_sub()) {
    case 0:
      Fade_start_task(9);
      next_sub_sub();
      break;
    case 1:
      if (fade) break;
      wb(kSupDevelopTimer, 60);
      next_sub_sub();
      break;
    case 2:
      // Set to 60, the timer reaches 0 on the sixtieth call of this step.
      wb(kSupDevelopTimer, rb(kSupDevelopTimer) - 1u);
      if (rb(kSupDevelopTimer) == 0) next_sub_sub();
      break;
    case 3:
      // Runs once, between the two fade tasks. The outcome is stored because the text that depends
      // on it opens two steps later.
      wb(kSupDevelopOutcome, static_cast<u32>(Support_develop_items()));
      Fade_start_task(1);
      next_sub_sub();
      break;
    case 4:
      if (!fade) next_sub_sub();
      break;
    case 5:
      message(0, rb(kSupDevelopOutcome) ? 21 : 23);
      talk_clip();
      next_sub_sub();
      break;
    case 6:
      if (windows_end()) next_sub_sub();
      break;
    case 7: state_word(0x0203); break;
    default: break;
  }
}
PC_R4_OVL(support, Support_pirell_item_ok, PLACEHOLDER)

i32 Support_develop_items() {
  bool any = false;
  for (u32 e = 0;; ++e) {
    const Ps1Address at = kSupDevelopTable + 8 * e;
    const u8 first = rb(at), second = rb(at + 1), third = rb(at + 2);
    // A first byte of 255 ends the table. Entries are eight bytes: up to three item numbers, with
    // 255 for an unused second or third, and the result word at offset 4.
    if (first == 255) break;
    const u32 result = ps1_r32(at + 4);
    const auto has = [](u8 item) { return Sce_flag_test(kItemBase + item) != 0; };
    // The third item is looked at first, so an entry that has a third must also have a second; all
    // its items must be owned.
    if (third != 255) {
      if (!has(first) || !has(second) || !has(third)) continue;
    } else if (second != 255) {
      if (!has(first) || !has(second)) continue;
    } else if (!has(first)) {
      continue;
    }
    // MENDED: 756 + a large result wrapped or ran past the story flags; the
    // entry is refused before any item is taken.
    if (result >= kStoryFlagCount - kDevelopResultBase)
      ps1_fatal("support develop table entry %u: result %u names no story flag (756 + result is 2,048 or more)", e,
                result);
    if (third != 255) {
      Sce_flag_clear(kItemBase + third);
      Sce_flag_clear(kItemBase + second);
    } else if (second != 255) {
      Sce_flag_clear(kItemBase + second);
    }
    // The items are used up at once, so a later entry that needs one of them no longer matches in
    // this pass. Order in the table therefore decides which development wins.
    Sce_flag_clear(kItemBase + first);
    func_8001DA8C(kDevelopResultBase + result);
    any = true;
  }
  sound(any ? 138 : 139);
  // Tells the caller whether at least one entry matched, however many did.
  return any ? 1 : 0;
}
PC_R4_OVL(support, Support_develop_items, PLACEHOLDER)

void Support_pirell_car_menu() {
  GameStateBlock& b = game_block();
  switch (sub_step()) {
    case 0:
      func_8001DA8C(kCarFlagBase);
      func_8001DA8C(kCarFlagBase + 1);
      func_8001DA8C(kCarFlagBase + 2);
      // While the question is open, the flag of the present stage's start index is cleared; the
      // next sub-step calls func_8001DA8C on it again as soon as the answer is there.
      Sce_flag_clear(kCarFlagBase + stage_start_index());
      message(0, 25);
      talk_clip();
      set_sub(1);
      break;
    case 1:
      if (!windows_end()) break;
      func_8001DA8C(kCarFlagBase + stage_start_index());
      // Keeps the answer for the next sub-step, in the word the weapon list uses for its cursor.
      // The list sets that word anew when it is built.
      ww(kSupLine, answer());
      // Answer 8 is the way back; 0 to 7 pick from the destination table.
      if (answer() == 8) {
        set_sub(3);
        break;
      }
      Stage_idx_save_choices();
      set_sub(2);
      break;
    case 2: {
      struct Destination {
        u8 stage, area;
      };
      // Indexed by the answer: 4 gives stage 12, area 0.
      static constexpr Destination kDestinations[8] = {{27, 1}, {5, 0}, {6, 0}, {8, 0}, {12, 0}, {25, 3}, {25, 2}, {18, 0}};
      const i32 a = line();
      if (a >= 0 && a < 8) {
        Destination d = kDestinations[a];
        // Without flag 85, the first destination is stage 3 instead of 27; its area stays 1.
        if (a == 0 && !Sce_flag_test(85)) d.stage = 3;
        b.parked_stage = d.stage;
        b.parked_area = d.area;
      }
      // Called on each frame of this sub-step, so the destination is written again with the same
      // values until the leaving is done.
      Support_pirell_car_leave();
      break;
    }
    case 3: state_word(0x0203); break;
    default: break;
  }
}
PC_R4_OVL(support, Support_pirell_car_menu, PLACEHOLDER)

void Support_pirell_car_leave() {
  // The first call only starts the picture and sound fades; the next one does all the rest in a
  // single call.
  if (sub_sub() == 0) {
    Fade_start_task(23);
    Sound_request_mix_fade(16);
    next_sub_sub();
    return;
  }
  if (sub_sub() != 1) return;
  Sound_wait_for_fade_and_key_off();
  Sound_stop_used_slots();
  Sound_key_off_voices_15_to_23();
  GameStateBlock& b = game_block();
  StageChangeRequest& r = stage_change_request();
  // Requests the stage and area the game block already holds. The chosen destination went into the
  // parked fields and is not the target here.
  r.target_stage = static_cast<u8>(b.stage);
  r.target_area = b.area;
  // Adds one bit and keeps the others, before the music change is requested.
  ps1_w32(kMusicChangeWord, ps1_r32(kMusicChangeWord) | 0x800);
  Music_request_area_sequence_change();
  Stage_main_step();
  Stage_enter_selected_area();
  Support_set_player_start(static_cast<i32>(stage_start_index()));
  // The negative result keeps the talk step from drawing after the area has been entered.
  wh(kSupResult, -1);
}
PC_R4_OVL(support, Support_pirell_car_leave, PLACEHOLDER)

void Support_interpolate_view() {
  const i32 n = rh(kSupGlide);
  const auto mix = [n](Ps1Address start, Ps1Address end, Ps1Address out) {
    for (u32 i = 0; i < 3; ++i)
      ww(out + 4 * i, c_sra(c_add(c_mul(n, rw(start + 4 * i)), c_mul(c_sub(16, n), rw(end + 4 * i))), 4));
  };
  mix(kSupGlideStartPoint, kSupGlideEndPoint, kSupTarget);
  mix(kSupGlideStartView, kSupGlideEndView, kSupView);
}
PC_R4_OVL(support, Support_interpolate_view, PLACEHOLDER)

void Support_start_view_move(i32 n) {
  // Each entry is six signed halfwords, 12 bytes: the target's x, y and z, then distance, yaw and
  // pitch.
  const Ps1Address e = c_add(kSupViewMoves, c_mul(12, n));
  glide_to(rh(e), rh(e + 2), rh(e + 4), rh(e + 6), rh(e + 8), rh(e + 10));
}
PC_R4_OVL(support, Support_start_view_move, PLACEHOLDER)

void Support_set_player_start(i32 n) {
  // At these two places entry 9 replaces whatever the caller asked for.
  if (place() == kPlaceHangar || place() == kPlaceAirfield) n = 9;
  const Ps1Address e = c_add(kSupStartTable, c_mul(8, n)), p = kPlayerRecordAddr;
  // Must come before the two angle writes at the end: 0x56 and 0x5E are the upper halves of the
  // words at 0x54 and 0x5C, and clearing later would wipe them.
  for (const u32 w : {0x54u, 0x58u, 0x5Cu, 0x60u}) ps1_w32(p + w, 0);
  for (u32 i = 0; i < 4; ++i) ps1_w8(p + 0x74 + i, 0);
  for (u32 i = 0; i < 3; ++i) {
    // The position is held four times, as two halfword copies and two words with 16 fraction bits:
    // 64 is also stored as 0x400000. All of them must agree.
    const i16 v = rh(e + 2 * i);
    wh(p + 0x14 + 2 * i, v);
    wh(p + 0x2C + 2 * i, v);
    ww(p + 0x1C + 4 * i, c_sll(v, 16));
    ww(p + 0x34 + 4 * i, c_sll(v, 16));
  }
  wh(p + 0x56, rh(e + 6));
  wh(p + 0x5E, rh(e + 6));
}
PC_R4_OVL(support, Support_set_player_start, PLACEHOLDER)

void Support_call_handler_a() {
  // The model's own byte 8 selects the handler, counted from word 10 of the state table; model B's
  // handlers start at word 13.
  game_table_fn<void(Ps1Address)>(kSupStateTable, 10u + rb(kSupModelA + 8), "support model table")(kSupModelA);
}
PC_R4_OVL(support, Support_call_handler_a, PLACEHOLDER)

void Support_call_handler_b() {
  game_table_fn<void(Ps1Address)>(kSupStateTable, 13u + rb(kSupModelB + 8), "support model table")(kSupModelB);
}
PC_R4_OVL(support, Support_call_handler_b, PLACEHOLDER)

}  // namespace support

namespace {
// Writes the same four copies of the position as Support_set_player_start does for the player.
void model_place(Ps1Address r, i32 x, i32 y, i32 z) {
  const i32 v[3] = {x, y, z};
  for (u32 i = 0; i < 3; ++i) {
    wh(r + 0x14 + 2 * i, v[i]);
    wh(r + 0x2C + 2 * i, v[i]);
    ww(r + 0x1C + 4 * i, c_sll(v[i], 16));
    ww(r + 0x34 + 4 * i, c_sll(v[i], 16));
  }
}
void model_bind(Ps1Address r, i32 clip) {
  func_8002F9C4(r, 0);
  ps1_w32(r + 344, 0x02000200);
  ps1_w32(r + 348, 0x42100200);
  func_800322A8(r, clip, 0);
  // Moves the record on to its next handler, so the init runs once and the following frame takes
  // the next table entry.
  wb(r + 8, rb(r + 8) + 1u);
}
}  // namespace

namespace support {

void Support_model_a_init(Ps1Address record) {
  model_place(record, -48, -72, 34);
  // Sets two halfwords at once: 0 at 0x54 and 0xFEB0, which is -336, at 0x56, the turn about the
  // vertical axis.
  ps1_w32(record + 0x54, 0xFEB00000);
  model_bind(record, 1);
}
PC_R4_OVL(support, Support_model_a_init, PLACEHOLDER)

void Support_model_a_animate(Ps1Address record) { func_80032488(record); }
PC_R4_OVL(support, Support_model_a_animate, PLACEHOLDER)

void Support_model_a_idle(Ps1Address) {}
PC_R4_OVL(support, Support_model_a_idle, PLACEHOLDER)

void Support_model_b_init(Ps1Address record) {
  model_place(record, 64, 0, 96);
  ps1_w32(record + 0x54, 0);
  model_bind(record, 0);
  // Drops a request left from before, so the clip just bound is not replaced in the next frame.
  wh(kSupClipRequest, 0);
}
PC_R4_OVL(support, Support_model_b_init, PLACEHOLDER)

void Support_model_b_animate(Ps1Address record) {
  const i16 clip = rh(kSupClipRequest);
  // Zero means no request, so clip 0 cannot be asked for this way. A new clip is started in place
  // of this frame's animation step, and the request is cleared so that it starts only once.
  if (clip != 0) {
    func_800322A8(record, clip, 0);
    wh(kSupClipRequest, 0);
    return;
  }
  func_80032488(record);
}
PC_R4_OVL(support, Support_model_b_animate, PLACEHOLDER)

void Support_model_b_idle(Ps1Address) {}
PC_R4_OVL(support, Support_model_b_idle, PLACEHOLDER)

}  // namespace support
