// The sound library entry points: call records, VAB banks, keys, volumes,
// reverb modes and utility voices.
#include "console/sound/sndlib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/sound/reverb.h"
#include "console/sound/seq.h"
#include "console/sound/spu_internal.h"
#include "snd_test_util.h"

using namespace snd_test;

namespace {

constexpr u32 VAB_AT = 0x100000;
constexpr u32 BODY_AT = 0x2000;

struct Call {
  int code;
  i32 a, b, c, d;
  bool operator==(const Call&) const = default;
};
std::vector<Call> g_calls;
void on_call(int code, i32 a, i32 b, i32 c, i32 d) { g_calls.push_back({code, a, b, c, d}); }

std::vector<std::pair<int, u32>> g_keys;
void on_key(int on, u32 mask) { g_keys.push_back({on, mask}); }

std::vector<std::pair<u32, u32>> g_regs;
void on_reg(u32 reg, u32 value) { g_regs.push_back({reg, value}); }

class SndLib : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_spu_reset();
    pc_snd_reset();
    g_calls.clear();
    g_keys.clear();
    g_regs.clear();
    SsSetTableSize(nullptr, 4, 4);
    SsSetReservedVoice(16);
  }
  void TearDown() override {
    pc_snd_observe_calls(nullptr);
    pc_spu_observe_keys(nullptr);
    pc_spu_observe_reverb_regs(nullptr);
  }
};

Bytes one_tone_vab() { return vab_file({ProgramSpec{}}, {32}, square_wave()); }

TEST_F(SndLib, EveryCallIsRecordedAndObservedBeforeItActs) {
  pc_snd_observe_calls(on_call);
  struct Case {
    void (*call)();
    Call want;
  };
  const Case cases[] = {
      {[] { SsSetTickMode(1); }, {SND_SsSetTickMode, 1, 0, 0, 0}},
      {[] { SsSetSerialAttr(0, 0, 1); }, {SND_SsSetSerialAttr, 0, 0, 1, 0}},
      {[] { SpuSetEnv(ps1ram + 0x40); }, {SND_SpuSetEnv, static_cast<i32>(0x80000040), 0, 0, 0}},
      {[] { SsStart(); }, {SND_SsStart, 0, 0, 0, 0}},
      {[] { SsSetStereo(); }, {SND_SsSetStereo, 0, 0, 0, 0}},
      {[] { SsSetMono(); }, {SND_SsSetMono, 0, 0, 0, 0}},
      {[] { func_80070974(7); }, {SND_func_80070974, 7, 0, 0, 0}},
      {[] { EXPECT_EQ(SsVabTransCompleted(1), 1); }, {SND_SsVabTransCompleted, 1, 0, 0, 0}},
      {[] { SsSepPlay(1, 2, 1, 0); }, {SND_SsSepPlay, 1, 2, 1, 0}},
      {[] { EXPECT_EQ(SsIsEos(3, 4), 0); }, {SND_SsIsEos, 3, 4, 0, 0}},
      {[] { EXPECT_EQ(SsUtKeyOnV(30, 1, 2, 3, 60, 0, 127, 127), -1); }, {SND_SsUtKeyOnV, 30, 1, 2, 3}},
      {[] { SsSeqOpen(0x80120000, 3); }, {SND_SsSeqOpen, static_cast<i32>(0x80120000), 3, 0, 0}},
      {[] { EXPECT_EQ(SpuGetKeyStatus(0), -1); }, {SND_SpuGetKeyStatus, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const u32 before = pc_snd_record(c.want.code)->count;
    g_calls.clear();
    c.call();
    ASSERT_EQ(g_calls.size(), 1u) << pc_snd_name(c.want.code);
    EXPECT_EQ(g_calls[0], c.want) << pc_snd_name(c.want.code);
    const PcSndCallRecord* r = pc_snd_record(c.want.code);
    EXPECT_EQ(r->count, before + 1);
    EXPECT_EQ(r->args[0], static_cast<u32>(c.want.a));
    EXPECT_EQ(r->args[3], static_cast<u32>(c.want.d));
  }
  EXPECT_STREQ(pc_snd_name(0), "SsInit");
  EXPECT_STREQ(pc_snd_name(29), "_SsSndPlay_8007013c");
  EXPECT_STREQ(pc_snd_name(36), "SsUtKeyOnV");
  for (int i = 0; i < PC_SND_CALLS; ++i) EXPECT_EQ(pc_snd_find(pc_snd_name(i)), i);
  EXPECT_EQ(pc_snd_find("SsSeqPause"), -1);
  EXPECT_DEATH(pc_snd_name(37), "ps1: pc_snd_name: no such sound call 37");
  EXPECT_DEATH(pc_snd_record(-1), "ps1: pc_snd_record: no such sound call -1");
  EXPECT_DEATH(pc_snd_note(40, 0, 0, 0), "ps1: pc_snd_record: no such sound call 40");
}

TEST_F(SndLib, VabHeadersThatDisagreeWithThemselvesAreRefused) {
  const Bytes good = one_tone_vab();
  const size_t size_table = VAB_HEAD_BYTES + PC_VAB_PROGRAMS * VAB_PROGRAM_BYTES + VAB_TONE_TABLE_BYTES;
  auto edit = [&](auto fn) {
    Bytes b = good;
    fn(b);
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
    int id;
    u32 address;
  };
  const Case cases[] = {
      {"file size 8 over the body", edit([](Bytes& b) { put32le(b, 12, static_cast<u32>(b.size() + 8)); }), 0, BODY_AT},
      {"file size 8 under the body", edit([](Bytes& b) { put32le(b, 12, static_cast<u32>(b.size() - 8)); }), 0, BODY_AT},
      {"file size below 32", edit([](Bytes& b) { put32le(b, 12, 31); }), 0, BODY_AT},
      {"magic", edit([](Bytes& b) { b[0] = 'V'; }), 0, BODY_AT},
      {"no programs", edit([](Bytes& b) { put16le(b, 18, 0); }), 0, BODY_AT},
      {"129 programs", edit([](Bytes& b) { put16le(b, 18, 129); }), 0, BODY_AT},
      {"256 waveforms", edit([](Bytes& b) { put16le(b, 22, 256); }), 0, BODY_AT},
      {"size entry 0", edit([&](Bytes& b) {
         put16le(b, size_table, 1);
         put32le(b, 12, static_cast<u32>(b.size() + 8));
       }), 0, BODY_AT},
      {"size beyond the waveform count", edit([&](Bytes& b) {
         put16le(b, size_table + 4, 1);
         put32le(b, 12, static_cast<u32>(b.size() + 8));
       }), 0, BODY_AT},
      {"sound address beyond sound RAM", good, 0, 0x80000},
      {"body not fitting when rounded to 64", good, 0, 0x7FFC8},
      {"VAB id 16", good, 16, BODY_AT},
      {"VAB id -1", good, -1, BODY_AT},
  };
  for (const Case& c : cases) {
    to_ram(VAB_AT, c.file);
    EXPECT_EQ(SsVabOpenHeadSticky(ps1ram + VAB_AT, static_cast<i16>(c.id), c.address), -1) << c.what;
    EXPECT_EQ(pc_snd_vab_open(0), 0) << c.what;
  }
  to_ram(VAB_AT, good);
  EXPECT_EQ(SsVabOpenHeadSticky(ps1ram + VAB_AT, 15, 0x7FFC0), 15) << "the rounded body ends at the top";
  EXPECT_EQ(pc_snd_vab_remaining(15), 32u);
}

TEST_F(SndLib, AHeaderOutsideConsoleRamIsFatal) {
  const Bytes good = one_tone_vab();
  EXPECT_DEATH(SsVabOpenHeadSticky(ps1ram + PS1_RAM_SIZE - 16, 0, BODY_AT),
               "ps1: SsVabOpenHeadSticky: a head of 32 bytes at host address \\w+ is outside ps1ram");
  std::memcpy(ps1ram + PS1_RAM_SIZE - 100, good.data(), 100);
  EXPECT_DEATH(SsVabOpenHeadSticky(ps1ram + PS1_RAM_SIZE - 100, 0, BODY_AT),
               "ps1: SsVabOpenHeadSticky: a head of 3104 bytes at host address \\w+ is outside ps1ram");
}

TEST_F(SndLib, ABodyInSectorChunksEndsWithARoundedPiece) {
  Bytes body(5000);
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<u8>(i * 7 + 1);
  const Bytes file = vab_file({ProgramSpec{}}, {4000, 1000}, body);
  to_ram(VAB_AT, file);
  const u32 head = static_cast<u32>(file.size() - body.size());
  ASSERT_EQ(SsVabOpenHeadSticky(ps1ram + VAB_AT, 3, BODY_AT), 3);
  u8* chunk = ps1ram + VAB_AT + head;
  EXPECT_EQ(SsVabTransBodyPartly(chunk, 0, 3), -1) << "length 0";
  EXPECT_EQ(SsVabTransBodyPartly(chunk, 2048, 3), -2);
  EXPECT_EQ(SsVabTransBodyPartly(chunk + 2048, 2048, 3), -2);
  EXPECT_EQ(pc_snd_vab_remaining(3), 904u);
  EXPECT_EQ(SsVabTransBodyPartly(chunk + 4096, 904, 3), -1) << "the last piece needs 960 bytes of chunk";
  EXPECT_EQ(pc_snd_vab_remaining(3), 904u);
  EXPECT_EQ(SsVabTransBodyPartly(chunk + 4096, 2048, 3), 3);
  EXPECT_EQ(pc_snd_vab_remaining(3), 0u);
  EXPECT_EQ(vabs[3].written, 5000u);
  EXPECT_EQ(std::memcmp(spu_ram + BODY_AT, body.data(), body.size()), 0);
  EXPECT_EQ(std::memcmp(spu_ram + BODY_AT + 5000, chunk + 5000, 56), 0) << "rounded up to 64 from the chunk";
  EXPECT_EQ(spu_ram[BODY_AT + 5056], 0);
  EXPECT_EQ(SsVabTransBodyPartly(chunk, 2048, 3), -1) << "complete";
  struct Case {
    int waveform;
    i32 address;
  };
  for (const Case c : {Case{1, BODY_AT}, Case{2, BODY_AT + 4000}, Case{0, -1}, Case{3, -1}})
    EXPECT_EQ(vag_address(3, c.waveform), c.address) << c.waveform;
  EXPECT_EQ(SsUtGetVagAddr(3, 2), BODY_AT + 4000);
  SsVabClose(3);
  EXPECT_EQ(pc_snd_vab_open(3), 0);
  EXPECT_EQ(vag_address(3, 1), -1);
  EXPECT_EQ(SsVabTransBodyPartly(chunk, 2048, 3), -1) << "closed";
}

TEST_F(SndLib, BankTonesFollowTheProgramOrder) {
  ProgramSpec p2, p5;
  p2.index = 2;
  p2.tones[0].centre = 48;
  p5.index = 5;
  p5.volume = 90;
  p5.pan = 30;
  p5.tones = {ToneSpec{}, ToneSpec{}, ToneSpec{}, ToneSpec{}};
  p5.tones[1] = {10, 20, 61, 5, 100, 40, 7, 4, 3, 9, 1};
  p5.tones[2].low = 70;
  p5.tones[2].high = 60;
  p5.tones[3].centre = 128;
  Bytes file = vab_file({p5, p2}, {32}, square_wave());
  file[VAB_HEAD_BYTES + VAB_PROGRAM_BYTES * 9] = 1;  // a program with tones beyond the tables
  ASSERT_EQ(load_vab(4, file, VAB_AT, BODY_AT), 4);
  PcSndTone t{};
  ASSERT_EQ(pc_snd_bank_tone(4, 5, 1, &t), 1);
  EXPECT_EQ(t.low, 10);
  EXPECT_EQ(t.high, 20);
  EXPECT_EQ(t.centre, 61);
  EXPECT_EQ(t.fine, 5);
  EXPECT_EQ(t.volume, 100);
  EXPECT_EQ(t.pan, 40);
  EXPECT_EQ(t.priority, 7);
  EXPECT_EQ(t.mode, 4);
  EXPECT_EQ(t.bend_down, 3);
  EXPECT_EQ(t.bend_up, 9);
  EXPECT_EQ(t.waveform, 1);
  EXPECT_EQ(t.program_volume, 90);
  EXPECT_EQ(t.program_pan, 30);
  EXPECT_EQ(t.master_volume, 127);
  EXPECT_EQ(t.adsr, FAST_ADSR1 | static_cast<u32>(FAST_ADSR2) << 16);
  ASSERT_EQ(pc_snd_bank_tone(4, 2, 0, &t), 1);
  EXPECT_EQ(t.centre, 48) << "program 2 has the first table";
  struct Case {
    int program, index;
  };
  for (const Case c : {Case{5, 2}, Case{5, 3}, Case{5, 4}, Case{3, 0}, Case{9, 0}, Case{128, 0}, Case{5, 16}})
    EXPECT_EQ(pc_snd_bank_tone(4, c.program, c.index, &t), 0) << c.program << " " << c.index;
  EXPECT_EQ(pc_snd_bank_tone(5, 5, 1, &t), 0) << "a closed slot";
}

TEST_F(SndLib, KeyStatusOfKeyedReleasedAndFadedVoices) {
  ASSERT_EQ(load_vab(0, one_tone_vab(), VAB_AT, BODY_AT), 0);
  SpuVoiceAttr a{};
  a.voice = 1u << 5;
  a.mask = SPU_VOICE_VOLL | SPU_VOICE_VOLR | SPU_VOICE_PITCH | SPU_VOICE_WDSA | SPU_VOICE_ADSR_ADSR1 |
           SPU_VOICE_ADSR_ADSR2;
  a.volume_left = a.volume_right = 0x3000;
  a.pitch = 0x1000;
  a.addr = BODY_AT;
  a.adsr1 = FAST_ADSR1;
  a.adsr2 = 0x1FC0 | 2;  // a release that takes a few frames
  SpuSetKeyOnWithAttr(&a);
  i16 out[2 * 64];
  EXPECT_EQ(SpuGetKeyStatus(1u << 5), 3) << "keyed, not yet sounding";
  pc_spu_render(out, 8);
  EXPECT_EQ(SpuGetKeyStatus(1u << 5 | 1u << 9), 1) << "keyed and sounding (the lowest voice counts)";
  SpuSetKey(0, 1u << 5);
  pc_spu_render(out, 1);
  EXPECT_EQ(SpuGetKeyStatus(1u << 5), 2) << "keyed off, its release still sounding";
  pc_spu_render(out, 64);
  EXPECT_EQ(SpuGetKeyStatus(1u << 5), 0) << "faded to 0";
  EXPECT_EQ(SpuGetKeyStatus(1u << 9), 0);
  EXPECT_EQ(SpuGetKeyStatus(0), -1);
}

TEST_F(SndLib, KeyOnWithAttributesNeedsAWholeRecord) {
  EXPECT_DEATH(SpuSetKeyOnWithAttr(nullptr), "ps1: SpuSetKeyOnWithAttr: NULL attributes");
  EXPECT_DEATH(SpuSetKeyOnWithAttr(reinterpret_cast<SpuVoiceAttr*>(ps1ram + PS1_RAM_SIZE - 8)),
               "ps1: SpuSetKeyOnWithAttr: \\w+ bytes at 0x801FFFF8 run past the end");
}

TEST_F(SndLib, KeyOnWithAttributesTakesOnlyTheBitsItKnowsAndCancelsPendingKeys) {
  pc_spu_observe_keys(on_key);
  pc_snd_spu_key_off(1u << 3);
  pc_snd_spu_key_on(1u << 4);
  SpuVoiceAttr a{};
  a.voice = 1u << 3 | 1u << 4;
  a.mask = SPU_VOICE_VOLL | (1u << 5) | (1u << 11);  // note and attack rate: not taken
  a.volume_left = 1000;
  a.volume_right = 2000;
  a.pitch = 0x1234;
  SpuSetKeyOnWithAttr(&a);
  PcSpuVoiceAttr r{};
  pc_spu_voice_regs(3, &r);
  EXPECT_EQ(r.left, 1000);
  EXPECT_EQ(r.right, 0) << "the right side from its shadow";
  EXPECT_EQ(r.pitch, 0);
  a.mask = SPU_VOICE_VOLR | SPU_VOICE_PITCH | SPU_VOICE_ADSR_ADSR2;
  a.adsr2 = 0x55;
  SpuSetKeyOnWithAttr(&a);
  pc_spu_voice_regs(4, &r);
  EXPECT_EQ(r.left, 1000);
  EXPECT_EQ(r.right, 2000);
  EXPECT_EQ(r.pitch, 0x1234);
  EXPECT_EQ(r.adsr1, 0);
  EXPECT_EQ(r.adsr2, 0x55);
  EXPECT_EQ(pc_snd_spu_pending(), 0u);
  EXPECT_EQ(pc_snd_spu_key_shadow(), 0x18u);
  const std::vector<std::pair<int, u32>> want = {{1, 0x18}, {1, 0x18}};
  EXPECT_EQ(g_keys, want);
}

TEST_F(SndLib, PendingKeysCancelEachOtherAndFlushOffsFirst) {
  pc_spu_observe_keys(on_key);
  pc_snd_spu_key_on(0x7);
  pc_snd_spu_key_off(0x2);
  pc_snd_spu_key_off(0x8);
  pc_snd_spu_key_on(0x8);
  u32 on = 0, off = 0;
  EXPECT_EQ(pc_snd_spu_pending(&on, &off), 0xFu);
  EXPECT_EQ(on, 0xDu);
  EXPECT_EQ(off, 0x2u);
  pc_snd_spu_flush();
  const std::vector<std::pair<int, u32>> want = {{0, 0x2}, {1, 0xD}};
  EXPECT_EQ(g_keys, want);
  EXPECT_EQ(pc_snd_spu_key_shadow(), 0xDu);
  EXPECT_EQ(pc_snd_spu_pending(), 0u);
  SpuSetKey(0, 0x5);
  SpuSetKey(2, 0x2);  // neither on nor off
  EXPECT_EQ(pc_snd_spu_key_shadow(), 0x8u);
}

TEST_F(SndLib, VolumesAndReverbDepths) {
  struct Case {
    const char* what;
    void (*call)(i16, i16);
    i16 left, right;
    u32 (*read)(int side);
    u32 want_left, want_right;
  };
  auto main_reg = [](int side) -> u32 { return mix.main[side].reg; };
  auto reverb_reg = [](int side) -> u32 { return pc_spu_reverb_reg_read(side ? 0x186 : 0x184); };
  auto cd = [](int side) -> u32 {
    i16 v[2];
    pc_spu_cd_volume(v);
    return static_cast<u16>(v[side]);
  };
  const Case cases[] = {
      {"main", SsSetMVol, 127, 64, main_reg, 16383, 8256},
      {"main, negative", SsSetMVol, -1, 0, main_reg, 0x7F7F, 0},
      {"reverb", SsSetRVol, 127, 1, reverb_reg, 32767, 258},
      {"reverb depth", SsUtSetReverbDepth, 64, 0, reverb_reg, 16512, 0},
      {"CD input", [](i16 l, i16 r) { SsSetSerialVol(0, l, r); }, 200, 63, cd, 32766, 16254},
      {"serial 1 is only recorded", [](i16 l, i16 r) { SsSetSerialVol(1, l, r); }, 0, 0, cd, 32766, 16254},
  };
  for (const Case& c : cases) {
    c.call(c.left, c.right);
    EXPECT_EQ(c.read(0), c.want_left) << c.what;
    EXPECT_EQ(c.read(1), c.want_right) << c.what;
  }
}

TEST_F(SndLib, ReverbModesAreWrittenWithWriteEnableOffAroundThem) {
  SsInit();
  EXPECT_EQ(pc_spu_reverb_reg_read(0x1A2), 0xFFFE);
  EXPECT_EQ(pc_spu_reverb_active(), 1);
  SsUtReverbOn();
  EXPECT_EQ(pc_spu_reverb_reg_read(0x1AA) & 0x80, 0x80);
  pc_spu_observe_reverb_regs(on_reg);
  EXPECT_EQ(SsUtSetReverbType(3), 3);
  u16 regs[RV_COUNT], start;
  ASSERT_EQ(pc_spu_reverb_preset(3, regs, &start), 0);
  std::vector<std::pair<u32, u32>> want = {{0x1AA, 0x00}, {0x184, 0}, {0x186, 0}};
  for (int i = 0; i < RV_COUNT; ++i) want.push_back({0x1C0 + 2 * static_cast<u32>(i), regs[i]});
  want.push_back({0x1A2, start});
  want.push_back({0x1AA, 0x80});
  EXPECT_EQ(g_regs, want);
  EXPECT_EQ(start, (0x80000 - 18496) / 8);
  g_regs.clear();
  EXPECT_EQ(SsUtSetReverbType(10), 10);
  EXPECT_EQ(SsUtSetReverbType(-1), -1);
  EXPECT_TRUE(g_regs.empty()) << "a mode the presets refuse changes nothing";
  // Mode 0: zero registers on a work area at the top of sound RAM, still active.
  EXPECT_EQ(SsUtSetReverbType(0), 0);
  for (int i = 0; i < RV_COUNT; ++i) EXPECT_EQ(pc_spu_reverb_reg_read(0x1C0 + 2 * static_cast<u32>(i)), 0);
  EXPECT_EQ(pc_spu_reverb_reg_read(0x1A2), 0xFFFE);
  EXPECT_EQ(pc_spu_reverb_active(), 1);
  u32 base, current, count;
  pc_spu_reverb_position(&base, &current, &count);
  EXPECT_EQ(base, 0x7FFF0u);
}

TEST_F(SndLib, UtilityVoicesAreWrittenAndKeyedAtTheNextSequencerTick) {
  ProgramSpec p;
  p.tones[0].volume = 100;
  p.tones[0].mode = 4;
  ASSERT_EQ(load_vab(0, vab_file({p}, {32}, square_wave()), VAB_AT, BODY_AT), 0);
  pc_spu_observe_keys(on_key);
  struct Refused {
    i16 voice, vab, program, tone;
  };
  for (const Refused r : {Refused{24, 0, 0, 0}, Refused{-1, 0, 0, 0}, Refused{3, 1, 0, 0}, Refused{3, 0, 1, 0},
                          Refused{3, 0, 0, 1}})
    EXPECT_EQ(SsUtKeyOnV(r.voice, r.vab, r.program, r.tone, 60, 0, 127, 127), -1) << r.voice << " " << r.tone;
  ASSERT_EQ(SsUtKeyOnV(20, 0, 0, 0, 72, 0, 64, 200), 20);
  EXPECT_EQ(pc_snd_spu_pending(), 1u << 20);
  PcSpuVoiceAttr r{};
  pc_spu_voice_regs(20, &r);
  EXPECT_EQ(r.pitch, 0) << "nothing written before the tick";
  EXPECT_TRUE(g_keys.empty());
  pc_snd_seq_tick();
  pc_spu_voice_regs(20, &r);
  // round(64 x 100 x 16,383 / 127 / 127) = round(6,500.79); 200 is taken as 127.
  EXPECT_EQ(r.left, 6501);
  EXPECT_EQ(r.right, 12900);
  EXPECT_EQ(r.pitch, 8192);
  EXPECT_EQ(r.start, BODY_AT);
  EXPECT_EQ(r.adsr1, FAST_ADSR1);
  EXPECT_EQ((pc_spu_reverb_reg_read(0x19A) >> 4) & 1, 1) << "reverb from tone mode bit 2";
  const std::vector<std::pair<int, u32>> keyed = {{1, 1u << 20}};
  EXPECT_EQ(g_keys, keyed);
  EXPECT_EQ(pc_snd_seq_voice(20, nullptr), 1);
  EXPECT_EQ(SsUtKeyOffV(20), 0);
  EXPECT_EQ(SsUtKeyOffV(24), -1);
  EXPECT_EQ(pc_snd_seq_voice(20, nullptr), 0);
  u32 off = 0;
  pc_snd_spu_pending(nullptr, &off);
  EXPECT_EQ(off, 1u << 20);
  pc_snd_seq_tick();
  EXPECT_EQ(g_keys.back(), (std::pair<int, u32>{0, 1u << 20}));
}

TEST_F(SndLib, ClosingOutsideATickQueuesKeyOffsForTheNextTick) {
  ASSERT_EQ(load_vab(0, one_tone_vab(), VAB_AT, BODY_AT), 0);
  to_ram(0x110000, seq_file(48, 500000, {0x00, 0x90, 0x3C, 0x64, 0x00, 0x91, 0x40, 0x64, 0x60, 0xFF, 0x2F, 0x00}));
  const i16 a = SsSeqOpen(0x80110000, 0);
  ASSERT_EQ(a, 0);
  SsSeqPlay(a, 1, 0);
  pc_spu_observe_keys(on_key);
  pc_snd_seq_tick();
  pc_snd_seq_tick();
  ASSERT_EQ(g_keys, (std::vector<std::pair<int, u32>>{{1, 0x3}}));
  func_80070114(a);
  EXPECT_EQ(SsIsEos(a, 0), 0);
  EXPECT_EQ(pc_snd_seq_open(a), 1) << "code 28 keeps the access open";
  u32 off = 0;
  pc_snd_spu_pending(nullptr, &off);
  EXPECT_EQ(off, 0x3u);
  pc_snd_seq_tick();
  EXPECT_EQ(g_keys.back(), (std::pair<int, u32>{0, 0x3}));
  SsSeqPlay(a, 1, 0);
  EXPECT_EQ(SsIsEos(a, 0), 1);
  SsSeqClose(a);
  EXPECT_EQ(pc_snd_seq_open(a), 0);
  EXPECT_EQ(SsIsEos(a, 0), 0);
}

TEST_F(SndLib, SepSequencesAreStoppedAndLeveledOneByOne) {
  ASSERT_EQ(load_vab(0, one_tone_vab(), VAB_AT, BODY_AT), 0);
  const Bytes track = {0x00, 0x90, 0x3C, 0x64, 0x60, 0xFF, 0x2F, 0x00};
  to_ram(0x110000, sep_file({sep_track(0, 48, 500000, track), sep_track(1, 48, 500000, track)}));
  const i16 a = SsSepOpen(0x80110000, 0, 2);
  ASSERT_EQ(a, 0);
  SsSepPlay(a, 0, 1, 0);
  SsSepPlay(a, 1, 1, 0);
  SsSepPlay(a, 2, 1, 0);  // no such sequence
  EXPECT_EQ(pc_snd_seq_playing(a, 2), 0);
  func_80070694(a, -1, 10, 10);
  func_80070694(a, 1, 200, 20);
  EXPECT_EQ(accesses[a].seq[0].volume_left, 127);
  EXPECT_EQ(accesses[a].seq[1].volume_left, 127) << "above 127 becomes 127";
  EXPECT_EQ(accesses[a].seq[1].volume_right, 20);
  _SsSndPlay_8007013c(a, 0);
  EXPECT_EQ(SsIsEos(a, 0), 0);
  EXPECT_EQ(SsIsEos(a, 1), 1);
  SsSepPlay(a, 1, 0, 0);  // pause
  EXPECT_EQ(SsIsEos(a, 1), 0);
  EXPECT_EQ(accesses[a].seq[1].state, PC_SEQ_PAUSED);
  SsSepClose(a);
  EXPECT_EQ(pc_snd_seq_open(a), 0);
  EXPECT_EQ(accesses[a].seq[1].state, PC_SEQ_STOPPED);
}

}  // namespace
