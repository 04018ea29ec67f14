// The stage disc on stage 5's overlay: downtown's run against the clock.
// Its area 0 holds, besides the player's row, the trial record; the overlay's
// tables at their addresses hold the trial's routines, course 0 with two
// gates, its time limits and rewards, and the menu rows; the boot's stream
// tables name the run's XA track, which the disc holds; the fixed message
// bank holds the trial's messages, the font page their glyphs.
#pragma once
#include <vector>

#include "bind/st05.h"
#include "game/stages/st05/st05.h"
#include "tests/game/core/disc_game.h"
#include "tests/game/core/stage_disc.h"
#include "tests/game/kit/text_kit.h"

namespace downtown_disc {

inline constexpr u32 kStage = 5;
// Free overlay space (where the overlay's code would lie) for the area's
// lists, the card screen's texts and the course's rows.
inline constexpr Ps1Address kLists = 0x80118000, kCardTexts = 0x8011C000, kCourseRows = 0x8011E000;
// The overlay's kind tables and the trial's tables.
inline constexpr Ps1Address kKinds20 = 0x8012D9C4, kKinds60 = 0x8012DB2C, kKindsE0 = 0x8012DC30;
inline constexpr Ps1Address kTrialModes = 0x80137AA4, kTrialStates = 0x80137A98, kTrialFinishes = 0x80137A80;
inline constexpr Ps1Address kCourses = 0x801379E4, kMenuRows = 0x801378BC;
// The overlay's tables reach to its variables after 0x80138000.
inline constexpr Ps1Address kOverlayEnd = 0x80138100;

inline stage_disc::Overlay overlay_05() {
  return {kStage,     game_fn_addr(st05::Stg_install_kind_handlers), game_fn_addr(st05::Stg_entry_setup),
          0x8012DCFC, 0x8012E1F4, 0x8012DFB8, 0x8012E208, 0x8012E438, 0x8012E2D0, 0, kKinds20, 0, kLists, 0, {}, {}};
}

// The trial record: class 0xE0, the kind the disc's table gives the trial's
// frame routine; the gate markers are the trial's class-0x60 kind 0x1F.
inline constexpr u8 kTrialKind = 0x30, kMarkerKind = 0x1F;
inline constexpr i16 kTrialX = 1000, kTrialZ = 1000;

// Course 0: the player starts at (1280, 1280) facing +z and runs through
// gate 0 at z 1560 and gate 1 at z 1840, each a line along x 512 wide
// (width code 3) crossed moving in z. Its time limits by level, its
// rewards for levels 0-2 and the base reward of level 3.
inline constexpr i16 kStartX = 1280, kStartZ = 1280, kStartHeading = 2048;
inline constexpr i16 kGateZ[2] = {1560, 1840};
inline constexpr u32 kLimit[4] = {600, 500, 400, 300};
inline constexpr u32 kReward[3] = {150, 200, 250}, kBaseReward = 400;

// The menu rows: row 0 (message 60) and row 1 (message 61), each answer 0
// course 0 and answer 1 the leave choice.
inline constexpr u32 kMenuMessage[2] = {60, 61};

// The messages the trial opens (all in window 0 unless said): the opening,
// the menus, course 0's messages at levels 0 and 1, the time display
// (window 2) and the course's captions at levels 0 and 1 (window 3), the finishes (wrong gate, time over,
// finished, new best) whose paid ones pay the price, the record message
// with its name entry, the course's closing message and the leave message.
inline constexpr u32 kOpening = 47, kLevel0 = 78, kLevel1 = 79, kTimeDisplay = 57, kCaption = 100, kWrongGate = 50, kTimeOver = 52,
                     kFinished = 53, kNewBest = 55, kRecord = 2, kClosing = 3, kLeave = 56;
// Each window-0 text marks a story flag of its own as it opens (what a
// save shows of the texts that ran): kMark + message number.
inline constexpr u32 kMark = 1700;
// The name entry: three characters from glyph 30, the first of the name
// alphabet (glyphs 30-66).
inline constexpr u8 kAlphabetFirst = 30;
inline constexpr u32 kNameLength = 3;

// Window 0's texts: its place, the mark, a glyph, `body`, then closed three frames later.
inline std::vector<u8> text0(u32 message, const std::vector<u8>& body = {1}) {
  std::vector<u8> t = {0x8C, 16, 0, 20, 0, 10, 4, 0x9A, c_u8(kMark + message), c_u8((kMark + message) >> 8)};
  t.insert(t.end(), body.begin(), body.end());
  for (u8 c : {0x84, 3, 0}) t.push_back(c);
  return t;
}
// A menu: two answers, the first under the cursor; the answer taken, closed.
inline std::vector<u8> menu(u32 message) {
  return text0(message, {0x96, 0x00, 0x01, 0xED, 1, 0x86, 0x96, 0x00, 0x10, 0xED, 2, 0x97, 0x00, 255, 255});
}
// The record message: the name entry over three characters.
inline std::vector<u8> record() {
  std::vector<u8> body;
  for (u32 i = 0; i < kNameLength; ++i) body.insert(body.end(), {0xB0, 128, kAlphabetFirst});
  body.insert(body.end(), {0xCE, c_u8(kNameLength)});
  return text0(kRecord, body);
}
// The time display in window 2 (minutes, seconds and tenths of the timer)
// and the caption in window 3 stay open until the trial closes them.
inline std::vector<u8> time_display() { return {0x8C, 200, 0, 20, 0, 8, 1, 0xCD, 0, 0, 0, 40, 0, 0, 40, 0, 0, 0x85}; }
inline std::vector<u8> caption() { return {0x8C, 200, 0, 40, 0, 8, 1, 5, 6, 0x85}; }

inline constexpr u32 kBankTable = 0x100, kTextSize = 0x40;
inline Ps1Address bank_text(u32 message) { return kFixedBankAddr + kBankTable + kTextSize * message; }
inline constexpr Ps1Address kBankEnd = kFixedBankAddr + kBankTable + kTextSize * 102;
inline void lay_texts() {
  const auto put = [](u32 message, const std::vector<u8>& t) {
    ps1_w16(kFixedBankAddr + 2 * message, c_u16(bank_text(message) - kFixedBankAddr));
    kit_text(t, bank_text(message));
  };
  for (u32 m : {kOpening, kLevel0, kLevel1, kWrongGate, kTimeOver, kClosing, kLeave}) put(m, text0(m));
  for (u32 m : kMenuMessage) put(m, menu(m));
  // The paid finishes pay the price the trial set (command 0xC8).
  for (u32 m : {kFinished, kNewBest}) put(m, text0(m, {1, 0xC8}));
  put(kRecord, record());
  put(kTimeDisplay, time_display());
  for (u32 level = 0; level < 2; ++level) put(kCaption + level, caption());
}

// The run's XA track: entry 31 of the disc file table, 400 sound groups of
// noise at sector 1500; stream 0x2001000D is group 2's file 1, its pair 13
// the track's sectors 0-60 on channel 1.
inline constexpr u32 kStream = 0x2001000D, kXaEntry = 31, kXaLba = 1500, kXaGroups = 400;
inline constexpr Ps1Address kStreamTables = 0x8008FC00;
inline void lay_stream() {
  const Ps1Address files = kStreamTables, entries = kStreamTables + 0x10, pairs = kStreamTables + 0x20;
  ps1_w32(kXaGroupFileTable + 4 * 2, files);
  kit_words(files, {0, kXaEntry});
  ps1_w32(kXaGroupEntryTable + 4 * 2, entries);
  kit_words(entries, {0, pairs});
  kit_words(pairs + 8 * (kStream & 0xFFFF), {0x01000000, 60});
}

inline void lay_trial(KitStage&, const stage_disc::Overlay&, Ps1Address rows) {
  // The trial's kind routines and its tables.
  ps1_w32(kKindsE0 + 4 * kTrialKind, game_fn_addr(st05::St05_update_timed_trial_object));
  // The markers' own routine is not this build's: each marker ends at once.
  ps1_w32(kKinds60 + 4 * kMarkerKind, game_fn_addr(func_800318D8));
  kit_words(kTrialModes, {game_fn_addr(st05::St05_step_timed_trial_opening), game_fn_addr(st05::St05_update_timed_trial),
                          game_fn_addr(st05::St05_step_message_38_exit_to_stage8)});
  kit_words(kTrialStates, {game_fn_addr(st05::St05_step_timed_trial_setup), game_fn_addr(st05::St05_step_timed_trial),
                           game_fn_addr(st05::Stg_dispatch_state)});
  kit_words(kTrialFinishes, {game_fn_addr(st05::St05_step_message_32), game_fn_addr(st05::St05_step_message_34),
                             game_fn_addr(st05::St05_step_message_35), game_fn_addr(st05::St05_step_message_36),
                             game_fn_addr(st05::St05_step_message_37), game_fn_addr(st05::St05_step_message_4D)});
  // Course 0: its gates, no markers beyond them.
  const Ps1Address gates = kCourseRows, markers = kCourseRows + 0x40;
  for (u32 g = 0; g < 2; ++g) {
    ps1_store<i16>(gates + 6 * g, kStartX);
    ps1_store<i16>(gates + 6 * g + 2, kGateZ[g]);
    ps1_w8(gates + 6 * g + 4, 3);
    ps1_w8(gates + 6 * g + 5, 1);
  }
  ps1_store<i16>(gates + 12, 0);
  ps1_store<i16>(markers, 0);
  kit_words(kCourses, {gates, markers, kLimit[0], kLimit[1], kLimit[2], kLimit[3], kReward[0], kReward[1], kReward[2],
                       kBaseReward});
  ps1_w8(kCourses + 0x28, 40);
  ps1_store<i16>(kCourses + 0x2C, kStartX);
  ps1_store<i16>(kCourses + 0x2E, kStartZ);
  ps1_store<i16>(kCourses + 0x30, kStartHeading);
  for (u32 r = 0; r < 2; ++r) {
    const u8 row[5] = {c_u8(kMenuMessage[r]), 0, 0xFF, 0, 0};
    kit_bytes(kMenuRows + 5 * r, row, 5);
  }
  // The name alphabet (boot data).
  for (u32 i = 0; i < kNameAlphabetSize; ++i) ps1_w8(kNameAlphabet + i, c_u8(kAlphabetFirst + i));
  lay_stream();

  // The spawn row: the trial record.
  AreaSpawnRow& r = ps1_rec<AreaSpawnRow>(rows);
  r = AreaSpawnRow{};
  r.flags = 1;
  r.pool_class = 0xE0;
  r.kind = kTrialKind;
  r.x = kTrialX;
  r.y = -1;
  r.z = kTrialZ;
  ps1_w8(rows + sizeof(AreaSpawnRow), 0xFF);
  lay_texts();
}

// The downtown disc. Cleared RAM first (what stage_disc::build says).
inline stage_disc::Stage build() {
  stage_disc::Layout layout;
  layout.overlay = overlay_05;
  layout.area0 = lay_trial;
  layout.area_first = kFixedBankAddr;
  layout.area_end = kBankEnd;
  layout.overlay_end = kOverlayEnd;
  layout.map_more = stage_disc::font_chunks;
  stage_disc::Stage s = stage_disc::build(layout);
  s.xa.push_back({kXaEntry, "TRIAL", kXaLba, disc_game::pattern(kXaGroups * 2304, 5)});
  return s;
}

}  // namespace downtown_disc
