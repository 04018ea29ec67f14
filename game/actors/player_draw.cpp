/*
 * Prepares and draws the player's model and builds the view from the player's eyes. The prepare
 * step sets the section colour and depth cue, then threads a local ordering table into the main
 * one around the player's depth, so that the parts sort against each other and the scene. Mesh
 * drawing then relies on that table and on the joint matrices and positions stored in the record,
 * which must be up to date.
 */
#include "game/actors/player_draw.h"

#include <algorithm>

#include "game/core/frame_loop.h"
#include "game/core/scene_script.h"
#include "game/render/hud.h"
#include "game/render/render.h"

namespace {

// Swaps the 24-bit link and keeps the top byte, which holds the packet length in an ordering table
// word.
void relink(Ps1Address entry, Ps1Address to) {
  const u32 w = ps1_r32(entry);
  ps1_w32(entry, (w & 0xFF000000u) | (to & 0x00FFFFFFu));
}
u32 link_of(Ps1Address entry) { return ps1_r32(entry) & 0x00FFFFFFu; }

u32 colour_for_frame() {
  u32 colour = kPlayerBaseColour;
  if (ps1_r8(kSceneWorkAddr) != 0) return colour;
  const HudRow& life = ps1_rec<HudWork>(kHudWorkAddr).rows[kHudLife];
  const u16 fc = frame_counter();
  // A long-running effect shows on every frame; once both timers are below the threshold it shows
  // on even frames only, so it flickers before it ends.
  if (life.invulnerable >= kPlayerSteadyEffectFrames || life.camouflage >= kPlayerSteadyEffectFrames || !(fc & 1)) {
    if (life.invulnerable > 0) {
      // The wave swings the grey around 191: a table value of 0 gives 191, and 4096 gives 64 + 191
      // = 255.
      const u32 level = static_cast<u32>(c_sra(ps1_load<i16>(kPlayerWaveTableAddr + 4 * (fc & 31)), 6) + 191);
      colour = 0x24000000u | (level & 0xFF) * 0x010101u;
    }
    if (life.camouflage > 0) colour |= 0x02000000u;
  }
  return colour;
}

}  // namespace

i32 Player_draw_prepare(Ps1Address record, Ps1Address table) {
  const PlayerRecord& p = ps1_rec<PlayerRecord>(record);
  ps1_w32(kLocalOtSpareWordAddr, 0);
  gte_load_view();
  gte_vec(0, p.joint_pos[0][0], p.joint_pos[0][1], p.joint_pos[0][2]);
  pc_gte_cmd(kGteRtps);
  const i32 d = static_cast<i32>(gte_sz(3) >> 2);
  scratch<u32>(kScratchSectionColor) = gte_dpcs(colour_for_frame());
  scratch<u32>(kScratchSectionPalOffset) = depth_cue_word(static_cast<u32>(c_div(d, 128)));
  // Colour and depth cue are already written, but the tables are untouched when 0 is returned.
  if (d > scratch<u16>(kScratchFarLimit)) return 0;
  // MENDED: past a depth of 7,934 the splice ran past the main table's 4,096
  // entries; such a record is spliced as if at 7,934, its deeper polygons
  // dropped by the mesh drawers (the game's far limits of 3,584 and less
  // never reach it).
  const i32 ds = std::min(d, kSpliceDepthMost);
  // Local entry 0 stands for 256 units before the player's depth. At ds = 1000, base is 744, i0 is
  // 746 and end is 1254.
  const i32 base = ds - 256;
  ps1_w32(kLocalOtBaseAddr, static_cast<u32>(base));
  const i32 end = (ds + 255) & ~1;
  const i32 i0 = (base + 2) & ~1;
  const Ps1Address main = kMainOts + kMainOtBufferBytes * scratch<u8>(kScratchBufferIndex);
  auto local = [&](i32 k) { return table + 4 * static_cast<u32>(k); };
  auto main_at = [&](i32 i) { return main + 4 * static_cast<u32>(i / 2); };
  if (i0 >= 0) {
    relink(local(0), link_of(main_at(i0)));
    relink(main_at(i0), local(i0 - base - 1));
  }
  // Each main entry spans two depth units, so it takes in two local entries: main leads to the odd
  // one of the pair, and the lower one leads on to main's former link. The local table must
  // already link each entry to the one below it. Depths below 0 have no main entry and are
  // skipped.
  for (i32 i = i0; i < end; i += 2) {
    if (i < 0) continue;
    relink(local(i - base), link_of(main_at(i)));
    relink(main_at(i), local(i - base + 1));
  }
  if (end + 2 >= 0) {
    relink(local(end - base), link_of(main_at(end + 2)));
    relink(main_at(end + 2), local(kLocalOtLast));
  }
  return 1;
}
PC_R4_FN(Player_draw_prepare, PLACEHOLDER)

void Player_draw_mesh_parts(Ps1Address record, Ps1Address table) {
  const PlayerRecord& p = ps1_rec<PlayerRecord>(record);
  // Without a normal weapon the variant is 0, even if a special weapon is held.
  const u32 variant = p.normal_weapon == 0 ? 0 : p.special_weapon != 0 ? 1 : 2;
  u32 part_no = 0;
  GteMatrix& composite = scratch<GteMatrix>(kScratchJointMatrix);
  for (u32 g = 0; g < kPlayerPartGroups; ++g) {
    scratch<u32>(kScratchSectionsAt) = ps1_r32(kPlayerPartListsAddr + 20 * variant + 4 * g);
    const u32 count = ps1_r8(kPlayerPartCountsAddr + 5 * variant + g);
    for (u32 k = 0; k < count; ++k, ++part_no) {
      // part_no runs on across the groups and ignores the variant, so each variant's parts must
      // follow the one shared joint order.
      const u32 j = ps1_r8(kPlayerPartJointsAddr + part_no);
      const GteMatrix& m = ps1_rec<GteMatrix>(record + offsetof(PlayerRecord, joints) + 32 * j);
      const i16* pos = ps1_ptr<i16>(record + offsetof(PlayerRecord, joint_pos) + 8 * j);
      view_compose(m.m, pos[0], pos[1], pos[2], composite);
      SetRotMatrix(&composite);
      SetTransMatrix(&composite);
      const Ps1Address part = scratch<u32>(kScratchSectionsAt);
      const Ps1Address verts = ps1_r32(part + 12);
      Mesh_draw_gouraud_tris(part, table, verts);
      Mesh_draw_gouraud_quads(part, table, verts);
      scratch<u32>(kScratchSectionsAt) = part + 16;
    }
  }
}
PC_R4_FN(Player_draw_mesh_parts, PLACEHOLDER)

void Player_build_view_matrix(Ps1Address out, i32 n, i32 pitch) {
  const PlayerRecord& p = ps1_rec<PlayerRecord>(n == 0 ? kPlayerRecordAddr : kPlayerRecord1Addr);
  const GteVectorShort angles{c_s16(c_angle(c_neg(pitch))), c_s16(c_angle(p.angle[1] + p.body_yaw_offset + 2048)), 0,
                              0};
  GteMatrix m{}, t{};
  RotMatrixYXZ(&angles, &m);
  // The transpose of a pure rotation is its inverse, which turns world directions into view
  // directions.
  TransposeMatrix(&m, &t);
  // The negated eye position; turned by the inverse rotation, it becomes the view translation.
  const GteVectorLong eye{-p.pos[0], kPlayerEyeHeight - p.pos[1], -p.pos[2], 0};
  GteVectorLong v{};
  ApplyMatrixLV(&t, &eye, &v);
  t.t[0] = v.vx;
  t.t[1] = v.vy;
  t.t[2] = v.vz;
  ps1_rec<GteMatrix>(out) = t;
}
PC_R4_FN(Player_build_view_matrix, PLACEHOLDER)
