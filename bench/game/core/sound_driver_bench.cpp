// Host time of the sound driver's frame step with a full queue: 24 requests,
// positional and plain, each keying a voice through the sound library, plus
// the mixer's step over four playing sequences.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "console/kernel/clock.h"
#include "console/memory/r4.h"
#include "tests/console/sound/snd_test_util.h"
#include "console/sound/sndlib.h"
#include "console/sound/spu.h"
#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

constexpr i16 kVab = 2;
constexpr u8 kBank = 3;

void lay_out() {
  std::memset(ps1ram, 0, sizeof ps1ram);
  pc_r4_install(&pc_r4_main_table);
  pc_snd_reset();
  pc_spu_reset();
  for (u32 i = 0; i < 12; ++i) {
    ps1_w32(kSemitoneUpTable + 4 * i, static_cast<u32>(std::lround(65536.0 * std::pow(2.0, i / 12.0))));
    ps1_w32(kSemitoneDownTable + 4 * i, static_cast<u32>(std::lround(65536.0 * std::pow(2.0, -(i / 12.0)))));
  }
  ps1_w32(kSoundHandlerTableAddr, pc_ps1_addr_of(Sound_command_start_sequence));
  ps1_w32(kSoundHandlerTableAddr + 8, pc_ps1_addr_of(Sound_command_start_voices));
  Sound_init();
  snd_test::ProgramSpec p;
  p.tones = std::vector<snd_test::ToneSpec>(16);
  const snd_test::Bytes vab = snd_test::vab_file({p}, {32}, snd_test::square_wave());
  const u32 head = static_cast<u32>(vab.size()) - 32;
  std::memcpy(ps1_to_host(kSoundBankHeaderAddr), vab.data(), head);
  SsVabOpenHeadSticky(static_cast<u8*>(ps1_to_host(kSoundBankHeaderAddr)), kVab, 0x1000);
  std::memcpy(ps1_to_host(0x80180000), vab.data() + head, 64);
  SsVabTransBodyPartly(static_cast<u8*>(ps1_to_host(0x80180000)), 64, kVab);
  auto& bank = ps1_rec<SoundBankSlot>(kSoundBankSlotAddr);
  bank.vab_id = kVab;
  bank.bank_id = kBank;
  // Sound ids 1-24: tone i on voice i - 1.
  for (u32 id = 1; id <= 24; ++id) {
    const u32 t = id % 16;
    const u8 e[4] = {static_cast<u8>(0x80 | kBank), 0, static_cast<u8>(t << 4 | 5), static_cast<u8>(id - 1)};
    std::memcpy(ps1_to_host(kSoundIdTableAddr + 4 * id), e, 4);
  }
  // Four playing sequences for the mixer to set volumes on.
  const snd_test::Bytes body = {0x00, 0x90, 60, 100, 0x7F, 0xFF, 0x2F, 0x00};
  snd_test::to_ram(0x140000, snd_test::seq_file(48, 500000, body));
  for (u32 i = 0; i < 4; ++i) {
    auto& s = ps1_rec<SequenceSlot>(kSequenceSlotAddr + 8 * i);
    s.access = SsSeqOpen(0x80140000, kVab);
    s.kind = kSeqKindSeq;
    SsSeqPlay(s.access, 1, 0);
  }
  ps1_rec<PlayerRecord>(kPlayerRecordAddr).pos[0] = 100;
  ps1_w32(0x80150000, 0x00000400);
  ps1_w32(0x80150004, 0x00000300);
}

void BM_SoundFrameStepFullQueue(benchmark::State& state) {
  lay_out();
  for (auto _ : state) {
    for (i32 id = 1; id <= 24; ++id) {
      if (id % 2)
        func_8001A050(id, 0x80150000);
      else
        Sound_queue_command(id, 0, 0);
    }
    Sound_frame_step();
    pc_snd_spu_write_keys(0xFFFFFF, 0);  // every voice free for the next frame
  }
  state.counters["key_ons"] = static_cast<double>(pc_snd_record(SND_SpuSetKeyOnWithAttr)->count);
}
BENCHMARK(BM_SoundFrameStepFullQueue);

}  // namespace
