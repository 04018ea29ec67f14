/*
 * Sets up and draws the world of a frame: environment and fog, light baked into mesh face colours,
 * scrolling background layers, then terrain and models. An area's environment is copied into three
 * blocks; a fog override is recorded in the current one, so the stage block can restore it. The
 * light matrices must be in the coprocessor before faces are baked. Layer records filled at load
 * time are scrolled each frame and linked into the display buffer as primitives. The frame step
 * fills scratchpad slots just ahead of the terrain and model passes.
 */
#include "game/render/world_draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/kernel/hooks.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/camera.h"
#include "game/render/model_core.h"
#include "game/render/effect_queue.h"
#include "game/render/pending.h"
#include "game/render/terrain.h"

namespace {

// Records of other topics read here, by their fixed addresses.
constexpr Ps1Address kSceneActiveAddr = kSceneWorkAddr + offsetof(SceneWork, active);
constexpr Ps1Address kStageChangeModeAddr = kStageChangeRequestAddr + offsetof(StageChangeRequest, mode);
constexpr Ps1Address kPlayerPositionAddr = kPlayerRecordAddr + offsetof(PlayerRecord, pos);
constexpr Ps1Address kCurrentDisplayBufferAddr = 0x80098934;
constexpr u32 kDisplayBufferOt = 0x70;

// Passed to SetFogNear as the distance from the eye to the projection plane.
constexpr i32 kFogScreen = 384;

// Drops the top byte, where mesh words pack a count, and puts the address in KSEG0: 0x05123456
// becomes 0x80123456.
inline Ps1Address seg80(u32 a) { return PS1_KSEG0 | (a & 0x00FFFFFFu); }

void copy_ram(Ps1Address to, Ps1Address from, u32 n) {
  u8* d = static_cast<u8*>(ps1_to_host(to));
  const u8* s = stage_bytes(from, n);
  ps1_check_span("world draw copy", d, n);
  std::memmove(d, s, n);
}

StageEnvironment& env_at(Ps1Address a) { return ps1_rec<StageEnvironment>(a); }

// The lights into the coprocessor: back colour, directions as rows, colours
// as columns (times 16).
void load_lights() {
  // Baking works from these coprocessor registers, so a change to the settings in RAM has no
  // effect on it until this runs again.
  SetBackColor(static_cast<i32>(ps1_r32(LightSettings::kBackColor)), static_cast<i32>(ps1_r32(LightSettings::kBackColor + 4)),
               static_cast<i32>(ps1_r32(LightSettings::kBackColor + 8)));
  GteMatrix l{};
  GteMatrix c{};
  for (int i = 0; i < 3; ++i) {
    // Light i fills row i of the direction matrix and column i of the colour matrix, so the
    // product of the first with a normal gives one intensity per light and the second sums the
    // lights by channel. A colour byte of 255 becomes 4080, just under 4096 = 1.0.
    const LightDirection& d = ps1_rec<LightDirection>(LightSettings::kDirections + 8 * i);
    l.m[i][0] = d.x;
    l.m[i][1] = d.y;
    l.m[i][2] = d.z;
    const LightColor& k = ps1_rec<LightColor>(LightSettings::kColors + 4 * i);
    c.m[0][i] = c_s16(k.r * 16);
    c.m[1][i] = c_s16(k.g * 16);
    c.m[2][i] = c_s16(k.b * 16);
  }
  SetLightMatrix(&l);
  SetColorMatrix(&c);
}

// The header's low byte counts the words between it and the entries, and bits 8-13 count the
// 8-byte entries. A header of 0x0302 puts three entries at mesh + 12.
void bake_mesh(u32 mesh_word) {
  const Ps1Address mesh = seg80(mesh_word);
  const u32 header = ps1_r32(mesh);
  const Ps1Address entries = mesh + 4 + 4 * (header & 0xFF);
  const u32 n = (header >> 8) & 0x3F;
  for (u32 e = 0; e < n; ++e) Light_bake_item_faces(entries + 8 * e);
}

void fog_preset(u32 shift, i32 limit, u32 near_cap, u32 times) {
  scratch<u8>(kScratchScaleShift) = c_u8(static_cast<i32>(shift));
  scratch<i16>(kScratchFarLimit) = c_s16(limit);
  scratch<i16>(kScratchDepthLimit) = c_s16(limit);
  // The near value is taken from the stage block, so calling a preset twice does not scale it
  // twice. Below the cap it is multiplied, otherwise it passes unchanged: 3000 becomes 6000 in the
  // second preset and 12000 in the third, while 7000 stays 7000 in both. The current block is not
  // written here.
  const u32 near = env_at(kStageEnvironmentAddr).fog_near;
  SetFogNear(static_cast<i32>(near < near_cap ? near * times : near), kFogScreen);
}

}  // namespace

void Scene_apply_environment(Ps1Address texture_table, Ps1Address environment) {
  copy_ram(kTileTextureTableAddr, texture_table, sizeof(TileTextureTable));
  // The stage copy is the baseline for Fog_restore_stage, the current copy follows later
  // overrides, and the live copy supplies the depth cue and primitive mode in Scene_draw_step.
  copy_ram(kStageEnvironmentAddr, environment, sizeof(StageEnvironment));
  copy_ram(kCurrentEnvironmentAddr, environment, sizeof(StageEnvironment));
  copy_ram(kLiveEnvironmentAddr, environment, sizeof(StageEnvironment));
  const StageEnvironment& e = env_at(kLiveEnvironmentAddr);
  SetFarColor(e.far_color[0], e.far_color[1], e.far_color[2]);
  SetFogNear(e.fog_near, kFogScreen);
  scratch<u8>(kScratchEnvFlags) = e.flags;
}
PC_R4_FN(Scene_apply_environment, PLACEHOLDER)

void Fog_first_setup() { fog_preset(0, 3584, 0, 1); }
PC_R4_FN(Fog_first_setup, PLACEHOLDER)
void Fog_second_setup() { fog_preset(1, 1664, 6554, 2); }
PC_R4_FN(Fog_second_setup, PLACEHOLDER)
void Fog_third_setup() { fog_preset(2, 768, 3277, 4); }
PC_R4_FN(Fog_third_setup, PLACEHOLDER)

void Fog_restore_stage() {
  // The live block is left alone, as fog overrides do not touch it either.
  const StageEnvironment& s = env_at(kStageEnvironmentAddr);
  SetFarColor(s.far_color[0], s.far_color[1], s.far_color[2]);
  SetFogNear(s.fog_near, kFogScreen);
  copy_ram(kCurrentEnvironmentAddr, kStageEnvironmentAddr, sizeof(StageEnvironment));
}
PC_R4_FN(Fog_restore_stage, PLACEHOLDER)

void Fog_set_depth_limit(i32 limit) { scratch<i16>(kScratchDepthLimit) = c_s16(limit); }
PC_R4_FN_NAMED(Fog_set_depth_limit, "Fog_set_depth_limit.1", PLACEHOLDER)

void Fog_set_far_color_and_near(i32 red, i32 green, i32 blue, i32 fog_near) {
  SetFarColor(red, green, blue);
  SetFogNear(fog_near, kFogScreen);
  // The override goes to the current block and not to the stage block, which must keep the area's
  // own values for the restore.
  StageEnvironment& c = env_at(kCurrentEnvironmentAddr);
  c.far_color[0] = c_u8(red);
  c.far_color[1] = c_u8(green);
  c.far_color[2] = c_u8(blue);
  c.fog_near = c_u16(fog_near);
}
PC_R4_FN(Fog_set_far_color_and_near, PLACEHOLDER)

void Fog_get_far_color_and_near(Ps1Address out) {
  const StageEnvironment& c = env_at(kCurrentEnvironmentAddr);
  // Writes four halfwords, 8 bytes in all, with each colour byte widened to 16 bits.
  ps1_w16(out, c.far_color[0]);
  ps1_w16(out + 2, c.far_color[1]);
  ps1_w16(out + 4, c.far_color[2]);
  ps1_w16(out + 6, c.fog_near);
}
PC_R4_FN(Fog_get_far_color_and_near, PLACEHOLDER)

void Light_reset_defaults() {
  // The components of a direction are 1/sqrt(3) of 4096, so the first two lights have unit length
  // (2364 * 1.732 is about 4095). The third has neither direction nor colour and adds nothing. The
  // coprocessor takes these values at the next load_lights.
  static constexpr i16 kDirs[3][3] = {{2364, 2364, 2364}, {2364, 2364, -2364}, {0, 0, 0}};
  static constexpr u8 kColors[3] = {160, 96, 0};
  for (int i = 0; i < 3; ++i) {
    LightDirection& d = ps1_rec<LightDirection>(LightSettings::kDirections + 8 * i);
    d.x = kDirs[i][0];
    d.y = kDirs[i][1];
    d.z = kDirs[i][2];
    LightColor& c = ps1_rec<LightColor>(LightSettings::kColors + 4 * i);
    c.r = c.g = c.b = kColors[i];
  }
  for (int i = 0; i < 3; ++i) ps1_w32(LightSettings::kBackColor + 4 * i, 160);
}
PC_R4_FN(Light_reset_defaults, PLACEHOLDER)

void Light_bake_item_faces(Ps1Address entry) {
  pc_hook_cpu_light_item();
  // The entry's second word packs the face count in its top byte and the face address below it; a
  // count of 0 leaves the item untouched.
  const u32 w1 = ps1_r32(entry + 4);
  const u32 count = w1 >> 24;
  const Ps1Address faces = seg80(w1);
  for (u32 i = 0; i < count; ++i) {
    const Ps1Address f = faces + 16 * i;
    const u32 fw = ps1_r32(f);
    // Bit 26 alone exempts a face and keeps its stored colour; with bit 24 also set the face is
    // baked after all.
    if ((fw & (1u << 26)) && !(fw & (1u << 24))) {
      pc_hook_cpu_light_skip();
      continue;
    }
    pc_hook_cpu_light_prim();
    const u8* v = stage_bytes(f + 4, 9);
    auto vx = [&](int k) { return static_cast<i32>(static_cast<i8>(v[3 * k])); };
    // The y byte is unsigned and negated, giving 0 to -255, while x and z are signed bytes.
    auto vy = [&](int k) { return -static_cast<i32>(v[3 * k + 1]); };
    auto vz = [&](int k) { return static_cast<i32>(static_cast<i8>(v[3 * k + 2])); };
    // The normal is the cross product of the two edges leaving vertex 0, so the order of the three
    // vertices decides which way the face looks.
    const GteVectorLong a{vx(1) - vx(0), vy(1) - vy(0), vz(1) - vz(0), 0};
    const GteVectorLong b{vx(2) - vx(0), vy(2) - vy(0), vz(2) - vz(0), 0};
    GteVectorLong n{};
    OuterProduct0(&a, &b, &n);
    // 26754 is the largest component for which three squares still fit a signed 32-bit sum
    // (2147329548). Halving all three together keeps the direction: a largest component of 130050
    // comes down to 16256 in three rounds.
    while (std::max({std::abs(n.vx), std::abs(n.vy), std::abs(n.vz)}) > 26754) {
      n.vx = c_sra(n.vx, 1);
      n.vy = c_sra(n.vy, 1);
      n.vz = c_sra(n.vz, 1);
    }
    GteVectorShort normal{};
    VectorNormalS(&n, &normal);
    // 0x80 is the hardware's neutral brightness for textured primitives, so a fully lit face shows
    // its texture unchanged.
    const GteColor grey{0x80, 0x80, 0x80, 0};
    GteColor lit{};
    NormalColorCol(&normal, &grey, &lit);
    const u32 rgb = static_cast<u32>(lit.r) | static_cast<u32>(lit.g) << 8 | static_cast<u32>(lit.b) << 16;
    // The top byte holds the face bits and must survive. The old colour does not enter the result,
    // so baking again under the same lights gives the same value.
    ps1_w32(f, (fw & 0xFF000000u) | rgb);
  }
}
PC_R4_FN(Light_bake_item_faces, PLACEHOLDER)

void Light_stage_models() {
  load_lights();
  // The walk has no row count; it relies on the row with model 0 at the end of the table.
  for (Ps1Address row = kStageModelTableAddr;; row += 8) {
    const u32 model = ps1_r32(row + 4);
    if (model == 0) break;
    for (u32 m = 0; m < 6; ++m) bake_mesh(ps1_r32(model + 24 + 4 * m));
  }
}
PC_R4_FN(Light_stage_models, PLACEHOLDER)

void Light_fixed_models() {
  load_lights();
  for (u32 m = 0; m < 6; ++m) bake_mesh(ps1_r32(kFixedModelMeshesAddr + 4 * m));
}
PC_R4_FN(Light_fixed_models, PLACEHOLDER)

void Backdrop_load_layers(Ps1Address list) {
  // With mode 0xFF an active scene keeps its layers as they are. With 0xFF and no active scene the
  // layers are loaded but the frame count and lateral drift carry on; any other mode restarts
  // both.
  const u8 mode = ps1_r8(kStageChangeModeAddr);
  if (mode == 0xFF && ps1_r8(kSceneActiveAddr) != 0) return;
  if (mode != 0xFF) {
    ps1_w32(kBackdropFrameCountAddr, 0);
    ps1_w32(kBackdropLateralAddr, 0);
  }
  scratch<u32>(kScratchLayerList) = list;
  for (u32 i = 0; i < kBackdropLayerCount; ++i) {
    const Ps1Address src = ps1_r32(list + 4 * i);
    // An empty list entry leaves the layer record at that index as it was, flags included.
    if (src == 0) continue;
    const BackdropLayerSource& s = ps1_rec<BackdropLayerSource>(src);
    BackdropLayer& l = ps1_rec<BackdropLayer>(kBackdropLayersAddr + sizeof(BackdropLayer) * i);
    l.flags = s.flags;
    l.kind = s.kind;
    l.width = static_cast<i16>(s.width);
    l.height = static_cast<i16>(s.height);
    l.tpage = s.tpage;
    l.palette = s.palette;
    l.speed_x = s.speed_x;
    l.base_x = s.base_x;
    l.base_y = s.base_y;
    l.color[0] = s.red;
    l.color[1] = s.green;
    l.color[2] = s.blue;
    l.priority = s.priority;
    l.semi_trans = s.semi_trans;
    l.semi_mode = s.semi_mode;
    l.speed_y = 0;
    // The map is used in place, straight after the 32-byte source, so the stage data must stay in
    // memory as long as the layer is drawn.
    l.tile_map = src + 32;
    // Fixed-speed layers start at their base position in 16.16 form. Parallax layers skip this
    // because their scroll is worked out afresh from the camera in each scrolled frame.
    if (l.kind != 0) {
      l.int_x = l.base_x;
      l.int_y = l.base_y;
      l.prev_int = static_cast<u16>(l.base_x) | static_cast<u32>(static_cast<u16>(l.base_y)) << 16;
      l.scroll_x = l.prev_scroll_x = c_sll(l.base_x, 16);
      l.scroll_y = l.prev_scroll_y = c_sll(l.base_y, 16);
    }
  }
}
PC_R4_FN(Backdrop_load_layers, PLACEHOLDER)

void Backdrop_draw_layers() {
  if (ps1_r32(kWorldSkipWordAddr) != 0) return;
  ps1_w32(kBackdropLinesAddr, static_cast<u32>(VSync(1)));

  const CameraRecord& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
  const i32 dx = c_sub(cam.eye[0], cam.eye_before[0]);
  const i32 dz = c_sub(cam.eye[2], cam.eye_before[2]);
  const i32 sq = c_add(c_mul(dx, dx), c_mul(dz, dz));
  i32 d = SquareRoot0(sq);
  // One Newton step sharpens the approximate root: for sq 10000 and a root of 96 it gives (96 +
  // 104) / 2 = 100. A zero root must skip it, as it divides by d.
  if (d != 0) d = c_sra(c_add(d, c_div(sq, d)), 1);
  const u32 frames = ps1_r32(kBackdropFrameCountAddr) + 1;
  ps1_w32(kBackdropFrameCountAddr, frames);
  const i32 yaw = cam.view_angles[1];
  i32 lateral = static_cast<i32>(ps1_r32(kBackdropLateralAddr));
  // Adds up the camera's sideways travel: the distance moved times the sine of the angle between
  // view and movement. Moving 24 units at right angles to the view changes the total by 4096, and
  // moving straight ahead by nothing.
  lateral = c_sub(lateral, c_div(c_mul(d, rsin(c_sub(yaw, ratan2(dx, dz)))), 24));
  ps1_w32(kBackdropLateralAddr, static_cast<u32>(lateral));

  for (u32 i = 0; i < kBackdropLayerCount; ++i) {
    const Ps1Address la = kBackdropLayersAddr + sizeof(BackdropLayer) * i;
    BackdropLayer& l = ps1_rec<BackdropLayer>(la);
    if (!(l.flags & 1)) continue;
    l.prev_scroll_x = l.scroll_x;
    l.prev_scroll_y = l.scroll_y;
    l.prev_int = static_cast<u16>(l.int_x) | static_cast<u32>(static_cast<u16>(l.int_y)) << 16;
    if (l.kind != 0) {
      // Speeds are in 1/256 pixel a frame, so a speed of 256 moves a layer one whole pixel.
      l.scroll_x = c_add(l.scroll_x, c_mul(l.speed_x, 256));
      l.scroll_y = c_add(l.scroll_y, c_mul(l.speed_y, 256));
    } else {
      const i32 w = c_div(lateral, c_mul(l.width, l.width));
      // The unsigned shift makes a negative product large and positive, but the surplus lies above
      // the 20 bits that the mask below keeps.
      const i32 drift = static_cast<i32>(c_srl(static_cast<u32>(c_mul(l.speed_x, static_cast<i32>(frames))), 8));
      const i32 x = c_add(c_mul(c_add(c_add(w, l.base_x), yaw), 256), c_mul(drift, 32)) & 0xFFFE0;
      // A full turn of 4096 yaw units spans the 20 bits of x and scrolls width * 32 pixels,
      // exactly one layer width, so the picture meets itself. A layer 10 cells wide moves 320
      // pixels.
      l.scroll_x = c_mul(c_mul(x, l.width), 2);
      i32 p = cam.view_angles[0];
      // Pitch becomes signed, so 4000 counts as -96 and the layer does not jump when the view
      // crosses level.
      if (p >= 2048) p -= 4096;
      l.scroll_y = c_sub(c_sll(l.base_y, 16), c_mul(c_sub(c_div(c_mul(p, 240), 13), cam.look_at[1]), 2048));
    }
    Title_wrap_background_scroll(la);
  }

  const Ps1Address buffer = ps1_r32(kCurrentDisplayBufferAddr);
  for (u32 i = 0; i < kBackdropLayerCount; ++i) {
    const BackdropLayer& l = ps1_rec<BackdropLayer>(kBackdropLayersAddr + sizeof(BackdropLayer) * i);
    // Drawing has its own flag, so a layer with bit 1 and not bit 0 is drawn standing still.
    if (!(l.flags & 2)) continue;
    const Ps1Address mode = prim_take(20);
    u32* mw = prim_words(mode);
    mw[0] = 2u << 24;
    // A GPU draw-mode command heads the chain, because the rectangles carry no texture page of
    // their own.
    mw[1] = 0xE1000000u | static_cast<u32>(l.semi_mode) << 5 | l.tpage;
    mw[2] = 0;
    const u32 color = 0x64000000u | static_cast<u32>(l.semi_trans) << 25 | l.color[0] | l.color[1] << 8 |
                      static_cast<u32>(l.color[2]) << 16;
    const u32 ix = static_cast<u16>(l.int_x), iy = static_cast<u16>(l.int_y);
    const i32 width = l.width, height = l.height;
    Ps1Address prev = mode;
    i32 map_row = static_cast<i32>(iy / 32);
    // Starting at minus the remainder lets a partly hidden row cover the top edge: iy 40 starts at
    // y -8 with map row 1. Columns work alike, so the 320 pixels need 10 rectangles, or 11 when ix
    // is not a multiple of 32.
    for (i32 y = -static_cast<i32>(iy % 32); y <= 239; y += 32) {
      i32 map_col = static_cast<i32>(ix / 32);
      for (i32 x = -static_cast<i32>(ix % 32); x <= 319; x += 32) {
        const Ps1Address sp = prim_take(20);
        u32* w = prim_words(sp);
        w[0] = 4u << 24;
        w[1] = color;
        // x can be negative and is cut to 16 bits, or its sign bits would overwrite y.
        w[2] = static_cast<u32>(y) << 16 | c_u16(x);
        const u32 entry = ps1_r32(l.tile_map + 4 * static_cast<u32>(c_add(c_mul(map_row, width), map_col)));
        w[3] = entry + (static_cast<u32>(l.palette) << 14);
        w[4] = 0x00200020u;
        u32* pt = prim_words(prev);
        pt[0] = (pt[0] & 0xFF000000u) | (sp & (PS1_RAM_SIZE - 1));
        prev = sp;
        // The wrap tests for equality, so the scroll must already lie inside the layer; a starting
        // column beyond the width would run on past the row.
        if (++map_col == width) map_col = 0;
      }
      if (++map_row == height) map_row = 0;
    }
    // QUIRK: the priority byte is not checked against the table's 8 entries.
    const Ps1Address slot = buffer + kDisplayBufferOt + 4 * l.priority;
    // The chain is spliced in at the front of the slot: its last primitive takes over the old head
    // before the head is replaced. Of two layers sharing a slot, the one with the higher index is
    // therefore drawn first and ends up behind.
    u32& head = *static_cast<u32*>(ps1_to_host(slot));
    u32* last = prim_words(prev);
    last[0] = (last[0] & 0xFF000000u) | (head & 0x00FFFFFFu);
    head = (head & 0xFF000000u) | (mode & (PS1_RAM_SIZE - 1));
  }
}
PC_R4_FN(Backdrop_draw_layers, PLACEHOLDER)

void Scene_draw_step() {
  if (ps1_r32(kWorldSkipWordAddr) != 0) return;
  scratch<u8>(kScratchPrimMode) = c_u8(env_at(kLiveEnvironmentAddr).prim_mode);
  ps1_w32(kWorldFrameWordA, 0);
  ps1_w32(kWorldFrameWordB, 0);
  gte_load_view();
  // The terrain pass reads the split index from the scratchpad, so the copy has to come before it.
  std::memcpy(&scratch<u8>(kScratchTileSplitIndex), stage_bytes(kSplitIndexBlockAddr, 32), 32);

  // The line counts follow the CPU-time model (VSync mode 1).
  const i32 terrain_start = VSync(1);
  ps1_w32(kTerrainLinesStartAddr, static_cast<u32>(terrain_start));
  if (scratch<u8>(kScratchPrimMode) == 1)
    Map_window_draw();
  else
    Map_draw_tiles();
  ps1_w16(kTerrainLinesAddr, c_u16(c_sub(VSync(1), terrain_start)));

  // Loaded again so that the projections below do not depend on what the terrain pass left in the
  // coprocessor.
  gte_load_view();
  for (Ps1Address r = kPool60.first; r < kPool60.end(); r += kPool60.size) {
    if (ps1_r8(r + 2) != 0x33 || !(ps1_r8(r) & 1) || ps1_r8(r + 3) != 0xFE) continue;
    gte_vec(0, ps1_load<i16>(r + 0xAC), ps1_load<i16>(r + 0xAE), ps1_load<i16>(r + 0xB0));
    pc_gte_cmd(kGteRtps);
    // Points at or behind the eye have no usable projection and are skipped.
    if (static_cast<i32>(gte_sz(3)) > 0) {
      const u32 s = pc_gte.data[GTE_SXY2];
      Effect_draw_radial_mesh(sx_of(s), sy_of(s), 2 * ps1_r8(r + 0x0A), 2 * ps1_r8(r + 0x0B));
    }
  }

  gte_vec(0, ps1_load<i16>(kPlayerPositionAddr), ps1_load<i16>(kPlayerPositionAddr + 2),
          ps1_load<i16>(kPlayerPositionAddr + 4));
  pc_gte_cmd(kGteMvmvaRtv0Tr);
  scratch<i32>(kScratchPlayerView) = gte_mac(1);
  scratch<i32>(kScratchPlayerSection5) = gte_mac(2);
  scratch<i32>(kScratchPlayerDepth) = gte_mac(3);
  // Bit 25 is the semi-transparency bit of a GPU primitive command; it is held at 0 while a scene
  // is active.
  scratch<u32>(kScratchSeeThrough) = ps1_r8(kSceneActiveAddr) != 0 ? 0 : 0x02000000u;
  // Replaces the value stored in this slot above: it ends as the player's view depth plus 370, so
  // a depth of 1000 gives 1370.
  scratch<i32>(kScratchPlayerSection5) = c_add(gte_mac(3), 370);

  // The first 32 bytes of the live block are its depth cue table. Both tables must be in the model
  // slots before the model pass starts.
  std::memcpy(&scratch<u8>(kScratchModelDepthCue), stage_bytes(kLiveEnvironmentAddr, 32), 32);
  std::memcpy(&scratch<u8>(kScratchModelSplitIndex), stage_bytes(kSplitIndexBlockAddr, 32), 32);

  const i32 model_start = VSync(1);
  Map_draw_visible_models();
  ps1_w16(kModelLinesAddr, c_u16(c_sub(VSync(1), model_start)));
}
PC_R4_FN(Scene_draw_step, PLACEHOLDER)
