// The sound driver over the real sound library, sequencer and sound
// processor: banks and sequences laid out as the data-pack reader leaves
// them, sound ids in the boot executable's table, requests started by the
// frame step through the handler table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/gte/geom.h"
#include "console/sound/seq.h"
#include "console/sound/snd_test_util.h"
#include "console/sound/sndlib.h"
#include "console/sound/spu.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/core/stand_ins.h"
#include "tests/game/kit/game_kit.h"

namespace {

using snd_test::Bytes;

constexpr i32 kBankSlot = 1, kVab = 6, kBankId = 3;
constexpr u32 kBodyAt = 0x2000;                        // sound RAM
constexpr Ps1Address kSeqData = 0x80140000;            // SEQ data of data id 7
constexpr Ps1Address kSepData = 0x80141000;            // SEP data of data id 9
constexpr Ps1Address kLogRow = 0x80030000;             // a recording handler

std::vector<std::string> g_started;
void log_handler(Ps1Address row) {
  const SoundCommand& c = ps1_rec<SoundCommand>(row);
  g_started.push_back(std::to_string(c.id) + ":" + std::to_string(c.a));
  // Id 200 asks for id 201 while the step runs.
  if (c.id == 200) Sound_queue_command(201, 0, 0);
}

// A tone of the bank: centre 60, played at `note`, volume 100.
snd_test::ToneSpec tone(u8 note, u8 priority = 0) {
  snd_test::ToneSpec t;
  t.low = note;
  t.centre = 60;
  t.volume = 100;
  t.priority = priority;
  return t;
}

class SoundDriverTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    stand_ins_reset();
    kit_math_tables();
    // The heading quadrants: -z is heading 0, -x 1024, +z 2048, +x 3072.
    kit_words(0x800891F0, {3072, 3072, 1024, 1024});
    for (u32 i = 0; i < 12; ++i) {
      ps1_w32(kSemitoneUpTable + 4 * i, static_cast<u32>(std::lround(65536.0 * std::pow(2.0, i / 12.0))));
      ps1_w32(kSemitoneDownTable + 4 * i, static_cast<u32>(std::lround(65536.0 * std::pow(2.0, -(i / 12.0)))));
    }
    // Three handlers: the table's fourth word is the first semitone factor.
    kit_words(kSoundHandlerTableAddr, {game_fn_addr(Sound_command_start_sequence), game_fn_addr(Sound_command_start_sep),
                                       game_fn_addr(Sound_command_start_voices)});
    rows_.add(kLogRow, log_handler, "log_handler");
    rows_.install();
    g_started.clear();
    Sound_init();
    // The bank: program 0 with tones at notes 72, 60 and 48.
    snd_test::ProgramSpec p;
    p.tones = {tone(72), tone(60), tone(48)};
    load_bank({p});
    // Sequence data: a SEQ that holds a note for a while, and a SEP of two.
    const Bytes body = {0x00, 0x90, 60, 100, 0x60, 0xFF, 0x2F, 0x00};
    snd_test::to_ram(kSeqData & 0x1FFFFF, snd_test::seq_file(48, 500000, body));
    snd_test::to_ram(kSepData & 0x1FFFFF, snd_test::sep_file({snd_test::sep_track(0, 48, 500000, body),
                                                               snd_test::sep_track(1, 48, 500000, body)}));
    data_slot(0) = {7, 1, {}, kSeqData};
    data_slot(1) = {9, 2, {}, kSepData};
  }

  // The bank as a data pack leaves it: the header copy of its slot opened
  // with the library, the body in sound RAM, the slot filled.
  void load_bank(const std::vector<snd_test::ProgramSpec>& programs) {
    const Bytes vab = snd_test::vab_file(programs, {32}, snd_test::square_wave());
    const u32 head = static_cast<u32>(vab.size()) - 32;
    const Ps1Address copy = kSoundBankHeaderAddr + kSoundBankHeaderBytes * kBankSlot;
    kit_bytes(copy, vab.data(), head);
    ASSERT_EQ(SsVabOpenHeadSticky(static_cast<u8*>(ps1_to_host(copy)), kVab, kBodyAt), kVab);
    kit_bytes(0x80180000, vab.data() + head, 64);
    ASSERT_EQ(SsVabTransBodyPartly(static_cast<u8*>(ps1_to_host(0x80180000)), 64, kVab), kVab);
    auto& s = ps1_rec<SoundBankSlot>(kSoundBankSlotAddr + 8 * kBankSlot);
    s.vab_id = kVab;
    s.bank_id = kBankId;
    s.sound_address = kBodyAt;
  }
  static SequenceDataSlot& data_slot(u32 n) { return ps1_rec<SequenceDataSlot>(kSequenceDataSlotAddr + 8 * n); }
  static SequenceSlot& slot(u32 n) { return ps1_rec<SequenceSlot>(kSequenceSlotAddr + 8 * n); }
  static SoundMixWork& mix() { return ps1_rec<SoundMixWork>(kSoundMixWorkAddr); }
  static void id_entry(i32 id, u8 b0, u8 b1, u8 b2, u8 b3) {
    const u8 e[4] = {b0, b1, b2, b3};
    kit_bytes(kSoundIdTableAddr + 4 * static_cast<u32>(id), e, 4);
  }
  // A voice entry: bank 3, tone index, priority, first voice, extra voices.
  static void voice_entry(i32 id, u32 tone_index, u8 priority, u8 voice, u8 extra = 0) {
    id_entry(id, static_cast<u8>(0x80 | kBankId), static_cast<u8>(tone_index >> 4),
             static_cast<u8>((tone_index & 15) << 4 | priority), static_cast<u8>(extra << 5 | voice));
  }
  static u32 calls(int code) { return pc_snd_record(code)->count; }
  static const u32* args(int code) { return pc_snd_record(code)->args; }
  static PcSpuVoiceAttr regs(int voice) {
    PcSpuVoiceAttr a{};
    pc_spu_voice_regs(voice, &a);
    return a;
  }
  static PlayerRecord& listener() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
  // Volume of a tone of volume 100 through the effect setting 64 and level 127.
  static i16 effect(i32 v) { return static_cast<i16>(v * 64 / 127 * 127 / 127); }
  KitRows rows_;
};

TEST_F(SoundDriverTest, InitSetsTheLibraryUpAndTheDriverLive) {
  EXPECT_EQ(ps1_r32(kSoundStatusWord), kSoundStatusReady);
  EXPECT_EQ(calls(SND_SsInit), 1u);
  EXPECT_EQ(args(SND_SsSetTableSize)[1], 4u);
  EXPECT_EQ(args(SND_SsSetTableSize)[2], 4u);
  EXPECT_EQ(args(SND_SsSetTickMode)[0], 1u);
  EXPECT_EQ(args(SND_SsSetSerialVol)[1], 127u);
  EXPECT_EQ(calls(SND_SsStart), 1u);
  EXPECT_EQ(ps1_r32(kSoundListenerPtr), kPlayerRecordAddr);
  EXPECT_EQ(ps1_r32(kSoundCommandWritePtr), kSoundCommandQueueAddr);
  EXPECT_EQ(mix().effect_setting, 64);
  EXPECT_EQ(mix().music_setting, 100);
  EXPECT_EQ(mix().master_setting, 127);
  EXPECT_EQ(mix().music_level, 127);
  EXPECT_EQ(mix().reserved_wanted, 15);
  EXPECT_EQ(ps1_r8(kSoundFadeStep), 4);
  EXPECT_EQ(ps1_rec<SoundBankSlot>(kSoundBankSlotAddr).vab_id, -1);
  EXPECT_EQ(slot(3).kind, kSeqKindNone);
  // The step before the driver is live does nothing.
  ps1_w32(kSoundStatusWord, 0);
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SsSetMVol), 0u);
}

TEST_F(SoundDriverTest, AFrameStartsTheFirst24RequestsInQueueOrderAndDropsTheRest) {
  kit_words(kSoundHandlerTableAddr, {kLogRow});  // handler 0 records
  for (i32 id = 100; id < 100 + 25; ++id) id_entry(id, 0, 0, 0, 0);
  id_entry(200, 0, 0, 0, 0);
  id_entry(201, 0, 0, 0, 0);
  for (i32 i = 0; i < 25; ++i) Sound_queue_command(100 + i, i, 0);
  Sound_frame_step();
  ASSERT_EQ(g_started.size(), 24u);
  for (i32 i = 0; i < 24; ++i) EXPECT_EQ(g_started[i], std::to_string(100 + i) + ":" + std::to_string(i));
  EXPECT_EQ(ps1_r32(kSoundCommandWritePtr), kSoundCommandQueueAddr);
  // A request made while the step runs starts in the same step; positional
  // rows carry a record's two position words.
  g_started.clear();
  kit_words(0x80150000, {0x00420011, 0x00000033});
  func_8001A050(200, 0x80150000);
  EXPECT_EQ(ps1_rec<SoundCommand>(kSoundCommandQueueAddr).kind, 1);
  EXPECT_EQ(ps1_rec<SoundCommand>(kSoundCommandQueueAddr).b, 0x33);
  Sound_frame_step();
  EXPECT_EQ(g_started, (std::vector<std::string>{"200:4325393", "201:0"}));
}

TEST_F(SoundDriverTest, RequestsThatCannotStartAreDroppedSilently) {
  // Ids outside the table start nothing; the queue goes on.
  kit_words(kSoundHandlerTableAddr, {kLogRow});  // handler 0 records
  id_entry(100, 0, 0, 0, 0);
  Sound_queue_command(-1, 0, 0);
  Sound_queue_command(kSoundIds, 0, 0);
  Sound_queue_command(100, 0, 0);
  Sound_frame_step();
  EXPECT_EQ(g_started, std::vector<std::string>{"100:0"});
  EXPECT_EQ(ps1_r32(kSoundCommandWritePtr), kSoundCommandQueueAddr);
}

TEST_F(SoundDriverTest, AVoiceRequestKeysItsToneWithPitchVolumeAndEnvelope) {
  voice_entry(30, 0, 5, 16);
  Sound_queue_command(30, 0, 0);
  Sound_frame_step();
  ASSERT_EQ(calls(SND_SpuSetKeyOnWithAttr), 1u);
  const PcSpuVoiceAttr r = regs(16);
  EXPECT_EQ(r.pitch, 8192);  // an octave above the centre
  EXPECT_EQ(r.left, effect(100 * 129));
  EXPECT_EQ(r.right, effect(100 * 129));
  EXPECT_EQ(r.start, static_cast<u32>(vag_address(kVab, 1)));
  EXPECT_EQ(r.adsr1, snd_test::FAST_ADSR1);
  EXPECT_EQ(r.adsr2, snd_test::FAST_ADSR2);
  EXPECT_EQ(pc_snd_spu_key_shadow(), 1u << 16);
  EXPECT_EQ(ps1_r8(kVoicePriorityAddr + 16), 5);
  // Tone 2 an octave below; a first voice above 23 or an unloaded bank starts nothing.
  voice_entry(31, 2, 5, 17);
  voice_entry(32, 0, 5, 24);
  id_entry(33, 0x80 | 4, 0, 0x05, 18);
  for (i32 id : {31, 32, 33}) Sound_queue_command(id, 0, 0);
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SpuSetKeyOnWithAttr), 2u);
  EXPECT_EQ(regs(17).pitch, 2048);
  EXPECT_EQ(pc_snd_spu_key_shadow(), 3u << 16);
}

TEST_F(SoundDriverTest, TheKeyedVoiceSoundsAsTheSameToneKeyedDirectly) {
  voice_entry(30, 1, 5, 20);
  Sound_queue_command(30, -64, 32);
  Sound_frame_step();
  std::vector<i16> game(2 * 256), direct(2 * 256);
  pc_spu_render(game.data(), 256);
  // The same voice set by hand: pan -64 halves the right side, attenuation 32
  // takes a quarter off both.
  pc_spu_reset();
  pc_snd_spu_reset();
  pc_spu_main_volume(16383, 16383);  // the mixer's SsSetMVol (127)
  const Bytes wave = snd_test::square_wave();
  ASSERT_EQ(pc_spu_write(kBodyAt, wave.data(), static_cast<u32>(wave.size())), 0);
  const i32 v = 100 * 129;
  PcSpuVoiceAttr a{PC_SPU_SET_VOLUME | PC_SPU_SET_PITCH | PC_SPU_SET_START | PC_SPU_SET_ADSR,
                   effect(v * 96 / 128), effect(v * 64 / 128 * 96 / 128), 4096, snd_test::FAST_ADSR1,
                   snd_test::FAST_ADSR2, kBodyAt, 0};
  ASSERT_EQ(pc_spu_voice_set(20, &a), 0);
  pc_spu_key_on(1u << 20);
  pc_spu_render(direct.data(), 256);
  EXPECT_EQ(game, direct);
  i32 peak = 0;
  for (i16 s : game) peak = std::max(peak, std::abs(static_cast<i32>(s)));
  EXPECT_GT(peak, 100);
}

TEST_F(SoundDriverTest, ExtraVoicesTryEveryRecordOnTheFirstVoice) {
  voice_entry(40, 0, 5, 10, 2);  // records 0, 1, 2 on voice 10
  Sound_queue_command(40, 0, 0);
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SpuSetKeyOnWithAttr), 3u);
  EXPECT_EQ(regs(10).pitch, 2048);  // the last record sounds
  EXPECT_EQ(pc_snd_spu_key_shadow(), 1u << 10);
  // Near the top the loop ends before the voice number would pass 23.
  voice_entry(41, 0, 5, 23, 3);
  Sound_queue_command(41, 0, 0);
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SpuSetKeyOnWithAttr), 4u);
}

TEST_F(SoundDriverTest, TonesPastTheBanksTonesStartNothing) {
  voice_entry(42, 110, 5, 3, 2);  // records 110, 111, 112
  Sound_queue_command(42, 0, 0);
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SpuSetKeyOnWithAttr), 2u);
  voice_entry(43, 112, 5, 3);
  Sound_queue_command(43, 0, 0);
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SpuSetKeyOnWithAttr), 2u);
}

TEST_F(SoundDriverTest, TheVolumeLawForPlainRows) {
  const i32 v = 100 * 129;
  struct Case {
    i32 pan, attenuation;
    bool mono;
    i32 left, right;
  } cases[] = {
      {0, 0, false, v, v},
      {-64, 0, false, v, v * 64 / 128},
      {64, 0, false, 64 * v / 128, v},
      {128, 0, false, 0, v},
      {-128, 64, false, v / 2, 0},
      {64, 0, true, v, v},
      // Out of range: clamped, never negative (the sweep bit).
      {300, 0, false, 0, v},
      {-300, 0, false, v, 0},
      {0, 200, false, 0, 0},
      {0, -50, false, v, v},
  };
  for (const Case& c : cases) {
    ps1_rec<GameStateBlock>(kGameStateBlockAddr).unk_58 = c.mono;
    ps1_rec<SoundCommand>(kSoundCommandQueueAddr) = {0, 0, 1, c.pan, c.attenuation};
    const u32 r = Sound_calc_volume(kSoundCommandQueueAddr, 100, 0);
    EXPECT_EQ(static_cast<i16>(r & 0xFFFF), effect(c.left)) << c.pan << " " << c.attenuation;
    EXPECT_EQ(static_cast<i16>(r >> 16), effect(c.right)) << c.pan << " " << c.attenuation;
  }
  // The effect level scales after the setting.
  mix().effect_level = 64;
  ps1_rec<GameStateBlock>(kGameStateBlockAddr).unk_58 = 0;
  ps1_rec<SoundCommand>(kSoundCommandQueueAddr) = {0, 0, 1, 0, 0};
  EXPECT_EQ(Sound_calc_volume(kSoundCommandQueueAddr, 100, 0) & 0xFFFF, static_cast<u32>(v * 64 / 127 * 64 / 127));
}

TEST_F(SoundDriverTest, PositionalSoundsFollowTheListener) {
  voice_entry(50, 0, 5, 12);
  auto play = [&](i32 x, i32 z) {
    ps1_rec<SoundCommand>(kSoundCommandQueueAddr) = {};
    kit_words(0x80150000, {static_cast<u32>(x & 0xFFFF), static_cast<u32>(z & 0xFFFF)});
    func_8001A050(50, 0x80150000);
    const u32 before = calls(SND_SpuSetKeyOnWithAttr);
    Sound_frame_step();
    pc_snd_spu_write_keys(1u << 12, 0);  // the voice free again
    return calls(SND_SpuSetKeyOnWithAttr) != before;
  };
  listener().pos[0] = 100;
  listener().pos[2] = -200;
  listener().angle[1] = 0;
  // At the listener: the full tone volume on both sides, unscaled by the effect setting.
  ASSERT_TRUE(play(100, -200));
  EXPECT_EQ(regs(12).left, 100 * 129);
  EXPECT_EQ(regs(12).right, 100 * 129);
  // Within 4,999 by the library's square root plays; beyond does not, nor
  // does a point whose squared distance passes 32 bits.
  EXPECT_TRUE(play(100 + 4999, -200));
  EXPECT_EQ(static_cast<i16>(ps1_r16(kVoiceDistanceAddr + 24)), SquareRoot0(4999 * 4999));
  ASSERT_GT(SquareRoot0(5100 * 5100), 4999);
  EXPECT_FALSE(play(100 + 5100, -200));
  listener().pos[0] = -32768;
  listener().pos[2] = -32768;
  EXPECT_FALSE(play(32767, 32767));
  // On one axis one ear is full and the other near silent, mirrored on the
  // other side; on the other axis both ears are alike.
  listener().pos[0] = 0;
  listener().pos[2] = 0;
  auto ears = [&](i32 x, i32 z) {
    EXPECT_TRUE(play(x, z));
    return std::pair<i32, i32>{regs(12).left, regs(12).right};
  };
  const auto px = ears(1000, 0), nx = ears(-1000, 0), pz = ears(0, 1000), nz = ears(0, -1000);
  const bool x_side = std::abs(px.first - px.second) > 1000;
  const auto& side = x_side ? px : pz;
  const auto& mirror = x_side ? nx : nz;
  const auto& ahead = x_side ? pz : px;
  const auto& behind = x_side ? nz : nx;
  EXPECT_EQ(side.first, mirror.second);
  EXPECT_EQ(side.second, mirror.first);
  EXPECT_EQ(std::max(side.first, side.second), effect(100 * 129 * (5000 - SquareRoot0(1000 * 1000)) / 5000));
  EXPECT_LT(std::min(side.first, side.second), 200);
  EXPECT_EQ(ahead.first, ahead.second);
  EXPECT_NEAR(behind.first, behind.second, ahead.first / 100);  // the cosine's 4,095 falls a step short
  EXPECT_EQ(ahead.first, std::max(side.first, side.second));
}

TEST_F(SoundDriverTest, AKeyedVoiceIsTakenOverByPriorityAndNearness) {
  voice_entry(60, 0, 5, 8);   // priority 5
  voice_entry(61, 1, 5, 8);   // priority 5, tone at the centre
  voice_entry(62, 1, 4, 8);   // priority 4
  Sound_queue_command(60, 0, 0);
  Sound_frame_step();
  std::vector<i16> out(2 * 64);
  pc_spu_render(out.data(), 64);  // sounding: keyed on with a level
  ASSERT_EQ(SpuGetKeyStatus(1u << 8), 1);
  auto positional = [&](i32 id, i32 x) {
    kit_words(0x80150000, {static_cast<u32>(x), 0});
    func_8001A050(id, 0x80150000);
    Sound_frame_step();
    return regs(8).pitch == 4096;
  };
  EXPECT_FALSE(positional(62, 0));     // lower priority: refused
  ASSERT_GT(SquareRoot0(3100 * 3100), 3000);
  EXPECT_FALSE(positional(61, 3100));  // equal priority beyond 3,000
  EXPECT_TRUE(positional(61, 2900));
  Sound_queue_command(60, 0, 0);  // plain rows of equal priority take over at once
  Sound_frame_step();
  EXPECT_EQ(regs(8).pitch, 8192);
}

TEST_F(SoundDriverTest, PitchWordsOfSemitonesWrapAsTheConsolesDid) {
  const u32 up7 = ps1_r32(kSemitoneUpTable + 28), up11 = ps1_r32(kSemitoneUpTable + 44);
  struct Case {
    i32 n, fine, pitch;
  } cases[] = {
      {0, 0, 4096},
      {12, 0, 8192},
      {-12, 0, 2048},
      {-24, 0, 1024},
      {7, 0, static_cast<i32>((4096 * up7) >> 16)},
      {0, 64, 4096 + (static_cast<i32>((4096 * ps1_r32(kSemitoneUpTable + 4)) >> 16) - 4096) * 64 / 128},
      {36, 0, 32768},
      // From four octaves up the product passes 32 bits and wraps.
      {59, 0, static_cast<i32>(up11 & 0xFFFF)},
      {60, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Sound_interpolate_pitch_ratio(c.n, c.fine), c.pitch) << c.n << " " << c.fine;
  // Downward interpolation truncates toward zero.
  const i32 a = Sound_pitch_step_ratio(59), b = Sound_pitch_step_ratio(60);
  EXPECT_EQ(Sound_interpolate_pitch_ratio(59, 3), a + (b - a) * 3 / 128);
}

TEST_F(SoundDriverTest, SequenceRequestsOpenPlayAndKeepTheirSlot) {
  // SEQ data 7 in slot 1, priority 4: byte 1 not 0, so it loops.
  id_entry(20, 0x00 | kBankId, 7, 0x14, 0);
  Sound_queue_command(20, 0, 0);
  Sound_frame_step();
  ASSERT_EQ(calls(SND_SsSeqOpen), 1u);
  EXPECT_EQ(args(SND_SsSeqOpen)[0], kSeqData);
  EXPECT_EQ(args(SND_SsSeqOpen)[1], static_cast<u32>(kVab));
  EXPECT_EQ(args(SND_SsSeqPlay)[1], 1u);
  EXPECT_EQ(args(SND_SsSeqPlay)[2], 0u);  // endless
  EXPECT_EQ(slot(1).kind, kSeqKindSeq);
  EXPECT_EQ(slot(1).priority, 4);
  EXPECT_EQ(slot(1).id, 20);
  EXPECT_EQ(Sound_seq_slot_is_playing(1), 1);
  Sound_frame_step();
  EXPECT_EQ(slot(1).playing, 1);
  // The mixer sets its volume: 127 x 100 / 127.
  EXPECT_EQ(args(SND_func_80070634)[1], 100u);
  // The same id with a = 0 while it plays: it goes on.
  Sound_queue_command(20, 0, 0);
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SsSeqOpen), 1u);
  // a = 1 restarts it: stopped, closed, opened again.
  Sound_queue_command(20, 1, 0);
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SsSeqOpen), 2u);
  EXPECT_EQ(calls(SND_func_80070114), 1u);
  EXPECT_EQ(calls(SND_SsSeqClose), 1u);
  // Lower priority is ignored even after the music has ended.
  id_entry(21, 0x00 | kBankId, 7, 0x13, 0);
  func_80070114(slot(1).access);
  Sound_frame_step();
  ASSERT_EQ(slot(1).playing, 0);
  Sound_queue_command(21, 1, 0);
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SsSeqOpen), 2u);
  // Data or bank not loaded: nothing.
  id_entry(22, 0x00 | kBankId, 8, 0x14, 0);
  id_entry(23, 0x00 | 5, 7, 0x14, 0);
  Sound_queue_command(22, 1, 0);
  Sound_queue_command(23, 1, 0);
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SsSeqOpen), 2u);
}

TEST_F(SoundDriverTest, TheLoopRuleOfSequences) {
  // SEQ: played once only when entry byte 1 is 0 (data id 0); SEP: endless with bit 7.
  data_slot(2) = {0, 1, {}, kSeqData};
  struct Case {
    u8 b0, b1, b3;
    int play_call;
    u32 repeat_arg;
    u32 repeat;
  } cases[] = {
      {0x00 | kBankId, 0x07, 0, SND_SsSeqPlay, 2, 0},
      {0x00 | kBankId, 0x00, 0, SND_SsSeqPlay, 2, 1},
      {0x40 | kBankId, 0x89, 1, SND_SsSepPlay, 3, 0},
      {0x40 | kBankId, 0x09, 1, SND_SsSepPlay, 3, 1},
  };
  for (const Case& c : cases) {
    id_entry(24, c.b0, c.b1, 0x05, c.b3);
    Sound_queue_command(24, 1, 0);
    Sound_frame_step();
    EXPECT_EQ(args(c.play_call)[c.repeat_arg], c.repeat) << int(c.b1);
  }
  EXPECT_EQ(args(SND_SsSepPlay)[1], 1u);  // the track from byte 3
}

TEST_F(SoundDriverTest, SepRequestsPlayTheirTrackAndKeepTheMusicLevel) {
  id_entry(25, 0x40 | kBankId, 0x89, 0x24, 1);  // SEP data 9, track 1, slot 2
  Sound_queue_command(25, 0, 0);
  Sound_frame_step();
  ASSERT_EQ(calls(SND_SsSepOpen), 1u);
  EXPECT_EQ(args(SND_SsSepOpen)[2], 2u);  // the number of sequences of the data slot
  EXPECT_EQ(slot(2).kind, kSeqKindSep);
  EXPECT_EQ(slot(2).track, 1);
  EXPECT_EQ(Sound_seq_slot_is_playing(2), 1);
  Sound_frame_step();
  EXPECT_EQ(args(SND_func_80070694)[1], 1u);  // the track's volume
  // The same id with a = 0 while it plays: the music level returns to 127.
  mix().music_level = 50;
  Sound_queue_command(25, 0, 0);
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SsSepOpen), 1u);
  EXPECT_EQ(mix().music_level, 127);
  // A SEQ after it keeps track 1, which a SEQ does not have: it reports not
  // playing, so the next a = 0 request starts it again.
  id_entry(26, 0x00 | kBankId, 7, 0x24, 0);
  Sound_queue_command(26, 1, 0);
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SsSepClose), 1u);
  EXPECT_EQ(calls(SND__SsSndPlay_8007013c), 1u);
  EXPECT_EQ(slot(2).kind, kSeqKindSeq);
  EXPECT_EQ(Sound_seq_slot_is_playing(2), 0);
  Sound_frame_step();
  Sound_queue_command(26, 0, 0);
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SsSeqOpen), 2u);
  // Stopping the used slots: a SEQ stops all its sequences, nothing is closed.
  Sound_stop_used_slots();
  EXPECT_EQ(calls(SND_func_80070114), 2u);
  EXPECT_EQ(calls(SND_SsSeqClose), 1u);
}

TEST_F(SoundDriverTest, ASequenceSlotPastTheFourthStartsNothing) {
  // What follows the four slots (the boot state byte, the ring flags) is left as it was.
  const auto after_slots = [] {
    const u8* p = ps1_ptr<u8>(kSequenceSlotAddr + 8 * kSequenceSlots);
    return std::vector<u8>(p, p + 16);
  };
  kit_bytes(kSequenceSlotAddr + 8 * kSequenceSlots, std::vector<u8>(16, 0x5A).data(), 16);
  const std::vector<u8> after = after_slots();
  id_entry(27, 0x00 | kBankId, 7, 0x45, 0);
  Sound_queue_command(27, 0, 0);
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SsSeqOpen), 0u);
  EXPECT_EQ(after_slots(), after);
}

TEST_F(SoundDriverTest, FadesStepTheLevelsAndACdFadeOutStopsTheStream) {
  kit_words(kDiscQueueWritePtr, {kDiscQueueAddr});
  Sound_request_mix_fade(kFadeMasterDown | kFadeCdDown);
  Sound_request_mix_fade(kFadeMusicDown);  // a fade runs: ignored
  mix().cd_level = 6;
  Sound_frame_step();
  EXPECT_EQ(mix().master_level, 123);
  EXPECT_EQ(mix().cd_level, 2);
  EXPECT_EQ(mix().music_level, 127);
  EXPECT_EQ(static_cast<i16>(args(SND_SsSetMVol)[0]), 123);
  EXPECT_EQ(static_cast<i16>(args(SND_SsSetSerialVol)[1]), 2);
  Sound_frame_step();
  EXPECT_EQ(mix().cd_level, 0);
  EXPECT_EQ(ps1_r8(kSoundFadeByte), kFadeMasterDown);
  const DiscRequest& r = ps1_rec<DiscRequest>(kDiscQueueAddr);
  EXPECT_EQ(r.type, kDiscControl);
  EXPECT_EQ(r.word2, 1u);
  for (int i = 0; i < 40; ++i) Sound_frame_step();
  EXPECT_EQ(mix().master_level, 0);
  EXPECT_EQ(ps1_r8(kSoundFadeByte), 0);
  EXPECT_EQ(Sound_step_mix_fade(0, kSoundMixWorkAddr + 0x0C), 0);
  // Up to 127 and done; the CD level is left alone while the disc code holds it.
  mix().cd_control = kSoundCdHeld;
  const u32 serial = calls(SND_SsSetSerialVol);
  Sound_request_mix_fade(kFadeMasterUp);
  for (int i = 0; i < 40; ++i) Sound_frame_step();
  EXPECT_EQ(mix().master_level, 127);
  EXPECT_EQ(ps1_r8(kSoundFadeByte), 0);
  EXPECT_EQ(calls(SND_SsSetSerialVol), serial);
  // Mono: the CD mix crosses over and the library is told.
  mix().cd_control = 0;
  ps1_rec<GameStateBlock>(kGameStateBlockAddr).unk_58 = 1;
  Sound_frame_step();
  EXPECT_EQ(mix().cd_mix[1], 127);
  EXPECT_EQ(calls(SND_SsSetMono), 1u);
}

TEST_F(SoundDriverTest, WaitingForAFadeYieldsThenKeysOffTheEffectVoices) {
  Sound_request_mix_fade(kFadeMusicDown);
  mix().music_level = 8;
  Thread_init_slots();
  Thread_open_slot(1, [] { Sound_wait_for_fade_and_key_off(); for (;;) Thread_yield_with_value(1); });
  u32 frames = 0;
  while (calls(SND_SpuSetKey) == 0 && frames < 10) {
    Thread_slots_run();
    Sound_frame_step();
    ++frames;
  }
  EXPECT_EQ(frames, 3u);
  EXPECT_EQ(args(SND_SpuSetKey)[0], 0u);
  EXPECT_EQ(args(SND_SpuSetKey)[1], 0xFF8000u);
}

TEST_F(SoundDriverTest, ReservedVoicesAndTheReverbFollowTheSelection) {
  kit_bytes(kReverbPresetsAddr, std::vector<u8>{0, 0, 0, 0, 3, 90, 60, 0, 0, 50, 50, 0}.data(), 12);
  Sound_frame_step();
  EXPECT_EQ(pc_snd_reserved_voices(), 15);
  EXPECT_EQ(calls(SND_func_80070974), 1u);
  EXPECT_EQ(calls(SND_SsUtSetReverbType), 0u);  // nothing selected yet
  Sound_select_reverb_preset(1);
  Sound_frame_step();
  EXPECT_EQ(args(SND_SsUtSetReverbType)[0], 3u);
  EXPECT_EQ(calls(SND_SsUtReverbOn), 1u);
  const u32 depth = calls(SND_SsUtSetReverbDepth);
  for (int i = 0; i < 29; ++i) Sound_frame_step();
  EXPECT_EQ(calls(SND_SsUtSetReverbDepth), depth);  // the old depth and volume for 30 frames
  Sound_frame_step();
  EXPECT_EQ(calls(SND_SsUtSetReverbDepth), depth + 1);
  EXPECT_EQ(args(SND_SsUtSetReverbDepth)[0], 60u);
  EXPECT_EQ(args(SND_SsSetRVol)[0], 90u);
  EXPECT_EQ(mix().reverb_applied, kReverbPresetsAddr + 4);
  // Type 0: no depth or volume.
  Sound_select_reverb_preset(2);
  for (int i = 0; i < 31; ++i) Sound_frame_step();
  EXPECT_EQ(args(SND_SsUtSetReverbType)[0], 0u);
  EXPECT_EQ(calls(SND_SsUtSetReverbDepth), depth + 1);
  EXPECT_EQ(calls(SND_func_80070974), 1u);
}

// Area music: per-stage tables of sound ids and rule routines.
constexpr Ps1Address kRuleRow = 0x80030010;
std::vector<i32> g_rules;
void rule(i32 use_target) { g_rules.push_back(use_target); }

TEST_F(SoundDriverTest, AreaMusicIsQueuedStoppedOrKeptByTheStageTables) {
  rows_.add(kRuleRow, rule, "rule");
  rows_.install();
  g_rules.clear();
  auto& g = ps1_rec<GameStateBlock>(kGameStateBlockAddr);
  g.stage = 4;
  g.area = 2;
  kit_words(kStageMusicRules + 4 * 4, {kRuleRow});
  kit_words(kAreaMusicTables + 4 * 4, {0x80150000});
  kit_words(kAreaMusicTables + 4 * 6, {0x80150100});
  kit_words(0x80150000, {0x00010000, 0xFFFF0014});  // areas 0-3: 0, 1, 20, -1
  kit_words(0x80150100, {0x00140005});               // stage 6: 5, 20
  Music_request_area_sequence();
  EXPECT_EQ(ps1_r32(kSoundStatusWord) & kSoundStatusMusicChange, kSoundStatusMusicChange);
  Music_start_area_sequence();
  EXPECT_EQ(g_rules, (std::vector<i32>{0, 0}));
  EXPECT_EQ(ps1_r32(kSoundStatusWord) & kSoundStatusMusicChange, 0u);
  const SoundCommand& row = ps1_rec<SoundCommand>(kSoundCommandQueueAddr);
  EXPECT_EQ(row.id, 20);
  EXPECT_EQ(row.a, 0);
  EXPECT_EQ(ps1_r32(kSoundCommandWritePtr), kSoundCommandQueueAddr + 20);
  // -1: the used slots stop.
  g.area = 3;
  slot(0) = {2, kSeqKindSeq};
  Music_start_area_sequence();
  EXPECT_EQ(calls(SND_func_80070114), 1u);
  // A change to stage 6 area 1 keeps id 20 playing; area 0 fades the music out.
  g.area = 2;
  auto& r = ps1_rec<StageChangeRequest>(kStageChangeRequestAddr);
  r.target_stage = 6;
  r.target_area = 1;
  ps1_w32(kSoundStatusWord, 1);
  Music_request_area_sequence_change();
  EXPECT_EQ(ps1_r8(kSoundFadeByte), 0);
  EXPECT_EQ(ps1_r32(kSoundStatusWord), 1u);
  r.target_area = 0;
  Music_request_area_sequence_change();
  EXPECT_EQ(ps1_r8(kSoundFadeByte), kFadeMusicDown);
  EXPECT_EQ(ps1_r32(kSoundStatusWord), 1u | kSoundStatusMusicChange);
  // The target stage's rule is asked about the target.
  r.target_stage = 4;
  Music_request_area_sequence_change();
  EXPECT_EQ(g_rules.back(), 1);
}

TEST_F(SoundDriverTest, StageMusicRulesWriteTheirAreaTables) {
  auto& g = ps1_rec<GameStateBlock>(kGameStateBlockAddr);
  struct Case {
    void (*fn)(i32);
    std::vector<u32> flags;
    u8 chapter;
    Ps1Address at;
    u32 count;
    i16 value;
  } cases[] = {
      {Music_set_stage04_sequences, {}, 0, 0x80082220, 6, 7},
      {Music_set_stage04_sequences, {6}, 0, 0x80082220, 6, 2},
      {Music_set_stage04_sequences, {6, 44}, 0, 0x80082220, 6, 7},
      {Music_set_stage05_sequence, {516}, 0, 0x8008222C, 1, 57},
      {Music_set_stage05_sequence, {516, 518, 530}, 0, 0x8008222C, 1, 57},
      {Music_set_stage05_sequence, {516, 518, 530, 531}, 0, 0x8008222C, 1, 7},
      {Music_set_stage0A_sequence, {}, 1, 0x80082274, 1, 41},
      {Music_set_stage0A_sequence, {}, 2, 0x80082274, 1, 264},
      {Music_set_stage0C_sequence, {}, 3, 0x80082278, 1, 22},
      {Music_set_stage0C_sequence, {48}, 2, 0x80082278, 1, 264},
      {Music_set_stage0C_sequence, {}, 4, 0x80082278, 1, 264},
      {Music_set_stage10_sequences, {}, 1, 0x8008229C, 6, 23},
      {Music_set_stage11_sequences, {}, 2, 0x800822A8, 5, 264},
      {Music_set_stage13_sequence, {481}, 0, 0x800822D6, 1, 37},
      {Music_set_stage1A_sequences, {}, 0, 0x800822F2, 2, -1},
      {Music_set_stage1A_sequences, {53}, 0, 0x800822F2, 2, 45},
      {Music_set_stage1B_sequence, {}, 0, 0x80082218, 1, 48},
  };
  for (const Case& c : cases) {
    std::memset(ps1_to_host(kStoryFlagsAddr), 0, sizeof(StoryFlags));
    for (u32 f : c.flags) func_8001DA8C(f);
    g.chapter = c.chapter;
    for (u32 i = 0; i < c.count + 1; ++i) ps1_w16(c.at + 2 * i, 0x1234);
    c.fn(0);
    for (u32 i = 0; i < c.count; ++i) EXPECT_EQ(static_cast<i16>(ps1_r16(c.at + 2 * i)), c.value) << std::hex << c.at;
    EXPECT_EQ(ps1_r16(c.at + 2 * c.count), 0x1234) << std::hex << c.at;
  }
  // Stage 1D: by the area (or the target's), three flags in turn.
  std::memset(ps1_to_host(kStoryFlagsAddr), 0, sizeof(StoryFlags));
  func_8001DA8C(1559);
  g.area = 4;
  Music_set_stage1D_sequence(0);
  EXPECT_EQ(static_cast<i16>(ps1_r16(0x80082314 + 8)), -1);
  ps1_rec<StageChangeRequest>(kStageChangeRequestAddr).target_area = 5;
  Music_set_stage1D_sequence(1);
  EXPECT_EQ(ps1_r16(0x80082314 + 10), 60);
  g.area = 6;
  EXPECT_DEATH(Music_set_stage1D_sequence(0), "area 6 outside the stage's music table");
}

TEST_F(SoundDriverTest, StageSoundPacksAreQueuedOnlyWhenTheyChange) {
  kit_words(kDiscQueueWritePtr, {kDiscQueueAddr});
  auto& g = ps1_rec<GameStateBlock>(kGameStateBlockAddr);
  auto& p = listener();
  p.stagger_threshold = 1;
  p.abilities = 4;
  p.weapon_selected = 1;
  kit_words(kHeadgearPacks, {0x00160015, 0x00180017, 0x001A0019, 0x001C001B});
  auto queued = [] {
    std::vector<u32> packs;
    for (Ps1Address a = kDiscQueueAddr; a < ps1_r32(kDiscQueueWritePtr); a += 16) packs.push_back(ps1_r32(a + 4));
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    return packs;
  };
  Stage_sync_player_sounds();
  EXPECT_EQ(queued(), (std::vector<u32>{0x16, 0x19}));  // headgear 1, size 4 >> 1; weapon slot 1 has none
  Stage_sync_player_sounds();
  EXPECT_EQ(queued(), std::vector<u32>{});
  p.weapon_selected = 3;
  Stage_sync_player_sounds();
  EXPECT_EQ(queued(), std::vector<u32>{0x1C});  // 0x80089208 + 6
  EXPECT_EQ(g.unk_70[2], 0x1C);
  // The area pack, recorded when asked.
  Stage_queue_sound_entry(96, 0, 1);
  EXPECT_EQ(queued(), std::vector<u32>{96});
  EXPECT_EQ(g.loaded_area_pack, 96);
  // The seek ahead to the target's pack file: the stage pack while it is not
  // loaded, else the area's unless negative or loaded.
  DiscFileTable::file(30).first_sector = 300;
  DiscFileTable::file(31).first_sector = 310;
  kit_words(kStageSoundPackLists + 4 * 9, {0x80150000});
  kit_words(0x80150000, {0x0060001E, 0x001FFFFF});  // stage 30; areas 96 (loaded), -1, 31
  auto& r = ps1_rec<StageChangeRequest>(kStageChangeRequestAddr);
  r.target_stage = 9;
  struct Case {
    i16 map_pack;
    u8 area;
    i32 sector;  // -1: nothing
  } cases[] = {{5, 0, 300}, {30, 0, -1}, {30, 1, -1}, {30, 2, 310}};
  for (const Case& c : cases) {
    g.loaded_map_pack = c.map_pack;
    r.target_area = c.area;
    Stage_queue_sound_file();
    const bool any = ps1_r32(kDiscQueueWritePtr) != kDiscQueueAddr;
    EXPECT_EQ(any, c.sector >= 0) << int(c.area);
    if (any) {
      EXPECT_EQ(ps1_r32(kDiscQueueAddr), kDiscSeek);
      EXPECT_EQ(ps1_r32(kDiscQueueAddr + 8), static_cast<u32>(c.sector));
    }
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
  }
}

TEST_F(SoundDriverTest, StageEntryRoutinesRewriteTheSoundIdsBySubArea) {
  auto& g = ps1_rec<GameStateBlock>(kGameStateBlockAddr);
  struct Case {
    void (*fn)();
    u8 sub_area;
    std::vector<u32> flags;
    Ps1Address at;
    i16 value;
  } cases[] = {
      {Stage_set_velmora_forest_sound_ids, 0, {12}, 0x800981BC, 50},
      {Stage_set_velmora_forest_sound_ids, 3, {}, 0x800981C2, 52},
      {Stage_set_tolvaro_sound_ids, 0, {6, 89}, 0x800981D0, 60},
      {Stage_set_tolvaro_sound_ids, 11, {}, 0x800981D2, 67},
      {Stage_set_downtown_entry_sound_id, 0, {2}, 0x800981E2, 75},
      {Stage_set_downtown_entry_sound_id, 7, {530}, 0x800981E2, 78},
      {Stage_set_downtown_entry_sound_id, 9, {}, 0x800981E2, 82},
      {Stage_set_city_hall_sound_ids, 0, {1584}, 0x800981F2, 97},
      {Stage_set_attract_demo_sound_ids, 6, {}, 0x8009820E, 103},
      // Signed sub-areas: 0x80 and above fall under the last case.
      {Stage_set_uptown_entry_sound_id, 0x80, {}, 0x80098212, 107},
      {Stage_set_boat_shop_entry_sound_id, 0xF0, {}, 0x8009825A, 135},
      {Stage_set_brishen_woods_sub_gate_entry_sound_id, 0x81, {}, 0x80098236, 120},
      {Stage_set_city_hall_sound_ids, 0x80, {}, 0x800981EE, 92},
      {Stage_set_lake_tsalo_sound_ids, 5, {27}, 0x8009823A, -1},
      {Stage_set_lake_tsalo_sound_ids, 5, {28}, 0x8009823E, 124},
      {Stage_set_lake_tsalo_sound_ids, 2, {}, 0x80098240, 123},
      {Stage_set_south_velmora_sound_bank, 2, {}, 0x8009824C, 130},
      {Stage_set_south_velmora_sound_bank, 2, {48}, 0x8009824C, 129},
      {Stage_set_city_hall_return_entry_sound_id, 6, {}, 0x80098276, 144},
      {Stage_set_olbar_plateau_sound_ids, 1, {}, 0x8009827C, 147},
      {Stage_set_olbar_plateau_sound_ids, 3, {}, 0x8009827E, 150},
      {Stage_set_brishen_woods_sound_ids, 5, {}, 0x8009828E, 161},
      {Stage_set_velmora_forest_skeldane_sound_ids, 11, {}, 0x800982FE, 196},
      {Stage_set_velmora_forest_skeldane_sound_ids, 7, {}, 0x800982FE, 0x1234},
  };
  for (const Case& c : cases) {
    std::memset(ps1_to_host(kStoryFlagsAddr), 0, sizeof(StoryFlags));
    for (u32 f : c.flags) func_8001DA8C(f);
    g.sub_area = c.sub_area;
    ps1_w16(c.at, 0x1234);
    c.fn();
    EXPECT_EQ(static_cast<i16>(ps1_r16(c.at)), c.value) << std::hex << c.at << " " << int(c.sub_area);
  }
}

TEST_F(SoundDriverTest, EntryTablesAreCopiedThenRewrittenByTheStagesRoutine) {
  auto& g = ps1_rec<GameStateBlock>(kGameStateBlockAddr);
  g.stage = 5;
  g.sub_area = 6;
  // Stage 5 copies four halfwords over the attract demo's ids, then its routine rewrites them.
  kit_words(kStageHalfwordRows + 12 * 5, {4, 0x80150000, 0x80098208});
  kit_words(0x80150000, {0x00020001, 0x00040003});
  kit_words(kStageEntryRoutines + 4 * 5, {game_fn_addr(Stage_set_attract_demo_sound_ids)});
  Stage_refresh_entry_tables();
  EXPECT_EQ(ps1_r16(0x80098208), 103);
  EXPECT_EQ(ps1_r16(0x8009820E), 103);
  g.stage = 6;  // the idle routine: only the copy
  kit_words(kStageHalfwordRows + 12 * 6, {2, 0x80150000, 0x80098208});
  kit_words(kStageEntryRoutines + 4 * 6, {game_fn_addr(Stage_idle_entry_setup)});
  Stage_refresh_entry_tables();
  EXPECT_EQ(ps1_r16(0x80098208), 1);
  EXPECT_EQ(ps1_r16(0x8009820A), 2);
  EXPECT_EQ(ps1_r16(0x8009820C), 103);
  // A stage the table has no routine for is stopped on, as at stage entry.
  g.stage = 7;
  EXPECT_DEATH(Stage_refresh_entry_tables(), "stage first set-up table: entry 7 of the table at 0x8008980C is 0");
}

}  // namespace
