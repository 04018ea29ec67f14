// The demo disc: the stage disc with everything of the stage that plays on
// (the walker waiting ahead of the way in, the footfalls with the stage's
// sound bank, the HUD's life gauge besides the weapon gauge), and what the
// title reaches besides: stage 1's self-playing run when it is left alone
// (its overlay in the title pack), the card screen of a continue.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "tests/game/core/stage_disc.h"
#include "tests/game/core/stage_run.h"
#include "tests/game/core/title_end_disc.h"

namespace demo_disc {

inline constexpr const char* kName = "qor-demo";
// Stage 0's own packs and pack list: the title run's stage 1 has the stage kit's.
inline constexpr u32 kMapPack = 45, kAreaPack = 46;
inline constexpr Ps1Address kPackList = 0x8008FEA0;

// The start menu in play. The menu's message bank comes in with the stage's
// map pack and with each of the menu's packs (its two page packs and the
// play pack it loads on leaving), so the bank is in whenever a page reads
// it. Every message is a window of one glyph that stays, except the
// questions, which take one answer with Cross: the main list (its first
// line, the item list) and the two questions of a return to the title.
inline constexpr Ps1Address kMenuTexts = kMenuBankAddr + 0x200;  // after the bank's 256 offsets
inline constexpr Ps1Address kMenuFxList = kMenuBankAddr + 0x1E00;
inline constexpr u32 kMenuMessages = 256, kMenuTextBytes = 16;
inline constexpr Ps1Address kMenuBankEnd = kMenuFxList + 32;
// Card message entries past the card screen's 40, and the title texts the menu opens.
inline constexpr Ps1Address kMenuMainList = kMenuBankAddr + 0x1C00, kMenuTitleTexts = kMenuBankAddr + 0x1C40;

inline std::vector<u8> menu_text(u32 n, bool question) {
  std::vector<u8> t = {0x8C, 16, 0, static_cast<u8>(40 + 40 * (n % 4)), 0, 10, 2};
  if (question)
    t.insert(t.end(), {0x96, 0, 0, 0xED, 1, 0xD9});
  else
    t.insert(t.end(), {static_cast<u8>(n % 64), 0x84, 0xFF, 0x7F});
  return t;
}

// The menu's boot tables (screens, effect routines and effects, the text
// table rows it opens) and its bank in RAM.
inline void lay_menu() {
  kit_words(kStartScreenTable,
            {game_fn_addr(Start_open_menu_screen), game_fn_addr(Start_select_main_step),
             game_fn_addr(Start_choice_list_step), game_fn_addr(Start_step_choice_menu),
             game_fn_addr(Start_varnock_screen_step), game_fn_addr(Start_down_menu_step),
             game_fn_addr(Start_pad_layout_step), game_fn_addr(Start_confirm_return_to_title),
             game_fn_addr(Start_reset_player_if_changed)});
  kit_words(kScreenFxRoutineTable, {game_fn_addr(Fx_grid_draw), game_fn_addr(Fx_strip_draw)});
  // Every effect the pages start draws the grid of one entry that nothing draws (kind 14).
  for (u32 e = 0; e <= 0x1C; ++e) ps1_rec<ScreenFxEntry>(kScreenFxTable + 8 * e) = ScreenFxEntry{0, 0, kMenuFxList};
  kit_words(kMenuFxList, {14u << 8, 0, 0, 0, 0x8000});
  for (u32 n = 0; n < kMenuMessages; ++n) {
    const std::vector<u8> t = menu_text(n, false);
    kit_bytes(kMenuTexts + kMenuTextBytes * n, t.data(), t.size());
    ps1_w16(kMenuBankAddr + 2 * n, c_u16(kMenuTexts - kMenuBankAddr + kMenuTextBytes * n));
  }
  const std::vector<u8> main = menu_text(51, true), back = menu_text(26, true);
  kit_bytes(kMenuMainList, main.data(), main.size());
  kit_bytes(kMenuTitleTexts, back.data(), back.size());
  ps1_w32(kCardMessageTableAddr + 4 * 51, kMenuMainList);
  for (u32 e : {26u, 29u}) ps1_w32(kTitleTextsTable + 4 * e, kMenuTitleTexts);
}

// The stage's map pack brings the text font and the menu's bank.
inline void map_more(kit::PackBuilder& map) {
  stage_disc::font_chunks(map);
  map.raw(kMenuBankAddr, stage_disc::bytes_of(kMenuBankAddr, kMenuBankEnd));
}

// The card screen's texts (from `at`, 0x40 bytes apart, as the card kit
// lays them), made for a player: the kit's glyph windows close when an
// action button is held (which acknowledges a page's notice), and the card
// choice of a continue offers card 1, card 2 and back, so that a card
// without a save leads back to the title.
inline constexpr u32 kCardChoiceLoading = 32;
inline std::vector<u8> card_texts(Ps1Address at) {
  std::vector<u8> texts = kit_card_screen_texts(at);
  for (u32 n = 0; n < kKitCardMessages; ++n) {
    if (n == 22 || n == 33) continue;
    std::vector<u8> t = {0x8C, 16, 0, static_cast<u8>(20 + 40 * (n % 4)), 0, 10, 2};
    if (n == kCardChoiceLoading)
      t.insert(t.end(), {0x96, 0, 0x01, 0xED, 1, 0x96, 0, 0x02, 0xED, 2, 0x96, 0, 0x12, 0xED, 3, 0xD9});
    else
      t.insert(t.end(), {static_cast<u8>(n), 0x9F, 0x84, 1, 0});
    std::fill(texts.begin() + 0x40 * n, texts.begin() + 0x40 * (n + 1), 0);
    std::copy(t.begin(), t.end(), texts.begin() + 0x40 * n);
  }
  return texts;
}

inline stage_disc::Layout layout() {
  stage_disc::Layout l{.fight = true, .fight_ahead = 300, .footsteps = true, .sound_bank = true, .life_gauge = true,
                       .all_clips = true, .every_weapon_row = true};
  l.map_pack = kMapPack;
  l.area_pack = kAreaPack;
  l.pack_list = kPackList;
  l.overlay_in_map_pack = true;
  l.map_more = map_more;
  return l;
}

// The disc's stages: stage 1's title run first, then stage 0 laid over its
// boot data but otherwise from the RAM the call began with, so each stage's
// packs hold that stage alone. The player's packs are stage 0's.
struct Disc {
  stage_disc::Stage stage;
  std::vector<boot_disc::BootDisc::Pack> packs;
};
inline Disc build() {
  const std::vector<u8> fresh(ps1ram, ps1ram + PS1_RAM_SIZE);
  Disc d{title_end_disc::build_title(), {}};
  stage_run::add_card_screen(d.stage);
  const std::vector<u8> cards = card_texts(stage_run::kCardTexts);
  std::copy(cards.begin(), cards.end(), d.stage.overlay.begin() + (stage_run::kCardTexts - PC_R4_STAGE_WINDOW));
  const u32 boot_end = stage_disc::kBootDataEnd & 0x1FFFFF;
  std::memcpy(ps1ram + boot_end, fresh.data() + boot_end, PS1_RAM_SIZE - boot_end);
  // The card screen's texts in stage 0's overlay image as well: the pad
  // layout page opens one of them in play.
  kit_bytes(stage_run::kCardTexts, cards.data(), cards.size());
  {
    const std::vector<u8> before(ps1ram, ps1ram + PS1_RAM_SIZE);
    lay_menu();
    const std::vector<std::string> menu = stage_disc::boot_bytes_args(before);
    d.stage.boot.insert(d.stage.boot.end(), menu.begin(), menu.end());
  }
  const stage_disc::Stage play = stage_disc::build(layout());
  d.stage.boot.insert(d.stage.boot.end(), play.boot.begin(), play.boot.end());
  const std::vector<u8> bank = kit::PackBuilder().raw(kMenuBankAddr, stage_disc::bytes_of(kMenuBankAddr, kMenuBankEnd)).end();
  d.stage.head = play.head;
  d.stage.body = play.body;
  d.stage.shot = play.shot;
  d.packs = {{kMapPack, "PLAYMAP.PAK", 1700, play.map}, {kAreaPack, "PLAYAREA.PAK", 1950, play.area},
             {kMenuPackItems, "MENUITEM.PAK", 2000, bank}, {kMenuPackWeapons, "MENUWEAP.PAK", 2010, bank},
             {kMenuLeavePack, "MENUPLAY.PAK", 2020, bank}};
  return d;
}

}  // namespace demo_disc
