// Data packs read from written discs and placed into RAM, video memory (read
// back from the soft GPU) and sound RAM; the palette banks; malformed chunks.
#include <gtest/gtest.h>

#include <cstring>

#include "console/sound/snd_test_util.h"
#include "console/sound/spu.h"
#include "tests/game/core/disc_game.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/kit/pack_builder.h"

namespace {

using namespace disc_game;
using kit::PackBuilder;

std::vector<u16> colours(std::size_t n, u32 seed) {
  std::vector<u16> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<u16>(0x0421 * (seed + 1) + i * 37 + (i >> 5) * 11);
  return v;
}

std::vector<u16> vram_rect(u32 x, u32 y, u32 w, u32 h) {
  std::vector<u16> v(w * h);
  EXPECT_EQ(gpu_soft_read_vram(x, y, w, h, v.data()), 1);
  return v;
}

std::vector<u16> staging(u32 row, u32 column, std::size_t n) {
  std::vector<u16> v(n);
  std::memcpy(v.data(), &ps1_rec<ClutStagingBank>(kClutStagingAddr).colour[row][column], n * 2);
  return v;
}

// A small VAB: one program, one waveform of `body` bytes.
std::vector<u8> small_vab(u32 body_bytes) {
  std::vector<u8> body(body_bytes);
  for (u32 i = 0; i < body_bytes; ++i) body[i] = static_cast<u8>(i * 5 + 1);
  return snd_test::vab_file({snd_test::ProgramSpec{}}, {body_bytes}, body);
}
constexpr u32 kVabHeader = 2592 + 512;  // one program

class DataPackTest : public DiscGame {
 protected:
  void SetUp() override {
    DiscGame::SetUp();
    stand_ins_reset();
    pc_spu_ram_clear();
    pc_snd_reset();
    for (u32 s = 0; s < 5; ++s) {
      ps1_rec<SoundBankSlot>(kSoundBankSlotAddr + 8 * s) = SoundBankSlot{-1, 0xFF, 0, 0};
      ps1_rec<SequenceDataSlot>(kSequenceDataSlotAddr + 8 * s).data_id = 0xFF;
    }
    // The live bank's upload rectangles: 256 x 16 at rows 240 and 496.
    kit_words(kClutUploadRectLow, {240u << 16, (16u << 16) | 256});
    kit_words(kClutUploadRectHigh, {496u << 16, (16u << 16) | 256});
  }
  // The packs on one disc, listed as files 10, 11, ...
  void packs(const std::vector<std::vector<u8>>& list) {
    std::vector<std::string> args;
    for (std::size_t i = 0; i < list.size(); ++i) {
      args.push_back("--file");
      args.push_back(file_arg("PACK" + std::to_string(i), list[i]));
    }
    args.push_back("--sectors");
    args.push_back("300");
    make_disc(args);
    for (std::size_t i = 0; i < list.size(); ++i) list_file(10 + static_cast<u32>(i), "PACK" + std::to_string(i));
    Cd_loader_init();
  }
  void list_file(u32 n, const std::string& name) { list(n, name); }
};

TEST_F(DataPackTest, EveryChunkTypeLandsWhereItsHeaderSays) {
  const std::vector<u8> raw = pattern(5000, 9), seq = pattern(3000, 10), sep = pattern(2048, 11);
  const std::vector<u8> vab = small_vab(4096);
  const auto img1 = colours(64 * 64, 1), img3 = colours(64 * 32, 3);
  const auto pal_staged = colours(16, 4), pal_vram = colours(16, 5);
  const auto small4 = colours(16, 6), small4v = colours(8 * 4, 7), small9 = colours(32, 8), small10 = colours(16 * 8, 9);
  kit_bytes(0x80150000 + 5000, "\x77\x77", 2);
  PackBuilder p;
  p.raw(0x80150000, raw)
      .tiled_with_palette(300, 241, 16, 1, pal_staged, 512, 0, 64, 64, img1)  // x 300: still the staging bank
      .tiled_with_palette(320, 100, 16, 1, pal_vram, 640, 0, 32, 32, img1)
      .tiled(700, 64, 2, 1, img3)
      .image(4, 255, 496, 16, 1, small4)  // the last staging column, running on into row 17
      .image(4, 256, 300, 8, 4, small4v)
      .image(9, 0, 250, 32, 1, small9)
      .image(10, 768, 256, 16, 8, small10)  // 64 wide: 64 x 2
      .bank(1, 7, 0x20000, vab, kVabHeader)
      .seq(0, 3, 0x100, seq)
      .sep(2, 4, 5, 0x2000, sep);
  packs({p.end()});
  Cd_enqueue_6(10);
  ASSERT_LE(run_until_idle(), 200u);
  ASSERT_EQ(g_checkpoints.size(), 1u);

  EXPECT_EQ(ram_bytes(0x80150000, raw.size()), raw);
  EXPECT_EQ(ram_bytes(0x80150000 + 5000, 2), std::vector<u8>(2, 0x77));
  EXPECT_EQ(vram_rect(512, 0, 64, 64), img1);
  EXPECT_EQ(vram_rect(640, 0, 32, 32), std::vector<u16>(img1.begin(), img1.begin() + 32 * 32));
  EXPECT_EQ(vram_rect(320, 100, 16, 1), pal_vram);
  EXPECT_EQ(vram_rect(700, 64, 64, 32), img3);
  EXPECT_EQ(vram_rect(256, 300, 8, 4), small4v);
  EXPECT_EQ(vram_rect(768, 256, 64, 2), small10);
  // Staging bank: rows (y - 240) and (y - 496 + 16), the run unbroken across rows.
  EXPECT_EQ(staging(2, 44, 16), pal_staged);
  EXPECT_EQ(staging(16, 255, 1)[0], small4[0]);
  EXPECT_EQ(staging(17, 0, 15), std::vector<u16>(small4.begin() + 1, small4.end()));
  EXPECT_EQ(staging(10, 0, 32), small9);
  EXPECT_EQ(ps1_r32(kClutRowMask), (1u << 1) | (1u << 16) | (1u << 10));
  // The sound bank: header copy, slot, body in sound RAM.
  const SoundBankSlot& bank = ps1_rec<SoundBankSlot>(kSoundBankSlotAddr + 8);
  EXPECT_EQ(bank.vab_id, 1);
  EXPECT_EQ(bank.bank_id, 7);
  EXPECT_EQ(bank.sound_address, 0x20000u);
  EXPECT_EQ(ram_bytes(kSoundBankHeaderAddr + kSoundBankHeaderBytes, kVabHeader),
            std::vector<u8>(vab.begin(), vab.begin() + kVabHeader));
  EXPECT_EQ(std::vector<u8>(spu_ram + 0x20000, spu_ram + 0x20000 + 4096), std::vector<u8>(vab.begin() + kVabHeader, vab.end()));
  EXPECT_EQ(pc_snd_vab_remaining(1), 0u);
  // Sequence data and their slots.
  EXPECT_EQ(ram_bytes(kSequenceDataBase + 0x100, seq.size()), seq);
  EXPECT_EQ(ram_bytes(kSequenceDataBase + 0x2000, sep.size()), sep);
  const SequenceDataSlot& s0 = ps1_rec<SequenceDataSlot>(kSequenceDataSlotAddr);
  const SequenceDataSlot& s2 = ps1_rec<SequenceDataSlot>(kSequenceDataSlotAddr + 16);
  EXPECT_EQ(s0.data_id, 3);
  EXPECT_EQ(s0.address, kSequenceDataBase + 0x100);
  EXPECT_EQ(s2.data_id, 4);
  EXPECT_EQ(s2.sequences, 5);
  EXPECT_EQ(s2.address, kSequenceDataBase + 0x2000);

  // The frame loop's banks: marked rows to the live bank, the live bank to video memory.
  Cd_flush_marked_image_pages();
  EXPECT_EQ(ps1_r32(kClutRowMask), 0u);
  const ClutLiveBank& live = ps1_rec<ClutLiveBank>(kClutLiveAddr);
  EXPECT_EQ(live.colour[2][44], 0);  // row 2 was written but not marked
  EXPECT_EQ(live.colour[16][255], small4[0]);
  EXPECT_EQ(live.colour[10][31], small9[31]);
  Stage_image_upload();
  EXPECT_EQ(vram_rect(0, 250, 32, 1), small9);
  EXPECT_EQ(vram_rect(255, 496, 1, 1)[0], small4[0]);
  EXPECT_EQ(vram_rect(0, 241, 1, 1)[0], 0);
}

TEST_F(DataPackTest, AnEndHeaderAloneFinishesOnTheFrameAfterItIsPlaced) {
  packs({PackBuilder().end()});
  Cd_enqueue_6(10);
  u32 placed = 0, n = 0;
  while (Cd_is_busy() && n < 100) {
    frame();
    ++n;
    if (!placed && ps1_r32(kCdStep) == 4) placed = n;
  }
  ASSERT_NE(placed, 0u);
  EXPECT_EQ(n, placed + 1);
  EXPECT_EQ(g_checkpoints.size(), 1u);
}

TEST_F(DataPackTest, ChunksThatChangeNothingAreConsumedWhole) {
  const std::vector<u8> seq = pattern(5000, 12), after = pattern(300, 13);
  const auto img = colours(32 * 64, 14);
  SequenceDataSlot& s1 = ps1_rec<SequenceDataSlot>(kSequenceDataSlotAddr + 8);
  s1.data_id = 6;  // already loaded
  kit_bytes(0x80160000, "\x66\x66\x66\x66", 4);
  PackBuilder p;
  p.raw(0x80160000, {}, 2)                                        // byte count 0: its sector is skipped
      .seq(1, 6, 0x4000, seq)                                     // the same data id: no copy
      .tiled_with_palette(-1, 0, 0, 0, {}, 128, 128, 32, 64, img)  // no palette
      .raw(0x80160100, after);
  packs({p.end()});
  Cd_enqueue_6(10);
  ASSERT_LE(run_until_idle(), 200u);
  EXPECT_EQ(ram_bytes(0x80160000, 4), std::vector<u8>(4, 0x66));
  EXPECT_EQ(ram_bytes(kSequenceDataBase + 0x4000, 16), std::vector<u8>(16, 0));
  EXPECT_EQ(s1.address, kSequenceDataBase + 0x4000);  // the address word takes the new place
  EXPECT_EQ(vram_rect(128, 128, 32, 64), img);
  EXPECT_EQ(ps1_r32(kClutRowMask), 0u);
  EXPECT_EQ(ram_bytes(0x80160100, after.size()), after);
}

TEST_F(DataPackTest, TheSharedBankReloadsOnlyForANewIdOrAMusicChange) {
  const std::vector<u8> first = small_vab(2048), second = small_vab(2048);
  std::vector<u8> changed = second;
  changed[kVabHeader] ^= 0xFF;
  packs({PackBuilder().bank(4, 9, 0x30000, first, kVabHeader).end(),
         PackBuilder().bank(4, 9, 0x30000, changed, kVabHeader).end()});
  Cd_enqueue_6(10);
  ASSERT_LE(run_until_idle(), 200u);
  const SoundBankSlot& slot = ps1_rec<SoundBankSlot>(kSoundBankSlotAddr + 32);
  EXPECT_EQ(slot.vab_id, 4);
  EXPECT_EQ(spu_ram[0x30000], first[kVabHeader]);
  // The same id: consumed without loading, the bank stays open.
  Cd_enqueue_6(11);
  ASSERT_LE(run_until_idle(), 200u);
  EXPECT_EQ(pc_snd_vab_open(4), 1);
  EXPECT_EQ(spu_ram[0x30000], first[kVabHeader]);
  EXPECT_EQ(stand_in_log().joined(), "");
  // A pending music change stops the sequences and loads it again.
  stand_in_sound_calls({SND_func_80070114, SND__SsSndPlay_8007013c});
  for (u32 i = 0; i < kSequenceSlots; ++i) ps1_rec<SequenceSlot>(kSequenceSlotAddr + 8 * i) = {-1, kSeqKindNone};
  ps1_rec<SequenceSlot>(kSequenceSlotAddr + 8) = {3, kSeqKindSep, 0, 2};
  kit_words(kSoundStatusWord, {kSoundStatusMusicChange | 1});
  Cd_enqueue_6(11);
  ASSERT_LE(run_until_idle(), 200u);
  EXPECT_EQ(spu_ram[0x30000], changed[kVabHeader]);
  EXPECT_EQ(stand_in_log().joined(), "_SsSndPlay_8007013c");
  EXPECT_EQ(pc_snd_record(SND__SsSndPlay_8007013c)->args[1], 2u);  // the SEP's own track
  EXPECT_EQ(g_checkpoints.size(), 3u);
}

// A ring overrun (the frame loop stalled while the drive read on) restarts
// the pack from its first chunk; the result is as if nothing had happened.
TEST_F(DataPackTest, AnOverrunRestartsThePackFromItsFirstChunk) {
  const std::vector<u8> raw = pattern(30 * 2048, 15);
  packs({PackBuilder().raw(0x80100000, raw).end()});
  Cd_enqueue_6(10);
  while (ps1_r32(kCdStep) != 3) frame();
  for (int i = 0; i < 20; ++i) VSync(0);  // no placing for 20 vertical blanks
  EXPECT_NE(ps1_r8(kCdErrorBits) & kCdErrRingFull, 0);
  frame();
  EXPECT_EQ(ps1_r8(kCdErrorBits), 0);
  EXPECT_LE(ps1_r32(kCdStep), 1u);
  ASSERT_LE(run_until_idle(), 200u);
  EXPECT_EQ(ram_bytes(0x80100000, raw.size()), raw);
  EXPECT_EQ(g_checkpoints.size(), 1u);
}

TEST_F(DataPackTest, APackCutShortByItsTableSizeIsRetriedThenNamed) {
  const std::vector<u8> raw = pattern(4 * 2048, 16);
  packs({PackBuilder().raw(0x80100000, raw).end()});
  list(10, "PACK0", 0, -2048);  // the end header lies past the listed size
  Cd_enqueue_6(10);
  u32 frames = 0;
  while (ps1_r8(kCdErrorBits) == 0 && frames < 400) {
    VSync(2);
    Cd_supervise();
    ++frames;
  }
  EXPECT_GE(frames, kCdNoProgressFrames);
  EXPECT_EQ(ps1_r8(kCdErrorBits), kCdErrNoProgress);
  EXPECT_DEATH(run_until_idle(20000), "failed 16 times in a row \\(error bits 0x02 at the last try\\): the data pack request");
}

// The count of restarts is game state: it comes and goes with console RAM.
TEST_F(DataPackTest, TheRestartCountIsKeptInConsoleRam) {
  packs({PackBuilder().raw(0x80100000, pattern(2048, 17)).end()});
  Cd_enqueue_6(10);
  ps1_w32(kCdRestartCount, 15);
  ps1_w8(kCdErrorBits, kCdErrNoProgress);
  Cd_supervise();
  EXPECT_EQ(ps1_r32(kCdRestartCount), 16u);
  ps1_w8(kCdErrorBits, kCdErrNoProgress);
  EXPECT_DEATH(Cd_supervise(), "failed 16 times in a row \\(error bits 0x02 at the last try\\)");
  Cd_loader_init();
  EXPECT_EQ(ps1_r32(kCdRestartCount), 0u);
}

// A bank whose VAB is closed under the pack (by other game code) refuses its
// body: a fatal error, not a pack that restarts for ever.
TEST_F(DataPackTest, ARefusedBodyPieceIsAFatalError) {
  packs({PackBuilder().bank(2, 5, 0x10000, small_vab(32 * 2048), kVabHeader).end()});
  Cd_enqueue_6(10);
  for (int i = 0; i < 100 && pc_snd_vab_open(2) != 1; ++i) frame();
  ASSERT_EQ(pc_snd_vab_open(2), 1);
  SsVabClose(2);
  EXPECT_DEATH(run_until_idle(), "data pack 10, chunk 1 \\(sector \\w+ of the pack\\): sound bank: "
                                 "SsVabTransBodyPartly refused a body piece of VAB 2");
}

// Malformed chunks stop the run, naming the pack, the chunk and the field.
struct Malformed {
  const char* name;
  i32 type;
  u32 bytes, sectors;
  std::vector<u32> fields;
  const char* message;
};
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }
const Malformed kMalformed[] = {
    {"RawOneSector", 0, 16, 1, {0x80100000}, "raw bytes: sector count 1 leaves no payload"},
    {"RawWraps", 0, 16, 0, {0x80100000}, "raw bytes: sector count 0"},
    {"RawOutsideRam", 0, 4096, 3, {0x801FF800}, "raw bytes: destination: 4096 bytes at 0x801FF800 run past"},
    {"RawNull", 0, 16, 2, {0}, "raw bytes: destination 0x00000000 is not in console RAM"},
    {"TilesNarrow", 1, 0, 2, {0xFFFFFFFF, 0, 0, 0, 0, 0, 16, 32}, "tiled image: width 16 or height 32 is below one"},
    {"TilesNoRows", 3, 0, 1, {0, 0, 2, 0}, "tiled image: 2 tile columns, 0 tile rows"},
    {"PaletteRow", 4, 0, 1, {0, 100, 16, 1}, "small image y 100 is not in the palette rows"},
    {"PaletteHuge", 1, 0, 2, {0, 240, 256, 8, 0, 0, 32, 32}, "palette of 256 x 8 colours does not fit the header"},
    {"PaletteEnd", 4, 0, 1, {250, 511, 16, 1}, "small image at x 250, y 511: 16 colours run outside the staging bank"},
    {"BankSlot", 5, 0, 3, {5, 1, 0, 3104}, "sound bank: slot 5 is not 0-4"},
    {"BankHeader", 5, 0, 3, {1, 1, 0, 7000}, "sound bank: VAB header size 7000"},
    {"BankRefused", 5, 0, 3, {1, 1, 0, 3104}, "sound bank: SsVabOpenHeadSticky refused the VAB header of slot 1"},
    {"SeqSlot", 7, 16, 0, {7, 1, 0}, "sequence data: slot 7 is not 0-4"},
    {"Unknown", 6, 0, 1, {}, "chunk type 6 has no placement"},
    {"Negative", -2, 0, 1, {}, "chunk type -2 has no placement"},
};

class DataPackMalformed : public DataPackTest, public ::testing::WithParamInterface<Malformed> {};

TEST_P(DataPackMalformed, StopsNamingPackChunkAndField) {
  const Malformed& m = GetParam();
  PackBuilder p;
  p.image(9, 0, 240, 16, 1, colours(16, 1));  // chunk 1 is well formed
  p.header(m.type, m.bytes, m.sectors, {});
  std::vector<u8> bytes = p.end();
  for (std::size_t i = 0; i < m.fields.size(); ++i) std::memcpy(&bytes[2048 + 0x0C + 4 * i], &m.fields[i], 4);
  bytes.resize(bytes.size() + 4 * 2048);  // room for whatever the chunk would take
  packs({bytes});
  Cd_enqueue_6(10);
  EXPECT_DEATH(run_until_idle(), std::string("data pack 10, chunk 2 \\(sector \\w of the pack\\): ") + m.message);
}
INSTANTIATE_TEST_SUITE_P(Chunks, DataPackMalformed, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataPackTest, TheSemiTransparencyBitIsSetOnEveryColourButBlack) {
  const u16 in[] = {0, 0x8000, 0x0001, 0x7FFF, 0x8123};
  const u16 want[] = {0, 0, 0x8001, 0xFFFF, 0x8123};
  ClutLiveBank& live = ps1_rec<ClutLiveBank>(kClutLiveAddr);
  for (std::size_t i = 0; i < 5; ++i) live.colour[31][251 + i] = in[i];
  live.colour[0][0] = 0x1234;
  Stage_image_set_stp_bits();
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(live.colour[31][251 + i], want[i]) << i;
  EXPECT_EQ(live.colour[0][0], 0x9234);
  EXPECT_EQ(live.colour[15][7], 0);
}

// The same pack from a CHD that chdman wrote places the same RAM and video memory.
TEST_F(DataPackTest, ACompressedImageGivesTheSamePlacement) {
  const std::vector<u8> raw = pattern(7000, 17);
  const auto img = colours(64 * 32, 18);
  const std::vector<u8> pack = PackBuilder().raw(0x80110000, raw).tiled(64, 64, 2, 1, img).end();
  u32 hashes[2] = {};
  u32 frames[2] = {};
  for (int kind = 0; kind < 2; ++kind) {
    std::memset(ps1ram, 0, sizeof ps1ram);
    install_tables();
    gpu_soft_reset();
    packs({pack});
    if (kind == 1) {
      qor_test::make_chd(cue, dir / "disc.chd");
      attach(dir / "disc.chd");
      Cd_loader_init();
    }
    Cd_enqueue_6(10);
    frames[kind] = run_until_idle();
    ASSERT_LE(frames[kind], 200u);
    EXPECT_EQ(ram_bytes(0x80110000, raw.size()), raw);
    EXPECT_EQ(vram_rect(64, 64, 64, 32), img);
    hashes[kind] = gpu_soft_vram_hash();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
  EXPECT_EQ(frames[0], frames[1]);
}

}  // namespace
