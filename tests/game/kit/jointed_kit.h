// Jointed-model records for render tests: the fields the jointed renderer
// reads of a class-0x20 or class-0x40 record, written as the actor code
// leaves them after its pose build.
#pragma once
#include <array>
#include <vector>

#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/render_kit.h"

struct KitJoint {
  u8 section = 0;
  i8 table_flag = 0;  // byte 3 of the joint-table entry: negative hides the joint
  std::array<i16, 3> pos{0, 0, 0};
  u16 colour = 0;     // 5-5-5, bit 15 semi-transparent
  GteMatrix m{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
};

// A record at a pool slot (class 0x40 pools get the 1,444-byte layout and id)
// with its model set, origin, model colour and joints; drawn (flags and
// enable bit 1) unless told otherwise.
inline Ps1Address kit_jointed(const ObjectPool& pool, u32 slot, Ps1Address model_set, std::array<i16, 3> origin,
                              u16 colour, const std::vector<KitJoint>& joints, u8 flags = 0x02, u8 enable = 0x02) {
  const Ps1Address rec = kit_place(pool, slot, flags, 1, enable);
  const bool big = pool.cls == 0x40;
  ps1_w8(rec + 1, static_cast<u8>(pool.cls | slot));
  for (u32 i = 0; i < 3; ++i) ps1_w16(rec + 0x14 + 2 * i, static_cast<u16>(origin[i]));
  ps1_w32(rec + kJointedModelSet, model_set);
  ps1_w16(rec + kJointedColour, colour);
  const Ps1Address matrices = rec + (big ? kJointedMatricesBig : kJointedMatricesSmall);
  for (u32 k = 0; k < joints.size(); ++k) {
    const KitJoint& j = joints[k];
    ps1_w8(rec + kJointedTable + 4 * k, j.section);
    ps1_w8(rec + kJointedTable + 4 * k + 3, static_cast<u8>(j.table_flag));
    for (u32 i = 0; i < 3; ++i) ps1_w16(rec + kJointedJoints + 8 * k + 2 * i, static_cast<u16>(j.pos[i]));
    ps1_w16(rec + kJointedJoints + 8 * k + 6, j.colour);
    ps1_rec<GteMatrix>(matrices + 32 * k) = j.m;
  }
  ps1_w8(rec + kJointedCount, static_cast<u8>(joints.size()));
  return rec;
}
