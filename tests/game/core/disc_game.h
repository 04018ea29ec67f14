// Game tests on a written disc: tools/mkdisc.py writes the image, the emulated
// drive reads it, the disc file table in RAM lists its files, and frames are
// passes of two vertical blanks that end in the disc supervisor.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "console/cd/cd_drive.h"
#include "console/gpu/gpu.h"
#include "game/core/core.h"
#include "tests/game/kit/game_kit.h"
#include "tools/disc_fixture.h"

namespace disc_game {

// The boot executable's tables of console addresses that the start-up and the
// frame loop read: this build's routines, and the frame's primitive areas
// (one 0x4000-byte area per entry from kBootPrimAreas).
struct BootTable {
  Ps1Address at;
  std::vector<u32> words;
};
inline constexpr Ps1Address kBootPrimAreas = 0x801B8000;  // clear of a stage overlay's tables
inline std::vector<BootTable> boot_tables() {
  const u32 nop = game_fn_addr(Cd_state_nop);
  return {
      {kDiscTypeTable,
       {nop, game_fn_addr(Cd_state_read_buffer), game_fn_addr(Cd_state_dispatch), nop,
        game_fn_addr(Cd_state_read_range), nop, game_fn_addr(Cd_state_read_chunks), game_fn_addr(Cd_state_seek)}},
      {kDiscControlTable,
       {game_fn_addr(Cd_dispatch_nop), game_fn_addr(Cd_fade_pause_for_reseek),
        game_fn_addr(Cd_fade_pause_without_reseek), game_fn_addr(Cd_toggle_saved_audio_level)}},
      {kPrimAreaTable, {kBootPrimAreas, kBootPrimAreas + 0x4000, kBootPrimAreas + 0x8000, kBootPrimAreas + 0xC000}},
  };
}

inline u32 ram_hash() {
  u32 h = 0x811C9DC5;
  for (u8 b : ps1ram) h = (h ^ b) * 0x01000193;
  return h;
}

struct Checkpoint {
  u64 tick;
  u32 frame;
  u32 ram;
};
inline std::vector<Checkpoint> g_checkpoints;
inline u32 g_frame = 0;
inline void record_checkpoint() { g_checkpoints.push_back({pc_cd_now(), g_frame, ram_hash()}); }

class DiscGame : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ResetCallback();  // as the game's system set-up: VSync counts from here
    gpu_soft_reset();
    g_checkpoints.clear();
    g_frame = 0;
    old_checkpoint_ = pc_hooks_set_checkpoint(record_checkpoint);
    install_tables();
  }
  void TearDown() override {
    pc_hooks_set_checkpoint(old_checkpoint_);
    GameTest::TearDown();
  }

  static void install_tables() {
    for (const BootTable& t : boot_tables())
      for (std::size_t i = 0; i < t.words.size(); ++i) ps1_w32(t.at + 4 * static_cast<u32>(i), t.words[i]);
  }

  // Writes the disc and attaches it to the drive; `files` then says where each file lies.
  void make_disc(const std::vector<std::string>& args, const std::string& name = "disc") {
    files = qor_test::make_disc(dir / (name + ".cue"), args);
    cue = dir / (name + ".cue");
    attach(cue);
  }
  void attach(const qor_test::fs::path& path) {
    char err[256] = "";
    ASSERT_EQ(pc_cd_open_image(path.string().c_str(), err, sizeof err), 0) << err;
  }
  // Writes `bytes` to the disc directory, for mkdisc --file NAME=PATH.
  std::string file_arg(const std::string& name, const std::vector<u8>& bytes, const std::string& opts = "") {
    const auto path = dir / (name + ".dat");
    qor_test::write_file(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    return name + "=" + path.string() + opts;
  }

  // Entry `number` of the disc file table for the disc file `name`.
  void list(u32 number, const std::string& name, u32 check_word = 0, i32 size_delta = 0) {
    const qor_test::DiscFile& f = files.at(name);
    kit_words(DiscFileTable::kAddr + 12 * number,
              {static_cast<u32>(f.lba), static_cast<u32>(static_cast<i32>(f.size) + size_delta), check_word});
  }

  // Frames: two vertical blanks, then the supervisor, as the frame loop's pass.
  void frame() {
    ++g_frame;
    VSync(2);
    Cd_supervise();
  }
  // Frames until the queue is empty; the count, or max_frames + 1 when it never is.
  u32 run_until_idle(u32 max_frames = 2000) {
    for (u32 n = 1; n <= max_frames; ++n) {
      frame();
      if (!Cd_is_busy()) return n;
    }
    return max_frames + 1;
  }

  qor_test::TempDir dir;
  qor_test::fs::path cue;
  std::map<std::string, qor_test::DiscFile> files;

 private:
  PcHookFn old_checkpoint_ = nullptr;
};

inline std::vector<u8> pattern(std::size_t n, u32 seed) {
  std::vector<u8> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<u8>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
  return v;
}
inline u32 first_word(const std::vector<u8>& v) {
  u32 w = 0;
  for (int i = 0; i < 4 && i < static_cast<int>(v.size()); ++i) w |= u32{v[static_cast<std::size_t>(i)]} << (8 * i);
  return w;
}
inline std::vector<u8> ram_bytes(Ps1Address a, std::size_t n) {
  const u8* p = static_cast<const u8*>(ps1_to_host(a));
  return std::vector<u8>(p, p + n);
}

}  // namespace disc_game
