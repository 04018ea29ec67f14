#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/objects/objects.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/kit/render_kit.h"

namespace {

class EffectKindsTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    scratch<u16>(kScratchFarLimit) = 4000;
    // The stage's model entry table: a class-0x80 row of kind 0x88 per model variant.
    ps1_w32(kStageModelEntryTableAddr, 7);
    for (u32 v = 0; v < 7; ++v)
      kit_words(kStageModelEntryTableAddr + 4 + 16 * v, {0x80 | 0x88u << 8 | v << 16, blast_model(v), 0, 0});
  }
  static constexpr Ps1Address blast_model(u32 variant) { return 0x80170000 + 0x40 * variant; }
  // A taken effect slot with its kind word and position.
  Ps1Address slot(u32 n, u8 kind, u8 sub, i16 x = 100, i16 y = -40, i16 z = 200) {
    const ObjectPool& bank = n < 32 ? kEffectBank0 : kEffectBank1;
    ps1_w32(bank.occupancy, ps1_r32(bank.occupancy) | pool_bit(n % 32));
    const Ps1Address s = bank.first + 72 * (n % 32);
    ps1_w8(s + 1, static_cast<u8>(0xA0 + n));
    ps1_w8(s + 2, kind);
    ps1_w8(s + 3, sub);
    ps1_w8(s, 1);
    ps1_w16(s + kFxPos, static_cast<u16>(x));
    ps1_w16(s + kFxPos + 2, static_cast<u16>(y));
    ps1_w16(s + kFxPos + 4, static_cast<u16>(z));
    return s;
  }
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (Ps1Address r = kSoundCommandQueueAddr; r < ps1_r32(kSoundCommandWritePtr); r += 20) {
      char b[48];
      std::snprintf(b, sizeof b, "%u:%d:%08X", ps1_r8(r), static_cast<i16>(ps1_r16(r + 2)), ps1_r32(r + 4));
      out.push_back(b);
    }
    return out;
  }
  // The live debris pieces (effect kind 0x86).
  static std::vector<Ps1Address> debris() {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
      if ((ps1_r8(e) & 1) && ps1_r8(e + 2) == 0x86) out.push_back(e);
    }
    return out;
  }
  bool pending_free(Ps1Address s) {
    const bool b0 = s < kEffectBank1.first;
    const ObjectPool& bank = b0 ? kEffectBank0 : kEffectBank1;
    return (ps1_r32(bank.pending) & pool_bit((s - bank.first) / 72)) != 0;
  }
};

// Blast start by subtype: motion, model, sound, the camera shake and the two
// extra blasts of the bit-5 form.
TEST_F(EffectKindsTest, BlastStartBySubtype) {
  struct Case {
    u8 sub;
    i16 y;
    i16 speed, accel;
    u32 model;
    bool sound;
    u8 sub_after;
  } cases[] = {{0x01, -40, 55, -5, 1, true, 0x01}, {0x01, -20, 55, -5, 0, true, 0x01},
               {0x02, -40, 70, -5, 1, true, 0x02}, {0x04, -40, 140, -5, 4, true, 0x04},
               {0x05, -40, 174, -6, 5, true, 0x05}, {0x06, -40, 280, 0, 6, true, 0x06},
               {0x81, -40, 55, -5, 0, true, 0x81},  {0xFE, -40, 70, -5, 0, false, 0xC2}};
  for (const Case& c : cases) {
    SetUp();
    KitMap map(4, 4);
    map.terrain(0, 0, 0);  // floor at y -1
    const Ps1Address s = slot(3, 0x88, c.sub, 100, c.y, 200);
    ps1_w32(s + kFxMatrix, 0xFFFFFFFF);
    Effect_scale_start(s);
    const std::string at = "sub " + std::to_string(c.sub) + " y " + std::to_string(c.y);
    EXPECT_EQ(static_cast<i16>(ps1_r16(s + kFxSpeed)), c.speed) << at;
    EXPECT_EQ(static_cast<i16>(ps1_r16(s + kFxAccel)), c.accel) << at;
    EXPECT_EQ(ps1_r8(s + 3), c.sub_after) << at;
    EXPECT_EQ(ps1_r8(s + kFxMode), 1u) << at;
    EXPECT_EQ(ps1_r8(s), 3u) << at;
    EXPECT_EQ(ps1_r32(s + kFxColour), 0x02808080u) << at;
    EXPECT_EQ(ps1_r32(s + kFxMatrix), 0u) << at;
    EXPECT_EQ(ps1_r32(s + 0x14), blast_model(c.model)) << at;
    EXPECT_TRUE(debris().empty()) << at;
    char snd[32];
    std::snprintf(snd, sizeof snd, "1:161:%04X0064", static_cast<u16>(c.y));
    EXPECT_EQ(sounds(), c.sound ? std::vector<std::string>{snd} : std::vector<std::string>{}) << at;
  }

  SetUp();
  const Ps1Address s = slot(0, 0x88, 0x21);
  Effect_scale_start(s);
  EXPECT_EQ(ps1_r32(s + 0x14), blast_model(2));
  EXPECT_EQ(ps1_rec<CameraRecord>(kCameraRecordAddr).shake, 30);
  for (u32 n : {1u, 2u}) {
    const Ps1Address e = kEffectBank0.first + 72 * n;
    EXPECT_EQ(ps1_r16(e + 2), 0x80u | (n + 4) << 8) << n;
    EXPECT_EQ(ps1_r8(e), 5u) << n;
    EXPECT_EQ(ps1_r32(e + kFxPos), ps1_r32(s + kFxPos)) << n;
    EXPECT_EQ(ps1_r16(e + kFxPos + 4), 200u) << n;
  }
}

// The spray form: a sprite descriptor, spray row 0, three debris pieces; its
// rows step by their frame counts and a row of 0 frames frees the slot.
TEST_F(EffectKindsTest, BlastSprayFormAndItsRows) {
  kit_words(kBlastSprayRowsAddr, {0x11111111, 0x44332201, 0x22222222, 0x88776602, 0, 0});
  for (u32 i = 0; i < 16; ++i) ps1_w8(kSprayClassRowsAddr + 16 + i, 2);  // class row 1: size class 2
  ps1_w16(kSpraySizesAddr + 4, 24);
  const Ps1Address s = slot(4, 0x88, 0xFF);
  Effect_scale_start(s);
  // Three debris pieces at its position, of the four even types, from class row 1.
  const std::vector<Ps1Address> pieces = debris();
  ASSERT_EQ(pieces.size(), 3u);
  for (Ps1Address p : pieces) {
    EXPECT_EQ(ps1_r32(p + kFxPos), ps1_r32(s + kFxPos));
    EXPECT_EQ(ps1_r16(p + kFxPos + 4), 200u);
    EXPECT_EQ(ps1_r16(p + kFxSize), 24u);
    EXPECT_LT(ps1_r8(p + 0x09), 4u);
  }
  EXPECT_EQ(ps1_r8(s), 3u);
  EXPECT_EQ(ps1_r8(s + kFxMode), 3u);
  EXPECT_EQ(ps1_r32(s + kFxDescriptor), 0x2C808080u);
  EXPECT_EQ(ps1_r32(s + kFxDescriptor + 4), ps1_r32(s + kFxPos));
  EXPECT_EQ(ps1_r16(s + kFxDescriptor + 8), 200u);
  EXPECT_EQ(ps1_r32(s + kFxSprite), 0x11111111u);
  EXPECT_EQ(ps1_r8(s + kFxCount), 0x22u);
  EXPECT_EQ(ps1_r8(s + kFxValue22), 0x33u);
  EXPECT_EQ(ps1_r8(s + kFxValue23), 0x44u);
  EXPECT_EQ(ps1_r8(s + kFxValue24), 0x01u);
  EXPECT_TRUE(sounds().empty());

  ps1_w8(s + kFxCount, 2);
  Effect_scale_spray_phase(s);
  EXPECT_EQ(ps1_r8(s + kFxState), 0u);
  Effect_scale_spray_step(s);
  EXPECT_EQ(ps1_r8(s + kFxState), 1u);
  EXPECT_EQ(ps1_r32(s + kFxSprite), 0x22222222u);
  EXPECT_EQ(ps1_r8(s + kFxCount), 0x66u);
  ps1_w8(s + kFxCount, 1);
  EXPECT_FALSE(pending_free(s));
  Effect_scale_spray_step(s);
  EXPECT_TRUE(pending_free(s));
  Effect_scale_spray_init(s);
  EXPECT_EQ(ps1_r8(s + kFxState), 0u);
  EXPECT_EQ(ps1_r32(s + kFxSprite), 0x11111111u);
}

// Growth and fade, frame by frame until the blast releases itself.
struct BlastRun {
  std::vector<u32> colours;
  std::vector<i16> sizes;
};
BlastRun run_blast(Ps1Address s, i16 speed, i16 accel) {
  ps1_w16(s + kFxSpeed, static_cast<u16>(speed));
  ps1_w16(s + kFxAccel, static_cast<u16>(accel));
  ps1_w8(s + kFxMode, 1);
  BlastRun r;
  for (int f = 0; f < 400 && ps1_r8(s + kFxMode) == 1; ++f) {
    Effect_scale_step_fade(s);
    r.colours.push_back(ps1_r32(s + kFxColour));
    r.sizes.push_back(static_cast<i16>(ps1_r16(s + kFxSize)));
  }
  return r;
}

TEST_F(EffectKindsTest, BlastFadesByForm) {
  // Any other form: the last frame's level of -100 floods the word: the flash.
  BlastRun r = run_blast(slot(0, 0x88, 0x00), 55, -5);
  EXPECT_EQ(ps1_r8(kEffectBank0.first + kFxMode), 2u);
  ASSERT_GE(r.colours.size(), 3u);
  EXPECT_EQ(r.colours.back(), 0xFFFFFF9Cu);
  EXPECT_EQ(r.sizes.back(), 0);
  EXPECT_EQ(r.colours[0], 0x02808080u);
  EXPECT_EQ(blast_grey(156 - 100), 0x02383838u);

  // Form 6 keeps full brightness until its size passes 2048, then fades by 10.
  SetUp();
  r = run_blast(slot(0, 0x88, 0x06), 280, 0);
  for (std::size_t i = 0; i + 1 < r.sizes.size(); ++i) {
    if (r.sizes[i] <= 2048) {
      EXPECT_EQ(r.colours[i], 0x02808080u) << i;
    }
  }
  EXPECT_EQ(r.sizes[7], 2240);
  EXPECT_EQ(r.colours[7], 0x02767676u);
  EXPECT_EQ(r.colours.back(), 0x02000000u);
  EXPECT_EQ(r.sizes.back(), 0);

  // Form 5: 16 levels a frame once slower than 130, ending dark.
  SetUp();
  r = run_blast(slot(0, 0x88, 0x05), 174, -6);
  EXPECT_EQ(r.colours.back(), 0x02000000u);
  EXPECT_EQ(ps1_r8(kEffectBank0.first + kFxCount), 8u);

  // Form 1 ends below size 0, dark when shrinking.
  SetUp();
  r = run_blast(slot(0, 0x88, 0x01), 55, -5);
  EXPECT_EQ(r.colours.back(), 0x02000000u);
  EXPECT_EQ(r.colours[r.colours.size() - 2], blast_grey(r.sizes[r.sizes.size() - 2] / 2));

  // The scale matrix: size on the axis of the turn, the frame count grows.
  SetUp();
  const Ps1Address s = slot(0, 0x88, 0x00);
  ps1_w16(s + kFxSize, 1000);
  ps1_w16(s + kFxSpeed, 10);
  Effect_scale_step_fade(s);
  const GteMatrix& m = ps1_rec<GteMatrix>(s + kFxMatrix);
  EXPECT_EQ(ps1_r8(s + kFxFrame), 1u);
  EXPECT_EQ(m.m[1][1], 1010);
  EXPECT_EQ(m.m[0][0], (1010 * rcos(128)) >> 12);
}

// Each frame of a blast: the state routine, then one near-object sphere.
TEST_F(EffectKindsTest, BlastFrameRunsItsStateAndRegistersASphere) {
  auto tables = [] {
    kit_words(kBlastStateTableAddr, {game_fn_addr(Effect_scale_step_fade),
                                     game_fn_addr(Effect_scale_noop_substate_1),
                                     game_fn_addr(Effect_scale_noop_substate_2)});
    kit_words(kBlastModeTableAddr, {game_fn_addr(Effect_scale_start), game_fn_addr(Effect_scale_draw_step),
                                    game_fn_addr(Effect_scale_release), game_fn_addr(Effect_scale_spray_phase)});
  };
  struct Case {
    u8 sub, state;
    u16 flags;  // class bits and radius / 4
    u32 value;
  } cases[] = {{0x06, 0, 0xC000 | 62 >> 2, 0x30000000},
               {0x46, 0, 0xA000 | 62 >> 2, 0x10000008},
               {0x02, 1, 0xC000 | 60 >> 2, 0x10000008}};
  for (const Case& c : cases) {
    SetUp();
    tables();
    const Ps1Address s = slot(5, 0x88, c.sub);
    ps1_w8(s + kFxMode, 1);
    ps1_w8(s + kFxState, c.state);
    ps1_w16(s + kFxSize, 120);
    ps1_w16(s + kFxSpeed, 4);
    Effect_88_dispatch(s);
    EXPECT_TRUE(debris().empty());
    // One sphere at the blast's position in the near-object queue, tied to
    // the blast hit word with the blast's id as its group.
    ASSERT_EQ(ps1_r32(kNearObjectCountAddr), 1u);
    const NearObjectEntry& e = ps1_rec<NearObjectEntry>(kNearObjectQueueAddr);
    for (u32 a = 0; a < 3; ++a) EXPECT_EQ(e.centre[a], ps1_load<i16>(s + kFxPos + 2 * a));
    EXPECT_EQ(e.flags, c.flags);
    EXPECT_EQ(e.link, 0xA5000000u | (0x800986D8u & 0x7FFFFF));
    EXPECT_EQ(ps1_r32(kNearObjectValuesAddr), c.value);
    EXPECT_EQ(ps1_r32(0x800986D8 + 4) & 0xFF, 0x80u);  // marker flags
  }
  SetUp();
  tables();
  const Ps1Address s = slot(6, 0x88, 0x02);
  ps1_w8(s + kFxMode, 2);
  Effect_88_dispatch(s);
  EXPECT_TRUE(pending_free(s));
  ps1_w32(kBlastModeTableAddr + 4, 0);
  ps1_w8(s + kFxMode, 1);
  EXPECT_DEATH(Effect_88_dispatch(s), "blast mode table");
}

// The radial lines' gate on the player's action and buttons.
TEST_F(EffectKindsTest, RadialLinesGate) {
  ps1_w16(kPlayerRecordAddr + 0x128, 0x0020);
  ps1_w16(kPlayerRecordAddr + 0x12A, 0x0040);
  struct Case {
    u8 sub, action;
    u16 held;
    i32 result;
    u8 mode;
  } cases[] = {{0, 3, 0x20, 0, 1}, {1, 3, 0x40, 0, 1}, {0, 3, 0x60, 1, 1}, {0, 3, 0x40, 1, 2},
               {0, 2, 0x20, 1, 2}, {1, 3, 0x20, 1, 2}, {0, 3, 0x00, 1, 2}};
  for (const Case& c : cases) {
    const Ps1Address s = slot(7, 0x89, c.sub);
    ps1_w8(s + kFxMode, 1);
    ps1_w8(kPlayerRecordAddr + 0x09, c.action);
    ps1_w16(kPlayerRecordAddr + 0x11C, c.held);
    EXPECT_EQ(Effect_radial_check_gate(s), c.result) << int(c.sub) << " " << c.held;
    EXPECT_EQ(ps1_r8(s + kFxMode), c.mode) << int(c.sub) << " " << c.held;
  }
}

// Start, a frame of rays of lines from the hand, release on the button's end.
TEST_F(EffectKindsTest, RadialLinesFromTheHand) {
  ps1_w16(kPlayerRecordAddr + 0x128, 0x0020);
  ps1_w8(kPlayerRecordAddr + 0x09, 3);
  ps1_w16(kPlayerRecordAddr + 0x11C, 0x0020);
  ps1_w16(kPlayerRecordAddr + 0x56, 1000);
  for (u32 i = 0; i < 3; ++i) ps1_w16(kPlayerRecordAddr + 0x418 + 2 * i, static_cast<u16>(300 + 100 * i));
  const Ps1Address s = slot(8, 0x89, 0);
  psyq_srand(7);
  Effect_radial_init(s);
  EXPECT_EQ(ps1_r8(s + kFxMode), 1u);
  EXPECT_EQ(ps1_r8(s + 6) & 0x20, 0x20u);
  for (u32 i = 0; i < 8; ++i) {
    EXPECT_EQ(static_cast<i16>(ps1_r16(s + kFxRayCounters + 2 * i)), static_cast<i16>(i));
    const i32 a = static_cast<i16>(ps1_r16(s + kFxRayAngles + 2 * i));
    EXPECT_TRUE(((a - 1000 - 3840) & 0xFFF) < 256) << a;
  }
  EXPECT_EQ(sounds(), (std::vector<std::string>{"0:141:00000000"}));

  Effect_draw_radial_lines(s);
  EXPECT_EQ(ps1_r16(s + kFxOrigin), 300u);
  EXPECT_EQ(ps1_r16(s + kFxOrigin + 4), 500u);
  // Counters 0..7 become 1..7 and 0: at most 2 x 28 segments.
  EXPECT_EQ(ps1_r16(s + kFxRayCounters + 2 * 7), 0u);
  const u32 lines = ps1_r32(kEffectSpriteCountAddr);
  EXPECT_GT(lines, 0u);
  EXPECT_LE(lines, 56u);
  for (u32 i = 0; i < lines; ++i) {
    const u32* w = prim_words(ps1_r32(kEffectSpriteQueueAddr + 4 * i));
    EXPECT_EQ(w[1], 0x52104080u);
    EXPECT_EQ(w[6], 0xE1000020u);
    EXPECT_TRUE(w[3] == 0x104080u || w[3] == 0x010101u);
    // Both points within the longest ray (5 + 14 x 23) of the hand, horizontally.
    const i32 dx = static_cast<i16>(w[2]) - 300, dz = static_cast<i16>(w[4]) - 500;
    EXPECT_LE(dx * dx + dz * dz, 330 * 330);
  }
  EXPECT_EQ(sounds().size(), 2u);

  // The button let go: release at the next gate, then sound 143 and the free.
  ps1_w16(kPlayerRecordAddr + 0x11C, 0);
  Effect_draw_radial_lines(s);
  EXPECT_EQ(ps1_r8(s + kFxMode), 2u);
  Effect_radial_release(s);
  EXPECT_EQ(sounds().back(), "0:143:00000000");
  EXPECT_EQ(ps1_r8(s), 0u);
  EXPECT_TRUE(pending_free(s));
}

// Row effects: row by row from their table, the second form growing +0x24,
// and ending when a row of 128 frames comes up.
TEST_F(EffectKindsTest, RowEffectStepsItsRows) {
  const u8 first[] = {0x10, 0, 0x20, 0, 2, 0, 0x11, 0, 0x21, 0, 1, 0, 0, 0, 0, 0, 128, 0};
  const u8 second[] = {0x30, 0, 0x40, 0, 1, 0, 0, 0, 0, 0, 128, 0};
  kit_bytes(kRowsFirstFormAddr, first, sizeof first);
  kit_bytes(kRowsSecondFormAddr, second, sizeof second);
  const Ps1Address s = slot(9, 0x8A, 0);
  Effect_8A_init_rows(s);
  EXPECT_EQ(ps1_r8(s), 0x23u);
  EXPECT_EQ(ps1_r8(s + kFxValue24), 32u);
  EXPECT_EQ(ps1_r8(s + kFxParam), 128u);
  EXPECT_EQ(ps1_r32(s + kFxSprite), 0x3D48002Cu);
  EXPECT_EQ(ps1_r32(s + kFxDescriptor), 0x2EC06060u);
  EXPECT_EQ(ps1_r8(s + kFxRowFrames), 2u);
  EXPECT_EQ(ps1_r8(s + kFxValue22), 0x10u);
  EXPECT_EQ(ps1_r8(s + kFxMode), 1u);
  Effect_8A_step_rows(s);
  EXPECT_EQ(ps1_r8(s + kFxValue22), 0x10u);
  Effect_8A_step_rows(s);
  EXPECT_EQ(ps1_r8(s + kFxValue22), 0x11u);
  EXPECT_EQ(ps1_r8(s + kFxValue23), 0x21u);
  EXPECT_EQ(ps1_r8(s + kFxValue24), 32u);
  EXPECT_EQ(ps1_r8(s + kFxMode), 1u);
  Effect_8A_step_rows(s);
  EXPECT_EQ(ps1_r8(s + kFxMode), 2u);
  EXPECT_EQ(ps1_r8(s + kFxFrame), 2u);

  const Ps1Address t = slot(10, 0x8A, 1);
  Effect_8A_init_rows(t);
  Effect_8A_step_rows(t);  // its next row has 128 frames: it ends on its first step
  EXPECT_EQ(ps1_r8(t + kFxMode), 2u);
  EXPECT_EQ(ps1_r8(t + kFxValue24), 40u);
  kit_words(kRowsModeTableAddr, {game_fn_addr(Effect_8A_init_rows), game_fn_addr(Effect_8A_step_rows),
                                 game_fn_addr(Effect_8A_release)});
  Effect_8A_dispatch(t);
  EXPECT_TRUE(pending_free(t));
}

}  // namespace
