// The text command language: a parse handler and a draw handler for every
// command byte, reached through the boot executable's two handler tables.
#pragma once
#include "game/core/gamecode.h"
#include "game/core/save_data.h"

// Answer list and shop words.
inline constexpr Ps1Address kAnswerListAddr = 0x800BE2F8;   // 128 bytes, 0xFF none
// Entries are one byte each, so an index into kAnswerListAddr must stay within 0-127; the list
// ends just before 0x800BE378.
inline constexpr u32 kAnswerListSize = 128;
// Needs 32-bit access, unlike the base, kind and marked values, which are single bytes.
inline constexpr Ps1Address kAnswerListCount = 0x800989A8;  // u32
inline constexpr Ps1Address kAnswerListBase = 0x8009899C;   // u8: first entry shown
// Kind and marked are neighbouring bytes, so a write wider than one byte here would also overwrite
// kAnswerListMarked.
inline constexpr Ps1Address kAnswerListKind = 0x80098850;   // u8: 0 or 1
inline constexpr Ps1Address kAnswerListMarked = 0x80098851; // u8
inline constexpr Ps1Address kAnswerListBaseKept = 0x800988F4;
inline constexpr Ps1Address kAnswerNoticeWord = 0x80098B30;
inline constexpr Ps1Address kListColourByte = 0x800987F8;
inline constexpr Ps1Address kShopItem = 0x80098930;         // u8
inline constexpr Ps1Address kShopCannotPay = 0x80098B6C;    // u8
// Two bytes an item: item 3 is at 0x8008FD3C + 6 = 0x8008FD42. The table starts right after two
// u16 entries of kShopListBitOffsets at 0x8008FD38, so a list kind above 1 would read prices as
// bit offsets.
inline constexpr Ps1Address kShopPriceTable = 0x8008FD3C;   // u16 by item
// Lookup takes two steps: the table entry gives a console address, and the game byte is then
// accessed at that address.
inline constexpr Ps1Address kTextVariableTable = 0x8008D0D4;  // console addresses of game bytes
inline constexpr Ps1Address kFlagByteCA = 0x800BE3DB;
inline constexpr Ps1Address kFlagBytesDF = 0x800BE420;     // 8 bytes
inline constexpr Ps1Address kBestRecordRows = kBestRecordTableAddr;  // 15 rows of 16 bytes
// Valid rows are 0-14: row 14 starts at byte 14 * 16 = 224 and the table ends at byte 240.
inline constexpr u32 kBestRecordRowCount = 15;
inline constexpr Ps1Address kShopCounterA = 0x800C1B8C, kShopCounterB = 0x800C1B8D;
inline constexpr Ps1Address kFadeLevelWordC1B70 = 0x800C1B70;
// This and the next constant are flag numbers, not console addresses, hence u32 rather than
// Ps1Address.
inline constexpr u32 kFlagSelling = 750;
inline constexpr u32 kFlagOwnedItemBase = 1280;
// Call index i uses raw entry 55 + i, four bytes each: index 3 is entry 58, at byte 232 of
// kTextCallTable. text_message_address adds one to its message number before indexing, so the same
// entry is message 57 there; do not mix the two numberings.
inline constexpr u32 kCallTableIndexed = 55;  // call-table entry of call index 0
inline constexpr Ps1Address kHudLifeRow = 0x800BBD78;  // HudWork row 0
// Text tables of the boot executable whose places the design does not give:
// this build's reading, to be confirmed against the disc.
inline constexpr Ps1Address kShopListBitOffsets = 0x8008FD38;  // u16 by list kind
// The gap up to kFlagTextTable is 0x200 bytes, which is one 4-byte entry for each of the 128
// possible list entries. The 0xFF that marks an empty slot is no valid index here and has to be
// filtered out first.
inline constexpr Ps1Address kAnswerTextTable = 0x8008CDCC;     // text by answer list entry
// Entry 0 is taken by the fixed text, so the texts chosen by flag start at entry 1.
inline constexpr Ps1Address kFlagTextTable = 0x8008CFCC;       // [0] the fixed text, then text by flag
inline constexpr Ps1Address kPartTextTable = 0x8008CBCC;       // text by part
// The texts themselves are stored here, not pointers to them: text n starts at byte 8 * n, so the
// last one is at 0x8008D020.
inline constexpr Ps1Address kWeaponStateTexts = 0x8008D010;    // three 8-byte texts
inline constexpr Ps1Address kStockTextTable = 0x8008CC4C;      // text by contribution
inline constexpr Ps1Address kNameAlphabet = 0x8008D0AC;        // 37 glyphs
// Glyph indexes run 0-36. The alphabet ends at 0x8008D0D1, shortly before kTextVariableTable, so a
// larger index leaves the glyphs and soon reads address bytes.
inline constexpr u32 kNameAlphabetSize = 37;

// Parse handlers: (window) -> 1 go on this frame, 0 end the parse pass.
#define QOR_TEXT_PARSE(X)                                                                                      \
  X(Moji_cmd_84_wait_stop) X(Moji_cmd_86_newline) X(Moji_cmd_87_wait_color) X(Moji_cmd_8A_speed)               \
  X(Moji_cmd_8B_wait) X(Moji_cmd_8C_window_rect) X(Moji_cmd_8D_wait_window) X(Moji_cmd_8E_sound_request)       \
  X(Moji_cmd_8F_cd_load) X(Moji_cmd_90_call) X(Moji_cmd_91_return) X(Moji_cmd_93_sub) X(Moji_cmd_94_set_bit27) \
  X(Moji_cmd_96_choice) X(Moji_cmd_97_choice_select) X(Moji_cmd_98_clear_bit27) X(Moji_cmd_99_text_request)    \
  X(Moji_cmd_9A_sce_flag_set) X(Moji_cmd_9B_sce_flag_clear) X(Moji_cmd_9C_sce_flag_branch)                     \
  X(Moji_cmd_9D_scroll_after_delay) X(Moji_cmd_9F_wait_button) X(Moji_cmd_A1_set_bit29)                        \
  X(Moji_cmd_A2_clear_bit29) X(Moji_cmd_A4_wait_frames) X(Moji_cmd_A5_aim_camera) X(Moji_cmd_A6_stage_jump)    \
  X(Moji_cmd_A7_screen_fx) X(Moji_cmd_A8_wait_on_draw_handler) X(Moji_cmd_A9_clear_bit16)                      \
  X(Moji_cmd_AC_var_set) X(Moji_cmd_AD_choice_toggle) X(Moji_cmd_AF_newline_n) X(Moji_cmd_B2_wait_life_charge) \
  X(Moji_cmd_B3_wait_weapon_charge) X(Moji_cmd_B4_release_gauge) X(Moji_cmd_B5_jump_2cond)                     \
  X(Moji_cmd_B7_read_scroll_choice) X(Moji_cmd_B8_answer_list_build) X(Moji_cmd_B9_request_text_if_choice)     \
  X(Moji_cmd_BA_copy_game_word) X(Moji_cmd_BB_request_text_if_var) X(Moji_cmd_BC_try_pay_list_price)           \
  X(Moji_cmd_BD_apply_shop_price) X(Moji_cmd_BF_jump) X(Moji_cmd_C1_call) X(Moji_cmd_C2_branch_on_counts)      \
  X(Moji_cmd_C3_branch_on_funds) X(Moji_cmd_C4_charge_count_fee) X(Moji_cmd_C8_add_price_krenn)                \
  X(Moji_cmd_C9_call_by_answer) X(Moji_cmd_CA_flag_count_jump) X(Moji_cmd_CB_answer_via_list)                  \
  X(Moji_cmd_CC_copy_name_glyphs) X(Moji_cmd_CE_name_entry) X(Moji_cmd_D0_call)                                \
  X(Moji_cmd_D1_patch_weapon_text) X(Moji_cmd_D2_pay_price_krenn) X(Moji_cmd_D4_call_by_weapon_row)            \
  X(Moji_cmd_D7_choice) X(Moji_cmd_D8_layer) X(Moji_cmd_D9_choice_answer) X(Moji_cmd_DA_call_if_flag)          \
  X(Moji_cmd_DC_list_choice_answer) X(Moji_cmd_DD_list_choice) X(Moji_cmd_DF_answer_list_clear)                \
  X(Moji_cmd_E0_call_by_list_answer) X(Moji_cmd_E1_call_by_scenario_list) X(Moji_cmd_E2_answer_branch)         \
  X(Moji_cmd_E4_answer_swap) X(Moji_cmd_E6_build_stock_choices) X(Moji_cmd_E7_call_stock_choice)               \
  X(Moji_cmd_E9_number_entry) X(Moji_cmd_EB_jump_by_fade_level) X(Moji_cmd_EC_swap_answers)                    \
  X(Moji_cmd_call_selected) X(Moji_cmd_nop) X(Moji_cmd_skip1) X(Moji_cmd_skip2) X(Moji_cmd_skip3)              \
  X(Moji_cmd_skip5)

// Draw handlers: (window), move the draw position past the command.
#define QOR_TEXT_DRAW(X)                                                                                         \
  X(Moji_draw_86_newline) X(Moji_draw_89_color) X(Moji_draw_90_call) X(Moji_draw_91_return) X(Moji_draw_93_sub)  \
  X(Moji_draw_96_choice_cursor) X(Moji_draw_97_skip_choice) X(Moji_draw_A0_advance_x)                            \
  X(Moji_draw_AD_choice_toggle_cursor) X(Moji_draw_AE_var_shade) X(Moji_draw_AF_newline_n) X(Moji_draw_B0_shade) \
  X(Moji_draw_B6_select_list_entry) X(Moji_draw_B7_scroll_choice_cursor) X(Moji_draw_BA_copy_game_word)          \
  X(Moji_draw_C0_write_price) X(Moji_draw_C1_call) X(Moji_draw_C5_write_count_fee) X(Moji_draw_C7_call)          \
  X(Moji_draw_C9_call_by_answer) X(Moji_draw_CD_write_number_glyphs) X(Moji_draw_D0_call)                        \
  X(Moji_draw_D4_call_by_weapon_row) X(Moji_draw_D6_text_request) X(Moji_draw_D7_choice_cursor)                  \
  X(Moji_draw_DA_call_if_flag) X(Moji_draw_DB_glyph_pos) X(Moji_draw_DD_list_cursor)                             \
  X(Moji_draw_DE_list_text_request) X(Moji_draw_DF_answer_list_build) X(Moji_draw_E0_call_by_list_answer)        \
  X(Moji_draw_E1_call_by_scenario_list) X(Moji_draw_E3_scenario_text_request)                                    \
  X(Moji_draw_E5_short_list_text_request) X(Moji_draw_E7_call_stock_choice) X(Moji_draw_ED_advance12)            \
  X(Moji_draw_price_number) X(Moji_draw_card_mode_background) X(Moji_draw_skip_element) X(Moji_draw_skip1)       \
  X(Moji_draw_skip2) X(Moji_draw_skip3) X(Moji_draw_skip4) X(Moji_draw_skip5) X(Moji_draw_skip6)                 \
  X(Moji_draw_skip7) X(Moji_draw_skip9) X(Moji_draw_skip11)

// parse_pass acts on a returned 0 only when the window's speed is nonzero or kStop is set;
// otherwise it goes on to the next byte. A handler that must hold the text therefore cannot rely
// on the return value alone.
#define QOR_TEXT_DECL_PARSE(name) i32 name(Ps1Address window);
// draw_pass repeats until draw_pos equals read_pos exactly. A draw handler must therefore move
// over the same bytes as the parse handler of its command; one that steps past read_pos would keep
// the loop running into text not yet reached.
#define QOR_TEXT_DECL_DRAW(name) void name(Ps1Address window);
// Expanding the lists declares each handler, so a new one needs only its name added above. Just
// the two helper macros are undefined afterwards; the lists stay defined and can be expanded again
// with another X.
QOR_TEXT_PARSE(QOR_TEXT_DECL_PARSE)
QOR_TEXT_DRAW(QOR_TEXT_DECL_DRAW)
#undef QOR_TEXT_DECL_PARSE
#undef QOR_TEXT_DECL_DRAW
