/*
 * Plays the player's clips on two layers, whole body and upper body, and turns their current
 * frames into joint matrices and positions. A clip number picks a bank word, the frame's first
 * byte picks a packed pose from that clip's list, and both poses are unpacked into the scratchpad
 * for the skeleton walk. Starting or stepping the whole-body layer decodes and builds at once, so
 * upper-layer changes must come first to show in the same build. The scripted pose pins saved
 * record fields while scenes swap clips, and face cells change by shifting texture coordinates.
 */
#include "game/actors/player_anim.h"

#include <cstring>
#include <initializer_list>

#include "game/actors/animation.h"
#include "game/actors/contacts.h"
#include "game/core/sound_driver.h"
#include "game/render/render_work.h"

namespace {

u32 word_at(Ps1Address table, u32 index) { return rec_load<u32>(stage_bytes(table + 4 * index, 4), 0); }

// Stored axes of each pose entry (bit 0 x, bit 1 y, bit 2 z); the others are written 0.
constexpr u8 kStoredAxes[kPlayerPoseWholeEntries] = {7, 7, 7, 7, 1, 6, 7, 1, 6, 7, 7, 1, 7, 7, 1, 7};

// The packed values form one unbroken run: k moves on only for a stored axis, so entry 4 (mask 1)
// uses one value and entry 5 (mask 6) the next two. All 16 entries take 38 values, the first 9
// take 21; changing a mask shifts the values of the entries after it.
void unpack(const u8* packed, Ps1Address out, u32 entries) {
  u32 k = 0;
  for (u32 j = 0; j < entries; ++j) {
    i16* e = &scratch<i16>(out + 8 * j);
    for (u32 a = 0; a < 3; ++a) e[a] = (kStoredAxes[j] >> a) & 1 ? static_cast<i16>(packed12(packed, k++)) : 0;
  }
}

const i16* entry(Ps1Address pose, u32 j) { return &scratch<i16>(pose + 8 * j); }

// Frame records are 8 bytes apart, so frame 3 lies 24 bytes past the clip's start. The record's
// first four bytes become the layer's working word.
void layer_start(Ps1Address record, u32 clip, u32 frame, u32& start, u32& current, u8 word[4]) {
  start = ps1_r32(player_clip_word(record, clip));
  current = start + 8 * frame;
  std::memcpy(word, anim_frame_bytes(current), 4);
}

// One joint: offset turned by the work matrix, then the joint's own turn.
void bone(PlayerRecord& p, u32 j, const i16 angles[3], const i16 offset[3]) {
  GteMatrix& w = scratch<GteMatrix>(kPoseWorkMatrixAddr);
  const u32 s = scratch<u8>(kPoseScaleShiftAddr);
  const GteVectorShort o{c_s16(c_sll(offset[0], s)), c_s16(c_sll(offset[1], s)), c_s16(c_sll(offset[2], s)), 0};
  GteVectorLong v{};
  // The offset is turned by the parent's rotation, so this has to come before the joint's own turn
  // is multiplied into the work matrix.
  ApplyMatrix(&w, &o, &v);
  const GteVectorShort a{angles[0], angles[1], angles[2], 0};
  GteMatrix turn;
  RotMatrix(&a, &turn);
  MulMatrix(&w, &turn);
  w.t[0] = c_add(w.t[0], v.vx);
  w.t[1] = c_add(w.t[1], v.vy);
  w.t[2] = c_add(w.t[2], v.vz);
  for (u32 i = 0; i < 3; ++i) {
    const i32 ps = c_s16(c_sll(p.pos[i], s));
    // Only the distance from the player is divided by 8, with rounding; the position keeps its
    // full size. With ps = 100 and w.t = 120, (120 + 700 + 4) >> 3 = 103, which is 100 plus 20 / 8
    // rounded up.
    p.joint_pos[j][i] = c_s16(c_sra(c_add(c_add(w.t[i], c_mul(7, ps)), 4), 3));
  }
  // The scale goes on the stored copy only; in the work matrix it would compound from joint to
  // joint.
  p.joints[j] = w;
  const i32 k = c_sll(static_cast<i32>(ps1_r32(kPlayerModelScaleAddr)), s);
  const GteVectorLong f{k, k, k, 0};
  ScaleMatrix(&p.joints[j], &f);
}

// The subtraction is unsigned, so an address below the scratchpad wraps to a huge value and fails
// the one compare.
bool mapped(Ps1Address a) { return ps1_is_ram_segment(a) || a - PS1_SCRATCH_BASE < PS1_SCRATCH_SIZE; }

// The packed pose of a layer's clip at its frame's keyframe. A clip the
// banks lack stops the game as the bad read would, naming the clip.
Ps1Address layer_pose(Ps1Address record, u32 clip, Ps1Address frame, const char* layer, u32 bytes) {
  const Ps1Address word = player_pose_list_word(record, clip), list = ps1_r32(word);
  const u32 key = anim_frame_bytes(frame)[0];
  if (!mapped(list + 4 * key))
    ps1_fatal("player clip %u (%s layer): no pose list for keyframe %u (clip bank word 0x%08X holds 0x%08X)", clip, layer,
              key, word, list);
  const Ps1Address pose = word_at(list, key);
  if (!mapped(pose))
    ps1_fatal("player clip %u (%s layer): keyframe %u has no pose (%u bytes wanted; pose list 0x%08X holds 0x%08X)",
              clip, layer, key, bytes, list + 4 * key, pose);
  return pose;
}

const i16* skeleton(u32 i) { return reinterpret_cast<const i16*>(stage_bytes(ps1_r32(kPlayerSkeletonAddr) + 8 * i, 6)); }

}  // namespace

// The bank follows the weapons held at the time of the call, so one clip number can lead to
// different data after a weapon change. The offset here uses the full clip number: clip 70 is 280
// bytes past its bank's constant.
Ps1Address player_clip_word(Ps1Address record, u32 n) {
  const PlayerRecord& p = ps1_rec<PlayerRecord>(record);
  n &= 0xFF;
  if (n < 64) return kPlayerClipsBase + 4 * n;
  if (n < 96) return (p.special_weapon != 0 ? kPlayerClipsSpecialArmed : kPlayerClipsSpecial) + 4 * n;
  if (n < 128) return (p.normal_weapon != 0 ? kPlayerClipsNormalArmed : kPlayerClipsNormal) + 4 * n;
  return kPlayerClipsScene + 4 * n;
}

// Must choose banks by the same ranges and weapon tests as player_clip_word, or frames would index
// another clip's poses. Here the offset counts from the bank's first clip: clip 70 is 4 * 6 = 24
// bytes in.
Ps1Address player_pose_list_word(Ps1Address record, u32 n) {
  const PlayerRecord& p = ps1_rec<PlayerRecord>(record);
  n &= 0xFF;
  if (n < 64) return kPlayerPosesBase + 4 * n;
  if (n < 96) return (p.special_weapon != 0 ? kPlayerPosesSpecialArmed : kPlayerPosesSpecial) + 4 * (n - 64);
  if (n < 128) return (p.normal_weapon != 0 ? kPlayerPosesNormalArmed : kPlayerPosesNormal) + 4 * (n - 96);
  return kPlayerPosesScene + 4 * (n - 128);
}

// Records only the clip number and keyframe; no frame pointer moves and no pose is built here.
// Unforced, a request for the clip already in prev_clip is dropped, so repeating it does not
// restart the clip.
void Actor_anim_request(Ps1Address record, i32 clip, i32 frame, i32 force) {
  AnimState& a = anim_state(record);
  const u8 n = c_u8(clip);
  if (force != 0) {
    a.prev_clip = 0xFF;
    a.clip = n;
    a.keyframe = c_u8(frame);
    return;
  }
  if (n == a.prev_clip) return;
  // Walking and running keep in step: the new clip starts where the old one is.
  const i32 k = a.keyframe;
  if (n == 1 && a.prev_clip == 12) {
    // Two keyframes of clip 12 match one of clip 1, four keyframes apart: 10 becomes 3, and 2
    // wraps to 15. The caller's frame is ignored.
    frame = k >= 4 ? (k - 4) >> 1 : (k + 28) >> 1;
  } else if (n == 12 && a.prev_clip == 1) {
    // The inverse mapping, wrapped at 32: 3 becomes 10, and 15 gives 34, which wraps to 2.
    frame = 2 * k + 4;
    if (frame > 31) frame = 2 * k - 28;
  }
  a.clip = n;
  a.keyframe = c_u8(frame);
}
PC_R4_FN(Actor_anim_request, PLACEHOLDER)

void Actor_anim_start(Ps1Address record, i32 clip, i32 frame) {
  AnimState& a = anim_state(record);
  layer_start(record, c_u8(clip), c_u8(frame), a.clip_start, a.frame, &a.keyframe);
  // Has to be set before the decode, which finds the pose list through a.clip.
  a.clip = c_u8(clip);
  Actor_anim_decode_frames(record);
  Actor_pose_build(record);
}
PC_R4_FN(Actor_anim_start, PLACEHOLDER)

void Actor_anim_step_primary(Ps1Address record) {
  AnimState& a = anim_state(record);
  anim_layer_step(a.clip_start, a.frame, &a.keyframe);
  Actor_anim_decode_frames(record);
  Actor_pose_build(record);
}
PC_R4_FN(Actor_anim_step_primary, PLACEHOLDER)

void Actor_anim_select(Ps1Address record, i32, i32 clip, i32 frame) {
  PlayerRecord& p = ps1_rec<PlayerRecord>(record);
  // Nothing is decoded here; the new upper clip shows at the next whole-body start or step.
  layer_start(record, c_u8(clip), c_u8(frame), p.upper_clip_start, p.upper_frame, p.upper_word);
  p.upper_clip = c_u8(clip);
}
PC_R4_FN(Actor_anim_select, PLACEHOLDER)

void Actor_anim_step_secondary(Ps1Address record, i32 mix_mode) {
  PlayerRecord& p = ps1_rec<PlayerRecord>(record);
  p.mix_mode = c_s16(mix_mode);
  anim_layer_step(p.upper_clip_start, p.upper_frame, p.upper_word);
}
PC_R4_FN(Actor_anim_step_secondary, PLACEHOLDER)

void Actor_anim_decode_frames(Ps1Address record) {
  const PlayerRecord& p = ps1_rec<PlayerRecord>(record);
  const AnimState& a = anim_state(record);
  const Ps1Address whole = layer_pose(record, a.clip, a.frame, "whole-body", sizeof(u8[72]));
  // Read whatever the mix mode is, so the upper layer must hold a valid clip and frame even when
  // the build ignores it.
  const Ps1Address upper = layer_pose(record, p.upper_clip, p.upper_frame, "upper-body", sizeof(u8[48]));
  u8 w[72], u[48];
  std::memcpy(w, stage_bytes(whole, sizeof w), sizeof w);
  std::memcpy(u, stage_bytes(upper, sizeof u), sizeof u);
  std::memcpy(&scratch<u8>(kPlayerPoseWholeCopy), w, sizeof w);
  std::memcpy(&scratch<u8>(kPlayerPoseUpperCopy), u, sizeof u);
  // Each packed byte is read before the outputs, which overlap both copies, reach it.
  unpack(w, kPlayerPoseWhole, kPlayerPoseWholeEntries);
  unpack(u, kPlayerPoseUpper, kPlayerPoseUpperEntries);
  i16* root = &scratch<i16>(kPlayerPoseWhole);
  // Entry 0 is an offset, not an angle, so it needs its sign: 0xFFF becomes -1. Angles can stay
  // unsigned because a full turn is 4096.
  for (u32 i = 0; i < 3; ++i) root[i] = sign12(static_cast<u16>(root[i]));
}
PC_R4_FN(Actor_anim_decode_frames, PLACEHOLDER)

void Actor_bone_pose_build(Ps1Address record, i32 joint, Ps1Address angles, Ps1Address offset) {
  // The work matrix must already hold the parent joint's transform; it is left holding this
  // joint's.
  i16 a[3], o[3];
  std::memcpy(a, ps1_ptr<i16>(angles), 6);
  std::memcpy(o, ps1_ptr<i16>(offset), 6);
  bone(ps1_rec<PlayerRecord>(record), static_cast<u32>(joint), a, o);
}
PC_R4_FN(Actor_bone_pose_build, PLACEHOLDER)

void Actor_pose_build(Ps1Address record) {
  PlayerRecord& p = ps1_rec<PlayerRecord>(record);
  const u32 s = scratch<u8>(kPoseScaleShiftAddr);
  Actor_pose_stack_reset();
  GteMatrix& w = scratch<GteMatrix>(kPoseWorkMatrixAddr);
  for (u32 i = 0; i < 3; ++i) w.t[i] = c_sll(p.pos[i], s);
  const GteVectorShort yaw{0, c_s16(p.angle[1] - p.body_yaw_offset), 0, 0};
  RotMatrix(&yaw, &w);
  p.root = w;
  auto push = [] { Actor_pose_stack_push(kPoseWorkMatrixAddr); };
  auto pop = [] { Actor_pose_stack_pop(kPoseWorkMatrixAddr); };
  auto P = [](u32 j) { return entry(kPlayerPoseWhole, j); };
  push();
  // Joint 0 is built twice. This pass uses the whole-body angles as parent for joints 8 to 14, so
  // the legs ignore the upper layer; the later pass overwrites the stored joint with the torso's
  // choice.
  bone(p, 0, P(1), P(0));
  bone(p, 8, P(9), skeleton(8));
  // Keeps joint 8's transform so that the chains 9-11 and 12-14 both start from it.
  push();
  for (u32 j = 9; j <= 11; ++j) bone(p, j, P(j + 1), skeleton(j));
  pop();
  for (u32 j = 12; j <= 14; ++j) bone(p, j, P(j + 1), skeleton(j));
  pop();
  // The torso and the arms from either layer.
  const i16 mode = p.mix_mode;
  // Mode 1 takes the torso and joints 2-4 from the upper layer, mode 2 the torso and joints 5-7,
  // mode 3 all of these, and other values none.
  const Ps1Address torso = mode >= 1 && mode <= 3 ? kPlayerPoseUpper : kPlayerPoseWhole;
  const Ps1Address arm_a = mode == 1 || mode == 3 ? kPlayerPoseUpper : kPlayerPoseWhole;
  const Ps1Address arm_b = mode == 2 || mode == 3 ? kPlayerPoseUpper : kPlayerPoseWhole;
  bone(p, 0, entry(torso, 1), P(0));
  push();
  const i16* t2 = entry(torso, 2);
  // The extra yaw from turning reaches joint 1 alone, since the pop below discards it before the
  // arms.
  const i16 spine[3] = {t2[0], c_s16(t2[1] + 5 * p.turn_speed), t2[2]};
  bone(p, 1, spine, skeleton(1));
  pop();
  push();
  for (u32 j = 2; j <= 4; ++j) bone(p, j, entry(arm_a, j + 1), skeleton(j));
  pop();
  push();
  for (u32 j = 5; j <= 7; ++j) bone(p, j, entry(arm_b, j + 1), skeleton(j));
  pop();
}
PC_R4_FN(Actor_pose_build, PLACEHOLDER)

void Actor_step_scripted_pose(Ps1Address record) {
  PlayerRecord& p = ps1_rec<PlayerRecord>(record);
  AnimState& a = anim_state(record);
  u8* r = ps1_ptr<u8>(record);
  if (p.state <= 2) {
    if (p.state == 0) {
      // Saves the fields that later frames write back. State 1 skips this step and relies on a
      // save already being there.
      std::memcpy(r + 0x438, r + 0x14, 8);
      std::memcpy(r + 0x428, r + 0x1C, 16);
      std::memcpy(r + 0x440, r + 0x54, 8);
      p.scripted_clip = 0xFF;
    }
    u8 control;
    if (p.state <= 1) {
      r[0x175] &= static_cast<u8>(~1u);
      r[0x174] = 0;
      r[0x177] = 0;
      p.upper_clip = a.clip;
      std::memcpy(p.upper_word, &a.keyframe, 4);
      p.state = 2;
      control = 0x40;
    } else {
      control = static_cast<u8>(p.control_flags & ~8u);
    }
    // The live values must be copied aside before the saved ones overwrite them; this undoes any
    // movement since the last call.
    std::memcpy(r + 0x5C, r + 0x54, 8);
    std::memcpy(r + 0x2C, r + 0x14, 8);
    std::memcpy(r + 0x34, r + 0x1C, 16);
    std::memcpy(r + 0x14, r + 0x438, 8);
    std::memcpy(r + 0x1C, r + 0x428, 16);
    std::memcpy(r + 0x54, r + 0x440, 8);
    a.prev_clip = a.clip;
    p.control_flags = control;
    const u8 q = p.scripted_clip;
    // A different clip starts at once, while a repeat of the current one waits until the control
    // byte reads 0xFF.
    if (q != 0xFF && (q != a.clip || a.control == 0xFF)) {
      Actor_anim_request(record, q, 0, 1);
      p.scripted_clip = 0xFF;
    }
    if (a.cue & 0x80) Sound_queue_command(kScriptedStepSound, 0, 0);
  } else if (p.state == 3) {
    // Release: sets again the bit that the setup cleared.
    r[0x175] |= 1;
    ps1_w32(record + 8, 1);
    p.control_flags = 8;
  }
  Hit_queue_target(record);
}
PC_R4_FN(Actor_step_scripted_pose, PLACEHOLDER)

void Actor_texture_select_cells(Ps1Address, i32 a, i32 b) {
  auto offset = [](i32 n) {
    // Cells are 42 by 51 texels, six to a row, with u in the low byte and v in the next. Cell 8 is
    // row 1, column 2: 51 << 8 | 84.
    const u32 u = static_cast<u32>(n);
    return ((u / 6) * 51) << 8 | (u % 6) * 42;
  };
  Actor_texture_apply_uv_offset(kFaceCellsA, offset(a));
  Actor_texture_apply_uv_offset(kFaceCellsB, offset(b));
}
PC_R4_FN(Actor_texture_select_cells, PLACEHOLDER)

void Actor_texture_apply_uv_offset(Ps1Address descriptor, u32 offset) {
  const FaceCellDescriptor& d = ps1_rec<FaceCellDescriptor>(descriptor);
  // A second set of the records lies this many bytes after the live ones, 220 for two triangles
  // and one quad. Reading from it keeps repeated calls from adding up their offsets.
  const u32 base = 68u * d.tri_count + 84u * d.quad_count;
  auto shift = [&](Ps1Address e, std::initializer_list<u32> words) {
    for (u32 w : words) ps1_w32(e + w, ps1_r32(e + base + w) + offset);
  };
  for (u32 t = 0; t < d.tri_count; ++t) shift(d.tris + 68 * t, {0x0C, 0x14, 0x1C, 0x2C, 0x34, 0x3C});
  for (u32 q = 0; q < d.quad_count; ++q) shift(d.quads + 84 * q, {0x0C, 0x14, 0x1C, 0x24, 0x34, 0x3C, 0x44, 0x4C});
}
PC_R4_FN(Actor_texture_apply_uv_offset, PLACEHOLDER)
