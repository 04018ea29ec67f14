/*
 * Builds by hand, in emulated RAM and the scratchpad, the state the renderers read, then inspects
 * what they produce. kit_render_setup must come first, since it lays the tables, loads the GTE and
 * clears the ordering tables and the soft GPU. Tests then lay meshes, tiles and a grid through a
 * KitStage, whose records point at each other by address, so the inner records are laid before the
 * outer ones. After a renderer has run, its output can be read as primitives with kit_walk, or
 * drawn into vram and compared by hash.
 */
#include "tests/game/kit/render_kit.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "console/gpu/gpu.h"
#include "console/gpu/libgpu.h"
#include "host/files/png.h"

// Corners are 0 to 3 and the added points 4 to 8: 4 lies between 0 and 1, 5 between 0 and 2, 6 in
// the middle, 7 between 1 and 3, 8 between 2 and 3. The first 16 bytes are four quads, the last 12
// four triangles.
const std::array<u8, 28> kKitSplitIndex = {
    0, 4, 5, 6,  // top-left quarter
    4, 1, 6, 7,  // top-right
    5, 6, 2, 8,  // bottom-left
    6, 7, 8, 3,  // bottom-right
    0, 4, 1,  1, 7, 3,  3, 8, 2,  2, 5, 0,  // slivers along the edges: zero area on a flat face
};

void kit_render_boot_tables() {
  kit_math_tables();
  // Four words per mode: the block routine, the sections routine and two empty slots, so mode 2's
  // sections routine is word 4 * 2 + 1 = 9.
  kit_words(kModelRoutineTableAddr,
            {game_fn_addr(Model_draw_block_mode0), game_fn_addr(Model_draw_sections_mode0), 0, 0,
             game_fn_addr(Model_draw_block_mode1), game_fn_addr(Model_draw_sections_mode1), 0, 0,
             game_fn_addr(Model_draw_block_mode2), game_fn_addr(Model_draw_sections_mode2), 0, 0,
             game_fn_addr(Model_draw_block_mode3), game_fn_addr(Model_draw_sections_mode3), 0, 0});
  kit_bytes(kSplitIndexBlockAddr, kKitSplitIndex.data(), kKitSplitIndex.size());
  kit_words(kDepthLimitTableAddr, {3584, 1664, 768});
  kit_words(kDepthLimitTableAltAddr, {2048, 1024, 512});
}

void kit_no_fog() {
  // The GTE forms its depth-cue factor as DQA times the projection quotient plus DQB, so with both
  // at zero the factor is zero at every depth.
  pc_gte_ctc2(GTE_DQA, 0);
  pc_gte_ctc2(GTE_DQB, 0);
}

// Builds the camera's rotation, inverts it, and derives two translations from the same eye: an
// unscaled one in its own scratchpad words and a scaled one inside the view matrix. With no
// rotation, eye x 100 and shift 2, they are -100 and -400.
void kit_view(i32 eye_x, i32 eye_y, i32 eye_z, i32 yaw, i32 x_angle, u32 scale_shift) {
  GteVectorShort angles{c_s16(c_angle(x_angle)), c_s16(c_angle(yaw)), 0, 0};
  GteMatrix c{};
  RotMatrixYXZ(&angles, &c);
  GteMatrix& v = scratch<GteMatrix>(kScratchViewMatrix);
  // For a pure rotation the transpose is the inverse, which turns world axes into camera axes.
  TransposeMatrix(&c, &v);
  GteVectorLong eye{eye_x, eye_y, eye_z, 0};
  GteVectorLong t{};
  ApplyMatrixLV(&v, &eye, &t);
  i32* raw = &scratch<i32>(kScratchViewTransRaw);
  raw[0] = -t.vx;
  raw[1] = -t.vy;
  raw[2] = -t.vz;
  GteVectorLong eye_s{eye_x << scale_shift, eye_y << scale_shift, eye_z << scale_shift, 0};
  // Reuses t, so the unscaled result must already be in raw.
  ApplyMatrixLV(&v, &eye_s, &t);
  v.t[0] = -t.vx;
  v.t[1] = -t.vy;
  v.t[2] = -t.vz;
  i16* e = &scratch<i16>(kScratchEye);
  e[0] = c_s16(eye_x);
  e[1] = c_s16(eye_y);
  e[2] = c_s16(eye_z);
  scratch<u8>(kScratchScaleShift) = c_u8(static_cast<i32>(scale_shift));
  CameraRecord& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
  cam.view_angles[0] = angles.vx;
  cam.view_angles[1] = angles.vy;
  cam.view_angles[2] = 0;
  cam.eye[0] = eye_x;
  cam.eye[1] = eye_y;
  cam.eye[2] = eye_z;
  cam.look_at[0] = eye_x;
  cam.look_at[1] = eye_y;
  cam.look_at[2] = eye_z;
  gte_load_view();
  // Loaded last, so the GTE is left with the unscaled translation whatever the scale shift.
  gte_load_translation(raw);
}

void RenderTest::SetUp() {
  GameTest::SetUp();
  kit_render_setup();
}

void kit_render_setup() {
  kit_render_boot_tables();
  pc_gte_reset();
  // InitGeom loads its own geometry defaults, so the offset, the screen distance and the fog
  // registers have to be set after it.
  InitGeom();
  SetGeomOffset(160, 120);
  SetGeomScreen(384);
  kit_no_fog();
  world_ot_dropped_reset();
  g_prim_window = PrimitiveArea{0, 0, 0};

  // ClearOTagR links each entry to the one before it, so a walk or a draw starts at the last
  // entry.
  ClearOTagR(ps1_ptr<u32>(kKitWorldOt), static_cast<i32>(kWorldOtEntries));
  scratch<u32>(kScratchWorldOt) = kKitWorldOt;
  scratch<u32>(kScratchPrimNext) = kKitPrimArea;
  ps1_w32(kKitCurrentBufferWord, kKitDisplayBuffer);
  ClearOTagR(ps1_ptr<u32>(kKitDisplayBuffer + 0x70), 8);
  scratch<u32>(kScratchSeeThrough) = 0x02000000;
  scratch<i32>(kScratchPlayerDepth) = 0x7FFFFFFF;
  scratch<i32>(kScratchPlayerSection5) = 0x7FFFFFFF;
  kit_bytes(kScratchModelSplitIndex, kKitSplitIndex.data(), kKitSplitIndex.size());
  kit_bytes(kScratchTileSplitIndex, kKitSplitIndex.data(), kKitSplitIndex.size());
  kit_view(0, 0, 0, 0, 0);

  gpu_soft_reset();
  gpu_soft_install();
  // Drawing area from (0, 0) to (319, 239), both corners inclusive, and a drawing offset of zero.
  const u32 env[] = {0xE3000000u, 0xE4000000u | 239u << 10 | 319u, 0xE5000000u};
  gpu_soft_gp0(env, 3);
  // The kit texture and its palette.
  for (u32 y = 256; y < 512; ++y)
    for (u32 x = 832; x < 896; ++x) vram[y * PC_VRAM_WIDTH + x] = 0x1111;
  // 0x1111 packs four 4-bit texels of index 1, so palette entry 1, at x 1, is the only one the
  // texture uses.
  vram[480 * PC_VRAM_WIDTH + 1] = kKitTexel;
}

// Rounds the size up to whole words so that each record starts word-aligned: 5 bytes advance by 8.
// A size of zero advances nothing, and the next record gets the same address.
Ps1Address KitStage::alloc(u32 bytes) {
  const Ps1Address a = next_;
  next_ += (bytes + 3) & ~3u;
  return a;
}
Ps1Address KitStage::words(const std::vector<u32>& w) {
  const Ps1Address a = alloc(4 * static_cast<u32>(w.size()));
  for (std::size_t i = 0; i < w.size(); ++i) ps1_w32(a + 4 * static_cast<u32>(i), w[i]);
  return a;
}
Ps1Address KitStage::halves(const std::vector<u16>& h) {
  const Ps1Address a = alloc(2 * static_cast<u32>(h.size()));
  for (std::size_t i = 0; i < h.size(); ++i) ps1_w16(a + 2 * static_cast<u32>(i), h[i]);
  return a;
}
Ps1Address KitStage::bytes(const std::vector<u8>& b) {
  const Ps1Address a = alloc(static_cast<u32>(b.size()));
  if (!b.empty()) kit_bytes(a, b.data(), b.size());
  return a;
}

namespace {

// Lays two parallel arrays, 16 bytes per face and then 8 bytes of UVs per face, matched by index.
// Coordinates keep their low byte, so -1 is stored as 0xFF.
Ps1Address faces_and_uvs(KitStage& s, const std::vector<KitFace>& faces, Ps1Address* uvs) {
  const Ps1Address f = s.alloc(16 * static_cast<u32>(faces.size()));
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const Ps1Address a = f + 16 * static_cast<u32>(i);
    ps1_w32(a, faces[i].word);
    for (int v = 0; v < 4; ++v)
      for (int k = 0; k < 3; ++k) ps1_w8(a + 4 + 3 * v + k, static_cast<u8>(faces[i].v[v][k]));
  }
  *uvs = s.alloc(8 * static_cast<u32>(faces.size()));
  for (std::size_t i = 0; i < faces.size(); ++i)
    for (int v = 0; v < 4; ++v) ps1_w16(*uvs + 8 * static_cast<u32>(i) + 2 * v, faces[i].uv[v]);
  return f;
}

}  // namespace

// The addresses lose their top byte to make room for other fields, so an entry can count at most
// 255 faces. With one face at 0x80140000, its UVs at 0x80140010, texture index 1 and shift 2, the
// words are 0x21140010 and 0x01140000.
std::array<u32, 2> kit_entry_words(KitStage& s, const KitEntry& e) {
  Ps1Address uvs = 0;
  const Ps1Address f = faces_and_uvs(s, e.faces, &uvs);
  return {(uvs & 0xFFFFFF) | (e.tex_index & 15) << 24 | (e.shift & 15) << 28,
          (f & 0xFFFFFF) | static_cast<u32>(e.faces.size()) << 24};
}

Ps1Address kit_model_mesh(KitStage& s, const std::vector<u32>& tex_words, const std::vector<KitEntry>& entries) {
  std::vector<std::array<u32, 2>> ew;
  // Faces go down before the header because the entry words hold their addresses; the returned
  // mesh address therefore lies after them.
  for (const KitEntry& e : entries) ew.push_back(kit_entry_words(s, e));
  std::vector<u32> w{static_cast<u32>(tex_words.size()) | static_cast<u32>(entries.size()) << 8};
  w.insert(w.end(), tex_words.begin(), tex_words.end());
  for (const auto& e : ew) w.insert(w.end(), e.begin(), e.end());
  return s.words(w);
}

Ps1Address kit_tile_model(KitStage& s, std::array<u32, 3> meshes, std::array<u32, 3> plain) {
  // Must precede the conversion below: a second pass through it would drop the sections mark.
  if (plain == std::array<u32, 3>{0, 0, 0}) plain = meshes;
  // Bit 31 is set in every plain RAM address, so callers mark the sections form in bit 30 and it
  // moves to bit 31 here: 0x80140000 becomes 0x00140000, and 0x40140000 becomes 0x80140000.
  auto stored = [](u32 m) { return (m & 0x00FFFFFF) | ((m & 0x40000000) ? 0x80000000u : 0); };
  for (u32& m : meshes) m = stored(m);
  for (u32& m : plain) m = stored(m);
  return s.words({0, 0, 0, 0, 0, 0, meshes[0], meshes[1], meshes[2], plain[0], plain[1], plain[2]});
}

Ps1Address kit_tile_mesh(KitStage& s, u32 tex_word, u32 shift, const std::vector<KitFace>& faces) {
  Ps1Address uvs = 0;
  const Ps1Address f = faces_and_uvs(s, faces, &uvs);
  return s.words({0, tex_word, (uvs & 0xFFFFFF) | (shift & 15) << 28,
                  (f & 0xFFFFFF) | static_cast<u32>(faces.size()) << 24});
}

// Unlike kit_tile_model, this stores the mesh words exactly as given.
Ps1Address kit_tile_mesh_set(KitStage& s, std::array<u32, 3> meshes) {
  return s.words({0, 0, 0, 0, 0, 0, meshes[0], meshes[1], meshes[2]});
}

// Lays each section's vertices, triangles and quads first and collects the five-word records,
// because alloc hands out memory in sequence and the records must end up contiguous. Triangles and
// quads both take 12 bytes. Four vertices and one quad give the count word 0x00040100.
Ps1Address kit_model_set_mesh(KitStage& s, const std::vector<KitSection>& sections) {
  std::vector<std::array<u32, 5>> records;
  for (const KitSection& k : sections) {
    std::vector<u16> v;
    for (const auto& p : k.verts) v.insert(v.end(), {static_cast<u16>(p[0]), static_cast<u16>(p[1]), static_cast<u16>(p[2]), 0});
    // An empty list is stored as address 0, not as the address of whatever is laid next.
    const Ps1Address verts = k.verts.empty() ? 0 : s.halves(v);
    std::vector<u8> t, q;
    for (const KitTri& r : k.tris) {
      for (u16 uv : r.uv) t.insert(t.end(), {static_cast<u8>(uv), static_cast<u8>(uv >> 8)});
      t.insert(t.end(), {0, 0, r.v[0], r.v[1], r.v[2], 0});
    }
    for (const KitQuad& r : k.quads) {
      for (u16 uv : r.uv) q.insert(q.end(), {static_cast<u8>(uv), static_cast<u8>(uv >> 8)});
      q.insert(q.end(), {r.v[0], r.v[1], r.v[2], r.v[3]});
    }
    const Ps1Address tris = t.empty() ? 0 : s.bytes(t);
    const Ps1Address quads = q.empty() ? 0 : s.bytes(q);
    records.push_back({static_cast<u32>(k.tris.size()) | static_cast<u32>(k.quads.size()) << 8 |
                           static_cast<u32>(k.verts.size()) << 16,
                       tris, quads, k.tex_word, verts});
  }
  // The bytes before the first section are reserved but not written.
  const Ps1Address mesh = s.alloc(kModelSetSectionsAt + 20 * static_cast<u32>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i)
    for (u32 w = 0; w < 5; ++w) ps1_w32(mesh + kModelSetSectionsAt + 20 * static_cast<u32>(i) + 4 * w, records[i][w]);
  return mesh;
}

Ps1Address kit_model_set(KitStage& s, std::array<u32, 3> meshes) {
  const Ps1Address set = s.alloc(sizeof(ModelSet));
  for (u32 i = 0; i < 3; ++i) ps1_w32(set + offsetof(ModelSet, mesh) + 4 * i, meshes[i]);
  return set;
}

void kit_grid(KitStage& s, u32 origin_x, u32 origin_z, u32 width, u32 height, const std::vector<i16>& cells,
              const std::vector<KitTile>& tiles) {
  std::vector<u16> h(cells.begin(), cells.end());
  // Missing cells become 0 and surplus ones are dropped, so the table matches the width and
  // height.
  h.resize(width * height, 0);
  const Ps1Address c = s.halves(h);
  const Ps1Address t = s.alloc(12 * static_cast<u32>(tiles.size()));
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const Ps1Address a = t + 12 * static_cast<u32>(i);
    ps1_w16(a, static_cast<u16>(tiles[i].x));
    ps1_w16(a + 2, static_cast<u16>(tiles[i].y));
    ps1_w16(a + 4, static_cast<u16>(tiles[i].z));
    ps1_w16(a + 6, tiles[i].attr);
    ps1_w32(a + 8, tiles[i].model);
  }
  scratch<u8>(kScratchGridOriginX) = c_u8(static_cast<i32>(origin_x));
  scratch<u8>(kScratchGridOriginZ) = c_u8(static_cast<i32>(origin_z));
  // The ends are exclusive: origin 10 with width 4 gives 14.
  scratch<u8>(kScratchGridEndX) = c_u8(static_cast<i32>(origin_x + width));
  scratch<u8>(kScratchGridEndZ) = c_u8(static_cast<i32>(origin_z + height));
  scratch<u16>(kScratchGridWidth) = c_u16(static_cast<i32>(width));
  scratch<u16>(kScratchGridDepth) = c_u16(static_cast<i32>(height));
  scratch<u32>(kScratchGridCells) = c;
  scratch<u32>(kScratchGridTiles) = t;
}

// Follows the links from head and remembers the last table entry passed, which is the slot of the
// primitives hanging behind it. Addresses are reduced to RAM offsets so that they compare with the
// 24-bit links.
std::vector<KitPrim> kit_walk(Ps1Address head, Ps1Address table, u32 entries) {
  std::vector<KitPrim> out;
  const u32 lo = table & (PS1_RAM_SIZE - 1), hi = lo + 4 * entries;
  u32 off = head & (PS1_RAM_SIZE - 1);
  i32 slot = -1;
  // Bounds the walk to one step per RAM word, so a chain that loops still ends.
  for (u32 guard = 0; guard < PS1_RAM_SIZE / 4; ++guard) {
    const u32 tag = ps1_r32(PS1_KSEG0 + off);
    if (off >= lo && off < hi) slot = static_cast<i32>((off - lo) / 4);
    const u32 n = tag >> 24;
    if (n != 0) {
      // Words carried by a table entry itself are reported with slot -1.
      KitPrim p{PS1_KSEG0 + off, (off >= lo && off < hi) ? -1 : slot, {}};
      for (u32 i = 0; i < n; ++i) p.words.push_back(ps1_r32(PS1_KSEG0 + off + 4 + 4 * i));
      out.push_back(std::move(p));
    }
    const u32 link = tag & 0xFFFFFF;
    if (link == 0xFFFFFF) break;
    off = link;
  }
  return out;
}

std::vector<KitPrim> kit_world_prims() { return kit_walk(kKitWorldOt + 4 * (kWorldOtEntries - 1)); }
std::vector<KitPrim> kit_display_prims() { return kit_walk(kKitDisplayBuffer + 0x70 + 4 * 7, kKitDisplayBuffer + 0x70, 8); }

void kit_draw_world() { DrawOTag(ps1_ptr<u32>(kKitWorldOt + 4 * (kWorldOtEntries - 1))); }
void kit_draw_display() { DrawOTag(ps1_ptr<u32>(kKitDisplayBuffer + 0x70 + 4 * 7)); }

u16 kit_pixel(i32 x, i32 y) { return vram[static_cast<u32>(y) * PC_VRAM_WIDTH + static_cast<u32>(x)]; }

u32 kit_picture_hash() {
  u32 h = 0x811C9DC5u;
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) {
      const u16 p = vram[y * PC_VRAM_WIDTH + x];
      // Hashes the low byte first, and bit 15 counts too, so two pictures can differ in hash yet
      // look the same in the saved PNG, which leaves that bit out.
      h = (h ^ (p & 0xFF)) * 16777619u;
      h = (h ^ (p >> 8)) * 16777619u;
    }
  return h;
}

std::string kit_save_picture(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(QOR_BINARY_DIR) / "test-pictures";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / (name + ".png")).string();
  std::vector<u8> rgb(320 * 240 * 3);
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) {
      const u16 p = vram[y * PC_VRAM_WIDTH + x];
      u8* o = &rgb[3 * (y * 320 + x)];
      for (int c = 0; c < 3; ++c) {
        const u32 k = (p >> (5 * c)) & 31;
        // Repeats the top bits in the low ones so the full range is reached: 31 becomes 255 and 16
        // becomes 132.
        o[c] = static_cast<u8>(k << 3 | k >> 2);
      }
    }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f != nullptr) {
    pc_png_write_rgb(f, rgb.data(), 320, 240);
    std::fclose(f);
  }
  // The path is returned even when the file could not be opened.
  return path;
}

namespace {
// Clears only the visible picture, so the kit texture and palette elsewhere in vram survive.
void clear_picture() {
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) vram[y * PC_VRAM_WIDTH + x] = 0;
}
}  // namespace

// Wipes the current picture, so take the reference hash before drawing the picture under test.
// Drawing state set by the commands stays in force afterwards.
u32 kit_reference_hash(const std::vector<std::vector<u32>>& commands) {
  clear_picture();
  for (const auto& c : commands) gpu_soft_gp0(c.data(), static_cast<u32>(c.size()));
  const u32 h = kit_picture_hash();
  clear_picture();
  return h;
}

void kit_expect_picture(const std::string& name, u32 expected_hash) {
  const u32 h = kit_picture_hash();
  if (h != expected_hash) {
    const std::string path = kit_save_picture(name);
    // A non-fatal failure: the test goes on after it.
    ADD_FAILURE() << "picture " << name << " hash 0x" << std::hex << h << ", expected 0x" << expected_hash
                  << "; saved as " << path;
  }
}

void kit_automap_rows(const std::vector<KitAutomapRow>& rows) {
  Ps1Address a = kAutomapRowsAddr;
  for (const KitAutomapRow& r : rows) {
    AutomapRow& w = ps1_rec<AutomapRow>(a);
    w.stage = r.stage;
    w.area = r.area;
    w.width = r.width;
    w.height = r.height;
    w.visited_bits = r.visited_bits;
    w.origin_x = r.origin_x;
    w.origin_z = r.origin_z;
    a += sizeof(AutomapRow);
  }
  // Only the stage byte of the closing row is written; with no rows it lands on the first one.
  ps1_w8(a, 0xFF);
}
