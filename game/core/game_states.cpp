/*
 * Runs the game as a state machine with one handler call a pass. Game_run_main_task picks the
 * handler from a table by the state byte of the global GameStateBlock, and a handler moves the
 * game on by writing a new state and sub-state, which take effect on the next pass. The stage
 * change request carries the target place and fades from the play state to the entry states, which
 * use it up before play resumes. Handlers that show the world call Game_step_frame at most once a
 * pass, because it ends by linking the main ordering table into the display buffer. Play time,
 * money, the reset to the title and the copying of saved fields work on the same block.
 */
#include "game/core/game_states.h"

#include <cstring>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"

namespace {

constexpr u16 kButtonSelect = 0x0001, kButtonStart = 0x0008;
constexpr u8 kNoFade = 0xFF;

GameStateBlock& block_at(Ps1Address block) { return ps1_rec<GameStateBlock>(block); }

// Writes four bytes at once. On the little-endian console the low byte lands in state, and
// sub_state and the two bytes after it become 0, so the new state starts at its first step.
void set_first_word(Ps1Address block, u32 v) { ps1_w32(block, v); }
// Touches only the two state bytes, for changes that must enter a state at a chosen step, such as
// play at sub-state 2.
void set_state(GameStateBlock& b, i8 state, u8 sub) {
  b.state = state;
  b.sub_state = sub;
}

bool fade_runs() { return ps1_r16(kFadeBusyWord) != 0; }
bool mixer_fades() { return ps1_r8(kMixerFadeByte) != 0; }
bool scene_runs() { return ps1_r8(kSceneWorkAddr) != 0; }
u8 player_byte(u32 off) { return ps1_r8(kPlayerRecordAddr + off); }
// Reads the byte back and ORs into it, so the other bits of the player field survive.
void player_set_bits(u32 off, u8 bits) { ps1_w8(kPlayerRecordAddr + off, player_byte(off) | bits); }

void zero_bytes(Ps1Address at, u32 n) {
  for (u32 i = 0; i < n; ++i) ps1_w8(at + i, 0);
}

// Entry to a stage or an area: take the place the request names, unless told not to.
void enter_from_request(GameStateBlock& b, bool stage_too) {
  StageChangeRequest& r = stage_change_request();
  // Game_reset_start_work sets this flag so that a fresh start keeps the stage and area already in
  // the block. A restored save and the takeoff request clear it, so their target is taken.
  if (r.place_flag) return;
  if (stage_too) b.stage = static_cast<i8>(r.target_stage);
  b.area = r.target_area;
  // A chapter raised by Game_advance_pending_chapter reaches sub_area here or in
  // move_within_stage, not at the moment it is raised.
  b.sub_area = b.chapter;
  Player_place_at_spawn(kPlayerRecordAddr, kStageChangeRequestAddr, 1);
}

void return_to_title() {
  Sce_flag_clear(510);
  ps1_w32(kTitleStartWord, 1);
  Thread_request_reopen(Title_run_task);
}

// The move within a stage: the world keeps its place, the camera, the kept
// records and the player move by the offset to the request's point.
void move_within_stage(GameStateBlock& b) {
  StageChangeRequest& r = stage_change_request();
  if (!scene_runs()) {
    // The offset is taken before Player_place_at_spawn puts the player at the new point. With the
    // request at x 1000 and the player at 700, dx is 300, and camera and kept records shift by 300
    // too, so their distances to the player stay the same. Height is left out: the middle halfword
    // is 0.
    const i16 dx = c_s16(r.x - ps1_rec<PlayerRecord>(kPlayerRecordAddr).pos[0]);
    const i16 dz = c_s16(r.z - ps1_rec<PlayerRecord>(kPlayerRecordAddr).pos[2]);
    const Ps1Address offset = kLocalMoveOffset;
    ps1_w16(offset, static_cast<u16>(dx));
    ps1_w16(offset + 2, 0);
    ps1_w16(offset + 4, static_cast<u16>(dz));
    // The offset is widened with its sign before the 32-bit add, so a move of -300 lowers the
    // camera word by 300.
    ps1_w32(kCameraPoint, ps1_r32(kCameraPoint) + static_cast<u32>(static_cast<i32>(dx)));
    ps1_w32(kCameraPoint + 8, ps1_r32(kCameraPoint + 8) + static_cast<u32>(static_cast<i32>(dz)));
    Camera_translate(offset);
    func_8002EE90(512, 128);
    Pool_free_or_shift(510, offset);
  } else {
    // While a scene runs the camera stays where it is, and the pool call gets 0 in place of an
    // offset address.
    Pool_free_or_shift(510, 0);
  }
  b.area = r.target_area;
  b.sub_area = b.chapter;
  Player_place_at_spawn(kPlayerRecordAddr, kStageChangeRequestAddr, 0);
  Stage_enter_selected_area();
  // Without this the next pass would see the move request again and repeat it.
  r.mode = kRequestNone;
}

// Start opens the menu, Select a map screen, when the player is free to act.
bool play_menu_requests(Ps1Address block, GameStateBlock& b) {
  // Each test here refuses the menus: a pending request, a running scene or fade, an open text,
  // negative life, a non-zero control byte, or a player mode other than 1.
  if (stage_change_request().mode != kRequestNone || scene_runs() || fade_runs()) return false;
  if (ps1_r32(kTextStatusWord) & 0x0F000000) return false;
  if (static_cast<i16>(ps1_r16(kPlayerRecordAddr + kPlayerLifeOffset)) < 0) return false;
  if (player_byte(kPlayerControlOffset) != 0 || ps1_rec<PlayerRecord>(kPlayerRecordAddr).mode != 1) return false;
  const u16 pressed = ps1_r16(kPad1PressedMask);
  // A pad type byte of 0xFF opens the Start menu with no button pressed.
  if ((pressed & kButtonStart) || ps1_r8(kPad1Type) == 0xFF) {
    set_first_word(block, kStateStartMenu);
    return true;
  }
  if ((pressed & kButtonSelect) && b.no_select_screens == 0) {
    // The automap word wins over the stage test, so the map screen can open in any stage while it
    // is set.
    if (ps1_r32(kAutomapWord) != 0) {
      set_first_word(block, kStateSelectMap);
      return true;
    }
    if (b.stage >= 3 && b.stage != 0x1A) {
      set_first_word(block, kStateSelectScreen);
      return true;
    }
  }
  return false;
}

void play_frame(Ps1Address block, GameStateBlock& b) {
  const u8 mode = stage_change_request().mode;
  // Any request but a local move starts the way out of the stage: sub-state 3 begins the fade on
  // the next pass, and this pass still steps a frame below with control bit 0x40 set. That bit
  // also makes play_menu_requests refuse.
  if (mode != kRequestNone && mode != kRequestMove) {
    b.sub_state = 3;
    player_set_bits(kPlayerControlOffset, 0x40);
  } else if (mode == kRequestMove) {
    move_within_stage(b);
  } else if (play_menu_requests(block, b)) {
    // The menu state takes over on the next pass, so no frame is stepped in this one.
    return;
  }
  Game_step_frame();
  // Tested after the step, so a request raised during the frame is served in the same pass. It is
  // cleared at once, or play would reopen the screen on coming back.
  if (b.result_request == 1 || b.result_request == 2) {
    set_first_word(block, b.result_request == 1 ? kStateSupport : kStateSave);
    b.result_request = 0;
  }
}

void game_over_step(Ps1Address block, i32 first_fade) {
  GameStateBlock& b = block_at(block);
  switch (b.sub_state) {
    case 0:
      // Four vertical blanks a pass instead of two halves the pace of the world while the screen
      // closes. Step 2 puts the quota back.
      ps1_w8(kScratchVblankQuota, 4);
      Game_step_frame();
      Cd_enqueue_7_file(25);
      Fade_start_task(first_fade);
      b.curtain = 120;
      ++b.sub_state;
      break;
    case 1:
      Game_step_frame();
      Screen_curtain_draw();
      // Falls by 2 a pass and stops at 0, so the 120 set above lasts 60 passes. The step itself
      // ends when both the screen fade and the mixer fade are over, not when the counter runs out.
      b.curtain = c_s16(b.curtain - 2 < 0 ? 0 : b.curtain - 2);
      if (!fade_runs() && !mixer_fades()) ++b.sub_state;
      break;
    case 2:
      // From here on the world is no longer stepped. Sounds and effects are stopped and the disc
      // queue is drained before the picture is faded in.
      ps1_w8(kScratchVblankQuota, 2);
      ps1_w32(kFadeWord, 0);
      Moji_work_stop_all();
      Player_clear_request();
      Screen_fx_clear_slots();
      Cd_enqueue_2(0, 1, 0);
      Sound_stop_used_slots();
      Sound_key_off_voices_15_to_23();
      Cd_enqueue_6(25);
      Cd_wait_idle();
      b.over_hold = 150;
      pc_hook_sound_request(65);
      Fade_start_task(2);
      ++b.sub_state;
      break;
    case 3:
      Game_over_draw();
      if (!fade_runs()) ++b.sub_state;
      break;
    case 4:
      Game_over_draw();
      // Holds the picture until Start is pressed or sequence slot 0 stops playing, whichever comes
      // first.
      if (!(ps1_r16(kPad1PressedMask) & kButtonStart) && Sound_seq_slot_is_playing(0)) break;
      Sound_request_mix_fade(16);
      Fade_start_task(10);
      ++b.sub_state;
      break;
    case 5:
      Game_over_draw();
      if (!fade_runs() && !mixer_fades()) ++b.sub_state;
      break;
    case 6:
      return_to_title();
      break;
    default:
      break;
  }
}

}  // namespace

void Game_run_main_task() {
  ps1_w8(kScratchVblankQuota, 2);
  // Selects state 0 at sub-state 0.
  set_first_word(kGameStateBlockAddr, 0);
  for (;;) {
    // The state is read afresh each pass, so a change made by a handler is seen here one pass
    // later. The signed byte is widened to an unsigned index, so it must never be negative.
    const i32 state = game_block().state;
    game_table_fn<void(Ps1Address)>(kGameStateTable, static_cast<u32>(state), "game state table")(
        kGameStateBlockAddr);
    // Runs after the handler has returned, so nothing in the pass above still works on the blocks
    // waiting to be freed.
    Pool_flush_pending_frees();
    Game_update_play_time();
    Game_check_soft_reset();
    // Gives up the processor once a pass; a handler that loops without returning would keep the
    // steps above from running.
    Thread_yield_with_value(1);
  }
}
PC_R4_FN(Game_run_main_task, PLACEHOLDER)

void Game_check_soft_reset() {
  GameStateBlock& b = game_block();
  // Leaves without touching reset_hold, so a count begun in play is kept across the save screen.
  if (b.state < kStatePlay || b.state == kStateSave || ps1_r32(kCardScreenWorkAddr) != 0) return;
  if ((ps1_r16(kPad1HeldMask) & (kButtonSelect | kButtonStart)) != (kButtonSelect | kButtonStart)) {
    b.reset_hold = 0;
    return;
  }
  // The test uses the value before the increment. The 61st held pass sees 60 and returns, and the
  // 62nd sees 61 and resets, about two seconds at 30 passes a second. Letting go of either button
  // starts the count again.
  const u16 before = b.reset_hold++;
  if (before <= 60) return;
  ps1_w8(kScratchVblankQuota, 2);
  Moji_work_stop_all();
  Player_clear_request();
  Screen_fx_clear_slots();
  Card_clear_screen_work();
  Sound_key_off_voices_15_to_23();
  Sound_stop_used_slots();
  Cd_enqueue_2(0, 1, 0);
  ps1_w32(kFadeWord, 0);
  Fade_start_task(8);
  return_to_title();
}
PC_R4_FN(Game_check_soft_reset, PLACEHOLDER)

void Game_step_frame() {
  // The order matters at the end: the drawing steps fill the main ordering table before it is
  // linked in.
  Game_format_play_time();
  Actor_step_pool_C0();
  Player_step_input();
  Actor_pools_update_distances();
  Hud_step();
  Actor_step_pool_40();
  Actor_step_pool_20();
  Actor_step_pool_60();
  Effect_step_stage_pool();
  Actor_step_pool_E0();
  Contact_run_queue();
  Player_records_update();
  Actor_step_pool_10();
  Effect_step_main_pool();
  Camera_scene_step();
  Nearobj_collide_pairs();
  Stage_idx_drain_break_cells();
  Map_step_stage_marker();
  Scene_draw_step();
  Backdrop_draw_layers();
  Actor_draw_all();
  Model_draw_jointed_pools();
  // Must run once per built buffer. A second call would find entry 4 already pointing at the main
  // table's head and link the tail back to it, leaving a list that never ends.
  frame_splice_main_ot();
}
PC_R4_FN(Game_step_frame, PLACEHOLDER)

void Game_krenn_add(i32 amount, i32 skip, i32 kind) {
  // A non-zero skip leaves both the money and the tallies alone.
  if (skip) return;
  GameStateBlock& b = game_block();
  if (amount > 0) {
    // The sum is made in 64 bits so it cannot wrap before the cap: 999,990 plus 20 gives 999,999.
    const u64 sum = static_cast<u64>(b.money) + static_cast<u32>(amount);
    b.money = sum > kMoneyMax ? kMoneyMax : static_cast<u32>(sum);
    return;
  }
  // Zero and negative amounts come here. With 50 in hand, an amount of -80 leaves 0, and the tally
  // still grows by the full 80. Kind 0 counts in spent[0], all other kinds in spent[1].
  const i64 left = static_cast<i64>(b.money) + amount;
  b.money = left < 0 ? 0 : static_cast<u32>(left);
  u32& spent = b.spent[kind == 0 ? 0 : 1];
  spent += static_cast<u32>(c_neg(amount));
}
PC_R4_FN(Game_krenn_add, PLACEHOLDER)

i32 Game_krenn_cannot_pay(i32 amount) {
  // Takes the cost as a negative amount, as Game_krenn_add does: -80 with 50 in hand gives -1,
  // with 80 in hand gives 0. A positive amount turns into a huge unsigned cost and gives -1 for
  // any sum up to kMoneyMax.
  return game_block().money < static_cast<u32>(c_neg(amount)) ? -1 : 0;
}
PC_R4_FN(Game_krenn_cannot_pay, PLACEHOLDER)

void Game_update_play_time() {
  GameStateBlock& b = game_block();
  // Counts passes of the main task, in menus as well as in play. It stops at 10,799,999, which is
  // 99:59:59 and 29 frames, so the hours always fit two digits.
  if (b.play_time < kPlayTimeMax) ++b.play_time;
}
PC_R4_FN(Game_update_play_time, PLACEHOLDER)

void Game_format_play_time() {
  const u32 frames = game_block().play_time;
  // The three totals are not reduced against each other; the digit lines do that. 200,000 frames
  // give 6,666 seconds, 111 minutes and 1 hour, shown as 01:51:06. The units digit needs no modulo
  // 60, since 60 is a multiple of 10.
  const u32 seconds = frames / 30, minutes = frames / 1800, hours = frames / 108000;
  const u8 digits[6] = {static_cast<u8>(hours % 100 / 10), static_cast<u8>(hours % 10),
                        static_cast<u8>(minutes % 60 / 10), static_cast<u8>(minutes % 10),
                        static_cast<u8>(seconds % 60 / 10), static_cast<u8>(seconds % 10)};
  constexpr u32 kGlyphAt[6] = {0, 1, 3, 4, 6, 7};  // hh:mm:ss, the colons stay
  for (u32 i = 0; i < 6; ++i) {
    ps1_w8(kPlayTimeDigits + i, digits[i]);
    // Positions 2 and 5 of the text are skipped, so whatever separators stand there must already
    // be in place.
    ps1_w8(kPlayTimeGlyphs + kGlyphAt[i], ps1_r8(kDigitGlyphs + digits[i]));
  }
}
PC_R4_FN(Game_format_play_time, PLACEHOLDER)

void Game_advance_pending_chapter() {
  GameStateBlock& b = game_block();
  b.chapter = c_u8(b.chapter + 1);
}
PC_R4_FN(Game_advance_pending_chapter, PLACEHOLDER)

void Game_advance_step_after_fade(Ps1Address record) {
  // Byte 1 is where GameStateBlock keeps its sub-state, so a record passed here needs its step
  // counter at that offset. It does nothing while a fade runs, so it can be called every pass.
  if (!fade_runs()) ps1_w8(record + 1, c_u8(ps1_r8(record + 1) + 1));
}
PC_R4_FN(Game_advance_step_after_fade, PLACEHOLDER)

void Game_advance_stage_change_after_fade(Ps1Address record) {
  if (!fade_runs()) ps1_w8(record + 1, c_u8(ps1_r8(record + 1) + 1));
}
PC_R4_FN(Game_advance_stage_change_after_fade, PLACEHOLDER)

void Game_request_skeldane_takeoff(i32 n) {
  if (n != 2) return;
  StageChangeRequest& r = stage_change_request();
  r.target_stage = 0x18;
  r.target_area = 0;
  r.x = 0;
  r.y = -1;
  r.z = 0;
  r.heading = 0;
  r.fade_in = kNoFade;
  r.place_flag = 0;
  // Mode 3 is the value sub-state 6 of Game_play_state waits for, so a change held there goes
  // ahead with this target.
  r.mode = 3;
  GameStateBlock& b = game_block();
  b.parked_stage = 0x1B;
  b.parked_area = 1;
}
PC_R4_FN(Game_request_skeldane_takeoff, PLACEHOLDER)

void Game_over_draw() {
  const Ps1Address p = ps1_r32(kScratchPrimArea);
  // The packet is one tag word and nine data words, 40 bytes. The cursor moves past all of it so
  // the next primitive does not overwrite it.
  ps1_w32(kScratchPrimArea, p + 40);
  ps1_w8(p + 3, 9);
  // Command 0x2C is an opaque, flat, textured quad, and colour 0x80 in each channel leaves the
  // texture at its own brightness.
  ps1_w32(p + 4, 0x2C808080);
  // Corners go left to right, then top to bottom, as the GPU expects for a quad. The picture spans
  // 255 by 128 pixels and the same number of texels, so it is drawn unscaled.
  const i16 xy[4][2] = {{32, 56}, {287, 56}, {32, 184}, {287, 184}};
  const u8 uv[4][2] = {{0, 0}, {255, 0}, {0, 128}, {255, 128}};
  for (u32 i = 0; i < 4; ++i) {
    ps1_w16(p + 8 + 8 * i, static_cast<u16>(xy[i][0]));
    ps1_w16(p + 10 + 8 * i, static_cast<u16>(xy[i][1]));
    ps1_w8(p + 12 + 8 * i, uv[i][0]);
    ps1_w8(p + 13 + 8 * i, uv[i][1]);
  }
  // The palette shares a word with the first corner's texture coordinates and the texture page
  // with the second's, hence offsets 14 and 22.
  ps1_w16(p + 14, GetClut(0, 496));
  ps1_w16(p + 22, GetTPage(0, 0, 320, 256));
  AddPrim(static_cast<u32*>(ps1_to_host(frame_current_buffer() + kDisplayBufferOtEntry2)), ps1_to_host(p));
}
PC_R4_FN(Game_over_draw, PLACEHOLDER)

void Game_reset_start_work() {
  GameStateBlock& b = game_block();
  b.unk_7C = b.unk_7D = 0;
  b.skip_any_scene = 1;
  b.play_time = 0;
  // The cleared ranges step around 0x50 to 0x5B, so the starting stage, area and chapter and the
  // options there survive.
  zero_bytes(kGameStateBlockAddr + 0x3C, 0x50 - 0x3C);
  // In little-endian order this sets parked_car to 0, parked_stage and parked_area to 0xFF and
  // flight_leg to 0.
  ps1_w32(kGameStateBlockAddr + 0x78, 0x00FFFF00);
  zero_bytes(kGameStateBlockAddr + 0x60, 8);
  // Has to follow the clearing of the eight bytes that begin at this field.
  b.unk_60 = 0x80;
  zero_bytes(kGameStateBlockAddr + 0x1C, 0x3C - 0x1C);
  StageChangeRequest& r = stage_change_request();
  // The halfword at 0x50 is stage and area together, so a start at stage 0, area 0 also goes
  // without a fade-in.
  r.fade_in = (b.start_flags & kStartNoFadeIn) || ps1_r16(kGameStateBlockAddr + 0x50) == 0 ? kNoFade : 2;
  r.place_flag = 1;
}
PC_R4_FN(Game_reset_start_work, PLACEHOLDER)

void Game_restore_saved_work() {
  GameStateBlock& b = game_block();
  StageChangeRequest& r = stage_change_request();
  const Ps1Address s = kSaveImageCopy;
  b.unk_10 = ps1_r32(s + 0x128);
  b.unk_14 = ps1_r32(s + 0x12C);
  b.unk_18 = ps1_r16(s + 0x130);
  b.unk_1A = ps1_r16(s + 0x132);
  b.play_time = ps1_r32(s + 0x180);
  b.money = ps1_r32(s + 0x184);
  b.spent[0] = ps1_r32(s + 0x188);
  b.spent[1] = ps1_r32(s + 0x18C);
  for (u32 i = 0; i < 6; ++i) ps1_w32(kGameStateBlockAddr + 0x28 + 4 * i, ps1_r32(s + 0x1D00 + 4 * i));
  for (u32 i = 0; i < 6; ++i) b.unk_40[i] = ps1_r16(s + 0x1D18 + 2 * i);
  b.unk_4C = ps1_r32(s + 0x190);
  // The saved place goes into both the request and the block. With place_flag cleared below, the
  // entry state takes it from the request and puts the player at the saved position.
  r.target_stage = ps1_r8(s + 0x194);
  b.stage = static_cast<i8>(r.target_stage);
  r.target_area = ps1_r8(s + 0x195);
  b.area = r.target_area;
  b.sub_area = ps1_r8(s + 0x196);
  b.chapter = ps1_r8(s + 0x197);
  b.unk_60 = ps1_r16(s + 0x1D0);
  b.stage_entry_count = ps1_r16(s + 0x1D2);
  for (u32 i = 0; i < 4; ++i) ps1_w8(kGameStateBlockAddr + 0x78 + i, ps1_r8(s + 0x204 + i));
  b.unk_7C = ps1_r8(s + 0x200);
  b.unk_7D = ps1_r8(s + 0x201);
  b.choice_setup_stage5 = b.choice_setup_stage6 = 0;
  b.unit_count_66 = ps1_r8(s + 0x1E2);
  b.unit_count_67 = ps1_r8(s + 0x1E3);
  // A count out of range is dropped to 0, not cut to the limit: 23 is kept, 24 becomes 0.
  if (b.unit_count_66 > 23) b.unit_count_66 = 0;
  if (b.unit_count_67 > 5) b.unit_count_67 = 0;
  for (u32 i = 0; i < 8; ++i) ps1_w8(kStageChangeRequestAddr + 0x08 + i, ps1_r8(s + 0x1C0 + i));
  r.heading = static_cast<i16>(ps1_r16(s + 0x1C8));
  r.fade_in = 2;
  r.place_flag = 0;
  b.unk_54 = ps1_r8(s + 0x198);
  b.aim_inverted = ps1_r8(s + 0x199);
  b.manual_aim = ps1_r8(s + 0x19A);
  b.unk_58 = ps1_r8(s + 0x19C);
  b.unk_59 = ps1_r8(s + 0x19D);
  b.skip_any_scene = ps1_r8(s + 0x19E);
  b.mode = ps1_r8(s + 0x19F);
}
PC_R4_FN(Game_restore_saved_work, PLACEHOLDER)

void Game_init_state(Ps1Address block) {
  GameStateBlock& b = block_at(block);
  // Clears offsets 0x04 to 0x0B, which hold the two game-over counters and the reset hold count.
  zero_bytes(block + 0x04, 8);
  b.loaded_map_pack = b.loaded_area_pack = -1;
  b.unk_6C = 0xFFFF;
  b.result_request = 0;
  b.no_select_screens = 0;
  stage_change_request().mode = kRequestNone;
  Pool_reset_actor_pools(1);
  // Either 0 or 1. The flag itself stays set in start_flags, because Game_entry_state still tests
  // it before clearing it.
  const i32 cont = b.start_flags & kStartContinue;
  if (cont) {
    // MENDED: the loaded image is put back first: disc reads since the load
    // went through the ring that shares its memory.
    Save_image_recall_loaded();
    Game_restore_saved_work();
  } else {
    Game_reset_start_work();
  }
  Player_stage_reset(cont);
  Sce_flag_init(cont);
  Stage_choice_init(cont);
  Map_visit_init(cont);
  Score_records_init(cont);
  Player_clear_request();
  Music_request_area_sequence();
  set_state(b, kStateStageEntry, 0);
  // Covers trigger_bits and the padding behind it, exactly to the end of the block at 0x1B4.
  zero_bytes(block + 0x174, 64);
  Stage_select_kind_tables();
  func_8001DA8C(510);
  func_8001DA8C(906);
  func_8001DA8C(967);
}
PC_R4_FN(Game_init_state, 0x80015634)

void Game_entry_state(Ps1Address block) {
  GameStateBlock& b = block_at(block);
  // Sub-state 0 follows Game_init_state, and 1 follows a stage change out of play, where the old
  // stage's sound must end first.
  if (b.sub_state == 0) {
    func_8001DA8C(1319);
    if (!(b.start_flags & kStartContinue) && b.mode == 0) {
      func_8001DA8C(1296);
      func_8001DA8C(1314);
      func_8001DA8C(1094);
      func_8001DA8C(1096);
    }
  } else if (b.sub_state == 1) {
    Sound_wait_for_fade_and_key_off();
  }
  enter_from_request(b, true);
  Stage_main_step();
  // The continue flag holds for one entry only; later stage entries count as ordinary ones.
  b.start_flags &= static_cast<u8>(~kStartContinue);
  // Sub-state 1 makes Game_spawn_state skip its first block, so the place taken above is not taken
  // a second time.
  set_state(b, kStateAreaEntry, 1);
}
PC_R4_FN(Game_entry_state, 0x80015734)

void Game_spawn_state(Ps1Address block) {
  GameStateBlock& b = block_at(block);
  if (b.sub_state == 0) {
    enter_from_request(b, false);
    Sound_wait_for_fade_and_key_off();
  }
  Camera_scene_reset();
  Stage_enter_selected_area();
  // The request has been served. Left set, it would send play straight back out of the area.
  stage_change_request().mode = kRequestNone;
  set_state(b, kStatePlay, 0);
}
PC_R4_FN(Game_spawn_state, 0x80015840)

void Game_play_state(Ps1Address block) {
  GameStateBlock& b = block_at(block);
  Scene_step_transition();
  Player_step_request();
  StageChangeRequest& r = stage_change_request();
  switch (b.sub_state) {
    case 0:
      // Waits for a fade still running from before, without stepping the world, so the fade-in
      // does not start on top of it.
      if (fade_runs()) break;
      if (r.fade_in != kNoFade) {
        Fade_start_task(r.fade_in);
        b.sub_state = 1;
      } else {
        b.sub_state = 2;
      }
      Game_step_frame();
      // Copies four words after the first frame has been stepped, so the copy holds the camera as
      // that frame left it.
      for (u32 i = 0; i < 16; i += 4) ps1_w32(kCameraPointCopy + i, ps1_r32(kCameraPoint + i));
      Music_start_area_sequence();
      break;
    case 1:
    case 4:
      Game_step_frame();
      // Shared by both fades: 1 moves on to play at 2, and 4 moves on to 5.
      if (!fade_runs()) ++b.sub_state;
      break;
    case 2:
      play_frame(block, b);
      break;
    case 3:
      Game_step_frame();
      Music_request_area_sequence_change();
      // 0xFF has to be tested first, since it would also pass as 16 or more. Fades below 16 are
      // waited out in sub-state 4. Higher ones start and go straight to 5, with two player bits
      // set and the blink counter cleared.
      if (r.fade_out == kNoFade) {
        b.sub_state = 5;
      } else if (r.fade_out < 16) {
        b.sub_state = 4;
        Fade_start_task(r.fade_out);
      } else {
        player_set_bits(0x06, 0x03);
        ps1_w16(kPlayerRecordAddr + kPlayerBlinkOffset, 0);
        b.sub_state = 5;
        Fade_start_task(r.fade_out);
      }
      break;
    case 5:
      Game_step_frame();
      // Raises the request by one stage: mode 2 becomes 3 and the change goes through on the next
      // pass, while a lower mode waits in sub-state 6, with the world still stepping, until it
      // reaches 3.
      r.mode = c_u8(r.mode + 1);
      b.sub_state = 6;
      break;
    case 6:
      if (r.mode != 3) {
        Game_step_frame();
        break;
      }
      // The block's stage is signed and the target is not, so both are compared as bytes. The same
      // stage needs only an area entry; another stage enters at sub-state 1, which waits for the
      // sound.
      if (r.target_stage == static_cast<u8>(b.stage))
        set_state(b, kStateAreaEntry, 0);
      else
        set_state(b, kStateStageEntry, 1);
      Stage_idx_save_choices();
      Moji_work_stop_all();
      Screen_fx_stop(-1);
      Player_clear_request();
      break;
    case 7:
      Game_step_frame();
      set_state(b, kStateGameOver, 0);
      break;
    default:
      break;
  }
}
PC_R4_FN(Game_play_state, 0x800158F0)

void Game_save_state(Ps1Address block) {
  GameStateBlock& b = block_at(block);
  if (b.sub_state == 0) {
    // The step's result is added to the sub-state: 0 keeps the card screen up, and 1 ends it.
    b.sub_state = c_u8(b.sub_state + Card_screen_step(1));
  } else if (b.sub_state == 1) {
    // Returns to play at sub-state 2, past the fade-in and the music start of sub-state 0.
    set_state(b, kStatePlay, 2);
  }
  Game_step_frame();
}
PC_R4_FN(Game_save_state, 0x800164B4)

void Game_over_state(Ps1Address block) { game_over_step(block, 11); }
PC_R4_FN(Game_over_state, 0x80016798)

void Game_over_alt_state(Ps1Address block) { game_over_step(block, 15); }
PC_R4_FN(Game_over_alt_state, 0x800169AC)

void func_800272C8() {}
// The empty bodies around here are reached by game data through its tables, so removing one would
// leave an entry without its routine.
PC_R4_FN(func_800272C8, 0x800272C8)
void func_8002A158() {}
PC_R4_FN(func_8002A158, 0x8002A158)
void func_8002AB68() {}
PC_R4_FN(func_8002AB68, 0x8002AB68)
void func_8002D318() {}
PC_R4_FN(func_8002D318, 0x8002D318)
void func_800358E8() {}
PC_R4_FN(func_800358E8, 0x800358E8)
void func_8003949C() {}
PC_R4_FN(func_8003949C, 0x8003949C)
void func_800394A4() {}
PC_R4_FN(func_800394A4, 0x800394A4)
void func_8003BE38() {}
PC_R4_FN(func_8003BE38, 0x8003BE38)
void func_8005D96C() {}
PC_R4_FN(func_8005D96C, 0x8005D96C)
void func_8005D974() {}
PC_R4_FN(func_8005D974, 0x8005D974)
i32 func_8004E488() { return 0; }
PC_R4_FN(func_8004E488, 0x8004E488)
void func_80020A40() { ps1_w32(0x80097C3C, 0); }
PC_R4_FN(func_80020A40, 0x80020A40)

namespace support {
void func_801D9524() {}
}  // namespace support
PC_R4_OVL(support, func_801D9524, 0x801D9524)
