// Animation data for jointed records, laid out as stage data lays it: a clip
// table of 8-byte frames, a pose table of packed keyframes by clip, the joint
// offset vectors and the joint table, bound to a record as the model lookup
// binds it.
#pragma once
#include <array>
#include <vector>

#include "tests/game/kit/actor_kit.h"

inline constexpr Ps1Address kKitAnimData = 0x80180000;  // below the area model table

struct KitFrame {
  u8 keyframe = 0, hold = 1, cue = 0, control = 0;
};
// 75 12-bit values (entry j: values 3j..3j+2) packed into the keyframe stream.
using KitPoseValues = std::array<u16, 75>;
inline std::array<u8, 128> kit_pack_pose(const KitPoseValues& v) {
  std::array<u8, 128> out{};
  for (u32 k = 0; k < v.size(); ++k)
    for (u32 b = 0; b < 12; ++b)
      if ((v[k] >> b) & 1) out[(12 * k + b) / 8] |= static_cast<u8>(1u << ((12 * k + b) % 8));
  return out;
}
// A pose whose entry j holds angles[j] (entry 0 the root offset, stored as 12 bits).
inline std::array<u8, 128> kit_pose(const std::vector<std::array<i16, 3>>& entries) {
  KitPoseValues v{};
  for (u32 j = 0; j < entries.size(); ++j)
    for (u32 i = 0; i < 3; ++i) v[3 * j + i] = static_cast<u16>(entries[j][i]) & 0xFFF;
  return kit_pack_pose(v);
}
struct KitClip {
  std::vector<KitFrame> frames;
  std::vector<std::array<u8, 128>> poses;  // by keyframe index
};
// Joint j: its renderer section, parent joint and offset index (joint 0's parent and offset are not read).
struct KitBone {
  u8 section = 0, parent = 0, offset = 0;
};

// A jointed model's data as a model entry row names it: the model (the
// model set: joint table at +16, near, middle and far meshes at +0x70), the
// animation data (offset-vector pointer, then the pose table by clip) and the
// clip table.
struct KitAnimData {
  Ps1Address model, anim, clips, end;
};
inline KitAnimData kit_anim_data(const std::vector<KitClip>& clips, const std::vector<KitBone>& bones,
                                 const std::vector<std::array<i16, 3>>& offsets, Ps1Address at = kKitAnimData,
                                 std::array<u32, 3> meshes = {0, 0, 0}) {
  KitAnimData d{at, at + 124, 0, 0};
  for (u32 i = 0; i < 3; ++i) ps1_w32(d.model + 0x70 + 4 * i, meshes[i]);
  for (u32 j = 0; j < bones.size(); ++j) {
    ps1_w8(d.model + 16 + 4 * j, bones[j].section);
    if (j > 0) {
      ps1_w8(d.model + 17 + 4 * j, bones[j].parent);
      ps1_w8(d.model + 18 + 4 * j, bones[j].offset);
    }
  }
  ps1_w8(d.model + 17, static_cast<u8>(bones.size()));
  const Ps1Address pose_table = d.anim + 4;
  d.clips = pose_table + 4 * clips.size();
  Ps1Address next = d.clips + 4 * clips.size();
  ps1_w32(d.anim, next);
  for (u32 i = 0; i < offsets.size(); ++i)
    for (u32 a = 0; a < 3; ++a) ps1_w16(next + 8 * i + 2 * a, static_cast<u16>(offsets[i][a]));
  next += 8 * offsets.size();
  for (u32 c = 0; c < clips.size(); ++c) {
    ps1_w32(d.clips + 4 * c, next);
    for (const KitFrame& f : clips[c].frames) {
      kit_words(next, {f.keyframe | f.hold << 8 | f.cue << 16 | static_cast<u32>(f.control) << 24, 0});
      next += 8;
    }
    ps1_w32(pose_table + 4 * c, next);
    const Ps1Address list = next;
    next += 4 * clips[c].poses.size();
    for (u32 k = 0; k < clips[c].poses.size(); ++k) {
      ps1_w32(list + 4 * k, next);
      kit_bytes(next, clips[c].poses[k].data(), 128);
      next += 128;
    }
  }
  d.end = next;
  return d;
}

// The same data bound to a record as the model lookup binds it (+0x88, +0x90,
// +0x9C, +0xA0 and the joint table +0xF8).
inline KitAnimData kit_anim(Ps1Address rec, const std::vector<KitClip>& clips, const std::vector<KitBone>& bones,
                            const std::vector<std::array<i16, 3>>& offsets, Ps1Address at = kKitAnimData,
                            std::array<u32, 3> meshes = {0, 0, 0}) {
  const KitAnimData d = kit_anim_data(clips, bones, offsets, at, meshes);
  ps1_w32(rec + 0x88, d.model);
  ps1_w32(rec + 0x90, d.clips);
  ps1_w32(rec + 0x9C, ps1_r32(d.anim));
  ps1_w32(rec + 0xA0, d.anim + 4);
  for (u32 i = 0; i < 24; ++i) ps1_w32(rec + 0xF8 + 4 * i, ps1_r32(d.model + 16 + 4 * i));
  return d;
}

// A model entry table at `table`: rows of class, kind, variant and data.
struct KitModelRow {
  u8 cls, kind, variant;
  KitAnimData data;
};
inline void kit_model_table(Ps1Address table, const std::vector<KitModelRow>& rows) {
  ps1_w32(table, static_cast<u32>(rows.size()));
  for (u32 i = 0; i < rows.size(); ++i) {
    const KitModelRow& r = rows[i];
    kit_words(table + 4 + 16 * i, {r.cls | r.kind << 8 | static_cast<u32>(r.variant) << 16, r.data.model,
                                   r.data.anim, r.data.clips});
  }
}

// Every clip of a player-type record's banks (0-127): `frames` frames whose
// keyframe is the frame number, a footfall cue on frame 2, the contact cue on
// frame 3 and the last-frame mark on the last; zero poses and a zero skeleton
// laid out from `at` (about 0x300 bytes).
inline void kit_player_clips(Ps1Address record, Ps1Address at, u32 frames = 12) {
  const Ps1Address pose = at + 0x100, list = at + 0x200, skeleton = at + 0x280;
  for (u32 i = 0; i < frames; ++i) {
    const u32 cue = i == 2 ? 0x80 : i == 3 ? 1 : 0;
    kit_words(at + 8 * i, {i | 1u << 8 | cue << 16 | (i == frames - 1 ? 0xFFu << 24 : 0u), 0});
    ps1_w32(list + 4 * i, pose);
  }
  const auto packed = kit_pack_pose({});
  kit_bytes(pose, packed.data(), packed.size());
  for (u32 n = 0; n < 128; ++n) {
    ps1_w32(player_clip_word(record, n), at);
    ps1_w32(player_pose_list_word(record, n), list);
  }
  ps1_w32(kPlayerSkeletonAddr, skeleton);
  ps1_w32(kPlayerModelScaleAddr, 4096);
}
