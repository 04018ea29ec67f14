/*
 * Draws models that belong to game records through the console's geometry coprocessor: jointed
 * ones, single placed ones and flat quads that face the camera. Each draw transforms the record's
 * origin first and uses its depth for the culling and the fade. Jointed and placed models also
 * choose a mesh by that depth, compose their matrix with the view, load the result and hand a
 * checked section to a drawer. Parameters travel through fixed scratchpad slots and coprocessor
 * registers, so the order of writes and coprocessor commands matters.
 */
#include "game/render/jointed_models.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "console/kernel/clock.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/mesh_shaders.h"
#include "game/render/world_draw.h"

namespace {

constexpr u32 kGteMvmvaRtIr = pc_gte_word(0x12, 1, 0, 3, 3);
constexpr i32 kNearMeshDepth = 700;
constexpr i32 kFarMeshDepth = 1800;

inline u32 seg80(u32 a) { return PS1_KSEG0 | (a & 0x00FFFFFFu); }

// The view rotation with the translation for unscaled coordinates.
void load_view_unscaled() {
  SetRotMatrix(&scratch<GteMatrix>(kScratchViewMatrix));
  gte_load_translation(&scratch<i32>(kScratchViewTransRaw));
}

// The culling of jointed and placed models: flag bit 6 draws anything nearer
// than the far limit; otherwise the model must lie between the near and far
// limits with its origin in the screen window.
bool passes_cull(i32 d, bool always_near, u32 sxy) {
  // The 16-bit cast turns a negative sum into a large number, so one compare tests both ends of a
  // window: x passes from -352 to 672, y from -136 to 888. The near limit shrinks with the scale
  // shift, from 48 at shift 0 to 12 at shift 2.
  const i32 far = scratch<u16>(kScratchFarLimit);
  if (always_near && d < far) return true;
  const i32 near = c_sra(48, scratch<u8>(kScratchScaleShift));
  return d <= far && d >= near && c_u16(sx_of(sxy) + 352) <= 1024 && c_u16(sy_of(sxy) + 136) <= 1024;
}

// Depth 700 still takes slot 0 and depth 1800 slot 1; 1801 takes slot 2. With env_far the middle
// band moves to slot 2, so depth 1200 gives slot 1 or 2.
u32 mesh_for_depth(Ps1Address model_set, i32 d, bool env_far) {
  u32 slot = d > kFarMeshDepth ? 2 : d > kNearMeshDepth ? (env_far ? 2 : 1) : 0;
  return ps1_r32(model_set + offsetof(ModelSet, mesh) + 4 * slot);
}

void load_joint_matrix() {
  const GteMatrix& m = scratch<GteMatrix>(kScratchJointMatrix);
  SetRotMatrix(&m);
  SetTransMatrix(&m);
}

// Where a record layout keeps the jointed fields.
struct JointedLayout {
  u32 size, origin, model_set, table, colour, joints, matrices, max_joints;
  bool enable_byte;  // the flagged layouts: enable bits, flag bit 6, the environment's far-mesh rule
};
// The arrays lie back to back: 13 joints of 8 bytes from 0x180 end at 0x1E8, where the matrices
// begin, and the big layout's 24 joints end at 0x240. A joint limit and its matrix offset
// therefore have to change together.
constexpr JointedLayout kSmallLayout{960,  0x14, kJointedModelSet, kJointedTable, kJointedColour, kJointedJoints,
                                     kJointedMatricesSmall, kJointedMaxSmall, true};
constexpr JointedLayout kBigLayout{1444, 0x14, kJointedModelSet, kJointedTable, kJointedColour, kJointedJoints,
                                   kJointedMatricesBig, kJointedMaxBig, true};
constexpr JointedLayout kOldLayout{kOldJointedSize, 0x0C, 0x80, 0x4F8, 0x55E, 0x438, 0x138, 24, false};

enum class Drawer { kJointed, kBounded, kBlock };

void draw_jointed(Ps1Address record, const JointedLayout& l, Drawer drawer) {
  u8* r = static_cast<u8*>(ps1_to_host(record));
  ps1_check_span("jointed model record", r, l.size);
  // The plain draw leaves the joint colours' fade to the previous joint's
  // vertices; the others restore the origin's factor.
  const bool restore_ir0 = drawer != Drawer::kJointed;

  load_view_unscaled();
  gte_vec(0, rec_load<i16>(r, l.origin), rec_load<i16>(r, l.origin + 2), rec_load<i16>(r, l.origin + 4));
  pc_gte_cmd(kGteRtps);
  // Saved now because the vertices of a drawn section can replace IR0, and later joints may need
  // the origin's factor again.
  const u32 origin_ir0 = pc_gte.data[GTE_IR0];
  scratch<u32>(kScratchOriginIr0) = origin_ir0;
  const i32 d = static_cast<i32>(gte_sz(3) >> 2);
  if (l.enable_byte) r[6] &= static_cast<u8>(~kJointedDrawnBit);
  if (!passes_cull(d, l.enable_byte && (r[0] & 0x40) != 0, pc_gte.data[GTE_SXY2])) return;
  if (l.enable_byte) r[6] |= kJointedDrawnBit;
  scratch<u32>(kScratchSectionPalOffset) = depth_cue_word(static_cast<u32>(d) / 128);

  const Ps1Address set = rec_load<u32>(r, l.model_set);
  const u32 mesh = mesh_for_depth(set, d, l.enable_byte && (scratch<u8>(kScratchEnvFlags) & 8) != 0);
  scratch<u32>(kScratchSectionsAt) = mesh + kModelSetSectionsAt;
  const u32 model_colour = rec_load<u16>(r, l.colour);
  // Fades by the IR0 that the origin's transform left, so no other perspective transform may come
  // in between. With a model colour of 0, each drawn joint overwrites this value.
  scratch<u32>(kScratchSectionColor) = gte_dpcs(colour_555_word(model_colour));

  const i32 count = static_cast<i8>(r[l.table + 1]);
  if (count <= 0) return;
  // MENDED: the count is a signed byte (up to 127) over 24 joint-table
  // entries and 13 or 24 matrices; on the console a larger count read joints
  // from the records that follow. It is a fatal error naming the record.
  if (static_cast<u32>(count) > l.max_joints)
    ps1_fatal("jointed model of record 0x%08X: %d joints, the record holds %u", record, count, l.max_joints);
  for (i32 k = 0; k < count; ++k) {
    const u8* entry = r + l.table + 4 * k;
    // A hidden joint still uses up its index, since the table, matrix and joint arrays run in
    // parallel on k.
    if (static_cast<i8>(entry[3]) < 0) continue;
    const GteMatrix& jm = *reinterpret_cast<const GteMatrix*>(r + l.matrices + 32 * k);
    const u8* joint = r + l.joints + 8 * k;
    view_compose(jm.m, rec_load<i16>(joint, 0), rec_load<i16>(joint, 2), rec_load<i16>(joint, 4),
                 scratch<GteMatrix>(kScratchJointMatrix));
    // view_compose leaves the plain view matrix in the coprocessor, so the composed one has to be
    // loaded before the section is drawn.
    load_joint_matrix();
    if (model_colour == 0) {
      // QUIRK: the plain draw fades a joint's own colour by the coprocessor's
      // factor as the previous joint's vertices left it.
      if (restore_ir0) pc_gte.data[GTE_IR0] = origin_ir0;
      scratch<u32>(kScratchSectionColor) = gte_dpcs(colour_555_word(rec_load<u16>(joint, 6)));
    }
    const Ps1Address section = model_section_checked(mesh, entry[0], "jointed model", record);
    if (drawer == Drawer::kBounded)
      Model_draw_block_bounded(section);
    else if (drawer == Drawer::kBlock)
      Model_block_draw(section);
    else
      Model_draw_jointed_block(section);
  }
}

void draw_jointed(Ps1Address record, bool st17) {
  const bool big = (ps1_r8(record + 1) & 0xE0) == 0x40;
  draw_jointed(record, big ? kBigLayout : kSmallLayout, st17 ? Drawer::kBounded : Drawer::kJointed);
}

void draw_pool(const ObjectPool& p, Ps1Address lines_word, bool st17) {
  // VSync(1) reads the horizontal line count without waiting. The difference is cut to 16 bits so
  // that a wrapped count still gives the span: 0xFFF0 to 0x0010 is 0x20.
  const u32 start = static_cast<u32>(VSync(1));
  for (u32 slot = p.slots; slot-- > 0;) {
    const Ps1Address rec = p.first + slot * p.size;
    if (!(ps1_r8(rec) & ps1_r8(rec + 6) & 2)) continue;
    if (st17)
      Model_draw_jointed_st17(rec);
    else
      Model_draw_jointed(rec);
  }
  ps1_w32(lines_word, (static_cast<u32>(VSync(1)) - start) & 0xFFFFu);
}

}  // namespace

// Each outer step sends one column of m through the view rotation and stores it as the same column
// of out, so an m with 4096 on its diagonal returns the view rotation itself. The translation is
// read from the 32-bit MAC registers because IR clamps to 16 bits.
void view_compose(const i16 m[3][3], i32 px, i32 py, i32 pz, GteMatrix& out) {
  const GteMatrix& v = scratch<GteMatrix>(kScratchViewMatrix);
  SetRotMatrix(&v);
  for (u32 j = 0; j < 3; ++j) {
    for (u32 i = 0; i < 3; ++i) pc_gte.data[GTE_IR1 + i] = static_cast<u32>(static_cast<i32>(m[i][j]));
    pc_gte_cmd(kGteMvmvaRtIr);
    for (u32 i = 0; i < 3; ++i) out.m[i][j] = static_cast<i16>(pc_gte.data[GTE_IR1 + i]);
  }
  gte_load_translation(v.t);
  gte_vec(0, px, py, pz);
  pc_gte_cmd(kGteMvmvaRtv0Tr);
  for (u32 i = 0; i < 3; ++i) out.t[i] = gte_mac(1 + i);
}

Ps1Address model_section_checked(Ps1Address mesh, u32 index, const char* what, Ps1Address record) {
  const Ps1Address s = mesh + kModelSetSectionsAt + 20 * index;
  const bool in_ram = ps1_is_ram_segment(mesh) && ps1_is_ram_segment(s + 19);
  if (in_ram) {
    const ModelSetSection& sec = ps1_rec<ModelSetSection>(s);
    // A pointer matters only when its count is nonzero, so a section without triangles and quads
    // passes whatever its pointers hold.
    const bool lists_ok = (sec.tri_count == 0 || ps1_is_ram_segment(sec.tris)) &&
                          (sec.quad_count == 0 || ps1_is_ram_segment(sec.quads)) &&
                          ((sec.tri_count == 0 && sec.quad_count == 0) || ps1_is_ram_segment(sec.verts));
    if (lists_ok) return s;
  }
  ps1_fatal("%s 0x%08X: section %u of mesh 0x%08X is not a section of the mesh", what, record, index, mesh);
}

void Model_draw_jointed_pools() {
  if (ps1_r32(kWorldSkipWordAddr) != 0) return;
  const bool st17 = static_cast<u8>(game_block().stage) == kStageSeventeen;
  draw_pool(kPool40, kJointedLines40Addr, st17);
  draw_pool(kPool20, kJointedLines20Addr, st17);
}
PC_R4_FN(Model_draw_jointed_pools, PLACEHOLDER)

void Model_draw_jointed(Ps1Address record) { draw_jointed(record, false); }
PC_R4_FN(Model_draw_jointed, PLACEHOLDER)

void Model_draw_jointed_st17(Ps1Address record) { draw_jointed(record, true); }
PC_R4_FN(Model_draw_jointed_st17, PLACEHOLDER)

void Model_draw_jointed_pools_unflagged() {
  for (const auto& [end, count] : {std::pair<Ps1Address, u32>{kOldJointedBigEnd, 4}, {kOldJointedSmallEnd, 16}})
    for (u32 i = 1; i <= count; ++i) {
      const Ps1Address rec = end - kOldJointedSize * i;
      if (ps1_r8(rec) & 2) Model_draw_jointed_unflagged(rec);
    }
}
PC_R4_FN(Model_draw_jointed_pools_unflagged, PLACEHOLDER)

void Model_draw_jointed_unflagged(Ps1Address record) { draw_jointed(record, kOldLayout, Drawer::kBlock); }
PC_R4_FN(Model_draw_jointed_unflagged, PLACEHOLDER)

void Model_draw_billboard(Ps1Address billboard, i32 flags) {
  const BillboardRecord& b = ps1_rec<BillboardRecord>(billboard);
  const u32 ss = scratch<u8>(kScratchScaleShift);
  const i32 far4 = c_mul(scratch<u16>(kScratchFarLimit), 4);

  load_view_unscaled();
  gte_vec(0, b.centre[0], b.centre[1], b.centre[2]);
  pc_gte_cmd(kGteMvmvaRtv0Tr);
  if (gte_mac(3) > far4 || gte_mac(3) < c_sra(192, ss)) return;
  i32 half = b.half_size;
  // The range test above ran in unscaled units, at four times the limits of passes_cull because
  // this depth is not quartered. With a scale shift the centre is transformed again against the
  // scaled translation, and the half size grows by the same shift.
  if (ss != 0) {
    gte_load_translation(scratch<GteMatrix>(kScratchViewMatrix).t);
    gte_vec(0, c_sll(b.centre[0], ss), c_sll(b.centre[1], ss), c_sll(b.centre[2], ss));
    pc_gte_cmd(kGteMvmvaRtv0Tr);
    if (gte_mac(3) < 0) return;
    half = c_sll(half, ss);
  }
  const i32 cx = gte_mac(1), cy = gte_mac(2), z = gte_mac(3);

  // The centre is already in view space, so the corners are plain offsets from it and the identity
  // leaves just the perspective divide to the next transform. This keeps the quad facing the
  // camera.
  static const GteMatrix kIdentity{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
  SetRotMatrix(&kIdentity);
  SetTransMatrix(&kIdentity);
  i32 x0 = c_sub(cx, half), y0 = c_sub(cy, half), x1 = c_add(cx, half), y1 = y0;
  if (flags & 0x20) {
    // Turns the first two corners about the centre. Step 0 gives the unrotated corners; step 16, a
    // quarter turn, moves the first one from (-half, -half) to (half, -half).
    const u32 step = b.rotation & 63;
    const i32 m = c_sra(c_mul(half, static_cast<i16>(ps1_r16(kCoarseSineAddr + 2 * step))), 12);
    const i32 o = c_sra(c_mul(half, static_cast<i16>(ps1_r16(kCoarseCosineAddr + 2 * step))), 12);
    x0 = c_sub(c_add(cx, m), o);
    y0 = c_sub(c_sub(cy, o), m);
    x1 = c_add(c_add(cx, m), o);
    y1 = c_sub(c_add(cy, m), o);
  }
  gte_vec(0, x0, y0, z);
  gte_vec(1, x1, y1, z);
  // The centre goes last because RTPT leaves the fade factor of its third vertex in IR0, for the
  // colour below, and that vertex's screen position in SXY2, for the mirroring.
  gte_vec(2, cx, cy, z);
  pc_gte_cmd(kGteRtpt);
  const u32 s0 = pc_gte.data[GTE_SXY0], s1 = pc_gte.data[GTE_SXY1], sc = pc_gte.data[GTE_SXY2];
  auto mirror = [sc](u32 s) { return xy_word(c_sub(2 * sx_of(sc), sx_of(s)), c_sub(2 * sy_of(sc), sy_of(s))); };

  const Ps1Address p = prim_take(40);
  u32* w = prim_words(p);
  u32 cmd;
  if (flags & 0x08) {
    cmd = b.colour | 0x2C000000u;
  } else {
    scratch<u32>(kScratchSectionPalOffset) = depth_cue_word(static_cast<u32>(z) >> 9);
    // The record's top byte passes through as the command.
    cmd = gte_dpcs(b.colour);
  }
  const u32 uv = b.uv;
  // Nine words follow the tag. The corners go in zigzag order: first, second, then the mirrors of
  // the second and the first. A uv of 0x2040 continues as 0x205F, 0x3F40 and 0x3F5F; its low byte
  // must not exceed 224, or adding 31 carries into v.
  w[0] = 9u << 24;
  w[1] = cmd;
  w[2] = s0;
  w[3] = (b.tex_word & 0xFFFF0000u) | uv;
  w[4] = s1;
  w[5] = b.tex_word << 16 | c_u16(static_cast<i32>(uv) + 31);
  w[6] = mirror(s1);
  w[7] = c_u16(static_cast<i32>(uv) + 31 * 256);
  w[8] = mirror(s0);
  w[9] = c_u16(static_cast<i32>(uv) + 31 * 257);
  world_ot_link(static_cast<u32>(z) >> 3, p);
}
PC_R4_FN(Model_draw_billboard, PLACEHOLDER)

void Model_draw_placed(Ps1Address placed, i32 flags) {
  const PlacedModelRecord& pm = ps1_rec<PlacedModelRecord>(placed);
  load_view_unscaled();
  gte_vec(0, pm.pos[0], pm.pos[1], pm.pos[2]);
  pc_gte_cmd(kGteRtps);
  const i32 d = static_cast<i32>(gte_sz(3) >> 2);
  if (!passes_cull(d, (flags & 0x40) != 0, pc_gte.data[GTE_SXY2])) return;

  const u32 ss = scratch<u8>(kScratchScaleShift);
  i16 m[3][3];
  // Matrix and position take the same shift because view_compose adds the scaled view translation.
  // A shifted entry must still fit 16 bits: 4096 at shift 2 becomes 16384.
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) m[i][j] = c_s16(c_sll(pm.m[i][j], ss));
  const i32 px = c_sll(pm.pos[0], ss), py = c_sll(pm.pos[1], ss), pz = c_sll(pm.pos[2], ss);

  const u32 mesh = mesh_for_depth(pm.model_set, d, false);
  scratch<u32>(kScratchSectionsAt) = mesh + kModelSetSectionsAt;
  u32 pal = 0;
  if (!(flags & 0x08)) {
    const u32 band = ps1_r8(kDepthCueTableAddr + ((static_cast<u32>(d) / 128) & 31));
    // Flag bit 7 spreads the bands over palettes four to a row: band 13 becomes row 3, column 1,
    // which is 193 before the shift. Without the flag, 13 is shifted up as it is.
    pal = (flags & 0x80) ? (((band / 4) << 6) | (band & 3)) << 16 : band << 16;
  }
  scratch<u32>(kScratchSectionPalOffset) = pal;
  view_compose(m, px, py, pz, scratch<GteMatrix>(kScratchJointMatrix));
  load_joint_matrix();
  const u32 index = (flags & 0x20) ? static_cast<u32>(pm.section) : 0;
  Mesh_draw_textured(model_section_checked(mesh, index, "placed model", placed), pm.colour & 0x02FFFFFFu, flags);
}
PC_R4_FN(Model_draw_placed, PLACEHOLDER)

void Model_init_joint_record(Ps1Address record, Ps1Address new_record, i32 k) {
  // MENDED: a joint past the 24 of a 1,444-byte record read another record's
  // bytes as its matrix; it is a fatal error naming the record.
  if (k < 0 || static_cast<u32>(k) >= kJointedMaxBig)
    ps1_fatal("joint record of record 0x%08X: joint %d, the record holds %u", record, k, kJointedMaxBig);
  u8* src = static_cast<u8*>(ps1_to_host(record));
  ps1_check_span("jointed model record", src, 1444);
  u8* dst = static_cast<u8*>(ps1_to_host(new_record));
  ps1_check_span("joint record", dst, 0xBC);
  std::memcpy(dst + 0x8C, src + kJointedMatricesBig + 32 * k, 32);
  const u32 near_mesh = ps1_r32(rec_load<u32>(src, kJointedModelSet) + offsetof(ModelSet, mesh));
  rec_store<u32>(dst, 0x88, near_mesh + kModelSetSectionsAt + 20 * static_cast<u32>(k));
  rec_store<u32>(dst, 0xB4, 0x808080u);
  rec_store<u32>(dst, 0xB8, record);
  for (u32 i = 0; i < 3; ++i) {
    const i16 c = rec_load<i16>(src, kJointedJoints + 8 * k + 2 * i);
    rec_store<i16>(dst, 0x14 + 2 * i, c);
    rec_store<i16>(dst, 0xAC + 2 * i, c);
    rec_store<u32>(dst, 0x1C + 4 * i, static_cast<u32>(static_cast<i32>(c)) << 16);
  }
  // The byte is copied before it is overwritten through the reference. For joint 0 it is also the
  // joint count, and 0xFF reads as -1 there, so draw_jointed then draws nothing of the old model.
  u8& count_byte = src[kJointedCount + 4 * k];
  dst[0x0B] = count_byte;
  count_byte = 0xFF;
}
PC_R4_FN(Model_init_joint_record, PLACEHOLDER)
