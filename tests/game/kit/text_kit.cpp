/*
 * Fills the message windows' tables with handlers built into the program, paints a synthetic font,
 * runs single frames of the windows and reads back the glyph sprites a frame queued. The tables
 * and font come first, then a text is placed, a frame is run and its primitive list is walked.
 * Frames share one display buffer and one primitive area, so glyphs must be read before the next
 * frame replaces them. Glyph and palette numbers are recovered from texture and CLUT coordinates,
 * so the font layout and the decoding must change together.
 */
#include "tests/game/kit/text_kit.h"

#include <algorithm>

#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "game/render/hud.h"

namespace {

using Parse = i32 (*)(Ps1Address);
using Draw = void (*)(Ps1Address);
// Pairs the two handlers of one command byte, because parsing and drawing look the same byte up in
// separate tables.
struct Row {
  u8 byte;
  Parse parse;
  Draw draw;
};

// The kit's handler tables. Bytes the design lists have their own handlers;
// the rest (table data on the disc) get shared ones, and the few
// table-reached handlers without a byte of their own sit on free bytes.
const Row kRows[] = {
    {0x84, Moji_cmd_84_wait_stop, Moji_draw_skip3},
    {0x85, Moji_cmd_nop, Moji_draw_skip1},
    {0x86, Moji_cmd_86_newline, Moji_draw_86_newline},
    {0x87, Moji_cmd_87_wait_color, Moji_draw_skip3},
    {0x88, Moji_cmd_skip2, Moji_draw_skip2},
    {0x89, Moji_cmd_skip2, Moji_draw_89_color},
    {0x8A, Moji_cmd_8A_speed, Moji_draw_skip3},
    {0x8B, Moji_cmd_8B_wait, Moji_draw_skip3},
    {0x8C, Moji_cmd_8C_window_rect, Moji_draw_skip7},
    {0x8D, Moji_cmd_8D_wait_window, Moji_draw_skip2},
    {0x8E, Moji_cmd_8E_sound_request, Moji_draw_skip3},
    {0x8F, Moji_cmd_8F_cd_load, Moji_draw_skip5},
    {0x90, Moji_cmd_90_call, Moji_draw_90_call},
    {0x91, Moji_cmd_91_return, Moji_draw_91_return},
    {0x92, Moji_cmd_skip1, Moji_draw_price_number},
    {0x93, Moji_cmd_93_sub, Moji_draw_93_sub},
    {0x94, Moji_cmd_94_set_bit27, Moji_draw_skip1},
    {0x95, Moji_cmd_skip1, Moji_draw_card_mode_background},
    {0x96, Moji_cmd_96_choice, Moji_draw_96_choice_cursor},
    {0x97, Moji_cmd_97_choice_select, Moji_draw_97_skip_choice},
    {0x98, Moji_cmd_98_clear_bit27, Moji_draw_skip1},
    {0x99, Moji_cmd_99_text_request, Moji_draw_skip3},
    {0x9A, Moji_cmd_9A_sce_flag_set, Moji_draw_skip3},
    {0x9B, Moji_cmd_9B_sce_flag_clear, Moji_draw_skip3},
    {0x9C, Moji_cmd_9C_sce_flag_branch, Moji_draw_skip5},
    {0x9D, Moji_cmd_9D_scroll_after_delay, Moji_draw_skip3},
    {0x9E, Moji_cmd_skip5, Moji_draw_skip5},
    {0x9F, Moji_cmd_9F_wait_button, Moji_draw_skip1},
    {0xA0, Moji_cmd_skip3, Moji_draw_A0_advance_x},
    {0xA1, Moji_cmd_A1_set_bit29, Moji_draw_skip1},
    {0xA2, Moji_cmd_A2_clear_bit29, Moji_draw_skip1},
    {0xA3, Moji_cmd_skip1, Moji_draw_skip_element},
    {0xA4, Moji_cmd_A4_wait_frames, Moji_draw_skip3},
    {0xA5, Moji_cmd_A5_aim_camera, Moji_draw_skip11},
    {0xA6, Moji_cmd_A6_stage_jump, Moji_draw_skip5},
    {0xA7, Moji_cmd_A7_screen_fx, Moji_draw_skip9},
    {0xA8, Moji_cmd_A8_wait_on_draw_handler, Moji_draw_skip1},
    {0xA9, Moji_cmd_A9_clear_bit16, Moji_draw_skip1},
    {0xAA, Moji_cmd_skip1, Moji_draw_skip1},
    {0xAB, Moji_cmd_skip1, Moji_draw_skip1},
    {0xAC, Moji_cmd_AC_var_set, Moji_draw_skip3},
    {0xAD, Moji_cmd_AD_choice_toggle, Moji_draw_AD_choice_toggle_cursor},
    {0xAE, Moji_cmd_skip3, Moji_draw_AE_var_shade},
    {0xAF, Moji_cmd_AF_newline_n, Moji_draw_AF_newline_n},
    {0xB0, Moji_cmd_skip2, Moji_draw_B0_shade},
    {0xB1, Moji_cmd_skip1, Moji_draw_skip1},
    {0xB2, Moji_cmd_B2_wait_life_charge, Moji_draw_skip1},
    {0xB3, Moji_cmd_B3_wait_weapon_charge, Moji_draw_skip1},
    {0xB4, Moji_cmd_B4_release_gauge, Moji_draw_skip1},
    {0xB5, Moji_cmd_B5_jump_2cond, Moji_draw_skip5},
    {0xB6, Moji_cmd_skip3, Moji_draw_B6_select_list_entry},
    {0xB7, Moji_cmd_B7_read_scroll_choice, Moji_draw_B7_scroll_choice_cursor},
    {0xB8, Moji_cmd_B8_answer_list_build, Moji_draw_skip7},
    {0xB9, Moji_cmd_B9_request_text_if_choice, Moji_draw_skip4},
    {0xBA, Moji_cmd_BA_copy_game_word, Moji_draw_BA_copy_game_word},
    {0xBB, Moji_cmd_BB_request_text_if_var, Moji_draw_skip5},
    {0xBC, Moji_cmd_BC_try_pay_list_price, Moji_draw_skip2},
    {0xBD, Moji_cmd_BD_apply_shop_price, Moji_draw_skip1},
    {0xBE, Moji_cmd_skip1, Moji_draw_skip6},
    {0xBF, Moji_cmd_BF_jump, Moji_draw_skip3},
    {0xC0, Moji_cmd_skip1, Moji_draw_C0_write_price},
    {0xC1, Moji_cmd_C1_call, Moji_draw_C1_call},
    {0xC2, Moji_cmd_C2_branch_on_counts, Moji_draw_skip3},
    {0xC3, Moji_cmd_C3_branch_on_funds, Moji_draw_skip4},
    {0xC4, Moji_cmd_C4_charge_count_fee, Moji_draw_skip2},
    {0xC5, Moji_cmd_skip1, Moji_draw_C5_write_count_fee},
    {0xC6, Moji_cmd_skip1, Moji_draw_ED_advance12},
    {0xC7, Moji_cmd_call_selected, Moji_draw_C7_call},
    {0xC8, Moji_cmd_C8_add_price_krenn, Moji_draw_skip1},
    {0xC9, Moji_cmd_C9_call_by_answer, Moji_draw_C9_call_by_answer},
    {0xCA, Moji_cmd_CA_flag_count_jump, Moji_draw_skip9},
    {0xCB, Moji_cmd_CB_answer_via_list, Moji_draw_skip1},
    {0xCC, Moji_cmd_CC_copy_name_glyphs, Moji_draw_skip1},
    {0xCD, Moji_cmd_skip3, Moji_draw_CD_write_number_glyphs},
    {0xCE, Moji_cmd_CE_name_entry, Moji_draw_skip2},
    {0xCF, Moji_cmd_skip1, Moji_draw_skip1},
    {0xD0, Moji_cmd_D0_call, Moji_draw_D0_call},
    {0xD1, Moji_cmd_D1_patch_weapon_text, Moji_draw_skip2},
    {0xD2, Moji_cmd_D2_pay_price_krenn, Moji_draw_skip1},
    {0xD3, Moji_cmd_skip1, Moji_draw_skip1},
    {0xD4, Moji_cmd_D4_call_by_weapon_row, Moji_draw_D4_call_by_weapon_row},
    {0xD5, Moji_cmd_BF_jump, Moji_draw_skip_element},
    {0xD6, Moji_cmd_skip3, Moji_draw_D6_text_request},
    {0xD7, Moji_cmd_D7_choice, Moji_draw_D7_choice_cursor},
    {0xD8, Moji_cmd_D8_layer, Moji_draw_skip2},
    {0xD9, Moji_cmd_D9_choice_answer, Moji_draw_skip1},
    {0xDA, Moji_cmd_DA_call_if_flag, Moji_draw_DA_call_if_flag},
    {0xDB, Moji_cmd_skip5, Moji_draw_DB_glyph_pos},
    {0xDC, Moji_cmd_DC_list_choice_answer, Moji_draw_skip1},
    {0xDD, Moji_cmd_DD_list_choice, Moji_draw_DD_list_cursor},
    {0xDE, Moji_cmd_skip3, Moji_draw_DE_list_text_request},
    {0xDF, Moji_cmd_DF_answer_list_clear, Moji_draw_DF_answer_list_build},
    {0xE0, Moji_cmd_E0_call_by_list_answer, Moji_draw_E0_call_by_list_answer},
    {0xE1, Moji_cmd_E1_call_by_scenario_list, Moji_draw_E1_call_by_scenario_list},
    {0xE2, Moji_cmd_E2_answer_branch, Moji_draw_skip5},
    {0xE3, Moji_cmd_skip3, Moji_draw_E3_scenario_text_request},
    {0xE4, Moji_cmd_E4_answer_swap, Moji_draw_skip5},
    {0xE5, Moji_cmd_skip3, Moji_draw_E5_short_list_text_request},
    {0xE6, Moji_cmd_E6_build_stock_choices, Moji_draw_skip2},
    {0xE7, Moji_cmd_E7_call_stock_choice, Moji_draw_E7_call_stock_choice},
    {0xE8, Moji_cmd_97_choice_select, Moji_draw_97_skip_choice},
    {0xE9, Moji_cmd_E9_number_entry, Moji_draw_skip2},
    {0xEA, Moji_cmd_97_choice_select, Moji_draw_97_skip_choice},
    {0xEB, Moji_cmd_EB_jump_by_fade_level, Moji_draw_skip5},
    {0xEC, Moji_cmd_EC_swap_answers, Moji_draw_skip5},
    {0xED, Moji_cmd_skip1, Moji_draw_ED_advance12},
};

}  // namespace

void kit_text_tables() {
  for (const Row& r : kRows) {
    // The raw byte is the index, with no 0x84 subtracted: byte 0x86 lands at offset 0x218 of both
    // tables. The slots are 32-bit words, so a handler is stored as the address game_fn_addr gives
    // for it, not as a host pointer.
    ps1_w32(kTextParseTable + 4 * r.byte, game_fn_addr(r.parse));
    ps1_w32(kTextDrawTable + 4 * r.byte, game_fn_addr(r.draw));
  }
  // Animations 0, 1, 3 and 8: start and per-frame routine, then the draw routine.
  struct Anim {
    // Animation number, 0 to 8; the table's three sections are nine entries apart, so a larger
    // number would run into the next section.
    u32 n;
    Draw step, draw;
  } anims[] = {{0, Moji_sub_00_frame_unfold, Moji_draw_window_background},
               {1, Moji_sub_01_frame_anim, Moji_sub_0A_frame_flash},
               {3, Moji_sub_03_frame_place, Moji_draw_window_background},
               {8, Moji_sub_08_frame_unfold, Moji_draw_window_background}};
  for (const Anim& a : anims) {
    // One routine fills both the start and the per-frame section. Animation 3 takes entries 3 and
    // 12 for its step and entry 21 for its draw routine.
    ps1_w32(kTextAnimTable + 4 * a.n, game_fn_addr(a.step));
    ps1_w32(kTextAnimTable + 4 * (9 + a.n), game_fn_addr(a.step));
    ps1_w32(kTextAnimTable + 4 * (18 + a.n), game_fn_addr(a.draw));
  }
  // Glyph codes stop at 0x83 because 0x84 is the first command byte in kRows.
  for (u32 c = 0; c < 0x84; ++c) ps1_w8(kGlyphWidthTable + c, static_cast<u8>(kit_glyph_width(c)));
  // Each entry is a CLUT id, which packs y above x / 16: palette 0 at (960, 488) gives 488 << 6 |
  // 60 = 0x7A3C. kit_text_glyphs shifts the id right by 6 to get the row back.
  for (u32 n = 0; n < 16; ++n)
    ps1_w16(kFontColourTable + 2 * n, GetClut(kKitFontPaletteX, static_cast<i32>(kKitFontPaletteY + n)));
  for (u32 d = 0; d < 10; ++d) ps1_w8(kTextDigitGlyphs + d, static_cast<u8>(kKitDigit0 + d));
  for (u32 k = 0; k < 3; ++k) ps1_w8(kBlankGlyphTable + k, kKitBlank[k]);
  // Largest first, one divisor for each place of a six-digit number.
  const u32 div[6] = {100000, 10000, 1000, 100, 10, 1};
  for (u32 i = 0; i < 6; ++i) ps1_w32(kDigitDivisorTable + 4 * i, div[i]);
  // The variable table ends where the HUD's sprite records begin: entries
  // past it would overwrite the first sprites' words.
  for (u32 n = 0; n < (kHudSpritesAddr - kTextVariableTable) / 4; ++n) ps1_w32(kTextVariableTable + 4 * n, 0x800D0000 + n);
  for (u32 i = 0; i < 9; ++i) ps1_w8(kFrameColourSetTable + i, static_cast<u8>(i % 5));
  // The cast wraps at 256, so entry 15 is 248 and entry 16 is 8 again; only 16 of the 30 values
  // differ.
  for (u32 i = 0; i < 30; ++i) ps1_w8(kFrameColourTable + i, static_cast<u8>(16 * i + 8));
  // Must name the same buffer whose ordering table kit_text_frame clears and kit_text_glyphs
  // reads.
  ps1_w32(kCurrentDisplayBuffer, kDisplayBuffersAddr);
  DisplayBuffer& b = ps1_rec<DisplayBuffer>(kDisplayBuffersAddr);
  b.draw.clip = VramRect{0, 0, 320, 240};
}

// Red depends on the palette alone and blue on the index alone, so colours stay distinct for
// palettes 0-15 and indices 1-15. Palette 2, index 3 gives red 5, green 6, blue 28, which is
// 0xF0C5.
u16 kit_font_colour(u32 palette, u32 index) {
  if (index == 0) return 0;  // transparent
  // Bit 15 keeps the halfword nonzero, since the GPU skips a texel whose colour is 0x0000.
  return static_cast<u16>(0x8000 | ((palette * 2 + 1) & 31) | (index * 2 & 31) << 5 | ((31 - index) & 31) << 10);
}

void kit_text_font() {
  // 4-bit texels: four to a halfword; the page is 252 x 84 texels (21 x 7 cells).
  for (u32 v = 0; v < 84; ++v)
    for (u32 u = 0; u < 252; u += 4) {
      u16 word = 0;
      for (u32 k = 0; k < 4; ++k) {
        // Cells are 12 texels square, so the four texels of a halfword belong to the same cell; c
        // counts cells row by row, 21 to a row.
        const u32 cu = (u + k) % 12, cv = v % 12, c = (v / 12) * 21 + (u + k) / 12;
        // Index 0 fills the left column and top row of a cell. The others repeat every 15 glyphs,
        // so glyphs 0 and 15 look alike and are told apart by position.
        const u32 index = (cu == 0 || cv == 0) ? 0 : 1 + c % 15;
        // The leftmost texel goes in the lowest four bits. At u 12, v 1 the first texel is border
        // and the next three have index 2, giving 0x2220.
        word = static_cast<u16>(word | index << (4 * k));
      }
      vram[(kTextFontY + v) * PC_VRAM_WIDTH + kTextFontX + u / 4] = word;
    }
  for (u32 p = 0; p < 16; ++p)
    for (u32 i = 0; i < 16; ++i) vram[(kKitFontPaletteY + p) * PC_VRAM_WIDTH + kKitFontPaletteX + i] = kit_font_colour(p, i);
}

Ps1Address kit_text(const std::vector<u8>& bytes, Ps1Address at) {
  // Copies just the bytes given and appends nothing, so any ending command must be in the vector.
  kit_bytes(at, bytes.data(), bytes.size());
  return at;
}

void kit_call_text(u32 entry, const std::vector<u8>& bytes) {
  // Each entry has 0x100 bytes: entry 2 starts at 0x80151200, and a longer text would run into
  // entry 3's space.
  const Ps1Address at = kKitCallTexts + 0x100 * entry;
  kit_text(bytes, at);
  ps1_w32(kTextCallTable + 4 * entry, at);
}

void kit_text_frame(u16 held, u16 pressed) {
  ps1_w16(kPad1HeldMask, held);
  ps1_w16(kPad1PressedMask, pressed);
  // Rewinds to the same address each frame, so new primitives overwrite those of the last frame.
  ps1_w32(kScratchPrimArea, kKitTextPrims);
  // Relinks the eight entries as an empty chain running from high to low, ending at entry 0;
  // without this the last frame's primitives would still be linked.
  ClearOTagR(static_cast<u32*>(ps1_to_host(kDisplayBuffersAddr + offsetof(DisplayBuffer, ot))), 8);
  Moji_run_windows();
}

// Follows the chain from the layer's entry, keeps the primitives that are glyph sprites and skips
// the others.
std::vector<KitGlyph> kit_text_glyphs(u32 layer) {
  std::vector<KitGlyph> out;
  const Ps1Address entry = kDisplayBuffersAddr + offsetof(DisplayBuffer, ot) + 4 * layer;
  u32 off = ps1_r32(entry) & 0xFFFFFF;
  // The low 24 bits of a tag hold the next address and 0xFFFFFF ends the chain. The guard bounds
  // the walk if the links form a loop.
  for (u32 guard = 0; guard < 100000 && off != 0xFFFFFF; ++guard) {
    const Ps1Address p = PS1_KSEG0 + off;
    // Stop at the next entry of the table: it belongs to the layer below.
    if (p >= kDisplayBuffersAddr + offsetof(DisplayBuffer, ot) && p < kDisplayBuffersAddr + sizeof(DisplayBuffer))
      break;
    const u32 tag = ps1_r32(p);
    // Four data words with command 0x64 mark an opaque textured sprite of free size.
    if ((tag >> 24) == 4 && (ps1_r32(p + 4) >> 24) == 0x64) {
      const u32 xy = ps1_r32(p + 8), uvc = ps1_r32(p + 12);
      const u32 u = uvc & 0xFF, v = uvc >> 8 & 0xFF, clut = uvc >> 16;
      // Position halves are cast to signed so that sprites left of or above the origin keep
      // negative coordinates. The cell comes from the texture corner: u 24, v 12 is row 1, column
      // 2, glyph 23. Shade is the red byte alone.
      out.push_back({static_cast<i16>(xy & 0xFFFF), static_cast<i16>(xy >> 16), v / 12 * 21 + u / 12,
                     ps1_r32(p + 4) & 0xFF, (clut >> 6) - kKitFontPaletteY});
    }
    off = tag & 0xFFFFFF;
  }
  // Primitives are linked in at the head of a layer, so the walk meets the last one added first.
  std::reverse(out.begin(), out.end());
  return out;
}
