// pc_game on the town disc: stage 0x10's overlay, a game continued into its
// area 0, where the townspeople and the objects of its spawn list live.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/game/core/stage_run.h"
#include "tests/game/core/town_disc.h"

namespace {

using namespace stage_run;

i16 saved_i16(const u8* at) { return static_cast<i16>(at[0] | at[1] << 8); }

class PcGameTown : public GameTest {};

// A game saved in area 0 at (x, z) facing `yaw`, changed by `edit` and
// sealed again, on a card; and the presses that continue it (in play from
// pass 494), then `more`.
struct Continue {
  fs::path card, presses;
};
void continue_at(StageDisc& sd, Continue* out, i16 x, i16 z, i16 yaw, const std::string& more,
                 const std::function<void(SaveImage&)>& edit = [](SaveImage&) {}) {
  int status = 0;
  const std::string pos = std::to_string(x) + ",0," + std::to_string(z) + "," + std::to_string(yaw);
  const std::string first =
      sd.disc.run("first.json", &status,
                  {"--save-at", "pass:3", "0", "--save-card", "first.mcd", "--save-stage",
                   std::to_string(town_disc::kStage), "--save-entry", "0", "--save-pos", pos});
  ASSERT_EQ(status, 0) << first;
  out->card = sd.disc.t / "continue.mcd";
  ASSERT_NO_FATAL_FAILURE(write_edited_save(sd.disc.root / "build/pc/cards/first.mcd", out->card, edit));
  const std::string script = continue_presses() + more;
  out->presses = sd.disc.t / "presses.txt";
  qor_test::write_file(out->presses, std::vector<unsigned char>(script.begin(), script.end()));
}
void life_80(SaveImage& s) { s.life_max = 80; }
bool flag_of(const SaveImage& s, u32 n) { return (s.story_flags[n / 8] & (0x80 >> (n % 8))) != 0; }

// A game saved in area 0 facing +z, continued (in play from pass 494): the
// area's spawn list sets them up and they live as their states say. The
// standing villager, the box and the event object stay where they stand;
// the pacer walks its leg and gestures; the flyer rises into the sky above
// the horizon; the walker walks up to the player, stops before him, turns
// and walks off to the side. The player stands untouched: a save at a
// moment after them holds him where he was continued. Two runs, from the cue sheet and
// from the CHD, give the same RAM hashes and pictures; neither meets a trap
// (the area set-up runs no stage script that is not built).
TEST_F(PcGameTown, TheTownsPeopleStandWalkAndFlyWhereTheirStatesPutThem) {
  stage_disc::Stage st = town_disc::build();
  add_card_screen(st, town_disc::kCardTexts);
  StageDisc sd(st);
  Continue c;
  ASSERT_NO_FATAL_FAILURE(continue_at(sd, &c, stage_disc::kEnterX, stage_disc::kEnterZ, 2048, "", life_80));
  qor_test::make_chd(sd.disc.cue, sd.disc.t / "disc.chd");
  const fs::path card = c.card, presses = c.presses;
  int status = 0;
  std::string err[2];
  std::vector<unsigned char> pictures[2];
  for (int i = 0; i < 2; ++i) {
    const std::string run = i == 0 ? "a" : "b";
    std::vector<std::string> args = {"--press-file", presses.string(), "--save-card-from", card.string(),
                                     "--save-card", run + ".mcd", "--save-at", "pass:680", "0"};
    if (i == 1) args.insert(args.end(), {"--chd", (sd.disc.t / "disc.chd").string()});
    for (const char* p : {"520", "560", "580", "600", "660"})
      args.insert(args.end(), {"--dump-vram-at", std::string("pass:") + p, "build/t" + std::string(p) + ".png"});
    err[i] = sd.disc.run(run + ".json", &status, args);
    EXPECT_EQ(status, 0) << err[i];
    EXPECT_EQ(trap_of(err[i]), "") << err[i];
    EXPECT_NE(err[i].find("pc_game: saved " + kit_save_name(0) + " on card 1 at pass=680 "), std::string::npos) << err[i];
    pictures[i] = qor_test::read_file(sd.disc.root / "build/t580.png");
    const SaveImage s = saved(sd.disc.root / "build/pc/cards" / (run + ".mcd"), 0);
    EXPECT_EQ(s.slot_stage, town_disc::kStage);
    EXPECT_EQ(saved_i16(s.position), stage_disc::kEnterX);
    EXPECT_EQ(saved_i16(s.position + 4), stage_disc::kEnterZ);
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
  ASSERT_FALSE(pictures[0].empty());
  EXPECT_TRUE(pictures[0] == pictures[1]);
  std::vector<Spot> spots;
  for (const char* png : {"t520", "t560", "t600", "t660"}) {
    // Those that stay: the standing villager, the box, the event object
    // (edge-on), the pacer's place; his body, the sky.
    for (const Spot& s : {Spot{png, 18, 135, Shows::kFoe}, Spot{png, 70, 135, Shows::kFoe},
                          Spot{png, 194, 135, Shows::kFoe}, Spot{png, 117, 125, Shows::kFoe},
                          Spot{png, 140, 170, Shows::kBody}, Spot{png, 40, 60, Shows::kSky}})
      spots.push_back(s);
  }
  spots.insert(spots.end(), {
                                // The walker coming, stopped before him, gone off to the side.
                                {"t520", 201, 150, Shows::kGround},
                                {"t560", 201, 150, Shows::kFoe},
                                {"t580", 201, 180, Shows::kFoe},
                                {"t660", 201, 150, Shows::kGround},
                                // The flyer high above the horizon, where the sky was.
                                {"t600", 245, 70, Shows::kFoe},
                                {"t520", 245, 70, Shows::kSky},
                            });
  expect_spots(sd.disc.root / "build", spots);
}

// Cross at the lidded box (the player continued 100 in front of it): the
// box opens, its money text runs and pays the 300 it holds, and the box's
// container flag (1024 + its id 4) is set; a save after it holds both. A
// second Cross shows the plain text and pays nothing. Two runs give the
// same RAM hashes.
TEST_F(PcGameTown, CrossAtTheBoxPaysItsMoneyOnceAndItsFlagRemembersIt) {
  stage_disc::Stage st = town_disc::build();
  add_card_screen(st, town_disc::kCardTexts);
  StageDisc sd(st);
  Continue c;
  ASSERT_NO_FATAL_FAILURE(continue_at(sd, &c, town_disc::kBoxAt.x, c_s16(town_disc::kBoxAt.z - 100), 2048,
                                      "pass:520 CROSS\npass:600 CROSS\n", life_80));
  constexpr u32 kPlain = town_disc::kRowMark, kMoney = town_disc::kRowMark + 2;  // row 0: the lidded box's
  for (const std::string run : {"a", "b"}) {
    int status = 0;
    const std::string err =
        sd.disc.run(run + ".json", &status,
                    {"--press-file", c.presses.string(), "--save-card-from", c.card.string(), "--save-card",
                     run + ".mcd", "--save-at", "pass:519", "0", "--save-at", "pass:580", "1", "--save-at", "pass:660", "2"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(trap_of(err), "") << err;
    const fs::path card = sd.disc.root / "build/pc/cards" / (run + ".mcd");
    const SaveImage before = saved(card, 0), opened = saved(card, 1), again = saved(card, 2);
    EXPECT_EQ(before.money, 0u);
    EXPECT_FALSE(flag_of(before, town_disc::kBoxFlag));
    EXPECT_EQ(opened.money, town_disc::kBoxMoney);
    EXPECT_TRUE(flag_of(opened, town_disc::kBoxFlag));
    EXPECT_TRUE(flag_of(opened, kMoney));
    EXPECT_FALSE(flag_of(opened, kPlain));
    EXPECT_EQ(again.money, town_disc::kBoxMoney);
    EXPECT_TRUE(flag_of(again, kPlain));
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
}

// Cross at the event object (the player continued 100 in front of it, with
// 25 of money and life 80): it offers its heal, the offer closes on its first answer
// (buy), the price of 10 is paid, the player kneels and the heal's texts run
// (the start, healed, refreshed) while his life is filled. The continue
// starts him at full life (the load does not read the saved life), so the
// heal is seen by its texts and the money. Two runs give the same RAM hashes.
TEST_F(PcGameTown, CrossAtTheEventObjectBuysItsHeal) {
  stage_disc::Stage st = town_disc::build();
  add_card_screen(st, town_disc::kCardTexts);
  StageDisc sd(st);
  Continue c;
  ASSERT_NO_FATAL_FAILURE(continue_at(sd, &c, town_disc::kEventAt.x, c_s16(town_disc::kEventAt.z + 100), 0,
                                      "pass:520 CROSS\n", [](SaveImage& s) {
                                        life_80(s);
                                        s.money = 25;
                                      }));
  const auto mark = [](u32 text) {
    for (u32 i = 0; i < std::size(town_disc::kEventTexts); ++i)
      if (town_disc::kEventTexts[i] == text) return town_disc::kEventMark + i;
    return 0u;
  };
  for (const std::string run : {"a", "b"}) {
    int status = 0;
    const std::string err = sd.disc.run(run + ".json", &status,
                                        {"--press-file", c.presses.string(), "--save-card-from", c.card.string(),
                                         "--save-card", run + ".mcd", "--save-at", "pass:519", "0", "--save-at",
                                         "pass:700", "1"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(trap_of(err), "") << err;
    const fs::path card = sd.disc.root / "build/pc/cards" / (run + ".mcd");
    const SaveImage before = saved(card, 0), after = saved(card, 1);
    EXPECT_EQ(before.money, 25u);
    EXPECT_EQ(after.money, 15u);
    EXPECT_EQ(after.life_max, 80);
    EXPECT_EQ(after.life, 80);
    for (u32 text : {EventText::kChance, EventText::kHealStart, EventText::kHealed, EventText::kRefreshed}) {
      EXPECT_FALSE(flag_of(before, mark(text))) << text;
      EXPECT_TRUE(flag_of(after, mark(text))) << text;
    }
    for (u32 text : {EventText::kCannotPay, EventText::kOpened, EventText::kPrize}) EXPECT_FALSE(flag_of(after, mark(text))) << text;
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
}

// The player continued in the pacer's way (facing it, 220 before its home)
// stops it on its leg; Cross selects it: it shows its message (fixed-bank
// message 2, its spawn byte) in window 0, and once the window closes play
// goes on. The other villagers' messages do not show. Two runs give the same
// RAM hashes.
TEST_F(PcGameTown, CrossBeforeThePacerShowsItsMessage) {
  stage_disc::Stage st = town_disc::build();
  add_card_screen(st, town_disc::kCardTexts);
  StageDisc sd(st);
  Continue c;
  ASSERT_NO_FATAL_FAILURE(continue_at(sd, &c, town_disc::kPacerAt.x, c_s16(town_disc::kPacerAt.z - 220), 2048,
                                      "pass:540 CROSS\n", life_80));
  for (const std::string run : {"a", "b"}) {
    int status = 0;
    const std::string err = sd.disc.run(run + ".json", &status,
                                        {"--press-file", c.presses.string(), "--save-card-from", c.card.string(),
                                         "--save-card", run + ".mcd", "--save-at", "pass:539", "0", "--save-at",
                                         "pass:700", "1"});
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(trap_of(err), "") << err;
    const fs::path card = sd.disc.root / "build/pc/cards" / (run + ".mcd");
    const SaveImage before = saved(card, 0), after = saved(card, 1);
    for (u32 n = 0; n < 16; ++n) {
      EXPECT_FALSE(flag_of(before, town_disc::kFixedMark + n)) << n;
      EXPECT_EQ(flag_of(after, town_disc::kFixedMark + n), n == town_disc::kPacerAt.spawn[0]) << n;
    }
  }
  const auto a = qor_test::read_file(sd.disc.root / "build/a.json"), b = qor_test::read_file(sd.disc.root / "build/b.json");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
}

// The town disc whose area rows also place a puff emitter, switched on, on
// the ground between the player and the walker's start: its grey particles
// rise and grow, drawn subtracting from what lies behind them, so the
// picture darkens there: the horizon and the box, lit on the disc without
// it, lie dark behind the smoke, while the ground at his feet (before the
// emitter) and his body keep their colours. Two runs give the same RAM
// hashes and pictures.
TEST_F(PcGameTown, TheAreasPuffEmitterDarkensWhatLiesBehindItsSmoke) {
  const auto pictures = [](bool puffs, int runs) {
    std::fill(ps1ram, ps1ram + PS1_RAM_SIZE, 0);
    stage_disc::Stage st = town_disc::build(puffs);
    add_card_screen(st, town_disc::kCardTexts);
    StageDisc sd(st);
    Continue c;
    continue_at(sd, &c, stage_disc::kEnterX, stage_disc::kEnterZ, 2048, "", life_80);
    std::vector<std::vector<u16>> got;
    std::vector<std::vector<unsigned char>> hashes;
    for (int i = 0; i < runs; ++i) {
      int status = 0;
      const std::string run = "p" + std::to_string(i);
      const std::string err = sd.disc.run(run + ".json", &status,
                                          {"--press-file", c.presses.string(), "--save-card-from", c.card.string(),
                                           "--save-card", run + ".mcd", "--save-at", "pass:560", "0", "--dump-vram-at",
                                           "pass:540", "build/smoke.png"});
      EXPECT_EQ(status, 0) << err;
      EXPECT_EQ(trap_of(err), "") << err;
      got.push_back(png_pixels(sd.disc.root / "build/smoke.png", {{200, 130}, {70, 130}, {20, 200}, {160, 170}}));
      hashes.push_back(qor_test::read_file(sd.disc.root / "build" / (run + ".json")));
    }
    if (runs == 2) {
      EXPECT_FALSE(hashes[0].empty());
      EXPECT_TRUE(hashes[0] == hashes[1]);
      EXPECT_TRUE(got[0] == got[1]);
    }
    return got[0];
  };
  const std::vector<u16> plain = pictures(false, 1), smoke = pictures(true, 2);
  ASSERT_EQ(plain.size(), 4u);
  ASSERT_EQ(smoke.size(), 4u);
  const auto sum = [](u16 c) { return (c & 31u) + (c >> 5 & 31u) + (c >> 10 & 31u); };
  // The horizon and the box behind the smoke: darker by far.
  for (int i : {0, 1}) EXPECT_LT(sum(smoke[i]) + 8, sum(plain[i])) << i;
  // The ground at his feet and his body: untouched.
  for (int i : {2, 3}) EXPECT_EQ(smoke[i], plain[i]) << i;
}

}  // namespace
