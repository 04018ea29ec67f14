// The fade service's tables as the boot executable holds them, a reading of
// FadeWork for tests of code that starts fades, and the real frame loop with a
// routine of the test's own called once a pass from the boot task's slot.
#pragma once
#include <functional>
#include <string>

#include "game/core/core.h"
#include "tests/game/core/disc_game.h"
#include "tests/game/kit/game_kit.h"

namespace fade_kit {

// Start levels by bit 3 of the type (fade in from full colour, fade out from
// clear) and speeds by its low two bits.
inline constexpr i16 kLevels[2] = {1, -1};
inline constexpr i16 kSpeeds[4] = {8, 16, 32, 64};

inline void lay_tables() {
  for (u32 i = 0; i < 2; ++i) ps1_w16(kFadeStartLevels + 2 * i, static_cast<u16>(kLevels[i]));
  for (u32 i = 0; i < 4; ++i) ps1_w16(kFadeSpeeds + 2 * i, static_cast<u16>(kSpeeds[i]));
  kit_words(kFadeModeTable, {game_fn_addr(Fade_task), game_fn_addr(Fade_task), game_fn_addr(Load_screen_task)});
}

// What the running fade was started with, read back through the tables above:
// "fade N" for a fade of type N, "loading K.V" for a loading screen of kind K
// and variant V, "" when none runs.
inline std::string started() {
  const FadeWork& f = fade_work();
  if (f.level == 0) return "";
  if (f.mode == kFadeLoading) return "loading " + std::to_string(f.kind) + "." + std::to_string(f.variant);
  u32 type = (f.level == kLevels[1] ? 8u : 0u) | (f.mode == kFadeLight ? 4u : 0u);
  for (u32 i = 0; i < 4; ++i)
    if (f.speed == kSpeeds[i]) type |= i;
  return "fade " + std::to_string(type);
}

// Forgets a fade started without its task ever running: the level back to 0
// and slot 2 closed, so that the next start is taken.
inline void clear() {
  if (thread_slot(kFadeSlot).state != kSlotFree) Thread_close_slot(kFadeSlot);
  fade_work() = {};
}

// The boot table's one routine: calls the test's routine with the pass number.
inline std::function<void(u32)> g_each_pass;
inline u32 g_pass;
inline void boot_routine(Ps1Address) {
  ++g_pass;
  if (g_each_pass) g_each_pass(g_pass);
}

// The real frame loop on a written disc, with the fade tables, the primitive
// areas and the display buffers' environments put every pass.
class FrameLoopTest : public disc_game::DiscGame {
 protected:
  static constexpr Ps1Address kBootRow = 0x80030000;
  static constexpr Ps1Address kPrimAreas = 0x80120000;  // one 0x4000-byte area per table entry

  void SetUp() override {
    DiscGame::SetUp();
    kit_sine_table();
    lay_tables();
    g_each_pass = nullptr;
    g_pass = 0;
    rows_.add(kBootRow, boot_routine, "boot_routine");
    add_rows(rows_);
    rows_.install();
    kit_words(kBootHandlerTable, {kBootRow});
    for (u32 i = 0; i < 4; ++i) kit_words(kPrimAreaTable + 4 * i, {kPrimAreas + 0x4000 * i});
    make_disc({"--sectors", "200"});
  }
  void TearDown() override {
    g_each_pass = nullptr;
    DiscGame::TearDown();
  }
  // Rows of a test's own beside the boot routine.
  virtual void add_rows(KitRows&) {}
  // Runs `passes` passes; the routine runs in slot 0 before the fade task of the pass.
  void run(u32 passes, std::function<void(u32)> each_pass, PcPassObserver observer = nullptr) {
    g_each_pass = [each = std::move(each_pass)](u32 pass) {
      if (pass == 1) ps1_w8(kDisplayHold, 0);  // the environments are put from the next pass on
      if (each) each(pass);
    };
    kit_run_passes(Game_run_frame_loop, passes, observer);
  }
  KitRows rows_;
};

}  // namespace fade_kit
