// The title on the real frame loop over a written disc: the boot task hands
// slot 0 to the title task, the title picture fades in over its scene, Start
// opens the menu, and a new game hands slot 0 to the main game task. Pad
// presses are scripted by what the screen shows; frames are checked by hash
// and by pixels of the title pictures the title pack put in video memory.
#include <functional>
#include <string>
#include <vector>

#include "console/gpu/gpu.h"
#include "console/pad/pad.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "tests/game/core/disc_game.h"
#include "tests/game/core/fade_kit.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/core/title_disc.h"
#include "tests/game/kit/pack_builder.h"

namespace {

constexpr u16 kStart = 0x0008, kUp = 0x0010, kDown = 0x0040, kCross = 0x4000;
constexpr Ps1Address kMainRow = 0x80030000, kSoundRow = 0x80030010, kObjectRow = 0x80030020;
constexpr Ps1Address kObjectList = 0x80031000;

using title_disc::colour;

struct Seen {
  std::vector<std::string> events;
  std::string last_state;
  u32 object_calls = 0;
  u32 main_calls = 0;
  u8 main_flags = 0xFF;
  std::function<void(u32)> script;
} g_seen;

void note(const std::string& e) { g_seen.events.push_back(e); }
void main_state(Ps1Address block) {
  if (g_seen.main_calls++ == 0) note("main task: start flags " + std::to_string(ps1_rec<GameStateBlock>(block).start_flags));
}
void sound_row(Ps1Address row) { note("sound " + std::to_string(ps1_rec<SoundCommand>(row).id)); }
void title_object(Ps1Address) { ++g_seen.object_calls; }

std::string title_state() {
  const TitleWork& t = title_work();
  return std::to_string(t.state) + "/" + std::to_string(t.sub_state) + " tab " + std::to_string(t.menu_tab);
}

// The top of every pass: the screen's state as the events see it, then the script.
void observe(PcPassInfo info) {
  if (ps1_r32(kReopenEntry) == game_fn_addr(Title_run_task) || g_seen.last_state != "") {
    const std::string s = title_state();
    if (s != g_seen.last_state) note(s);
    g_seen.last_state = s;
  }
  pc_pad_set_mask(0);
  if (g_seen.script) g_seen.script(info.pass);
}

u32 display_hash() {
  PcDisplayArea a{};
  pc_display_area(&a);
  return kit_vram_hash(a.x, a.y, a.width, a.height);
}
u16 shown_pixel(i32 x, i32 y) {
  PcDisplayArea a{};
  pc_display_area(&a);
  return kit_vram_at(a.x + static_cast<u32>(x), a.y + static_cast<u32>(y));
}

class TitleFlow : public disc_game::DiscGame {
 protected:
  void SetUp() override {
    DiscGame::SetUp();
    kit_soft_gpu();
    kit_sine_table();
    fade_kit::lay_tables();
    g_seen = {};
    rows_.add(kMainRow, main_state, "main_state");
    rows_.add(kSoundRow, sound_row, "sound_row");
    rows_.add(kObjectRow, title_object, "title_object");
    rows_.install();
    for (const disc_game::BootTable& t : disc_game::boot_tables())
      for (std::size_t i = 0; i < t.words.size(); ++i) ps1_w32(t.at + 4 * static_cast<u32>(i), t.words[i]);
    kit_words(kBootHandlerTable,
              {game_fn_addr(Boot_init_task), game_fn_addr(Boot_start_title_task), game_fn_addr(Boot_idle_task_state)});
    kit_words(kTitleStateTable,
              {game_fn_addr(Title_start_scene), game_fn_addr(Title_start_scene), game_fn_addr(Title_step_scene_hold),
               game_fn_addr(Title_toggle_stage), game_fn_addr(Title_menu_step), game_fn_addr(Title_continue_step),
               game_fn_addr(Title_message_step)});
    kit_words(kGameStateTable, {kMainRow});
    // The loading screen the new game starts with closes in bands.
    kit_words(kLoadRoutineTable,
              {game_fn_addr(Load_screen_begin_step0), game_fn_addr(Load_screen_begin_step),
               game_fn_addr(Load_screen_end_step1), game_fn_addr(Load_screen_end_step),
               game_fn_addr(Load_screen_spin_step), game_fn_addr(Load_screen_expand_ring),
               game_fn_addr(Load_screen_close_ring), game_fn_addr(Load_screen_bands_close),
               game_fn_addr(Load_screen_step_grey_overlay)});
    for (u32 kind = 0; kind < 8; ++kind) {
      const u8 steps[4] = {0, 7, 3, 0};
      kit_bytes(kLoadStepLists + 4 * kind, steps, 4);
    }
    kit_words(kSoundHandlerTableAddr, {kSoundRow});
    kit_words(kTitleKindTable, {kObjectList});
    kit_words(kObjectList, {kObjectRow});
    // The live palette bank's upload rectangles.
    const VramRect low{0, 240, 256, 16}, high{0, 496, 256, 16};
    kit_bytes(kClutUploadRectLow, &low, sizeof low);
    kit_bytes(kClutUploadRectHigh, &high, sizeof high);
    // The title camera looks at the origin from behind and above.
    kit_words(kTitleCameraEye, {0, static_cast<u32>(-600), static_cast<u32>(-1200)});
    kit_words(kTitleCameraTarget, {0, 0, 0});
    make_title_disc();
  }
  void TearDown() override {
    pc_pad_set_mask(0);
    g_seen.script = nullptr;
    DiscGame::TearDown();
  }

  void make_title_disc() {
    const std::vector<u8> boot_data = disc_game::pattern(3000, 29);
    const std::vector<u8> bank = disc_game::pattern(600, 30);
    const std::vector<u8> title = title_disc::pack();
    make_disc({"--sectors", "400", "--file", file_arg("BOOT.PAK", kit::PackBuilder().raw(0x80140000, boot_data).end()),
               "--file", file_arg("TEXT.PAK", kit::PackBuilder().raw(kFixedBankAddr, bank).end()), "--file",
               file_arg("TITLE.PAK", title)});
    list(29, "BOOT.PAK");
    list(30, "TEXT.PAK");
    list(20, "TITLE.PAK");
  }

  KitRows rows_;
};

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const std::string& s : v) out += s + "\n";
  return out;
}

TEST_F(TitleFlow, BootTitleMenuAndNewGameHandOverToTheMainTask) {
  struct Shot {
    u32 hash = 0;
    std::vector<u16> pixels;
  };
  Shot title_screen, menu_tab0, menu_tab1;
  const std::vector<std::pair<i32, i32>> spots = {{10, 50},   {150, 50}, {170, 50}, {310, 50},   {160, 140},
                                                  {160, 239}, {160, 150}, {60, 180}, {110, 155}, {110, 170}};
  auto shoot = [&](Shot& s) {
    s.hash = display_hash();

    for (auto [x, y] : spots) s.pixels.push_back(shown_pixel(x, y));
  };
  u32 steady = 0;
  std::string steady_on;
  g_seen.script = [&](u32 pass) {
    // The display hold is set at start; on the disc the opening scene of the
    // first stage clears it before the title is shown.
    if (pass == 1) ps1_w8(kDisplayHold, 0);
    const TitleWork& t = title_work();
    const bool fading = fade_running() || fade_work().overlay != 0;
    const std::string now = title_state();
    steady = (t.sub_state == 3 && !fading && now == steady_on) ? steady + 1 : 0;
    steady_on = now;
    // Three passes on a steady screen: the picture on show is this state's.
    if (steady != 3) return;
    if (t.state == kTitleStateScreen) {
      shoot(title_screen);
      pc_pad_set_mask(kStart);
    } else if (t.state == kTitleStateMenu && t.menu_tab == 0 && menu_tab0.hash == 0) {
      shoot(menu_tab0);
      pc_pad_set_mask(kDown);
    } else if (t.state == kTitleStateMenu && t.menu_tab == 1) {
      shoot(menu_tab1);
      pc_pad_set_mask(kUp);
    } else if (t.state == kTitleStateMenu && t.menu_tab == 0) {
      pc_pad_set_mask(kCross);
    }
  };
  kit_run_passes(Game_run_frame_loop, 700, observe);
  const std::string events = joined(g_seen.events);
  EXPECT_EQ(events,
            "0/0 tab 0\n"
            "0/1 tab 0\n"
            "2/1 tab 0\n"
            "2/2 tab 0\n"
            "2/3 tab 0\n"
            "sound 130\n"
            "4/2 tab 0\n"
            "4/3 tab 0\n"
            "sound 129\n"
            "4/3 tab 1\n"
            "sound 129\n"
            "4/3 tab 0\n"
            "sound 166\n"
            "4/5 tab 0\n"
            "main task: start flags 0\n");
  EXPECT_GT(g_seen.main_calls, 1u);
  EXPECT_EQ(game_block().stage, 0);
  EXPECT_GT(g_seen.object_calls, 16u);

  // The title screen: background halves mirrored, the logo band, the floor
  // band darker at its top, the lower quads.
  ASSERT_EQ(title_screen.pixels.size(), spots.size());
  const std::vector<u16>& p = title_screen.pixels;
  EXPECT_EQ(p[0], colour(498, 1));
  EXPECT_EQ(p[1], colour(498, 4));
  EXPECT_EQ(p[2], colour(498, 4));  // mirrored
  EXPECT_EQ(p[3], colour(498, 1));
  EXPECT_EQ(p[4], colour(496, 9));
  EXPECT_EQ(p[7], colour(497, 3));  // the lower quads
  // The menu: tab 0 in the current tab's palette, tab 1 in the other's, then the other way.
  EXPECT_EQ(menu_tab0.pixels[8], colour(497, 32 + 3));
  EXPECT_EQ(menu_tab0.pixels[9], colour(497, 16 + 3));
  EXPECT_EQ(menu_tab1.pixels[8], colour(497, 16 + 3));
  EXPECT_EQ(menu_tab1.pixels[9], colour(497, 32 + 3));
  EXPECT_NE(menu_tab0.pixels[7], colour(497, 3));  // no lower quads on the menu
  // Frames by hash: the pictures this build draws, pinned.
  EXPECT_EQ(title_screen.hash, 3459510693u);
  EXPECT_EQ(menu_tab0.hash, 480969669u);
  EXPECT_EQ(menu_tab1.hash, 3299761221u);
}

}  // namespace
