// The render test kit: stage data laid out in RAM as the stage files lay it,
// a view in the scratchpad, the world ordering table and the primitive area
// of a frame, a walk of the tables in draw order, and pictures through the
// soft GPU.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "game/render/render.h"
#include "tests/game/kit/game_kit.h"

inline constexpr Ps1Address kKitWorldOt = 0x800A4D40;      // buffer 0's main table
inline constexpr Ps1Address kKitPrimArea = 0x801B8000;     // ends at the next record, 0x801D8000
inline constexpr Ps1Address kKitStageData = 0x80140000;    // where KitStage lays its records
inline constexpr Ps1Address kKitDisplayBuffer = 0x800C0C48;
inline constexpr Ps1Address kKitCurrentBufferWord = 0x80098934;

// The kit's 4-bit texture: page 29 (x 832, y 256) filled with index 1, and
// the palette at (0, 480) whose entry 1 is kKitTexel.
inline constexpr u16 kKitTexel = 0x03E0 | 0x8000;   // green, opaque
inline constexpr u32 kKitPaletteField = (480u << 6) << 16;
inline constexpr u32 kKitTexPage = 29;

// Zeroed RAM plus what every render test starts from: the boot tables, the
// geometry set-up of the game (offset 160, 120, distance 384), no depth cue
// fading, the cleared world table and 8-entry display table, the primitive
// area, the kit texture and a reset soft GPU drawing 320 x 240 at (0, 0).
class RenderTest : public GameTest {
 protected:
  void SetUp() override;
};
// The same set-up over RAM that is already zeroed, with the tables installed
// (for benchmarks).
void kit_render_setup();

// The boot executable's tables the renderers read: the sine table, the model
// routine table, the subdivision indices and the depth-limit tables.
void kit_render_boot_tables();
// The subdivision indices the kit writes (quadruples, then triples).
extern const std::array<u8, 28> kKitSplitIndex;

// A view as the view builder leaves it: rotation about y (yaw) then x (the
// camera's x angle, -pitch), translation -R * eye for unscaled and, shifted by
// the scale shift, scaled coordinates; the eye at +0x28 and the camera
// record's angles, eye and look-at point.
void kit_view(i32 eye_x, i32 eye_y, i32 eye_z, i32 yaw, i32 x_angle, u32 scale_shift = 0);
// Depth cue off: faces keep their colour (DQA = DQB = 0).
void kit_no_fog();

// Lays stage records one after another from kKitStageData.
class KitStage {
 public:
  Ps1Address alloc(u32 bytes);
  Ps1Address words(const std::vector<u32>& w);
  Ps1Address halves(const std::vector<u16>& h);
  Ps1Address bytes(const std::vector<u8>& b);
  Ps1Address next() const { return next_; }

 private:
  Ps1Address next_ = kKitStageData;
};

// A face of a tile-model or tile mesh: its word and four vertices (x, y, z
// bytes as stored: y is subtracted by the renderer).
struct KitFace {
  u32 word;
  std::array<std::array<i32, 3>, 4> v;
  std::array<u16, 4> uv{0x0000, 0x001F, 0x1F00, 0x1F1F};
};
struct KitEntry {
  u32 tex_index = 0;
  u32 shift = 0;
  std::vector<KitFace> faces;
};
// Faces (16 bytes each) and their UV records; returns the entry's two words.
std::array<u32, 2> kit_entry_words(KitStage& s, const KitEntry& e);
// A tile-model mesh: header, texture words, entries.
Ps1Address kit_model_mesh(KitStage& s, const std::vector<u32>& tex_words, const std::vector<KitEntry>& entries);
// A TileModelRecord whose six meshes are the given ones (near, middle, far;
// the same three for both attribute groups unless plain ones are given).
// Stored as the stage data stores them: low 24 bits, bit 31 for a mesh of
// the sections form (mark one with kit_sections_form).
constexpr u32 kit_sections_form(Ps1Address mesh) { return (mesh & 0x00FFFFFF) | 0x40000000; }
Ps1Address kit_tile_model(KitStage& s, std::array<u32, 3> meshes, std::array<u32, 3> plain = {0, 0, 0});
// A tile mesh: texture word, UVs and faces.
Ps1Address kit_tile_mesh(KitStage& s, u32 tex_word, u32 shift, const std::vector<KitFace>& faces);
// A tile-mesh set with near, middle and far meshes.
Ps1Address kit_tile_mesh_set(KitStage& s, std::array<u32, 3> meshes);

// A section of a model-set mesh: vertices, triangles (uv0-uv2 and three
// vertex indices) and quads (uv0-uv3 and four indices), and its texture word.
struct KitTri {
  std::array<u16, 3> uv;
  std::array<u8, 3> v;
};
struct KitQuad {
  std::array<u16, 4> uv;
  std::array<u8, 4> v;
};
struct KitSection {
  std::vector<std::array<i16, 3>> verts;
  std::vector<KitTri> tris;
  std::vector<KitQuad> quads;
  u32 tex_word = 0;
};
// A model-set mesh: 20 spare bytes, then one 20-byte record per section.
Ps1Address kit_model_set_mesh(KitStage& s, const std::vector<KitSection>& sections);
// A ModelSet whose near, middle and far meshes are the given ones.
Ps1Address kit_model_set(KitStage& s, std::array<u32, 3> meshes);

// The area's map grid in the scratchpad: origin and size in cells, the cell
// words row by row, and the MapTiles (x, y, z, attribute, model record).
struct KitTile {
  i16 x, y, z;
  u16 attr;
  u32 model;
};
void kit_grid(KitStage& s, u32 origin_x, u32 origin_z, u32 width, u32 height, const std::vector<i16>& cells,
              const std::vector<KitTile>& tiles);
// The world coordinate of a cell's centre (absolute cell number).
constexpr i32 kit_cell_centre(i32 cell) { return cell * 512 - 0x7F00; }

// A primitive as an ordering table hands it to the GPU, with the slot it hangs in.
struct KitPrim {
  Ps1Address at;
  i32 slot;  // world-table slot, or -1 outside the world table
  std::vector<u32> words;  // the GP0 words after the tag
  u32 code() const { return words.empty() ? 0 : words[0] >> 24; }
};
// Primitives in draw order from a table head; slots counted for tags inside
// [table, table + 4 * entries).
std::vector<KitPrim> kit_walk(Ps1Address head, Ps1Address table = kKitWorldOt, u32 entries = kWorldOtEntries);
// The world table's primitives in draw order (slot 4095 first).
std::vector<KitPrim> kit_world_prims();
// The display buffer's 8-entry table in draw order (entry 7 first).
std::vector<KitPrim> kit_display_prims();

// Screen point word of a primitive vertex.
constexpr u32 kit_xy(i32 x, i32 y) { return static_cast<u32>(static_cast<u16>(x)) | static_cast<u32>(static_cast<u16>(y)) << 16; }

// Draws the world table into vram.
void kit_draw_world();
// Draws the display buffer's 8-entry table into vram.
void kit_draw_display();
u16 kit_pixel(i32 x, i32 y);
// FNV-1a over the 320 x 240 picture at (0, 0).
u32 kit_picture_hash();
// Writes the 320 x 240 picture as a PNG under the build's test-pictures folder.
std::string kit_save_picture(const std::string& name);
// The hash of the picture that GP0 commands draw by themselves on a cleared
// screen (the screen is cleared again after): a reference picture from
// hand-built primitives, drawn by the same GPU.
u32 kit_reference_hash(const std::vector<std::vector<u32>>& commands);
// EXPECT on the picture hash; on a mismatch the picture is saved beside the build for a look.
void kit_expect_picture(const std::string& name, u32 expected_hash);

// The automap's area rows as the boot executable holds them, ended by a row
// whose stage byte is 0xFF.
struct KitAutomapRow {
  u8 stage, area, width, height;
  Ps1Address visited_bits;
  i16 origin_x, origin_z;
};
void kit_automap_rows(const std::vector<KitAutomapRow>& rows);
