#include "game/actors/animation.h"

#include <cstring>

#include "game/render/render_work.h"

namespace {

// The lookup class of a record: its id's class, with the effect banks as one
// class and class-0x60 records of main-executable kinds using class-0x10 rows.
u32 lookup_class(const ObjectHeader& h) {
  if (h.id <= 0x1F) return h.id & 0x10u;
  const u32 c = h.id & 0xE0u;
  if (c == 0xA0) return 0x80;
  if (c == 0x60 && h.kind >= 0x80) return 0x10;
  return c;
}

bool is_big(Ps1Address record) { return (ps1_r8(record + 1) & 0xE0u) == 0x40; }

u32 word_at(Ps1Address table, u32 index) { return rec_load<u32>(stage_bytes(table + 4 * index, 4), 0); }

u8 scale_shift() { return scratch<u8>(kPoseScaleShiftAddr); }

i16* pose_entry(u32 j) { return &scratch<i16>(kUnpackedPoseAddr + 8 * j); }

void load_frame_word(u8 dst[4], Ps1Address frame) { std::memcpy(dst, anim_frame_bytes(frame), 4); }

void clip_start(Ps1Address record, i32 clip, i32 frame) {
  AnimState& a = anim_state(record);
  a.clip = c_u8(clip);
  a.clip_start = word_at(a.clips, c_u8(clip));
  a.frame = a.clip_start + 8u * static_cast<u32>(frame);
  load_frame_word(&a.keyframe, a.frame);
}

void clip_step(Ps1Address record) {
  AnimState& a = anim_state(record);
  anim_layer_step(a.clip_start, a.frame, &a.keyframe);
}

GteMatrix* joint_matrices(Ps1Address record, bool big) {
  return &ps1_rec<GteMatrix>(record + (big ? 0x240u : 0x1E8u));
}

[[noreturn]] void pose_refused(Ps1Address record, const char* why, u32 value) {
  const AnimState& a = anim_state(record);
  ps1_fatal("jointed record 0x%08X, clip %u keyframe %u: %s (%u)", record, a.clip, anim_frame_bytes(a.frame)[0], why, value);
}

void root_build(Ps1Address record, const GteVectorShort& angles, bool yxz) {
  GteMatrix root;
  pc_hook_pose_matrix_init(&root);
  if (yxz)
    RotMatrixYXZ(&angles, &root);
  else
    RotMatrix(&angles, &root);
  // The build reads its root from RAM; the record's own root field is where it ends up.
  ps1_rec<GteMatrix>(record + 0x160) = root;
  Actor_joint_pose_build(record, record + 0x160);
}

}  // namespace

const u8* anim_frame_bytes(Ps1Address frame) {
  const void* p = ps1_to_host_low(frame);
  ps1_check_span("clip frame", p, 4);
  return static_cast<const u8*>(p);
}

void anim_layer_step(u32& start, u32& frame, u8 word[4]) {
  word[1] = c_u8(word[1] - 1);
  if (word[1] != 0) return;
  const u8 k = anim_frame_bytes(frame)[3];
  if (k < 0x80) {
    frame += 8;
    load_frame_word(word, frame);
  } else if (k == 0xFF) {
    word[1] = anim_frame_bytes(frame)[1];
  } else {
    frame = start + 8u * (k & 0x7Fu);
    load_frame_word(word, frame);
  }
}

i32 Table_lookup_entry(Ps1Address record, Ps1Address table, Ps1Address variant) {
  ObjectHeader& h = ps1_rec<ObjectHeader>(record);
  const u32 cls = lookup_class(h);
  const u32 rows = word_at(table, 0);
  for (u32 i = 0; i < rows; ++i) {
    const Ps1Address at = table + 4 + 16 * i;
    stage_bytes(at, sizeof(ModelEntryRow));
    const ModelEntryRow row = ps1_load<ModelEntryRow>(at);
    if (row.cls != cls || row.kind != h.kind) continue;
    if (variant != 0 && row.variant != ps1_r8(variant)) continue;
    switch (cls) {
      case 0x10:
      case 0x60:
        ps1_w32(record + 0x88, row.model);
        break;
      case 0x20:
      case 0x40:
        std::memcpy(ps1_ptr<u8>(record + 0xF8), stage_bytes(row.model + 16, 96), 96);
        ps1_w32(record + 0x9C, word_at(row.anim, 0));
        ps1_w32(record + 0xA0, row.anim + 4);
        ps1_w32(record + 0x88, row.model);
        ps1_w32(record + 0x90, row.clips);
        break;
      case 0x80:
      case 0xE0:
        ps1_w32(record + 0x14, row.model);
        break;
      default:
        break;
    }
    return 1;
  }
  // The console stored to an address outside memory here; the translation's fatal error ends the run.
  ps1_w32(kModelLookupMissAddr, record);
  return 1;
}
PC_R4_FN(Table_lookup_entry, PLACEHOLDER)

i32 func_8002F9C4(Ps1Address record, Ps1Address variant) {
  return Table_lookup_entry(record, kStageModelEntryTableAddr, variant);
}
PC_R4_FN(func_8002F9C4, 0x8002F9C4)

i32 Table_lookup_entry_alt(Ps1Address record, Ps1Address variant) {
  return Table_lookup_entry(record, kAreaModelEntryTableAddr, variant);
}
PC_R4_FN(Table_lookup_entry_alt, PLACEHOLDER)

i32 Table_lookup_entry_support(Ps1Address record, Ps1Address variant) {
  return Table_lookup_entry(record, kSupportModelEntryTableAddr, variant);
}
PC_R4_FN(Table_lookup_entry_support, PLACEHOLDER)

void func_800322A8(Ps1Address record, i32 clip, i32 frame) {
  clip_start(record, clip, frame);
  Actor_anim_unpack_pose(record);
  Actor_pose_build_yaw(record);
}
PC_R4_FN(func_800322A8, 0x800322A8)

void func_80032488(Ps1Address record) {
  clip_step(record);
  Actor_anim_unpack_pose(record);
  Actor_pose_build_yaw(record);
}
PC_R4_FN(func_80032488, 0x80032488)

void Actor_anim_select_no_yaw_pose(Ps1Address record, i32 clip, i32 frame) {
  clip_start(record, clip, frame);
  Actor_anim_unpack_pose(record);
}
PC_R4_FN(Actor_anim_select_no_yaw_pose, PLACEHOLDER)

void Actor_anim_step_pose(Ps1Address record) {
  clip_step(record);
  Actor_anim_unpack_pose(record);
}
PC_R4_FN(Actor_anim_step_pose, PLACEHOLDER)

void Actor_anim_unpack_pose(Ps1Address record) {
  const AnimState& a = anim_state(record);
  const u32 keyframe = anim_frame_bytes(a.frame)[0];
  const Ps1Address packed = word_at(word_at(a.poses, a.clip), keyframe);
  u8 copy[kPackedPoseBytes];
  std::memcpy(copy, stage_bytes(packed, kPackedPoseBytes), kPackedPoseBytes);
  std::memcpy(&scratch<u8>(kPackedPoseCopyAddr), copy, kPackedPoseBytes);
  // Each packed byte is read before the output, which overlaps the copy, reaches it.
  for (u32 j = 0; j < kPoseEntries; ++j) {
    i16* e = pose_entry(j);
    for (u32 i = 0; i < 3; ++i) e[i] = static_cast<i16>(packed12(copy, 3 * j + i));
  }
  i16* root = pose_entry(0);
  for (u32 i = 0; i < 3; ++i) root[i] = sign12(static_cast<u16>(root[i]));
}
PC_R4_FN(Actor_anim_unpack_pose, PLACEHOLDER)

void pc_hook_pose_matrix_init(GteMatrix* m) { std::memset(m, 0, sizeof *m); }

void Actor_pose_build_yaw(Ps1Address record) {
  const GteVectorShort angles{0, ps1_load<i16>(record + 0x56), 0, 0};
  root_build(record, angles, false);
}
PC_R4_FN(Actor_pose_build_yaw, PLACEHOLDER)

void Actor_pose_build_yxz(Ps1Address record) {
  const GteVectorShort angles{ps1_load<i16>(record + 0x54), ps1_load<i16>(record + 0x56),
                              ps1_load<i16>(record + 0x58), 0};
  root_build(record, angles, true);
}
PC_R4_FN(Actor_pose_build_yxz, PLACEHOLDER)

void Actor_joint_pose_build(Ps1Address record, Ps1Address root_at) {
  const bool big = is_big(record);
  const u32 s = scale_shift();
  GteMatrix* m = joint_matrices(record, big);
  const u8* scales = ps1_ptr<u8>(record + (big ? 0x540u : 0x388u));
  const u8* table = ps1_ptr<u8>(record + 0xF8);
  GteMatrix& root = ps1_rec<GteMatrix>(record + 0x160);
  root = ps1_rec<GteMatrix>(root_at);
  const u32 n = table[1];
  // MENDED: the console built as many joints as the joint table named and took
  // any parent and offset index; more joints than the record holds wrote past
  // it, a parent past the joints read matrices beyond them, and an offset index
  // past the 24 joint angles read the scratchpad beyond the pose. Such pose
  // data is refused.
  const u32 most = big ? kBigActorJoints : kActorJoints;
  if (n > most) pose_refused(record, "more joints than the record holds", n);
  for (u32 j = 1; j < n; ++j) {
    if (table[4 * j + 1] >= 0x80) continue;
    if (table[4 * j + 1] >= n) pose_refused(record, "joint parent past the pose's joints", table[4 * j + 1]);
    if (table[4 * j + 2] + 1u >= kPoseEntries)
      pose_refused(record, "joint offset index past the pose's 24 angles", table[4 * j + 2]);
  }

  GteMatrix turn;
  auto angles = [](u32 e) { return reinterpret_cast<const GteVectorShort*>(pose_entry(e)); };
  RotMatrix(angles(1), &turn);
  MulMatrix0(&root, &turn, &m[0]);
  for (u32 j = 1; j < n; ++j) {
    const u32 p = table[4 * j + 1], d = table[4 * j + 2];
    if (p >= 0x80) continue;
    if (d != 0) {
      RotMatrix(angles(d + 1), &turn);
      MulMatrix0(&m[p], &turn, &m[j]);
    } else {
      std::memcpy(&m[j], &m[0], 20);
    }
  }

  const auto& rs = ps1_rec<ActorRecord>(record).scale;
  if (ps1_r8(record + 6) & 0x40) {
    for (u32 i = 0; i <= n; ++i) {
      const u8* b = scales + 4 * i;
      const GteVectorLong f{c_sra(c_sll(c_mul(rs[0], b[0]), s), 5), c_sra(c_sll(c_mul(rs[1], b[1]), s), 5),
                            c_sra(c_sll(c_mul(rs[2], b[2]), s), 5), 0};
      ScaleMatrix(i == 0 ? &root : &m[i - 1], &f);
    }
  } else {
    const GteVectorLong f{c_s16(c_sll(rs[0], s)), c_s16(c_sll(rs[1], s)), c_s16(c_sll(rs[2], s)), 0};
    ScaleMatrix(&root, &f);
    for (u32 i = 0; i < n; ++i) ScaleMatrix(&m[i], &f);
  }

  i16* e0 = pose_entry(0);
  for (u32 i = 0; i < 3; ++i) e0[i] = c_s16(c_sll(e0[i], 3));
  GteVectorLong v{};
  ApplyMatrix(&root, reinterpret_cast<const GteVectorShort*>(e0), &v);
  i16* pos = ps1_ptr<i16>(record + 0x180);
  const auto& rp = ps1_rec<ActorRecord>(record).pos;
  pos[0] = c_s16(c_add(v.vx, c_sll(rp[0], s)));
  pos[1] = c_s16(c_add(v.vy, c_sll(rp[1], s)));
  pos[2] = c_s16(c_add(v.vz, c_sll(rp[2], s)));
  const Ps1Address offsets = ps1_r32(record + 0x9C);
  for (u32 j = 1; j < n; ++j) {
    const u32 p = table[4 * j + 1], d = table[4 * j + 2];
    if (p >= 0x80) continue;
    i16* pj = pos + 4 * j;
    if (d == 0) {
      std::memcpy(pj, pos, 6);
      continue;
    }
    const u8* o = stage_bytes(offsets + 8 * d, 6);
    const GteVectorShort off{rec_load<i16>(o, 0), rec_load<i16>(o, 2), rec_load<i16>(o, 4), 0};
    ApplyMatrix(&m[p], &off, &v);
    const i16* pp = pos + 4 * p;
    pj[0] = c_s16(c_add(pp[0], v.vx));
    pj[1] = c_s16(c_add(pp[1], v.vy));
    pj[2] = c_s16(c_add(pp[2], v.vz));
  }
}
PC_R4_FN(Actor_joint_pose_build, PLACEHOLDER)

void Actor_reset_13_joint_scales(Ps1Address record) {
  u8* e = ps1_ptr<u8>(record + 0x388);
  for (u32 i = 0; i <= kActorJoints; ++i) std::memset(e + 4 * i, 32, 3);
  ps1_w8(record + 6, ps1_r8(record + 6) | 0x40);
}
PC_R4_FN(Actor_reset_13_joint_scales, PLACEHOLDER)

void Actor_reset_24_joint_scales(Ps1Address record) {
  u8* e = ps1_ptr<u8>(record + 0x540);
  for (u32 i = 0; i <= kBigActorJoints; ++i) std::memset(e + 4 * i, 32, 3);
  ps1_w8(record + 6, ps1_r8(record + 6) | 0x40);
}
PC_R4_FN(Actor_reset_24_joint_scales, PLACEHOLDER)

void Actor_pose_stack_reset() { ps1_w32(kPoseStackPointerAddr, kPoseStackBase); }
PC_R4_FN(Actor_pose_stack_reset, PLACEHOLDER)

void Actor_pose_stack_push(Ps1Address matrix) {
  const Ps1Address top = ps1_r32(kPoseStackPointerAddr) - 32;
  ps1_w32(kPoseStackPointerAddr, top);
  ps1_rec<GteMatrix>(top) = ps1_rec<GteMatrix>(matrix);
}
PC_R4_FN(Actor_pose_stack_push, PLACEHOLDER)

void Actor_pose_stack_pop(Ps1Address matrix) {
  const Ps1Address top = ps1_r32(kPoseStackPointerAddr);
  ps1_rec<GteMatrix>(matrix) = ps1_rec<GteMatrix>(top);
  ps1_w32(kPoseStackPointerAddr, top + 32);
}
PC_R4_FN(Actor_pose_stack_pop, PLACEHOLDER)

void Actor_pose_compose(Ps1Address parent, Ps1Address out, Ps1Address angles, Ps1Address offset) {
  GteMatrix& w = scratch<GteMatrix>(kPoseWorkMatrixAddr);
  w = ps1_rec<GteMatrix>(parent);
  GteVectorLong v{};
  ApplyMatrix(&w, &ps1_rec<GteVectorShort>(offset), &v);
  w.t[0] = c_add(w.t[0], v.vx);
  w.t[1] = c_add(w.t[1], v.vy);
  w.t[2] = c_add(w.t[2], v.vz);
  GteMatrix turn;
  RotMatrix(&ps1_rec<GteVectorShort>(angles), &turn);
  MulMatrix(&w, &turn);
  ps1_rec<GteMatrix>(out) = w;
}
PC_R4_FN(Actor_pose_compose, PLACEHOLDER)
