// Host time per sector of a data pack read through the emulated drive and
// placed by the supervisor, frame by frame: the emulated drive's speed bounds
// the read, this is what the host spends on each sector.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/cd/cd_drive.h"
#include "console/kernel/kernel.h"
#include "game/core/core.h"
#include "tests/game/kit/pack_builder.h"

namespace {

// Builds a throwaway disc image around one data pack and times loading it through the emulated CD
// drive. The image is written and opened once; each iteration then queues the same load and
// alternates VSync with the supervisor until the loader is idle. Sectors are summed over the
// iterations, as the divisor for both the host's rate and the emulated time.
constexpr u32 kPackLba = 30;

// A BIN of raw Mode 2 Form 1 sectors holding the pack at kPackLba, and its cue sheet.
std::string write_disc(const std::vector<u8>& pack) {
  const std::string dir = "/tmp/qor-pack-bench-" + std::to_string(::getpid());
  std::string cmd = "mkdir -p " + dir;
  if (std::system(cmd.c_str()) != 0) return "";
  const u32 sectors = kPackLba + static_cast<u32>(pack.size() / 2048) + 20;
  std::vector<u8> bin(std::size_t{sectors} * CD_SECTOR_SIZE, 0);
  for (u32 lba = 0; lba < sectors; ++lba) {
    u8* s = &bin[std::size_t{lba} * CD_SECTOR_SIZE];
    std::memset(s + 1, 0xFF, 10);
    u8 m, sec, f;
    pc_cd_lba_to_msf(static_cast<i32>(lba), &m, &sec, &f);
    s[12] = pc_cd_to_bcd(m);
    s[13] = pc_cd_to_bcd(sec);
    s[14] = pc_cd_to_bcd(f);
    s[15] = 2;
    // The subheader is stored twice, at bytes 16-19 and 20-23. Submode 0x08 marks data, and its
    // clear 0x20 bit means Form 1, whose 2048 user bytes start at 24.
    s[18] = s[22] = 0x08;
    // The first test keeps the unsigned subtraction from wrapping. Sector 31 takes pack bytes 2048
    // to 4095; whole blocks are copied, so the pack's length must be a multiple of 2048.
    if (lba >= kPackLba && (lba - kPackLba) * 2048 < pack.size()) std::memcpy(s + 24, &pack[(lba - kPackLba) * 2048], 2048);
  }
  std::FILE* f = std::fopen((dir + "/d.bin").c_str(), "wb");
  std::fwrite(bin.data(), 1, bin.size(), f);
  std::fclose(f);
  f = std::fopen((dir + "/d.cue").c_str(), "w");
  std::fputs("FILE \"d.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n", f);
  std::fclose(f);
  return dir + "/d.cue";
}

void BM_PackSectorPlaced(benchmark::State& state) {
  std::vector<u8> payload(std::size_t{200} * 2048);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<u8>(i * 7);
  kit::PackBuilder b;
  b.raw(0x80100000, payload);
  const std::vector<u8> pack = b.end();
  const std::string cue = write_disc(pack);
  char err[256] = "";
  if (cue.empty() || pc_cd_open_image(cue.c_str(), err, sizeof err) != 0) {
    state.SkipWithError(err);
    return;
  }
  std::memset(ps1ram, 0, sizeof ps1ram);
  pc_r4_install(&pc_r4_main_table);
  pc_clock_reset();
  pc_kernel_init();
  ResetCallback();
  const u32 nop = game_fn_addr(Cd_state_nop);
  // Filled before the data pack's own entry is set, so that the nop does not overwrite its
  // handler.
  for (u32 t = 0; t < 8; ++t) ps1_w32(kDiscTypeTable + 4 * t, nop);
  ps1_w32(kDiscTypeTable + 4 * kDiscDataPack, game_fn_addr(Cd_state_read_chunks));
  ps1_w32(DiscFileTable::kAddr, kPackLba);
  ps1_w32(DiscFileTable::kAddr + 4, static_cast<u32>(pack.size()));
  Cd_loader_init();
  u64 sectors = 0;
  const u64 start = pc_cd_now();
  for (auto _ : state) {
    Cd_enqueue_6(0);
    while (Cd_is_busy()) {
      VSync(2);
      Cd_supervise();
    }
    sectors += pack.size() / 2048;
  }
  // RAM was zeroed before the loop, so the payload's pattern can only be there if a load placed
  // it.
  if (std::memcmp(ps1_to_host(0x80100000), payload.data(), payload.size()) != 0)
    state.SkipWithError("the pack's bytes did not arrive");
  state.SetItemsProcessed(static_cast<int64_t>(sectors));
  // Ticks become milliseconds, then a share per sector: two emulated seconds over 400 sectors give
  // 5.
  state.counters["emulated_ms_per_sector"] = 1000.0 * static_cast<double>(pc_cd_now() - start) /
                                             PC_TICKS_PER_SECOND / static_cast<double>(sectors);
  std::system(("rm -rf " + cue.substr(0, cue.rfind('/'))).c_str());
}
BENCHMARK(BM_PackSectorPlaced)->Unit(benchmark::kMillisecond);

}  // namespace
