// Clips, packed keyframes and joint poses of the jointed actor records, over
// stage data laid out as the disc lays it and the console's geometry library.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/render/render.h"
#include "tests/game/kit/anim_kit.h"

namespace {

using M3 = std::array<std::array<i16, 3>, 3>;
M3 rot(const GteMatrix& m) {
  M3 r{};
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) r[i][j] = m.m[i][j];
  return r;
}
std::array<i16, 3> joint_pos(Ps1Address rec, u32 j) {
  return {static_cast<i16>(ps1_r16(rec + 0x180 + 8 * j)), static_cast<i16>(ps1_r16(rec + 0x182 + 8 * j)),
          static_cast<i16>(ps1_r16(rec + 0x184 + 8 * j))};
}
std::array<i16, 3> pose_entry(u32 j) {
  return {scratch<i16>(kUnpackedPoseAddr + 8 * j), scratch<i16>(kUnpackedPoseAddr + 8 * j + 2),
          scratch<i16>(kUnpackedPoseAddr + 8 * j + 4)};
}

constexpr i16 K = 4096;

class Animation : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_sine_table();
  }
  // A class-0x20 (or 0x40) record at slot 1 with its id, scale 1.0 and a position.
  Ps1Address actor(bool big = false) {
    const ObjectPool& p = big ? kPool40 : kPool20;
    const Ps1Address rec = kit_place(p, 1, 3, 5);
    ps1_w8(rec + 1, static_cast<u8>(p.cls | 1));
    for (u32 a = 0; a < 3; ++a) ps1_w16(rec + 0x158 + 2 * a, static_cast<u16>(K));
    return rec;
  }
};

// A keyframe worked out by hand: value k in bits 12k..12k+11, low bits first.
// Values 0-5 are 0x800, 0x123, 0xFFF, 0x800, 0xABC, 0x001; value 74 is 0x7FF;
// the bytes past the 113th are not values.
TEST_F(Animation, PackedKeyframeUnpacksBitForBit) {
  std::array<u8, 128> packed{};
  const u8 head[] = {0x00, 0x38, 0x12, 0xFF, 0x0F, 0x80, 0xBC, 0x1A, 0x00};
  std::memcpy(packed.data(), head, sizeof head);
  packed[111] = 0xFF;
  packed[112] = 0x07;
  for (u32 i = 113; i < 128; ++i) packed[i] = 0xEE;
  const Ps1Address rec = actor();
  // Keyframe 1 of clip 1; the frame copy +0xA4 names another keyframe, the clip's frame is what counts.
  const std::array<u8, 128> other = kit_pose({{1, 1, 1}, {1, 1, 1}});
  kit_anim(rec, {KitClip{{KitFrame{0, 1}}, {other}}, KitClip{{KitFrame{1, 4}}, {other, packed}}}, {KitBone{}}, {});
  scratch<u16>(kUnpackedPoseAddr + 6) = 0x5A5A;
  Actor_anim_select_no_yaw_pose(rec, 1, 0);
  ps1_w8(rec + 0xA4, 0);
  Actor_anim_unpack_pose(rec);
  EXPECT_EQ(pose_entry(0), (std::array<i16, 3>{-2048, 0x123, -1})) << "entry 0 is signed";
  EXPECT_EQ(pose_entry(1), (std::array<i16, 3>{2048, 0xABC, 1})) << "entry 1 and on are not";
  for (u32 j = 2; j < 24; ++j) EXPECT_EQ(pose_entry(j), (std::array<i16, 3>{0, 0, 0})) << j;
  EXPECT_EQ(pose_entry(24), (std::array<i16, 3>{0, 0, 0x7FF}));
  EXPECT_EQ(scratch<u16>(kUnpackedPoseAddr + 6), 0x5A5Au) << "the fourth halfword is not written";
  // The copy's tail past the last entry still holds the packed bytes.
  EXPECT_EQ(scratch<u8>(kPackedPoseCopyAddr + 111), 0xFFu);
  EXPECT_EQ(scratch<u8>(kPackedPoseCopyAddr + 127), 0xEEu);
}

// Frame control codes and holds, stepped one frame at a time.
TEST_F(Animation, ClipFramesHoldRepeatJumpAndAdvance) {
  struct Case {
    u8 hold, control;
    u32 steps;
    u32 frame;  // expected frame index in the clip
    u8 left;
  } cases[] = {
      {3, 0x05, 2, 0, 1}, {3, 0x05, 3, 1, 2},   {3, 0xFF, 3, 0, 3}, {3, 0xFF, 6, 0, 3},
      {3, 0x82, 3, 2, 1}, {0, 0x00, 255, 0, 1}, {0, 0x00, 256, 1, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    const Ps1Address rec = actor();
    std::vector<std::array<u8, 128>> poses;
    for (i16 k = 0; k < 3; ++k) poses.push_back(kit_pose({{0, 0, 0}, {static_cast<i16>(100 * k), 0, 0}}));
    const KitAnimData d = kit_anim(rec, {KitClip{{KitFrame{0, c.hold, 0x11, c.control}, KitFrame{1, 2, 0x22, 0}, KitFrame{2, 1, 0x33, 0}},
                           poses}},
             {KitBone{}}, {});
    Actor_anim_select_no_yaw_pose(rec, 0, 0);
    const AnimState& a = anim_state(rec);
    const Ps1Address start = a.clip_start;
    EXPECT_EQ(start, ps1_r32(d.clips));
    ps1_w8(rec + 0xA6, 0x99);  // a held frame keeps its copy; a new frame reloads it
    for (u32 i = 0; i < c.steps; ++i) Actor_anim_step_pose(rec);
    const std::string at = std::to_string(c.hold) + "/" + std::to_string(c.control) + " x" + std::to_string(c.steps);
    EXPECT_EQ(a.frame, start + 8 * c.frame) << at;
    EXPECT_EQ(a.frames_left, c.left) << at;
    EXPECT_EQ(a.keyframe, c.frame) << at;
    EXPECT_EQ(a.cue, c.frame == 0 ? 0x99 : 0x11 * (c.frame + 1)) << at;
    EXPECT_EQ(pose_entry(1)[0], static_cast<i16>(100 * c.frame)) << at << ": the frame's own keyframe is unpacked";
  }
}

// A six-joint skeleton of quarter turns, where every product is exact:
// root yaw 1024; joint 1 turns a quarter about y, joint 2 about x, joint 3 is
// skipped, joint 4 takes joint 0's rotation, joint 5 turns about z.
class JointBuild : public Animation {
 protected:
  Ps1Address rec = 0;
  void SetUp() override {
    Animation::SetUp();
    rec = actor();
    ps1_w16(rec + 0x56, 1024);
    for (u32 a = 0; a < 3; ++a) ps1_w16(rec + 0x14 + 2 * a, static_cast<u16>(std::array<i16, 3>{1000, -200, 3000}[a]));
    const auto pose = kit_pose({{2, -3, 4}, {0, 0, 0}, {0, 1024, 0}, {1024, 0, 0}, {0, 0, 1024}});
    kit_anim(rec, {KitClip{{KitFrame{0, 2}}, {pose}}},
             {KitBone{}, KitBone{0, 0, 1}, KitBone{0, 1, 2}, KitBone{0, 0x80, 1}, KitBone{0, 2, 0}, KitBone{0, 4, 3}},
             {{0, 0, 0}, {100, 0, 0}, {0, 50, 0}, {0, 0, 10}});
    // The skipped joint keeps what an earlier build left.
    ps1_rec<GteMatrix>(rec + 0x1E8 + 3 * 32) = GteMatrix{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 0, {0, 0, 0}};
    kit_words(rec + 0x180 + 3 * 8, {0x00070006, 0x00000008});
  }
  GteMatrix& m(u32 j) { return ps1_rec<GteMatrix>(rec + 0x1E8 + 32 * j); }
};

TEST_F(JointBuild, JointMatricesAndPositionsFromTheGeometryLibrary) {
  func_800322A8(rec, 0, 0);
  const M3 yaw = {{{0, 0, K}, {0, K, 0}, {-K, 0, 0}}};
  EXPECT_EQ(rot(ps1_rec<GteMatrix>(rec + 0x160)), yaw);
  EXPECT_EQ(ps1_rec<GteMatrix>(rec + 0x160).t[0], 0);
  EXPECT_EQ(rot(m(0)), yaw);
  EXPECT_EQ(rot(m(1)), (M3{{{-K, 0, 0}, {0, K, 0}, {0, 0, -K}}}));
  EXPECT_EQ(rot(m(2)), (M3{{{-K, 0, 0}, {0, 0, -K}, {0, -K, 0}}}));
  EXPECT_EQ(rot(m(3)), (M3{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}})) << "scaled by 1.0, otherwise as it was";
  EXPECT_EQ(rot(m(4)), yaw);
  EXPECT_EQ(rot(m(5)), (M3{{{0, 0, K}, {K, 0, 0}, {0, K, 0}}}));
  // Root: the offset (2, -3, 4) x 8 turned by the yaw, plus the position.
  EXPECT_EQ(joint_pos(rec, 0), (std::array<i16, 3>{1032, -224, 2984}));
  EXPECT_EQ(joint_pos(rec, 1), (std::array<i16, 3>{1032, -224, 2884}));
  EXPECT_EQ(joint_pos(rec, 2), (std::array<i16, 3>{1032, -174, 2884}));
  EXPECT_EQ(joint_pos(rec, 3), (std::array<i16, 3>{6, 7, 8}));
  EXPECT_EQ(joint_pos(rec, 4), (std::array<i16, 3>{1032, -224, 2984}));
  EXPECT_EQ(joint_pos(rec, 5), (std::array<i16, 3>{1042, -224, 2984}));
  EXPECT_EQ(pose_entry(0), (std::array<i16, 3>{16, -24, 32})) << "the root offset is left x 8 in the scratchpad";
}

// Scale shift and per-joint scales.
TEST_F(JointBuild, ScalesAndTheScaleShift) {
  func_800322A8(rec, 0, 0);
  std::vector<u8> plain(ps1_ptr<u8>(rec + 0x160), ps1_ptr<u8>(rec + 0x388));
  // All per-joint bytes 32: the same as the record scale alone.
  Actor_reset_13_joint_scales(rec);
  EXPECT_EQ(ps1_r8(rec + 6), 0x43u);
  func_800322A8(rec, 0, 0);
  EXPECT_EQ(std::memcmp(plain.data(), ps1_ptr<u8>(rec + 0x160), plain.size()), 0);
  // Root entry x 2 on x; joint 1 (entry 2) x 0.5 on x.
  ps1_w8(rec + 0x388, 64);
  ps1_w8(rec + 0x388 + 8, 16);
  func_800322A8(rec, 0, 0);
  EXPECT_EQ(rot(ps1_rec<GteMatrix>(rec + 0x160)), (M3{{{0, 0, K}, {0, K, 0}, {-2 * K, 0, 0}}}));
  EXPECT_EQ(rot(m(1)), (M3{{{-K / 2, 0, 0}, {0, K, 0}, {0, 0, -K}}}));
  EXPECT_EQ(joint_pos(rec, 0), (std::array<i16, 3>{1032, -224, 3000 - 32}));
  // Shift 1 doubles the scale and the position: every joint position doubles (16 bits).
  ps1_w8(rec + 6, 3);
  scratch<u8>(kPoseScaleShiftAddr) = 1;
  func_800322A8(rec, 0, 0);
  EXPECT_EQ(rot(m(0)), (M3{{{0, 0, 2 * K}, {0, 2 * K, 0}, {-2 * K, 0, 0}}}));
  const auto p0 = joint_pos(rec, 0), p5 = joint_pos(rec, 5);
  EXPECT_EQ(p0, (std::array<i16, 3>{2064, -448, 5968}));
  EXPECT_EQ(p5, (std::array<i16, 3>{2084, -448, 5968}));
  // The shifted record scale is cut to 16 bits: 6.0 << 1 becomes -4.0.
  ps1_w16(rec + 0x158, 0x6000);
  func_800322A8(rec, 0, 0);
  EXPECT_EQ(m(0).m[2][0], 4 * K) << "column 0 scaled by -4.0";
}

TEST_F(JointBuild, YxzRootAndTheYawRootOfTheStep) {
  ps1_w16(rec + 0x54, 1024);  // x
  ps1_w16(rec + 0x56, 0);
  Actor_anim_select_no_yaw_pose(rec, 0, 0);
  Actor_pose_build_yxz(rec);
  const M3 x = {{{K, 0, 0}, {0, 0, -K}, {0, K, 0}}};
  EXPECT_EQ(rot(ps1_rec<GteMatrix>(rec + 0x160)), x);
  EXPECT_EQ(rot(m(0)), x);
  // The step's build uses the yaw alone.
  func_80032488(rec);
  EXPECT_EQ(rot(m(0)), (M3{{{K, 0, 0}, {0, K, 0}, {0, 0, K}}}));
}

// MENDED: joint counts past the record's matrices, parents past the joints and
// offset indices past the pose's angles are refused, naming the record and clip.
TEST_F(JointBuild, PoseDataPastTheRecordIsRefused) {
  ps1_w8(rec + 0xF9, 14);
  EXPECT_DEATH(func_800322A8(rec, 0, 0), "jointed record 0x8009F4C8, clip 0 keyframe 0: more joints than the record holds \\(14\\)");
  ps1_w8(rec + 0xF9, 6);
  ps1_w8(rec + 0xFA + 4 * 5, 24);
  EXPECT_DEATH(func_800322A8(rec, 0, 0), "clip 0 keyframe 0: joint offset index past the pose's 24 angles \\(24\\)");
  // A skipped joint's bytes are not read.
  ps1_w8(rec + 0xF9 + 4 * 5, 0x80);
  func_800322A8(rec, 0, 0);
  ps1_w8(rec + 0xFA + 4 * 5, 1);
  ps1_w8(rec + 0xF9 + 4 * 5, 6);  // a parent past the six joints
  EXPECT_DEATH(func_800322A8(rec, 0, 0), "clip 0 keyframe 0: joint parent past the pose's joints \\(6\\)");
  ps1_w8(rec + 0xF9 + 4 * 5, 4);
  func_800322A8(rec, 0, 0);
  // The big record holds 24.
  const Ps1Address big = actor(true);
  kit_anim(big, {KitClip{{KitFrame{0, 2}}, {kit_pose({})}}}, std::vector<KitBone>(24), {}, 0x80188000);
  func_800322A8(big, 0, 0);
  ps1_w8(big + 0xF9, 25);
  EXPECT_DEATH(func_800322A8(big, 0, 0), "more joints than the record holds \\(25\\)");
}

TEST_F(Animation, ScaleResetsSetEveryEntryAndKeepTheSpareBytes) {
  const Ps1Address small = actor(), big = actor(true);
  std::memset(ps1_ptr<u8>(small + 0x388), 0xAB, 15 * 4);
  std::memset(ps1_ptr<u8>(big + 0x540), 0xAB, 26 * 4);
  Actor_reset_13_joint_scales(small);
  Actor_reset_24_joint_scales(big);
  for (u32 i = 0; i < 14; ++i) EXPECT_EQ(ps1_r32(small + 0x388 + 4 * i), 0xAB202020u) << i;
  EXPECT_EQ(ps1_r32(small + 0x388 + 4 * 14), 0xABABABABu);
  for (u32 i = 0; i < 25; ++i) EXPECT_EQ(ps1_r32(big + 0x540 + 4 * i), 0xAB202020u) << i;
  EXPECT_EQ(ps1_r32(big + 0x540 + 4 * 25), 0xABABABABu);
  EXPECT_EQ(ps1_r8(small + 6) & 0x40, 0x40);
  EXPECT_EQ(ps1_r8(big + 6) & 0x40, 0x40);
}

// The model entry tables: class from the id, kind, then variant.
TEST_F(Animation, ModelBindingByClassKindAndVariant) {
  constexpr Ps1Address model = 0x80170000, anim = 0x80170200, clips = 0x80170300;
  for (u32 i = 0; i < 24; ++i) ps1_w32(model + 16 + 4 * i, 0x01000000u * i + 0x0300u + i);
  kit_words(anim, {0x80170400});
  kit_words(kStageModelEntryTableAddr,
            {5, 0x00000520u, 0x80170800, anim, clips,                       // class 0x20 kind 5 variant 0
             0x00020520u, model, anim, clips,                      // variant 2
             0x00008310u, 0x2222, 0, 0,                            // class 0x10 kind 0x83
             0x00000780u, 0x3333, 0, 0,                            // class 0x80 kind 7
             0x00018310u, 0x4444, 0, 0});
  const Ps1Address rec = actor();
  ps1_w8(0x801FE844, 2);
  EXPECT_EQ(func_8002F9C4(rec, 0x801FE844), 1);
  EXPECT_EQ(ps1_r32(rec + 0x88), model);
  EXPECT_EQ(ps1_r32(rec + 0x90), clips);
  EXPECT_EQ(ps1_r32(rec + 0x9C), 0x80170400u);
  EXPECT_EQ(ps1_r32(rec + 0xA0), anim + 4);
  EXPECT_EQ(std::memcmp(ps1_ptr<u8>(rec + 0xF8), ps1_ptr<u8>(model + 16), 96), 0);
  // No variant: the first row of the class and kind.
  func_8002F9C4(rec, 0);
  EXPECT_EQ(ps1_r32(rec + 0x88), 0x80170800u);
  // A class-0x60 record of a main-executable kind binds to the class-0x10 row.
  const Ps1Address r60 = kit_place(kPool60, 0, 1, 0x83);
  ps1_w8(r60 + 1, 0x60);
  func_8002F9C4(r60, 0);
  EXPECT_EQ(ps1_r32(r60 + 0x88), 0x2222u);
  // The effect slots of the second bank are class 0x80 too; their model goes to +0x14.
  const Ps1Address fx = kit_place(kEffectBank1, 0, 1, 7);
  ps1_w8(fx + 1, 0xA0);
  func_8002F9C4(fx, 0);
  EXPECT_EQ(ps1_r32(fx + 0x14), 0x3333u);
  // The same rows through the area and support tables.
  std::memcpy(ps1_ptr<u8>(kAreaModelEntryTableAddr), ps1_ptr<u8>(kStageModelEntryTableAddr), 84);
  std::memcpy(ps1_ptr<u8>(kSupportModelEntryTableAddr), ps1_ptr<u8>(kStageModelEntryTableAddr), 84);
  ps1_w32(kAreaModelEntryTableAddr + 4 + 32 + 4, 0x5555);
  ps1_w32(kSupportModelEntryTableAddr + 4 + 32 + 4, 0x6666);
  Table_lookup_entry_alt(r60, 0);
  EXPECT_EQ(ps1_r32(r60 + 0x88), 0x5555u);
  Table_lookup_entry_support(r60, 0);
  EXPECT_EQ(ps1_r32(r60 + 0x88), 0x6666u);
  // No row: the run stops on the address translation.
  ps1_w8(rec + 2, 6);
  EXPECT_DEATH(func_8002F9C4(rec, 0),
               "ps1_to_host: address 0x87654321 is not in PS1 RAM \\(KSEG0/KSEG1, 8 MB with the mirrors\\) or the scratchpad");
}

TEST_F(Animation, MatrixStackAndCompose) {
  Actor_pose_stack_reset();
  EXPECT_EQ(ps1_r32(kPoseStackPointerAddr), kPoseStackBase);
  constexpr Ps1Address a = 0x80170000, b = 0x80170020, out = 0x80170040, angles = 0x80170060, offset = 0x80170068;
  ps1_rec<GteMatrix>(a) = GteMatrix{{{0, 0, K}, {0, K, 0}, {-K, 0, 0}}, 0, {10, 20, 30}};
  ps1_rec<GteMatrix>(b) = GteMatrix{{{K, 0, 0}, {0, K, 0}, {0, 0, K}}, 0, {1, 2, 3}};
  Actor_pose_stack_push(a);
  Actor_pose_stack_push(b);
  EXPECT_EQ(ps1_r32(kPoseStackPointerAddr), kPoseStackBase - 64);
  Actor_pose_stack_pop(out);
  EXPECT_EQ(ps1_rec<GteMatrix>(out).t[0], 1);
  Actor_pose_stack_pop(out);
  EXPECT_EQ(ps1_rec<GteMatrix>(out).t[2], 30);
  EXPECT_EQ(ps1_r32(kPoseStackPointerAddr), kPoseStackBase);
  // Compose: the offset turned by the parent moves the translation, then the turn.
  kit_words(angles, {0x04000000, 0});  // (0, 1024, 0)
  kit_words(offset, {100, 0});         // (100, 0, 0)
  Actor_pose_compose(a, out, angles, offset);
  const GteMatrix& o = ps1_rec<GteMatrix>(out);
  EXPECT_EQ(rot(o), (M3{{{-K, 0, 0}, {0, K, 0}, {0, 0, -K}}}));
  EXPECT_EQ(o.t[0], 10);
  EXPECT_EQ(o.t[1], 20);
  EXPECT_EQ(o.t[2], 30 - 100);
  EXPECT_EQ(std::memcmp(&o, &scratch<GteMatrix>(kPoseWorkMatrixAddr), 32), 0);
}

}  // namespace
