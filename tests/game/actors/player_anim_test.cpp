// The player's two clip layers over the clip banks of the boot executable's
// data, the compact packed poses, the 15-joint skeleton by mix mode, the
// scripted pose over frames and the face cells.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/core/core.h"
#include "tests/game/kit/anim_kit.h"

namespace {

using E3 = std::array<i16, 3>;
using M3 = std::array<std::array<i16, 3>, 3>;
constexpr i16 K = 4096;
constexpr Ps1Address P = kPlayerRecordAddr;

M3 rot(const GteMatrix& m) {
  M3 r{};
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) r[i][j] = m.m[i][j];
  return r;
}
const M3 kI = {{{K, 0, 0}, {0, K, 0}, {0, 0, K}}};
const M3 kYaw = {{{0, 0, K}, {0, K, 0}, {-K, 0, 0}}};        // a quarter turn about y
const M3 kYawX = {{{0, K, 0}, {0, 0, -K}, {-K, 0, 0}}};      // then a quarter about x
const M3 kYawZ = {{{0, 0, K}, {K, 0, 0}, {0, K, 0}}};        // then a quarter about z

// Packs the stored axes of each entry in order (x of 4, 7, 11, 14; y and z of 5 and 8).
std::array<u8, 128> compact_pose(const std::vector<E3>& e, u32 entries) {
  static const u8 stored[16] = {7, 7, 7, 7, 1, 6, 7, 1, 6, 7, 7, 1, 7, 7, 1, 7};
  KitPoseValues v{};
  u32 k = 0;
  for (u32 j = 0; j < entries; ++j)
    for (u32 a = 0; a < 3; ++a)
      if ((stored[j] >> a) & 1) v[k++] = static_cast<u16>(j < e.size() ? e[j][a] : 0) & 0xFFF;
  return kit_pack_pose(v);
}

class PlayerAnim : public GameTest {
 protected:
  Ps1Address next_ = 0x80170000;
  void SetUp() override {
    GameTest::SetUp();
    kit_sine_table();
    next_ = 0x80170000;
    ps1_w32(kPlayerModelScaleAddr, 4096);
    skeleton(std::vector<E3>(15, E3{0, 0, 0}));
  }
  Ps1Address take(u32 n) {
    const Ps1Address a = next_;
    next_ += (n + 3) & ~3u;
    return a;
  }
  // A clip: its frames, and a pose list of the given packed poses, at the bank words given.
  Ps1Address clip(Ps1Address clip_word, Ps1Address pose_word, const std::vector<KitFrame>& frames,
                  const std::vector<std::array<u8, 128>>& poses) {
    const Ps1Address f = take(8 * frames.size());
    for (u32 i = 0; i < frames.size(); ++i)
      kit_words(f + 8 * i, {frames[i].keyframe | frames[i].hold << 8 | frames[i].cue << 16 |
                                static_cast<u32>(frames[i].control) << 24,
                            0});
    const Ps1Address list = take(4 * poses.size());
    for (u32 k = 0; k < poses.size(); ++k) {
      const Ps1Address at = take(128);
      kit_bytes(at, poses[k].data(), 128);
      ps1_w32(list + 4 * k, at);
    }
    ps1_w32(clip_word, f);
    ps1_w32(pose_word, list);
    return f;
  }
  void skeleton(const std::vector<E3>& s) {
    const Ps1Address at = take(8 * 15);
    for (u32 i = 0; i < s.size(); ++i)
      for (u32 a = 0; a < 3; ++a) ps1_w16(at + 8 * i + 2 * a, static_cast<u16>(s[i][a]));
    ps1_w32(kPlayerSkeletonAddr, at);
  }
  PlayerRecord& p() { return ps1_rec<PlayerRecord>(P); }
  E3 entry(Ps1Address pose, u32 j) {
    return {scratch<i16>(pose + 8 * j), scratch<i16>(pose + 8 * j + 2), scratch<i16>(pose + 8 * j + 4)};
  }
};

TEST_F(PlayerAnim, RequestsKeepWalkAndRunInStep) {
  struct Case {
    u8 clip, prev, running_keyframe, frame, force;
    u8 want_clip, want_frame, want_prev;
  } cases[] = {
      {12, 1, 13, 0, 0, 12, 30, 1}, {12, 1, 14, 0, 0, 12, 0, 1},   {1, 12, 3, 9, 0, 1, 15, 12},
      {1, 12, 10, 9, 0, 1, 3, 12},  {5, 5, 7, 2, 0, 0x44, 7, 5},   {5, 5, 7, 2, 1, 5, 2, 0xFF},
      {6, 5, 7, 2, 0, 6, 2, 5},
  };
  for (const Case& c : cases) {
    ps1_w8(P + 0xAC, 0x44);
    ps1_w8(P + 0xAD, c.prev);
    ps1_w8(P + 0xA4, c.running_keyframe);
    Actor_anim_request(P, c.clip, c.frame, c.force);
    const std::string at = std::to_string(c.clip) + " after " + std::to_string(c.prev) + " at " +
                           std::to_string(c.running_keyframe);
    EXPECT_EQ(ps1_r8(P + 0xAC), c.want_clip) << at;
    EXPECT_EQ(ps1_r8(P + 0xA4), c.want_frame) << at;
    EXPECT_EQ(ps1_r8(P + 0xAD), c.want_prev) << at;
  }
}

// Which bank words a clip comes from, told apart by the root offset x of its pose.
TEST_F(PlayerAnim, ClipBanksByNumberAndWeapons) {
  struct Case {
    u8 clip;
    i8 special;
    u8 normal;
    Ps1Address clip_word, pose_word;
  } cases[] = {
      {5, 1, 1, 0x800D9D14, 0x800DD618},   {70, 0, 0, 0x800DC418, 0x800ED618}, {70, 1, 0, 0x800DC898, 0x800EF618},
      {100, 0, 0, 0x800DCD10, 0x800F1610}, {100, 0, 3, 0x800DD190, 0x800F3610}, {200, 0, 0, 0x800DBB20, 0x800E9720},
  };
  i16 tag = 1;
  for (const Case& c : cases) {
    const Ps1Address f = clip(c.clip_word, c.pose_word, {KitFrame{0, 4}}, {compact_pose({{tag, 0, 0}}, 16)});
    p().special_weapon = c.special;
    p().normal_weapon = c.normal;
    // The upper layer plays the same clip.
    Actor_anim_select(P, 9, c.clip, 0);
    Actor_anim_start(P, c.clip, 0);
    EXPECT_EQ(ps1_r32(P + 0x94), f) << int(c.clip);
    EXPECT_EQ(p().upper_clip_start, f) << int(c.clip);
    EXPECT_EQ(ps1_r8(P + 0xAC), c.clip);
    EXPECT_EQ(p().upper_clip, c.clip);
    EXPECT_EQ(entry(kPlayerPoseWhole, 0)[0], tag) << int(c.clip);
    ++tag;
  }
}

// A clip the banks lack stops the game with a message that names the clip,
// its layer and the bank word; so does a keyframe whose pose is missing.
TEST_F(PlayerAnim, AMissingClipIsAFatalErrorNamingIt) {
  // Clip 5 for the upper layer; whole-body clip 96 unarmed has frames but no pose list.
  clip(0x800D9D14, 0x800DD618, {KitFrame{0, 4}}, {compact_pose({}, 16)});
  Actor_anim_select(P, 0, 5, 0);
  p().normal_weapon = 0;
  clip(0x800DCD00, 0x800F1600, {KitFrame{1, 4}}, {compact_pose({}, 16)});
  ps1_w32(0x800F1600, 0);
  EXPECT_DEATH(Actor_anim_start(P, 96, 0),
               "player clip 96 \\(whole-body layer\\): no pose list for keyframe 1 \\(clip bank word 0x800F1600 holds "
               "0x00000000\\)");
  // The list is there, its entry for keyframe 1 is 0.
  const Ps1Address list = take(8);
  ps1_w32(0x800F1600, list);
  ps1_w32(list, 0x80170000);
  EXPECT_DEATH(Actor_anim_start(P, 96, 0), "player clip 96 \\(whole-body layer\\): keyframe 1 has no pose");
}

// Both layers' poses unpacked from the compact stream: unstored axes are 0,
// only the whole-body root is signed, the fourth halfwords are not written.
TEST_F(PlayerAnim, CompactPosesUnpackBothLayers) {
  std::vector<E3> whole(16), upper(9);
  for (u32 j = 0; j < 16; ++j) whole[j] = {static_cast<i16>(100 + j), static_cast<i16>(200 + j), static_cast<i16>(300 + j)};
  whole[0] = {0x800, 0xFFF, 5};
  for (u32 j = 0; j < 9; ++j) upper[j] = {static_cast<i16>(1000 + j), static_cast<i16>(2000 + j), static_cast<i16>(3000 + j)};
  upper[0] = {0x800, 0xFFF, 5};
  clip(0x800D9D00 + 4 * 2, 0x800DD604 + 4 * 2, {KitFrame{1, 3}}, {{}, compact_pose(whole, 16)});
  clip(0x800D9D00 + 4 * 3, 0x800DD604 + 4 * 3, {KitFrame{0, 3}}, {compact_pose(upper, 9)});
  for (u32 j = 0; j < 16; ++j) scratch<u16>(kPlayerPoseWhole + 8 * j + 6) = 0x7777;
  Actor_anim_select(P, 0, 3, 0);
  Actor_anim_start(P, 2, 0);
  EXPECT_EQ(entry(kPlayerPoseWhole, 0), (E3{-2048, -1, 5}));
  EXPECT_EQ(entry(kPlayerPoseWhole, 3), (E3{103, 203, 303}));
  EXPECT_EQ(entry(kPlayerPoseWhole, 4), (E3{104, 0, 0}));
  EXPECT_EQ(entry(kPlayerPoseWhole, 5), (E3{0, 205, 305}));
  EXPECT_EQ(entry(kPlayerPoseWhole, 8), (E3{0, 208, 308}));
  EXPECT_EQ(entry(kPlayerPoseWhole, 14), (E3{114, 0, 0}));
  EXPECT_EQ(entry(kPlayerPoseWhole, 15), (E3{115, 215, 315}));
  EXPECT_EQ(scratch<u16>(kPlayerPoseWhole + 8 * 7 + 6), 0x7777u) << "below the packed copy";
  EXPECT_EQ(entry(kPlayerPoseUpper, 0), (E3{2048, 4095, 5})) << "the upper-body root is not signed";
  EXPECT_EQ(entry(kPlayerPoseUpper, 7), (E3{1007, 0, 0}));
  EXPECT_EQ(entry(kPlayerPoseUpper, 8), (E3{0, 2008, 3008}));
}

// The skeleton by mix mode: the whole-body angles are all 0; the upper-body
// pose turns the torso a quarter about y, arm A's first joint about x and arm
// B's about z. Arms hang 80 forward of joint 0.
class PlayerSkeletonBuild : public PlayerAnim {
 protected:
  void SetUp() override {
    PlayerAnim::SetUp();
    clip(0x800D9D00, 0x800DD604, {KitFrame{0, 9}}, {compact_pose({{8, 0, 0}}, 16)});
    clip(0x800D9D04, 0x800DD608, {KitFrame{0, 9}},
         {compact_pose({{0, 0, 0}, {0, 1024, 0}, {0, 0, 0}, {1024, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1024}}, 9)});
    std::vector<E3> s(15, E3{0, 0, 0});
    s[2] = s[5] = {0, 0, 80};
    s[9] = {0, 40, 0};
    skeleton(s);
    p().pos[0] = 800;
    p().pos[1] = -160;
    p().pos[2] = 1600;
    Actor_anim_select(P, 0, 1, 0);
  }
  M3 joint(u32 j) { return rot(p().joints[j]); }
  E3 at(u32 j) { return {p().joint_pos[j][0], p().joint_pos[j][1], p().joint_pos[j][2]}; }
};

TEST_F(PlayerSkeletonBuild, MixModesChooseTheLayerOfTorsoAndArms) {
  struct Case {
    i16 mode;
    M3 torso, arm_a, arm_b;
    E3 arm_a_at;
  } cases[] = {
      {0, kI, kI, kI, {801, -160, 1610}},         {1, kYaw, kYawX, kYaw, {811, -160, 1600}},
      {2, kYaw, kYaw, kYawZ, {811, -160, 1600}},  {3, kYaw, kYawX, kYawZ, {811, -160, 1600}},
      {7, kI, kI, kI, {801, -160, 1610}},
  };
  for (const Case& c : cases) {
    Actor_anim_step_secondary(P, c.mode);
    EXPECT_EQ(p().mix_mode, c.mode);
    Actor_anim_start(P, 0, 0);
    const std::string m = "mode " + std::to_string(c.mode);
    EXPECT_EQ(rot(p().root), kI) << m;
    EXPECT_EQ(p().root.t[0], 800) << m;
    EXPECT_EQ(joint(0), c.torso) << m;
    EXPECT_EQ(joint(1), c.torso) << m << ": the spine follows the torso";
    EXPECT_EQ(joint(2), c.arm_a) << m;
    EXPECT_EQ(joint(5), c.arm_b) << m;
    EXPECT_EQ(joint(8), kI) << m << ": the legs always follow the whole-body layer";
    EXPECT_EQ(joint(12), kI) << m;
    // Positions: the record plus an eighth of the offset from it, rounded.
    EXPECT_EQ(at(0), (E3{801, -160, 1600})) << m;
    EXPECT_EQ(at(2), c.arm_a_at) << m;
    EXPECT_EQ(at(9), (E3{801, -155, 1600})) << m << ": the leg hangs from the first joint 0";
  }
}

TEST_F(PlayerSkeletonBuild, TurnSpeedModelScaleAndBodyYawOffset) {
  p().turn_speed = 1024;  // 5 x 1024 wraps to a quarter turn
  ps1_w32(kPlayerModelScaleAddr, 2048);
  p().angle[1] = 1500;
  p().body_yaw_offset = 1500 - 1024;
  Actor_anim_start(P, 0, 0);
  EXPECT_EQ(rot(p().root), kYaw) << "yaw less the body offset";
  EXPECT_EQ(joint(0), (M3{{{0, 0, K / 2}, {0, K / 2, 0}, {-K / 2, 0, 0}}})) << "stored at the model scale";
  EXPECT_EQ(rot(scratch<GteMatrix>(kPoseWorkMatrixAddr)), kYaw) << "the work matrix stays unscaled";
  // Joint 1 turned by the spine: yaw then another quarter about y.
  EXPECT_EQ(joint(1), (M3{{{-K / 2, 0, 0}, {0, K / 2, 0}, {0, 0, -K / 2}}}));
  EXPECT_EQ(ps1_r32(kPoseStackPointerAddr), kPoseStackBase) << "the stack is balanced";
}

TEST_F(PlayerSkeletonBuild, LayersStepTheirOwnClips) {
  Actor_anim_start(P, 0, 0);
  for (u32 i = 0; i < 3; ++i) Actor_anim_step_primary(P);
  Actor_anim_step_secondary(P, 2);
  EXPECT_EQ(ps1_r8(P + 0xA5), 6u);
  EXPECT_EQ(p().upper_word[1], 8u);
}

// The scripted pose holds the player at its saved place while scene clips run.
TEST_F(PlayerAnim, ScriptedPoseHoldsThePlayerAndPlaysQueuedClips) {
  ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
  Hit_queues_reset();
  p().flags = 3;
  p().mode = 3;
  p().pos[0] = 10;
  p().pos_fx[0] = 10 << 16;
  p().angle[1] = 300;
  ps1_w8(P + 0xAC, 40);
  kit_words(P + 0xA4, {0x00801105});  // keyframe 5, cue bit 7
  ps1_w8(P + 0x174, 0x20);
  ps1_w8(P + 0x175, 0x03);
  Actor_step_scripted_pose(P);
  EXPECT_EQ(p().state, 2);
  EXPECT_EQ(p().control_flags, 0x40);
  EXPECT_EQ(p().upper_clip, 40);
  EXPECT_EQ(p().upper_word[0], 5);
  EXPECT_EQ(ps1_r8(P + 0x174), 0u);
  EXPECT_EQ(ps1_r8(P + 0x175), 0x02u);
  EXPECT_EQ(p().scripted_clip, 0xFF);
  EXPECT_EQ(ps1_r32(kSoundCommandWritePtr), kSoundCommandQueueAddr + 20) << "the cue's step sound";
  EXPECT_EQ(ps1_r16(kSoundCommandQueueAddr + 2), 144u);
  EXPECT_EQ(ps1_r32(kHitTargetListAddr), P) << "offered as a hit target";
  // Moved and turned by anything else: put back, and the move is the previous position.
  p().pos[0] = 99;
  p().pos_fx[0] = 99 << 16;
  p().angle[1] = 0;
  p().control_flags = 0x4F;
  ps1_w8(P + 0xA6, 0);
  p().scripted_clip = 40;  // the running clip: not restarted while it loops
  Actor_step_scripted_pose(P);
  EXPECT_EQ(p().pos[0], 10);
  EXPECT_EQ(p().pos_fx[0], 10 << 16);
  EXPECT_EQ(p().angle[1], 300);
  EXPECT_EQ(p().prev_pos[0], 99);
  EXPECT_EQ(p().control_flags, 0x47);
  EXPECT_EQ(p().scripted_clip, 40);
  // Once it ends (control 0xFF) it is played again from frame 0, forced.
  ps1_w8(P + 0xA7, 0xFF);
  Actor_step_scripted_pose(P);
  EXPECT_EQ(p().scripted_clip, 0xFF);
  EXPECT_EQ(ps1_r8(P + 0xAD), 0xFF);
  EXPECT_EQ(ps1_r8(P + 0xA4), 0);
  // A script hands the player back with state 3.
  p().state = 3;
  Actor_step_scripted_pose(P);
  EXPECT_EQ(ps1_r32(P + 8), 1u);
  EXPECT_EQ(p().control_flags, 8);
  EXPECT_EQ(ps1_r8(P + 0x175) & 1, 1);
}

TEST_F(PlayerAnim, FaceCellsShiftTheUvWordsFromTheBaseCopies) {
  // Descriptor A: one triangle entry and one quad entry; B: one triangle.
  const Ps1Address tris = 0x80171000, quads = tris + 68, tris_b = 0x80172000;
  kit_words(kFaceCellsA, {0x0101, tris, quads});
  kit_words(kFaceCellsB, {0x0001, tris_b, 0});
  for (u32 w = 0; w < 68 / 4; ++w) ps1_w32(tris + 152 + 4 * w, 0x1000 + w);  // base copies after both entries
  for (u32 w = 0; w < 84 / 4; ++w) ps1_w32(quads + 152 + 4 * w, 0x2000 + w);
  for (u32 w = 0; w < 68 / 4; ++w) ps1_w32(tris_b + 68 + 4 * w, 0x3000 + w);
  Actor_texture_select_cells(P, 7, 0);
  EXPECT_EQ(ps1_r32(tris + 0x0C), 0x1003u + 0x332A);
  EXPECT_EQ(ps1_r32(tris + 0x3C), 0x100Fu + 0x332A);
  EXPECT_EQ(ps1_r32(tris + 0x10), 0u) << "only the uv words";
  EXPECT_EQ(ps1_r32(quads + 0x4C), 0x2013u + 0x332A);
  EXPECT_EQ(ps1_r32(quads + 0x24), 0x2009u + 0x332A);
  EXPECT_EQ(ps1_r32(tris_b + 0x14), 0x3005u) << "cell 0: offset 0";
  Actor_texture_select_cells(P, 13, 0);  // row 2, column 1
  EXPECT_EQ(ps1_r32(tris + 0x0C), 0x1003u + (102u << 8 | 42u)) << "from the base again, not added up";
}

}  // namespace
