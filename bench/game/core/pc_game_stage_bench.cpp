// pc_game itself on the written stage disc, headless with a frame limit and
// no window: a new game, Cross into stage 0's area 1, the player standing on
// its ground with the stripe ahead, then frames of play. The sound output is
// the null one (--no-audio), so that the mix runs as it does with a device.
// Each measurement is two runs that differ only in the frame limit, so that
// start-up, the title and the stage's entry cancel out:
// - BM_PcGameStagePlay: play frames per second of the child's CPU time (user
//   and system, from wait4) and the multiple of the console's 30;
// - BM_PcGameStageInstructions: instructions per play frame, counted by
//   callgrind (the figure to compare before and after a change);
// - BM_PcGameStagePhases: each phase's share of those frames, from perf's
//   samples of both runs told apart by call stack: sound (the mix and the
//   sequencer), rasteriser (the soft GPU: ordering tables, the draw area's
//   clear, image uploads), geometry (the world and actor draws), game logic
//   (the rest: the play step's pool, player, contact and camera work and the
//   frame loop around it). Skipped when perf is absent or refused.
// The in-process stage_play_bench times the same frame's pieces directly and
// is the quick one; this one is the frame as the player's binary runs it.
// BM_PcGameTown* measure the same on the town disc (stage 0x10's overlay, a
// game continued into its area 0, where its townspeople and objects live).
// BM_PcGameForest* measure the frame while the forest disc's arrival scene
// runs (stage 0x03's overlay, a game continued into the landing site at a
// first visit): the scene camera over the site, the walkers, the landing
// emitters' puffs and the scene's first message, left open, so the scene
// holds there for every measured frame.
// BM_PcGameGate* measure the main-gate boss's fight (stage 0x1A's overlay, a
// game continued before the gate and brought to the boss as the fight's test
// brings it): the boss at full life choosing and running its attacks at the
// player, who no longer kicks, its HUD bar, the attacks' shots and effects.
//
// Run pinned to one core (the pc_game runs inherit it); the benchmarks repeat
// themselves and report medians:
//   taskset -c 2 build/bench/game/core/pc_game_stage_bench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/core/forest_disc.h"
#include "tests/game/core/main_gate_fight.h"
#include "tests/game/core/stage_run.h"
#include "tests/game/core/town_disc.h"

namespace {

using namespace stage_run;

// The pass the play frames are counted from: the player stands by 560.
constexpr unsigned kPlayFrom = 600;
// Play frames per measurement.
constexpr unsigned kPlayFrames = 6000;

// A disc to measure: the disc, the pc_game arguments that bring it into play,
// and the points of the first play pass's picture that tell it is in play.
struct Target {
  std::unique_ptr<StageDisc> sd;
  std::vector<std::string> play;  // the arguments after the disc's
  std::vector<std::pair<std::pair<u32, u32>, Shows>> check;
  unsigned from = kPlayFrom;  // the pass the play frames are counted from
};
void clear_ram() {
  std::memset(ps1ram, 0, sizeof ps1ram);
  std::memset(g_scratch, 0, sizeof g_scratch);
  pc_r4_install(&pc_r4_main_table);
  pc_r4_install_overlays(&pc_r4_overlay_set);
  pc_r4_install_twins(pc_fn_twins, pc_r4_twin_count);
}

// The discs, written once: their data is laid in RAM with this build's
// routine addresses and taken apart into the disc's bytes. Stage 0's: a new
// game, Cross into area 1.
const Target& stage() {
  static const Target t = [] {
    clear_ram();
    Target t{std::make_unique<StageDisc>(stage_disc::build()), kNewGame, {}};
    t.play.insert(t.play.end(), {"--press", "pass:400", "CROSS"});
    t.check = {{{160, 160}, Shows::kBody}, {{40, 215}, Shows::kGround}};
    return t;
  }();
  return t;
}
// The town's: a game saved in area 0 (a first run writes it), continued.
const Target& town() {
  static const Target t = [] {
    clear_ram();
    stage_disc::Stage st = town_disc::build();
    add_card_screen(st, town_disc::kCardTexts);
    Target t{std::make_unique<StageDisc>(st), {}, {}};
    int status = 0;
    const std::string pos = std::to_string(stage_disc::kEnterX) + ",0," + std::to_string(stage_disc::kEnterZ) + ",2048";
    const std::string first = t.sd->disc.run("first.json", &status,
                                             {"--save-at", "pass:3", "0", "--save-card", "first.mcd", "--save-stage",
                                              std::to_string(town_disc::kStage), "--save-entry", "0", "--save-pos", pos});
    if (status != 0) std::fprintf(stderr, "the town's save was not written:\n%s", first.c_str());
    const fs::path card = t.sd->disc.t / "town.mcd";
    write_edited_save(t.sd->disc.root / "build/pc/cards/first.mcd", card, [](SaveImage& s) { s.life_max = 80; });
    const std::string script = continue_presses();
    const fs::path presses = t.sd->disc.t / "presses.txt";
    qor_test::write_file(presses, std::vector<unsigned char>(script.begin(), script.end()));
    t.play = {"--press-file", presses.string(), "--card1", card.string()};
    // His body, the standing villager.
    t.check = {{{140, 170}, Shows::kBody}, {{18, 135}, Shows::kFoe}};
    return t;
  }();
  return t;
}

// The forest's: a game saved in the landing site (area 0) at a first visit,
// continued; no Cross closes the arrival's first message.
const Target& forest() {
  static const Target t = [] {
    clear_ram();
    stage_disc::Stage st = forest_disc::build();
    add_card_screen(st, forest_disc::kCardTexts);
    Target t{std::make_unique<StageDisc>(st), {}, {}};
    int status = 0;
    const std::string pos = std::to_string(forest_disc::kStartX) + ",0," + std::to_string(forest_disc::kStartZ) + ",0";
    const std::string first = t.sd->disc.run("first.json", &status,
                                             {"--save-at", "pass:3", "0", "--save-card", "first.mcd", "--save-stage",
                                              std::to_string(forest_disc::kStage), "--save-entry", "0", "--save-pos", pos});
    if (status != 0) std::fprintf(stderr, "the forest's save was not written:\n%s", first.c_str());
    const fs::path card = t.sd->disc.t / "forest.mcd";
    write_edited_save(t.sd->disc.root / "build/pc/cards/first.mcd", card, [](SaveImage& s) {
      s.life_max = 80;
      s.block_58[2] = 1;
    });
    const std::string script = continue_presses();
    const fs::path presses = t.sd->disc.t / "presses.txt";
    qor_test::write_file(presses, std::vector<unsigned char>(script.begin(), script.end()));
    t.play = {"--press-file", presses.string(), "--card1", card.string()};
    // The scene camera's view: the player, a walker, the puffs, ground to the top edge.
    t.check = {{{150, 95}, Shows::kBody}, {{163, 132}, Shows::kFoe}, {{100, 80}, Shows::kSky}, {{250, 10}, Shows::kGround}};
    return t;
  }();
  return t;
}

// The main gate's: a game saved before the gate (a first run writes it),
// continued and brought to the boss; the fight from then on.
const Target& gate() {
  static const Target t = [] {
    clear_ram();
    stage_disc::Stage st = main_gate_fight::build();
    add_card_screen(st, main_gate_disc::kCardTexts);
    Target t{std::make_unique<StageDisc>(st, main_gate_disc::scene_packs()), {}, {}, main_gate_fight::kFightFrom};
    int status = 0;
    const std::string first = t.sd->disc.run("first.json", &status, main_gate_fight::first_save_args());
    if (status != 0) std::fprintf(stderr, "the main gate's save was not written:\n%s", first.c_str());
    const fs::path card = t.sd->disc.t / "gate.mcd";
    write_edited_save(t.sd->disc.root / "build/pc/cards/first.mcd", card,
                      [](SaveImage& s) { main_gate_fight::edit_save(s); });
    const std::string script = continue_presses() + main_gate_fight::to_boss_presses();
    const fs::path presses = t.sd->disc.t / "presses.txt";
    qor_test::write_file(presses, std::vector<unsigned char>(script.begin(), script.end()));
    t.play = {"--press-file", presses.string(), "--card1", card.string()};
    // The player before the boss, the boss's bar.
    t.check = {{{160, 150}, Shows::kBody}, {{main_gate_fight::kBarRight - 1, main_gate_fight::kBarTop + 2}, Shows::kHud}};
    return t;
  }();
  return t;
}

struct Child {
  int status = -1;
  double cpu = 0;  // seconds, user and system
  std::string err;
};

// `argv` run in the disc's directory with its own home; its standard error
// and output go to `log`.
Child run(const Target& target, const std::vector<std::string>& argv, const fs::path& log) {
  const BootDisc& d = target.sd->disc;
  Child c;
  fs::create_directories(d.t / "home");
  // An earlier run's picture must not pass for this one's.
  fs::remove(d.root / "build/play.png");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::chdir(d.t.path.c_str()) != 0) ::_exit(127);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::setenv("HOME", (d.t / "home").c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  if (pid < 0) return c;
  rusage ru{};
  if (::wait4(pid, &c.status, 0, &ru) != pid) return c;
  c.cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
          static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
  const std::vector<unsigned char> text = qor_test::read_file(log);
  c.err.assign(text.begin(), text.end());
  return c;
}

// pc_game into the disc's play, `frames` passes in all, with a null sound
// output (so that the mix runs as with a device). The picture at the first
// play pass, dumped in every run, tells the frames measured are the play's.
std::vector<std::string> pc_game(const Target& target, unsigned frames) {
  const BootDisc& d = target.sd->disc;
  std::vector<std::string> args = {QOR_BINARY_DIR "/pc_game", "--data-root", d.root.string(), "--exe-sha1", d.sha1,
                                   "--cue", d.cue.string(), "--no-audio"};
  args.insert(args.end(), target.play.begin(), target.play.end());
  args.insert(args.end(), {"--dump-vram-at", "pass:" + std::to_string(target.from), "build/play.png", "--frames",
                           std::to_string(frames)});
  return args;
}

// Why a run is not a measurement of the disc's play, or "".
std::string refusal(const Target& target, const Child& c, unsigned frames) {
  if (!WIFEXITED(c.status) || WEXITSTATUS(c.status) != 0) return "pc_game failed:\n" + c.err;
  if (c.err.find("pc_game: frames " + std::to_string(frames) + " reached") == std::string::npos)
    return "pc_game did not reach its frame limit:\n" + c.err;
  if (c.err.find("pc_missing_func") != std::string::npos) return "pc_game stopped in a trap:\n" + c.err;
  for (const auto& [at, want] : target.check)
    for (u32 top : {0u, 256u}) {
      const std::vector<u16> got = png_pixels(target.sd->disc.root / "build/play.png", {{at.first, at.second + top}});
      if (got.size() != 1 || shows(got[0]) != want) return "the play frames do not show what the disc's play shows";
    }
  return "";
}

void play(benchmark::State& state, const Target& target) {
  const fs::path log = target.sd->disc.t / "play.log";
  for (auto _ : state) {
    Child c[2];
    for (int i = 0; i < 2; ++i) {
      const unsigned frames = target.from + (i ? kPlayFrames : 0);
      c[i] = run(target, pc_game(target, frames), log);
      const std::string why = refusal(target, c[i], frames);
      if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
      }
    }
    const double play = c[1].cpu - c[0].cpu;
    state.SetIterationTime(play / kPlayFrames);
    state.counters["fps"] = kPlayFrames / play;
    state.counters["x30"] = kPlayFrames / play / 30;
  }
}
void BM_PcGameStagePlay(benchmark::State& state) { play(state, stage()); }
void BM_PcGameTownPlay(benchmark::State& state) { play(state, town()); }
void BM_PcGameForestPlay(benchmark::State& state) { play(state, forest()); }
void BM_PcGameGatePlay(benchmark::State& state) { play(state, gate()); }
BENCHMARK(BM_PcGameStagePlay)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PcGameTownPlay)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PcGameForestPlay)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PcGameGatePlay)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Instructions per play frame, from callgrind's counts of two runs that
// differ in the frame limit by kCountedFrames (fewer than the timed runs:
// under callgrind a frame takes some fifty times as long). Skipped when
// valgrind is absent.
constexpr unsigned kCountedFrames = 300;

// The instructions callgrind counted in a run, or -1.
double counted_instructions(const fs::path& out) {
  const std::vector<unsigned char> text = qor_test::read_file(out);
  const std::string s(text.begin(), text.end());
  for (const char* key : {"\nsummary: ", "\ntotals: "}) {
    const std::size_t at = s.find(key);
    if (at != std::string::npos) return std::strtod(s.c_str() + at + std::strlen(key), nullptr);
  }
  return -1;
}

void instructions(benchmark::State& state, const Target& target) {
  const BootDisc& d = target.sd->disc;
  int status = 0;
  const std::string out = qor_test::shell("valgrind --tool=callgrind --version", &status);
  if (status != 0) {
    state.SkipWithError(("the instruction counts need callgrind (valgrind), and it fails here:\n" + out).c_str());
    return;
  }
  for (auto _ : state) {
    double n[2];
    for (int i = 0; i < 2; ++i) {
      const unsigned frames = target.from + (i ? kCountedFrames : 0);
      const fs::path data = d.t / ("callgrind" + std::to_string(i) + ".out");
      std::vector<std::string> args = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + data.string()};
      const std::vector<std::string> game = pc_game(target, frames);
      args.insert(args.end(), game.begin(), game.end());
      const std::string why = refusal(target, run(target, args, d.t / "callgrind.log"), frames);
      if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
      }
      n[i] = counted_instructions(data);
      fs::remove(data);
      if (n[i] < 0) {
        state.SkipWithError("callgrind wrote no instruction count");
        return;
      }
    }
    state.counters["instructions_per_frame"] = (n[1] - n[0]) / kCountedFrames;
  }
}
void BM_PcGameStageInstructions(benchmark::State& state) { instructions(state, stage()); }
void BM_PcGameTownInstructions(benchmark::State& state) { instructions(state, town()); }
void BM_PcGameForestInstructions(benchmark::State& state) { instructions(state, forest()); }
void BM_PcGameGateInstructions(benchmark::State& state) { instructions(state, gate()); }
BENCHMARK(BM_PcGameStageInstructions)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PcGameTownInstructions)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PcGameForestInstructions)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PcGameGateInstructions)->Unit(benchmark::kSecond)->Iterations(1);

// The phases of a sampled call stack: the first of sound, rasteriser and
// geometry whose routines it passes through, else logic.
enum Phase { kLogic, kGeometry, kRaster, kSound, kPhases };
Phase phase_of(const std::vector<std::string>& stack) {
  auto passes = [&](std::initializer_list<const char*> names) {
    for (const std::string& f : stack)
      for (const char* n : names)
        if (f.rfind(n, 0) == 0 && (f.size() == std::strlen(n) || f[std::strlen(n)] == '(')) return true;
    return false;
  };
  if (passes({"pc_spu_render", "pc_snd_seq_tick"})) return kSound;
  // The soft GPU's command and ordering-table entries: drawing, the draw
  // environment's clear and image uploads.
  if (passes({"gpu_soft_gp0", "gpu_soft_gp1", "gpu_soft_gpuread", "gpu_walk_ot"})) return kRaster;
  if (passes({"Scene_draw_step", "Backdrop_draw_layers", "Actor_draw_all", "Model_draw_jointed_pools"})) return kGeometry;
  return kLogic;
}

// Samples per phase of a perf recording, or an empty vector.
std::vector<double> phase_samples(const fs::path& data) {
  const std::string cmd = "perf script -F ip,sym --no-inline -i " + quote(data.string()) + " 2>/dev/null";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return {};
  std::vector<double> n(kPhases, 0);
  std::vector<std::string> stack;
  char line[4096];
  while (std::fgets(line, sizeof line, p)) {
    std::string l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == ' ')) l.pop_back();
    const std::size_t ip = l.find_first_not_of(" \t");
    if (ip == std::string::npos) {
      if (!stack.empty()) n[phase_of(stack)] += 1;
      stack.clear();
      continue;
    }
    const std::size_t sym = l.find(' ', ip);
    stack.push_back(sym == std::string::npos ? "" : l.substr(sym + 1));
  }
  if (!stack.empty()) n[phase_of(stack)] += 1;
  if (::pclose(p) != 0) return {};
  return n;
}

void phases(benchmark::State& state, const Target& target) {
  const BootDisc& d = target.sd->disc;
  const fs::path probe = d.t / "probe.data";
  int status = 0;
  const std::string out = qor_test::shell("perf record -q -e task-clock -o " + quote(probe.string()) + " -- true", &status);
  if (status != 0) {
    state.SkipWithError(("the phase shares need perf's samples (linux-perf), and perf record fails here:\n" + out).c_str());
    return;
  }
  for (auto _ : state) {
    std::vector<double> n[2];
    for (int i = 0; i < 2; ++i) {
      const unsigned frames = target.from + (i ? kPlayFrames : 0);
      const fs::path data = d.t / ("perf" + std::to_string(i) + ".data");
      // Every quarter millisecond of the task's clock, the stack as it is.
      std::vector<std::string> args = {"perf", "record", "-q",           "-e", "task-clock",   "-c", "250000",
                                       "--call-graph", "dwarf,8192", "-o", data.string(), "--"};
      const std::vector<std::string> game = pc_game(target, frames);
      args.insert(args.end(), game.begin(), game.end());
      const std::string why = refusal(target, run(target, args, d.t / "perf.log"), frames);
      if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
      }
      n[i] = phase_samples(data);
      fs::remove(data);
      if (n[i].empty()) {
        state.SkipWithError("perf script could not read the samples");
        return;
      }
    }
    double play[kPhases], all = 0;
    for (int k = 0; k < kPhases; ++k) all += play[k] = n[1][k] - n[0][k];
    state.counters["logic_%"] = 100 * play[kLogic] / all;
    state.counters["geometry_%"] = 100 * play[kGeometry] / all;
    state.counters["raster_%"] = 100 * play[kRaster] / all;
    state.counters["sound_%"] = 100 * play[kSound] / all;
  }
}
void BM_PcGameStagePhases(benchmark::State& state) { phases(state, stage()); }
void BM_PcGameTownPhases(benchmark::State& state) { phases(state, town()); }
void BM_PcGameForestPhases(benchmark::State& state) { phases(state, forest()); }
void BM_PcGameGatePhases(benchmark::State& state) { phases(state, gate()); }
BENCHMARK(BM_PcGameStagePhases)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PcGameTownPhases)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PcGameForestPhases)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PcGameGatePhases)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
