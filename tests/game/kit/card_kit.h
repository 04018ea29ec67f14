// The card test kit: the boot executable's card tables laid out in RAM (the
// screen's mode and page handlers at their rows, one small text per message,
// the device prefixes, the five save file names, the slot lines and their
// place names, labels, default time and digits), the card events opened and
// a card in slot 0, and the TextStatusWord answers the text engine leaves.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console/card/card.h"
#include "console/card/card_image.h"
#include "game/core/core.h"
#include "tests/game/kit/game_kit.h"

inline constexpr Ps1Address kKitCardTexts = 0x80150000;    // message n: 4 bytes at + 4n, first byte n
inline constexpr Ps1Address kKitCardNames = 0x80151000;    // save file names, 32 bytes apart
inline constexpr Ps1Address kKitCardPrefixes = 0x80151100;  // "bu00:", "bu10:"
inline constexpr Ps1Address kKitCardLines = 0x80151200;     // place lines 16 bytes apart (+2), time lines from +0x100
inline constexpr u32 kKitCardMessages = 40;
// Place-name row r is 13 bytes of r; the full-card label 0x40s, the damaged
// label 0x41s, the default time 0x42s; slot digits '1' to '5'.
inline constexpr u8 kKitFullLabel = 0x40, kKitDamagedLabel = 0x41, kKitDefaultTime = 0x42;

inline std::string kit_save_name(u32 slot) { return "BASLUS-00000QOR" + std::to_string(slot); }

inline void kit_card_text(Ps1Address at, const std::string& s) { kit_bytes(at, s.c_str(), s.size() + 1); }

inline void kit_card_tables() {
  kit_words(kCardModeTableAddr, {game_fn_addr(Card_open_screen), game_fn_addr(Card_step_save_screen),
                                 game_fn_addr(Card_step_load_screen), game_fn_addr(Card_close_screen)});
  kit_words(kCardPageTableAddr,
            {game_fn_addr(Card_choose_card), game_fn_addr(Card_load_slots), game_fn_addr(Card_show_unavailable_step),
             game_fn_addr(Card_show_no_space_step), game_fn_addr(Card_format_step), game_fn_addr(Card_slot_save_load),
             game_fn_addr(Card_show_no_saves_step)});
  for (u32 n = 0; n < kKitCardMessages; ++n) {
    ps1_w32(kCardMessageTableAddr + 4 * n, kKitCardTexts + 4 * n);
    ps1_w8(kKitCardTexts + 4 * n, static_cast<u8>(n));
  }
  kit_card_text(kKitCardPrefixes, "bu00:");
  kit_card_text(kKitCardPrefixes + 8, "bu10:");
  kit_words(kCardDevicePrefixesAddr, {kKitCardPrefixes, kKitCardPrefixes + 8});
  for (u32 i = 0; i < kSaveSlots; ++i) {
    kit_card_text(kKitCardNames + 32 * i, kit_save_name(i));
    ps1_w32(kSaveFileNamesAddr + 4 * i, kKitCardNames + 32 * i);
  }
  for (u32 i = 0; i < 6; ++i) {
    ps1_w32(kSaveSlotLinesAddr + 4 * i, kKitCardLines + 2 + 16 * i);
    ps1_w32(kSaveSlotLinesAddr + 0x1C + 4 * i, kKitCardLines + 0x100 + 16 * i);
  }
  for (u32 r = 0; r < kPlaceNameRowCount; ++r)
    for (u32 k = 0; k < kPlaceNameBytes; ++k) ps1_w8(kPlaceNameRows + kPlaceNameBytes * r + k, static_cast<u8>(r));
  for (u32 k = 0; k < kPlaceNameBytes; ++k) {
    ps1_w8(kEmptyFullLabel + k, kKitFullLabel);
    ps1_w8(kDamagedLabel + k, kKitDamagedLabel);
  }
  for (u32 k = 0; k < kTimeTextBytes; ++k) ps1_w8(kDefaultTimeText + k, kKitDefaultTime);
  for (u32 d = 0; d <= kSaveSlots; ++d) ps1_w8(kSlotDigitGlyphs - 1 + d, static_cast<u8>('0' + d));
}

// For a written disc: the card screen's messages as texts 0x40 bytes apart
// from `at` (their bytes returned, for a pack to bring there) and the message
// table pointing to them: a window with one glyph that stays or, for the
// card, slot and yes/no questions (messages 22, 32, 33), one answer waiting for Cross.
inline std::vector<u8> kit_card_screen_texts(Ps1Address at) {
  std::vector<u8> texts(0x40 * kKitCardMessages);
  for (u32 n = 0; n < kKitCardMessages; ++n) {
    std::vector<u8> t = {0x8C, 16, 0, static_cast<u8>(20 + 40 * (n % 4)), 0, 10, 2};
    if (n == 32 || n == 22 || n == 33)
      t.insert(t.end(), {0x96, 0, 0, 0xED, 1, 0xD9});
    else
      t.insert(t.end(), {static_cast<u8>(n), 0x84, 0xFF, 0x7F});
    std::copy(t.begin(), t.end(), texts.begin() + 0x40 * n);
    ps1_w32(kCardMessageTableAddr + 4 * n, at + 0x40 * n);
  }
  return texts;
}

// A formatted card image (fresh unless given bytes), with helpers to look
// into it and to put files on it behind the game's back.
struct KitCard {
  std::unique_ptr<CardImage> image = std::make_unique<CardImage>();
  KitCard() { mcd_make_fresh(image.get()); }
  bool has(const std::string& name) const {
    PcCardEntry e;
    return mcd_find(image.get(), name.c_str(), &e) == MCD_OK;
  }
  std::vector<u8> file(const std::string& name, u32 bytes) const {
    PcCardEntry e;
    std::vector<u8> out(bytes);
    EXPECT_EQ(mcd_find(image.get(), name.c_str(), &e), MCD_OK) << name;
    EXPECT_EQ(mcd_file_read(image.get(), e.first_block, 0, out.data(), bytes), MCD_OK);
    return out;
  }
  void put(const std::string& name, const std::vector<u8>& bytes, u32 blocks = 1) {
    u32 first = 0;
    ASSERT_EQ(mcd_create(image.get(), name.c_str(), blocks, &first), MCD_OK) << name;
    ASSERT_EQ(mcd_file_write(image.get(), first, 0, bytes.data(), static_cast<u32>(bytes.size())), MCD_OK);
  }
  void overwrite(const std::string& name, const std::vector<u8>& bytes) {
    PcCardEntry e;
    ASSERT_EQ(mcd_find(image.get(), name.c_str(), &e), MCD_OK) << name;
    ASSERT_EQ(mcd_file_write(image.get(), e.first_block, 0, bytes.data(), static_cast<u32>(bytes.size())), MCD_OK);
  }
};

// The card library started as the game's set-up leaves it, `card` in slot 0,
// and idle disc and sound queues for the screen's waits and sounds.
inline void kit_card_start(KitCard& card) {
  pc_card_reset();
  Card_init();
  pc_card_attach(0, card.image.get());
  ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
  ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
}

// What the text engine leaves in the TextStatusWord.
inline void kit_text_answer(u32 a) { ps1_w32(kTextStatusWord, TextStatus::kChosen | a); }
inline void kit_text_cancel(u32 a) { ps1_w32(kTextStatusWord, TextStatus::kCancelled | a); }
inline void kit_text_ack() { ps1_w32(kTextStatusWord, TextStatus::kButtonWaitEnded); }
inline void kit_text_quiet() { ps1_w32(kTextStatusWord, 0); }
