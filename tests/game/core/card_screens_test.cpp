// The card services over the card library and card images, and the save and
// load screen run one step a frame, with the text engine's answers written
// into the TextStatusWord as its list commands leave them.
#ifdef _WIN32
#include <windows.h>
#endif

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/card/card.h"
#include "console/card/card_image.h"
#include "console/card/cardhost.h"
#include "console/kernel/kernel.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/kit/card_kit.h"
#include "tests/game/kit/game_kit.h"
#include "tools/disc_fixture.h"

namespace {

constexpr u32 kStage = 9;
constexpr Ps1Address kLineTexts = kKitCardLines;

std::string file_name(u32 slot) { return kit_save_name(slot); }

std::vector<u8> ram(Ps1Address at, u32 n) {
  const u8* p = ps1_ptr<u8>(at);
  return std::vector<u8>(p, p + n);
}

using Card = KitCard;

class CardScreens : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_card_tables();
    // The game being saved: a stage without node choices, a play time text.
    ps1_w8(kGameStateBlockAddr + 0x50, kStage);
    ps1_w8(kGameStateBlockAddr + 0x51, 2);
    ps1_w32(kGameStateBlockAddr + 0x1C, 4321);  // money
    ps1_w8(kStageChoiceSlotBytes + kStage, 0xFF);
    for (u32 k = 0; k < 8; ++k) ps1_w8(kPlayTimeGlyphs + k, static_cast<u8>(0x20 + k));
    ps1_w16(kPlayerRecordAddr + 0xB0, 80);
    ps1_w8(kPlayerRecordAddr + 0x173, 1);
    kit_card_start(card);
  }
  void TearDown() override {
    pc_card_reset();
    GameTest::TearDown();
  }

 public:
  void attach() { pc_card_attach(0, card.image.get()); }
  void pull() { pc_card_attach(0, nullptr); }

  CardScreenWork& w() { return ps1_rec<CardScreenWork>(kCardScreenWorkAddr); }
  i32 frame(i32 save) { return Card_screen_step(save); }
  void frames(i32 save, u32 n) {
    for (u32 i = 0; i < n; ++i) frame(save);
  }
  // Frames until the page and step are reached (step kAnyStep: the page);
  // false when they never are.
  static constexpr u8 kAnyStep = 0xFF;
  bool until(i32 save, u8 page, u8 step, u32 max = 100) {
    auto there = [&] { return w().page == page && (step == kAnyStep || w().step == step); };
    for (u32 i = 0; i < max; ++i) {
      if (there()) return true;
      frame(save);
    }
    return there();
  }
  // What the text engine leaves when the player answers or presses on.
  void answer(u32 a) { kit_text_answer(a); }
  void cancel(u32 a) { kit_text_cancel(a); }
  void ack() { kit_text_ack(); }
  void quiet() { kit_text_quiet(); }
  // The message entry open in a window, -1 when it is closed.
  int shown(u32 window) {
    const MessageWindow& m = message_window(window);
    if (!(m.flags & TextFlag::kOpen)) return -1;
    return m.page >= kKitCardTexts && m.page < kKitCardTexts + 4 * kKitCardMessages
               ? static_cast<int>((m.page - kKitCardTexts) / 4)
               : -2;
  }
  std::vector<int> windows() { return {shown(0), shown(1), shown(2), shown(3)}; }

  // From a closed screen to the slot list of card 1.
  void to_slots(i32 save) {
    frame(save);
    answer(0);
    frame(save);
    quiet();
    ASSERT_TRUE(until(save, kCardPageTransfer, 1)) << int(w().page) << "/" << int(w().step);
  }
  // Picks a slot and says yes; the transfer then runs after its countdown.
  void transfer(i32 save, u32 slot) {
    answer(slot);
    frame(save);
    answer(0);
    frame(save);
    quiet();
  }
  // The sound ids queued since the test began.
  std::vector<int> sounds() {
    std::vector<int> ids;
    for (Ps1Address a = kSoundCommandQueueAddr; a < ps1_r32(kSoundCommandWritePtr); a += sizeof(SoundCommand))
      ids.push_back(ps1_rec<SoundCommand>(a).id);
    return ids;
  }

  Card card;
};

TEST_F(CardScreens, FreeBlocksAndFileResultsFollowTheCard) {
  const Ps1Address name = kKitCardNames + 32 * 3, buf = 0x80160000;
  EXPECT_EQ(Card_free_blocks(0), 15);
  EXPECT_EQ(Card_file_read(0, name, buf, 7936), kCardFileFailed) << "no such file";
  // A missing file is created with one block per 8,192 bytes.
  for (u32 i = 0; i < 7936; ++i) ps1_w8(buf + i, static_cast<u8>(i * 7));
  EXPECT_EQ(Card_file_write(0, name, buf, 7936), kCardFileOk);
  EXPECT_EQ(Card_free_blocks(0), 14);
  EXPECT_EQ(card.file(file_name(3), 7936), ram(buf, 7936));
  std::memset(ps1_ptr<u8>(buf), 0, 7936);
  EXPECT_EQ(Card_file_read(0, name, buf, 7936), kCardFileOk);
  EXPECT_EQ(card.file(file_name(3), 7936), ram(buf, 7936));
  EXPECT_EQ(Card_file_read(0, name, buf, 9000), kCardFileReadFailed) << "past the file's end";
  EXPECT_EQ(Card_file_write(0, name, buf, 16384), kCardFileFailed) << "past the file's end";
  // Two blocks for a larger file.
  EXPECT_EQ(Card_file_write(0, kKitCardNames, buf, 8193), kCardFileOk);
  EXPECT_EQ(Card_free_blocks(0), 12);
  // Fill the card: a missing file on a full card is no space.
  for (u32 i = 0; i < 12; ++i) card.put("OTHER" + std::to_string(i), {1});
  EXPECT_EQ(Card_free_blocks(0), 0);
  EXPECT_EQ(Card_file_write(0, kKitCardNames + 32 * 4, buf, 7936), kCardFileNoSpace);
  EXPECT_EQ(Card_file_read(0, kKitCardNames + 32 * 4, buf, 7936), kCardFileNoSpace);
  // The check codes pass through.
  struct Case {
    const char* what;
    bool present, formatted;
    i32 code;
  } cases[] = {{"no card", false, true, kCardNoCard}, {"unformatted", true, false, kCardUnformatted},
               {"ready", true, true, kCardReady}};
  for (const Case& c : cases) {
    Card other;
    if (!c.formatted) std::memset(other.image->bytes, 0, PC_CARD_IMAGE_SIZE);
    pc_card_attach(1, c.present ? other.image.get() : nullptr);
    EXPECT_EQ(Card_ready_check(1), c.code) << c.what;
    EXPECT_EQ(Card_file_write(1, name, buf, 7936), c.code == kCardReady ? kCardFileOk : c.code) << c.what;
    EXPECT_EQ(Card_file_read(1, name, buf, 7936), c.code) << c.what;
  }
  pc_card_attach(1, nullptr);
}

TEST_F(CardScreens, WaitsEndWithoutAnEventAndProbesTellPresence) {
  // Nothing was asked of the library: the waits end as a time-out, not a hang.
  EXPECT_EQ(Card_wait_sw_event(), kCardSwTimeout);
  EXPECT_EQ(Card_wait_hw_event(), kCardHwTimeout);
  // A freshly attached card reports a new card until it is acknowledged.
  EXPECT_EQ(Card_probe_event(0), 2);
  EXPECT_EQ(Card_probe(0), 1);
  EXPECT_EQ(Card_ready_check(0), kCardReady);
  EXPECT_EQ(Card_probe_event(0), 1);
  pull();
  EXPECT_EQ(Card_probe(0), 0);
  EXPECT_EQ(Card_probe_event(0), 0);
  EXPECT_EQ(Card_format(0), -1);
  attach();
  std::memset(card.image->bytes, 0, PC_CARD_IMAGE_SIZE);
  EXPECT_EQ(Card_ready_check(0), kCardUnformatted);
  EXPECT_EQ(Card_format(0), 0);
  EXPECT_TRUE(mcd_formatted(card.image.get()));
  EXPECT_EQ(Card_ready_check(0), kCardReady);
  // Sector 0 written with its first two bytes 0xFF.
  EXPECT_EQ(Card_write_sector_zero(0), 1);
  EXPECT_EQ(card.image->bytes[0], 0xFF);
  EXPECT_EQ(card.image->bytes[1], 0xFF);
}

TEST_F(CardScreens, ASaveWritesTheSealedImageAndReturnsToTheCardChoice) {
  EXPECT_EQ(frame(1), 0);
  EXPECT_EQ(w().open, 1);
  EXPECT_EQ(w().mode, kCardModeSaving);
  EXPECT_EQ(windows(), (std::vector<int>{9, 10, 11, -1}));
  // The slot list reads every slot after its countdown: all five are empty.
  answer(0);
  frame(1);
  quiet();
  EXPECT_EQ(w().page, kCardPageSlots);
  frame(1);
  EXPECT_EQ(windows(), (std::vector<int>{9, 12, 14, -1}));
  ASSERT_TRUE(until(1, kCardPageTransfer, 1));
  EXPECT_EQ(windows(), (std::vector<int>{9, 12, 22, -1}));
  for (u32 i = 0; i < kSaveSlots; ++i) EXPECT_EQ(ps1_r8(kSaveSlotList + kSaveSlotBytes * i + kSlotStatusOffset), kSlotEmpty);
  answer(2);
  frame(1);
  EXPECT_EQ(ps1_r8(kChosenSlot), 2);
  EXPECT_EQ(windows(), (std::vector<int>{9, 12, 23, 24}));
  EXPECT_EQ(ps1_r8(kLineTexts + 16 * 5), '3') << "the confirmation line's digit";
  EXPECT_EQ(sounds(), (std::vector<int>{130}));
  answer(0);
  frame(1);
  quiet();
  EXPECT_EQ(shown(3), 25);
  EXPECT_FALSE(card.has(file_name(2)));
  ASSERT_TRUE(until(1, kCardPageTransfer, 4));
  EXPECT_EQ(shown(3), 26);
  // The card holds the sealed image, which checks intact when read back.
  const std::vector<u8> file = card.file(file_name(2), kSaveImageBytes);
  EXPECT_EQ(file, ram(kSaveImageAddr, kSaveImageBytes));
  EXPECT_EQ(Save_image_check(), kSaveIntact);
  EXPECT_EQ(file[0x100], kStage);
  EXPECT_EQ(ram(ps1_r32(kSaveSlotLinesAddr + 0x1C + 20), 8), ram(kPlayTimeGlyphs, 8));
  EXPECT_EQ(ram(ps1_r32(kSaveSlotLinesAddr + 20), 13), std::vector<u8>(13, kStage));
  // Back to the card choice; leaving there closes the screen on the next call.
  ack();
  frame(1);
  quiet();
  EXPECT_EQ(w().page, kCardPageChoose);
  frame(1);
  answer(2);
  EXPECT_EQ(frame(1), 0);
  EXPECT_EQ(w().mode, kCardModeFinished);
  EXPECT_EQ(frame(1), 1);
  EXPECT_EQ(w().open, 0);
  EXPECT_EQ(w().mode, kCardModeClosed);
}

TEST_F(CardScreens, ALoadChecksTheImageAndMarksTheContinue) {
  // A save made by the save screen, then a different game in memory.
  to_slots(1);
  transfer(1, 1);
  ASSERT_TRUE(until(1, kCardPageTransfer, 4));
  ASSERT_EQ(shown(3), 26);
  Card_clear_screen_work();
  ps1_w8(kGameStateBlockAddr + 0x50, 3);
  ps1_w32(kGameStateBlockAddr + 0x1C, 7);
  std::memset(ps1_ptr<u8>(kSaveImageAddr), 0, kSaveImageBytes);

  to_slots(0);
  EXPECT_EQ(windows(), (std::vector<int>{30, 12, 22, -1}));
  EXPECT_EQ(ram(ps1_r32(kSaveSlotLinesAddr + 4), 13), std::vector<u8>(13, kStage)) << "slot 2's place";
  // Loading refuses empty slots.
  const std::size_t before = sounds().size();
  answer(0);
  frame(0);
  EXPECT_EQ(w().step, 1);
  ASSERT_EQ(sounds().size(), before + 1);
  EXPECT_EQ(sounds().back(), 131);
  transfer(0, 1);
  EXPECT_EQ(shown(3), 34);
  ASSERT_TRUE(until(0, kCardPageTransfer, 11));
  EXPECT_EQ(shown(3), 35);
  EXPECT_EQ(game_block().start_flags & kStartContinue, 0);
  quiet();
  frame(0);
  EXPECT_EQ(w().mode, kCardModeLoading) << "waits for the text to be up";
  ps1_w32(kTextStatusWord, TextStatus::kAnyOpen);
  frame(0);
  EXPECT_EQ(w().mode, kCardModeFinished);
  EXPECT_EQ(game_block().start_flags & kStartContinue, kStartContinue);
  EXPECT_EQ(frame(0), 1);
  // A disc read through the ring before the continue is undone: the restore
  // reads the game that was loaded, kept in console RAM (hashes see it).
  const std::vector<u8> loaded = ram(kSaveImageAddr, kSaveImageBytes);
  std::memset(ps1_ptr<u8>(kSaveImageAddr), 0x5A, kSaveImageBytes);
  EXPECT_EQ(ps1_r32(kKeptLoadedHeld), 1u);
  EXPECT_EQ(ram(kKeptLoadedImage, kSaveImageBytes), loaded);
  Save_image_recall_loaded();
  Game_restore_saved_work();
  EXPECT_EQ(game_block().stage, static_cast<i8>(kStage));
  EXPECT_EQ(game_block().area, 2);
  EXPECT_EQ(game_block().money, 4321u);
  EXPECT_EQ(ps1_r32(kKeptLoadedHeld), 0u);
}

// The screen's work reset (the soft reset's and the title's) forgets a kept
// image and a save's sealed record: a later continue restores nothing stale.
TEST_F(CardScreens, TheScreensResetForgetsWhatTheSavesKept) {
  to_slots(1);
  transfer(1, 1);
  ASSERT_TRUE(until(1, kCardPageTransfer, 4));
  EXPECT_EQ(ram(kKeptSealedCheck, 16), ram(kSaveImageAddr + 0x1EF0, 16));
  EXPECT_NE(ram(kKeptSealedCheck, 16), std::vector<u8>(16, 0));
  Card_clear_screen_work();
  EXPECT_EQ(ram(kKeptSealedCheck, 16), std::vector<u8>(16, 0));
  to_slots(0);
  transfer(0, 1);
  ASSERT_TRUE(until(0, kCardPageTransfer, 11));
  ASSERT_EQ(ps1_r32(kKeptLoadedHeld), 1u);
  Card_clear_screen_work();
  EXPECT_EQ(ps1_r32(kKeptLoadedHeld), 0u);
  EXPECT_EQ(ram(kKeptLoadedImage, kSaveImageBytes), std::vector<u8>(kSaveImageBytes, 0));
  std::memset(ps1_ptr<u8>(kSaveImageAddr), 0x5A, kSaveImageBytes);
  Save_image_recall_loaded();
  EXPECT_EQ(ram(kSaveImageAddr, kSaveImageBytes), std::vector<u8>(kSaveImageBytes, 0x5A));
}

TEST_F(CardScreens, DamagedOrOutOfRangeSavesFailToLoadAndChangeNothing) {
  to_slots(1);
  transfer(1, 0);
  ASSERT_TRUE(until(1, kCardPageTransfer, 4));
  const std::vector<u8> good = card.file(file_name(0), kSaveImageBytes);
  struct Case {
    const char* what;
    u32 offset;
    u8 value;
    bool reseal;  // sealed again after the change, as a crafted file would be
  } cases[] = {
      {"a checked byte", 0x1300, 0x77, false}, {"a check word", 0x1EF4, 0x01, false},
      {"stage past the tables", 0x194, 31, true}, {"negative area", 0x195, 0x80, true},
      // Each limit is the size of the table the byte indexes.
      {"pad layout past the two", 0x198, 2, true},
      {"special weapon past the 14 routines", 0x1D8, 14, true},
      {"selected special weapon past the 14", 0x1DA, 14, true},
      {"arm weapon past its 2 routines", 0x1D9, 2, true},
      {"arm weapon copy past the 2", 0x1DB, 2, true},
      {"armour past the full quarter", 0x1D6, 5, true},
      {"owned part id past the 32 rows", 0x210, 33, true},
      {"equipped part id past the 32 rows", 0x209, 33, true},
      {"a downtown trial's level past its 4 rows", 0x1D40 + 48 * 2 + 12, 4, true},
      {"the score game's level past its 4 rows", 0x1D40 + 48 * 3 + 12, 4, true},
      {"the uptown trial's level, its top byte set", 0x1D40 + 48 * 4 + 15, 0x80, true},
      {"chapter past the 12 sub-area lock rows", 0x197, 12, true},
      {"negative chapter", 0x197, 0xFF, true},
      {"energy level past the 8 level rows", 0x22C + 8 * 5 + 1, 8, true},
      {"negative rate level of the last weapon", 0x22C + 8 * 15 + 3, 0x80, true},
      {"record holder glyph that is a text command", 0x1D40 + 16 * 2 + 4, 0x84, true},
      {"third holder glyph a command", 0x1D40 + 16 * 14 + 8, 0xED, true},
  };
  for (const Case& c : cases) {
    std::vector<u8> bad = good;
    bad[c.offset] = c.value;
    if (c.reseal) {
      kit_bytes(kSaveImageAddr, bad.data(), bad.size());
      Save_image_seal();
      bad = ram(kSaveImageAddr, kSaveImageBytes);
    }
    card.overwrite(file_name(0), bad);
    Card_clear_screen_work();
    game_block().start_flags = 0;
    to_slots(0);
    transfer(0, 0);
    ASSERT_TRUE(until(0, kCardPageTransfer, 4)) << c.what;
    EXPECT_EQ(shown(3), 36) << c.what;
    EXPECT_EQ(game_block().start_flags, 0) << c.what;
    ack();
    frame(0);
    EXPECT_EQ(w().page, kCardPageChoose) << c.what;
  }
}

// The last value inside each table loads.
TEST_F(CardScreens, SavesAtTheLimitsOfTheirTablesLoad) {
  to_slots(1);
  transfer(1, 0);
  ASSERT_TRUE(until(1, kCardPageTransfer, 4));
  std::vector<u8> edge = card.file(file_name(0), kSaveImageBytes);
  for (auto [offset, value] : std::initializer_list<std::pair<u32, u8>>{
           {0x194, 30}, {0x198, 1}, {0x1D8, 13}, {0x1DA, 13}, {0x1D9, 1}, {0x1DB, 1}, {0x1D6, 4}, {0x210, 32},
           {0x1D40 + 12, 3}, {0x1D40 + 48 * 4 + 12, 3},
           {0x197, 11}, {0x22C + 8 * 15 + 3, 7}, {0x1D40 + 16 * 2 + 4, 0x83}})
    edge[offset] = value;
  kit_bytes(kSaveImageAddr, edge.data(), edge.size());
  Save_image_seal();
  card.overwrite(file_name(0), ram(kSaveImageAddr, kSaveImageBytes));
  Card_clear_screen_work();
  game_block().start_flags = 0;
  to_slots(0);
  transfer(0, 0);
  ASSERT_TRUE(until(0, kCardPageTransfer, 11));
  EXPECT_EQ(shown(3), 35);
}

TEST_F(CardScreens, SlotListBytesThatWouldBeTextCommandsMarkTheSaveDamaged) {
  std::vector<u8> head(kSaveSlotBytes, 0);
  head[0x100] = 4;
  for (u32 k = 0; k < 8; ++k) head[0x101 + k] = 0x30;
  card.put(file_name(0), head);
  head[0x104] = 0x84;  // a text command among the time bytes
  card.put(file_name(1), head);
  head[0x104] = 0x30;
  head[0x100] = kPlaceNameRowCount;  // past the place names
  card.put(file_name(2), head);
  frame(0);
  answer(0);
  frame(0);
  quiet();
  // One notice for the damaged saves, then the slot choice.
  ASSERT_TRUE(until(0, kCardPageSlots, 3));
  EXPECT_EQ(shown(2), 28);
  frame(0);
  EXPECT_EQ(w().page, kCardPageSlots);
  ack();
  frame(0);
  quiet();
  EXPECT_EQ(w().page, kCardPageTransfer);
  const u8 want[5] = {kSlotSaved, kSlotDamaged, kSlotDamaged, kSlotEmpty, kSlotEmpty};
  for (u32 i = 0; i < kSaveSlots; ++i)
    EXPECT_EQ(ps1_r8(kSaveSlotList + kSaveSlotBytes * i + kSlotStatusOffset), want[i]) << i;
  EXPECT_EQ(ram(ps1_r32(kSaveSlotLinesAddr + 4), 13), std::vector<u8>(13, 0x41));
  EXPECT_EQ(ram(ps1_r32(kSaveSlotLinesAddr + 0x1C + 4), 8), std::vector<u8>(8, 0x42));
  EXPECT_EQ(ram(ps1_r32(kSaveSlotLinesAddr), 13), std::vector<u8>(13, 4));
  // Damaged slots are refused when saving too.
  Card_clear_screen_work();
  frame(1);
  answer(0);
  frame(1);
  ASSERT_TRUE(until(1, kCardPageSlots, 3));
  ack();
  ASSERT_TRUE(until(1, kCardPageTransfer, 1));
  answer(1);
  frame(1);
  EXPECT_EQ(w().step, 1);
}

TEST_F(CardScreens, AnswersOutsideTheSlotsAndLeavingTouchNoFile) {
  to_slots(1);
  const u8 chosen = ps1_r8(kChosenSlot);
  for (u32 a : {6u, 0x7Fu, 0xFFu}) {
    answer(a);
    frame(1);
    EXPECT_EQ(w().page, kCardPageTransfer) << a;
    EXPECT_EQ(w().step, 1) << a;
    EXPECT_EQ(ps1_r8(kChosenSlot), chosen) << a;
  }
  EXPECT_TRUE(sounds().empty());
  cancel(5);
  frame(1);
  EXPECT_EQ(w().page, kCardPageChoose);
  EXPECT_EQ(sounds(), (std::vector<int>{131}));
  frame(1);
  answer(2);
  frame(1);
  EXPECT_EQ(frame(1), 1);
  for (u32 i = 0; i < kSaveSlots; ++i) EXPECT_FALSE(card.has(file_name(i)));
  EXPECT_EQ(Card_free_blocks(0), 15);
}

TEST_F(CardScreens, APulledCardShowsTheUnavailablePageFromEveryWait) {
  struct Case {
    const char* what;
    i32 save;
    void (*reach)(CardScreens*);
    u32 within;
  } cases[] = {
      {"card choice", 1,
       [](CardScreens* t) {
         t->frame(1);
         t->pull();
         t->answer(0);
         t->frame(1);
         t->quiet();
       },
       20},
      {"slot list", 1, [](CardScreens* t) { t->to_slots(1); t->pull(); }, 30},
      {"load question", 0,
       [](CardScreens* t) {
         t->to_slots(1);
         t->transfer(1, 0);
         ASSERT_TRUE(t->until(1, kCardPageTransfer, 4));
         Card_clear_screen_work();
         t->to_slots(0);
         t->answer(0);
         t->frame(0);
         t->quiet();
         t->pull();
       },
       30},
      {"save countdown", 1, [](CardScreens* t) { t->to_slots(1); t->transfer(1, 0); t->pull(); }, 20},
      {"format question", 1,
       [](CardScreens* t) {
         std::memset(t->card.image->bytes, 0, PC_CARD_IMAGE_SIZE);
         t->frame(1);
         t->answer(0);
         t->frame(1);
         t->quiet();
         ASSERT_TRUE(t->until(1, kCardPageFormat, 1));
         t->pull();
       },
       30},
  };
  for (const Case& c : cases) {
    Card_clear_screen_work();
    card = Card();
    attach();
    c.reach(this);
    EXPECT_TRUE(until(c.save, kCardPageUnavailable, kAnyStep, c.within)) << c.what;
    frame(c.save);
    EXPECT_EQ(shown(2), 15) << c.what;
    ack();
    frame(c.save);
    EXPECT_EQ(w().page, kCardPageChoose) << c.what;
  }
}

TEST_F(CardScreens, AFullCardListsItsSavesAndRefusesNewOnes) {
  for (u32 i = 0; i < 15; ++i) card.put("OTHER" + std::to_string(i), {1});
  // Nothing of ours on a full card: no space, saving or loading.
  for (i32 save : {1, 0}) {
    Card_clear_screen_work();
    frame(save);
    answer(0);
    frame(save);
    quiet();
    ASSERT_TRUE(until(save, kCardPageNoSpace, 1)) << save;
    EXPECT_EQ(shown(2), save ? 16 : 5);
  }
  // One save of ours: the slots are listed and the save can be overwritten.
  Card_clear_screen_work();
  card = Card();
  attach();
  for (u32 i = 0; i < 14; ++i) card.put("OTHER" + std::to_string(i), {1});
  card.put(file_name(3), std::vector<u8>(kSaveSlotBytes, 0));
  to_slots(1);
  EXPECT_EQ(ps1_r8(kSaveSlotList + kSaveSlotBytes * 0 + kSlotStatusOffset), kSlotEmptyCardFull);
  EXPECT_EQ(ram(ps1_r32(kSaveSlotLinesAddr), 13), std::vector<u8>(13, 0x40));
  transfer(1, 0);
  ASSERT_TRUE(until(1, kCardPageNoSpace, 1)) << "a new file does not fit";
  Card_clear_screen_work();
  to_slots(1);
  transfer(1, 3);
  ASSERT_TRUE(until(1, kCardPageTransfer, 4));
  EXPECT_EQ(shown(3), 26);
  EXPECT_EQ(card.file(file_name(3), kSaveImageBytes), ram(kSaveImageAddr, kSaveImageBytes));
}

TEST_F(CardScreens, AnUnformattedCardIsFormattedOnlyWhenSaving) {
  std::memset(card.image->bytes, 0, PC_CARD_IMAGE_SIZE);
  // Loading only tells.
  frame(0);
  answer(0);
  frame(0);
  quiet();
  ASSERT_TRUE(until(0, kCardPageFormat, 5));
  EXPECT_EQ(shown(2), 37);
  ack();
  frame(0);
  EXPECT_EQ(w().page, kCardPageChoose);
  EXPECT_FALSE(mcd_formatted(card.image.get()));
  // Saving: "no" goes back; "yes" formats and reads the slots again.
  Card_clear_screen_work();
  frame(1);
  answer(0);
  frame(1);
  quiet();
  ASSERT_TRUE(until(1, kCardPageFormat, 1));
  EXPECT_EQ(shown(2), 18);
  answer(1);
  frame(1);
  EXPECT_EQ(w().page, kCardPageChoose);
  frame(1);
  answer(0);
  frame(1);
  quiet();
  ASSERT_TRUE(until(1, kCardPageFormat, 1));
  answer(0);
  frame(1);
  quiet();
  EXPECT_EQ(shown(2), 19);
  ASSERT_TRUE(until(1, kCardPageFormat, 5));
  EXPECT_EQ(shown(2), 20);
  EXPECT_TRUE(mcd_formatted(card.image.get()));
  ack();
  frame(1);
  EXPECT_EQ(w().page, kCardPageSlots);
  // The card vanishes between the question and the countdown: format failed.
  Card_clear_screen_work();
  std::memset(card.image->bytes, 0, PC_CARD_IMAGE_SIZE);
  frame(1);
  answer(0);
  frame(1);
  quiet();
  ASSERT_TRUE(until(1, kCardPageFormat, 1));
  answer(0);
  frame(1);
  quiet();
  pull();
  ASSERT_TRUE(until(1, kCardPageFormat, 5));
  EXPECT_EQ(shown(2), 21);
}

TEST_F(CardScreens, ASaveIsReportedOnlyWhenTheFileReadsBackAsSealed) {
  // The image memory changes between the seal and the read-back (a drive
  // callback into the ring): the card holds something else than was sealed.
  to_slots(1);
  transfer(1, 0);
  pc_card_set_call_hooks(nullptr, [] {
    if (pc_card_model()->slot[0].writes > 0) ps1_w8(kSaveImageAddr + 0x1400, ps1_r8(kSaveImageAddr + 0x1400) ^ 0xFF);
  });
  ASSERT_TRUE(until(1, kCardPageTransfer, 4));
  pc_card_set_call_hooks(nullptr, nullptr);
  EXPECT_EQ(shown(3), 27);
  // A busy disc queue holds the save back until it is idle.
  Card_clear_screen_work();
  to_slots(1);
  transfer(1, 1);
  Cd_enqueue_2(0, 0, 0);
  frames(1, 40);
  EXPECT_EQ(w().step, 3);
  EXPECT_FALSE(card.has(file_name(1)));
}

TEST_F(CardScreens, TablesTheDiscLeftEmptyAreFatalNamingThem) {
  struct Case {
    Ps1Address word;
    const char* message;
  } cases[] = {
      {kCardModeTableAddr, "card mode table: entry 0 of the table at 0x8008FD10 is 0"},
      {kCardMessageTableAddr + 4 * 9, "card message table: entry 9 of the table at 0x8008CAC8 is 0"},
      {kSaveFileNamesAddr, "save file name table: entry 0 of the table at 0x800980AC is 0"},
      {kCardDevicePrefixesAddr, "card device prefix table: entry 0 of the table at 0x8008FA5C is 0"},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(
        {
          ps1_w32(c.word, 0);
          to_slots(1);
        },
        c.message);
  }
}

// Saves onto a card file through the card host, which writes the file back
// after every card call that changed it.
class CardScreensOnDisk : public CardScreens {
 protected:
  void SetUp() override {
    CardScreens::SetUp();
    path = (t.path / "card1.mcd").string();
    char err[300] = "";
    ASSERT_EQ(pc_cardhost_open(0, path.c_str(), false, err, sizeof err), 0) << err;
    pc_cardhost_install();
  }
  void TearDown() override {
    pc_cardhost_set_step_hook(nullptr);
    pc_cardhost_close_all();
    CardScreens::TearDown();
  }
  // Slot 0's file as the card file on disk holds it.
  std::vector<u8> on_disk(u32 slot) {
    const std::vector<unsigned char> bytes = qor_test::read_file(path);
    EXPECT_EQ(bytes.size(), PC_CARD_IMAGE_SIZE);
    Card c;
    std::memcpy(c.image->bytes, bytes.data(), std::min<std::size_t>(bytes.size(), PC_CARD_IMAGE_SIZE));
    return c.file(file_name(slot), kSaveImageBytes);
  }
  void save_over_slot_0() {
    Card_clear_screen_work();
    to_slots(1);
    transfer(1, 0);
    until(1, kCardPageTransfer, 4);
  }

  qor_test::TempDir t;
  std::string path;
};

TEST_F(CardScreensOnDisk, ASaveTheHostCannotStoreIsReportedAsFailed) {
  save_over_slot_0();
  ASSERT_EQ(shown(3), 26);
  const std::vector<u8> first = on_disk(0);
  EXPECT_EQ(first, ram(kSaveImageAddr, kSaveImageBytes));
  // The host cannot make its temporary file: the card call succeeds, the
  // file on disk stays the old one, and the screen says so.
  qor_test::fs::create_directory(path + ".tmp");
  ps1_w32(kGameStateBlockAddr + 0x1C, 99);
  ::testing::internal::CaptureStderr();
  save_over_slot_0();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("pc_game: card 1: NOT SAVED"), std::string::npos) << err;
  EXPECT_EQ(shown(3), 27);
  EXPECT_EQ(on_disk(0), first);
  qor_test::fs::remove(path + ".tmp");
}

// The process ends at once, as by a kill, and the test sees it so ended.
void kill_now() {
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), 137);
#else
  std::raise(SIGKILL);
#endif
}
#ifdef _WIN32
const ::testing::ExitedWithCode killed(137);
#else
const ::testing::KilledBySignal killed(SIGKILL);
#endif

TEST_F(CardScreensOnDisk, AKillDuringTheSaveLeavesTheOldCardWhole) {
  save_over_slot_0();
  ASSERT_EQ(shown(3), 26);
  const std::vector<u8> first = on_disk(0);
  EXPECT_EXIT(
      {
        // The second save dies half way through writing the new card file.
        pc_cardhost_set_step_hook([](int step) {
          if (step == 1) kill_now();
        });
        ps1_w32(kGameStateBlockAddr + 0x1C, 99);
        save_over_slot_0();
        std::exit(0);
      },
      killed, "");
  EXPECT_EQ(on_disk(0), first);
  kit_bytes(kSaveImageAddr, first.data(), first.size());
  EXPECT_EQ(Save_image_check(), kSaveIntact);
  EXPECT_EQ(ps1_r32(kSaveImageAddr + 0x184), 4321u) << "the old game's money";
}

}  // namespace
