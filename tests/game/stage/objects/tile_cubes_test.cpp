// Tile cubes through a door passage: set-up, collapse, the wait and the
// regrowth, with their face coordinates, on the overlays that link them.
#include <array>
#include <string>

#include "game/stages/st03/st03.h"
#include "game/stages/st04/st04.h"
#include "game/stages/st05/st05.h"
#include "game/stages/st06/st06.h"
#include "game/stages/st08/st08.h"
#include "game/stages/st10/st10.h"
#include "game/stages/st11/st11.h"
#include "game/stages/st12/st12.h"
#include "game/stages/st19/st19.h"
#include "game/stages/st1b/st1b.h"
#include "tests/game/kit/door_kit.h"


namespace {

constexpr u8 kCubeKind = 0x40;
constexpr u32 kCubeFrame = 0x80030100;      // the cube's frame routine (the other share's)
constexpr Ps1Address kModeTable = 0x80117460;  // stage 03's cube mode table
constexpr Ps1Address kDeltas = 0x8011747C;     // stage 03's v deltas
// One signed step per face corner, four corners to a face: byte i moves the v byte of face i / 4,
// corner i % 4. Byte 8 (value 5) is face 2, corner 0; byte 15 (value 255) acts as -1 because the
// sums wrap in a byte.
constexpr std::array<u8, 16> kDeltaBytes{1, 2, 3, 4, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 255};

// What the cube's frame routine does: the mode table's entry by the mode byte.
i32 cube_frame(Ps1Address cube) {
  // The mode byte is the index into the table, so a routine that changes the mode picks the
  // routine of the next frame.
  return stg::call({kModeTable, 1}, ps1_r8(cube + kRecMode), cube, "tile cube mode table");
}

TileCubeRecord& cube(Ps1Address a) { return ps1_rec<TileCubeRecord>(a); }

// Packs the four 12-byte face records into 32 bytes, leaving out bytes 8-11 of each, so that
// corner i counted over all faces has its u at 2 * i and its v at 2 * i + 1.
std::array<u8, 32> uv_of(Ps1Address faces) {
  std::array<u8, 32> uv{};
  for (u32 f = 0; f < 4; ++f)
    for (u32 i = 0; i < 8; ++i) uv[8 * f + i] = ps1_r8(faces + 12 * f + i);
  return uv;
}
std::string matrix_of(Ps1Address a) {
  std::string s;
  for (const auto& row : cube(a).matrix)
    for (i16 v : row) s += std::to_string(v) + " ";
  return s;
}
// The expected matrix comes from tile_prop_matrix, built at a scratch address and read back
// through the cube record's layout. Scales count 4096 as full size; only y varies, as a collapse
// squashes the cube in height alone.
std::string cube_matrix(i32 facing, i32 y_scale) {
  tile_prop_matrix(0x801F0000, 4096, y_scale, 4096, facing * 1024);
  return matrix_of(0x801F0000);
}

// Stage 03, area 0: a 3 x 3 window; tile 3 at cell (1, 1) and also shown at
// cell (2, 2); tile 4 at (0, 2); a box model for subtype 1.
class TileCubes : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    m_ = std::make_unique<KitDoorMap>(0x03, 0, 3, 3);
    m_->tile(1, 1, 3, 0x300);
    m_->cell(2, 2, 3);
    m_->tile(0, 2, 4, 0x400);
    model_ = m_->box_model(&faces_);
    // Subtypes 0 to 4 all lead to one model, so every cube placed here works on the same face
    // bytes.
    for (u8 v : {0, 1, 2, 3, 4}) m_->model_row(kCubeKind, v, model_);
    kit_bytes(kDeltas, kDeltaBytes.data(), 16);
    rows_.add(kCubeFrame, &cube_frame, "cube_frame");
    rows_.install();
    m_->kind(kCubeKind, kCubeFrame);
    // The order is the mode number: 0 sets up, 1 waits for the passage, 2 collapses, 3 waits for
    // its end, 4 grows back to 1.
    kit_words(kModeTable,
              {game_fn_addr(st03::Stg_tile_cube_init), game_fn_addr(st03::Stg_tile_cube_wait_event_set),
               game_fn_addr(st03::Stg_tile_cube_flatten), game_fn_addr(st03::Stg_tile_cube_wait_event_clear),
               game_fn_addr(st03::Stg_tile_cube_restore)});
  }
  // Cells are 512 units wide; the offsets 100 and 400 put the cube off its cell's centre, so cell
  // (1, 1) gives x 612, z 912.
  Ps1Address place(u32 slot, u8 subtype, u32 cx, u32 cz, u8 facing = 1) {
    const Ps1Address a = kit_place(kPoolE0, slot, 1, kCubeKind);
    cube(a).subtype = subtype;
    cube(a).spawn[0] = facing;
    cube(a).pos[0] = static_cast<i16>(512 * cx + 100);
    cube(a).pos[1] = -64;
    cube(a).pos[2] = static_cast<i16>(512 * cz + 400);
    return a;
  }
  std::unique_ptr<KitDoorMap> m_;
  KitRows rows_;
  Ps1Address model_ = 0, faces_ = 0;
};

TEST_F(TileCubes, CollapseWhileThePlayerPassesItsDoorAndGrowBackAfterwards) {
  const Ps1Address c = place(0, 1, 1, 1);
  const u32 header = m_->header(3);
  m_->player_in(0, 0);
  KitDoorMap::frame();
  EXPECT_EQ(cube(c).mode, 1);
  EXPECT_EQ(cube(c).flags, 7);
  EXPECT_EQ(cube(c).colour, 0x808080u);
  EXPECT_EQ(cube(c).model, model_);
  EXPECT_EQ(cube(c).faces, faces_);
  EXPECT_EQ(matrix_of(c), cube_matrix(1, 4096));
  const auto upright = uv_of(faces_);

  // A passage alone is not enough: the player stands in cell (0, 0), whose word differs from the
  // cube's.
  KitDoorMap::map_trigger_door();  // a door elsewhere
  KitDoorMap::frame();
  EXPECT_EQ(cube(c).mode, 1);
  m_->player_in(1, 1);
  KitDoorMap::frame();
  EXPECT_EQ(cube(c).mode, 2);
  // The frame that starts the collapse only loads the counter; the first slide and squash come a
  // frame later.
  EXPECT_EQ(cube(c).sub_step, 24);

  // The collapse runs on though the passage ends and the player leaves.
  auto uv = upright;
  // The counter drops before the matrix is built: n = 23 gives a y scale of 23 * 4096 / 24 = 3925,
  // n = 12 gives 2048 and n = 0 a flat cube.
  for (i32 n = 23; n >= 0; --n) {
    SCOPED_TRACE(n);
    if (n == 12) {
      KitDoorMap::door_scene_passage(false);
      m_->player_in(0, 0);
    }
    KitDoorMap::frame();
    // The slide accumulates in the model's own bytes, so the expected copy must be carried from
    // frame to frame rather than worked out from the upright one.
    for (u32 i = 0; i < 16; ++i) uv[2 * i + 1] = c_u8(uv[2 * i + 1] + kDeltaBytes[i]);
    EXPECT_EQ(uv_of(faces_), uv);
    EXPECT_EQ(matrix_of(c), cube_matrix(1, n * 4096 / 24));
    EXPECT_EQ(cube(c).mode, 2);
    EXPECT_EQ(m_->header(3), header);
  }
  // The frame that reaches 0 still ends in mode 2; one more is needed to move on to the wait.
  KitDoorMap::frame();
  EXPECT_EQ(cube(c).mode, 3);

  // Flat while the player is elsewhere, however long.
  for (u32 i = 0; i < 40; ++i) KitDoorMap::frame();
  EXPECT_EQ(cube(c).mode, 3);
  m_->player_in(1, 1);
  KitDoorMap::frame();
  EXPECT_EQ(cube(c).mode, 4);
  // Growth counts up from 1, the y scale going from 170 to 4096, and takes the same deltas away.
  // Only equal numbers of steps both ways, 24 here, bring the v bytes back exactly.
  for (i32 n = 1; n <= 24; ++n) {
    SCOPED_TRACE(n);
    KitDoorMap::frame();
    for (u32 i = 0; i < 16; ++i) uv[2 * i + 1] = c_u8(uv[2 * i + 1] - kDeltaBytes[i]);
    EXPECT_EQ(uv_of(faces_), uv);
    EXPECT_EQ(matrix_of(c), cube_matrix(1, n * 4096 / 24));
    EXPECT_EQ(m_->header(3), header);
  }
  EXPECT_EQ(cube(c).mode, 4);
  KitDoorMap::frame();
  EXPECT_EQ(cube(c).mode, 1);
  EXPECT_EQ(uv_of(faces_), upright);
  EXPECT_EQ(ps1_r32(faces_ + 8), 0xEEEEEEEEu);  // bytes 8-11 untouched
}

TEST_F(TileCubes, SubtypePicksTheTextureBlockAndAboveThreeKeepsTheModelsButSlides) {
  struct Case {
    u8 subtype, u, v;
  };
  for (const Case& k : {Case{0, 0xD0, 0xA0}, Case{1, 0xD0, 0xD0}, Case{2, 0xA0, 0x90}, Case{3, 0xD0, 0x70}}) {
    SCOPED_TRACE(k.subtype);
    st03::Stg_tile_cube_init(place(0, k.subtype, 1, 1));
    const u8 a = k.u, b = k.v;
    // Each face a 24 x 24 quarter of the block: corners in byte order.
    const std::array<u8, 32> want{
        c_u8(a + 23), c_u8(b + 23), a, c_u8(b + 23), c_u8(a + 23), b, a, b,
        c_u8(a + 24), b, c_u8(a + 47), b, c_u8(a + 24), c_u8(b + 23), c_u8(a + 47), c_u8(b + 23),
        c_u8(a + 23), c_u8(b + 47), a, c_u8(b + 47), c_u8(a + 23), c_u8(b + 24), a, c_u8(b + 24),
        c_u8(a + 24), c_u8(b + 24), c_u8(a + 47), c_u8(b + 24), c_u8(a + 24), c_u8(b + 47), c_u8(a + 47), c_u8(b + 47)};
    EXPECT_EQ(uv_of(faces_), want);
  }
  // A distinct pattern in every u and v byte shows whether set-up rewrites any of them for subtype
  // 4.
  std::array<u8, 32> own{};
  for (u32 i = 0; i < 32; ++i) own[i] = c_u8(0x11 * i);
  for (u32 f = 0; f < 4; ++f) kit_bytes(faces_ + 12 * f, own.data() + 8 * f, 8);
  const Ps1Address c = place(0, 4, 1, 1);
  st03::Stg_tile_cube_init(c);
  EXPECT_EQ(uv_of(faces_), own);
  cube(c).mode = 2;
  cube(c).sub_step = 24;
  st03::Stg_tile_cube_flatten(c);
  EXPECT_EQ(ps1_r8(faces_ + 1), c_u8(own[1] + 1));
  // Face 3, corner 3 uses the last delta: 0x0F + 255 wraps to 0x0E.
  EXPECT_EQ(ps1_r8(faces_ + 36 + 7), c_u8(own[31] + 255));
}

TEST_F(TileCubes, CellWordsAreComparedNotCells) {
  struct Case {
    const char* what;
    i32 cube_x, cube_z, player_x, player_z;
    bool starts;
  };
  // At 512 units a cell, 700 falls in column 1 and 1300 in column 2, and cells (1, 1) and (2, 2)
  // both hold tile 3. Two positions outside the 3 x 3 window also compare equal, so that cube
  // starts although the player is nowhere near it.
  for (const Case& k : {Case{"same cell", 700, 700, 600, 900, true},
                        Case{"another cell of its tile", 700, 700, 1300, 1300, true},
                        Case{"a cell of another tile", 700, 700, 200, 1200, false},
                        Case{"an open cell", 700, 700, 200, 200, false},
                        Case{"both outside the grid", -900, 700, 2000, -100, true},
                        Case{"cube outside, player on a tile", -900, 700, 600, 600, false}}) {
    SCOPED_TRACE(k.what);
    const Ps1Address c = place(0, 0, 0, 0);
    cube(c).pos[0] = c_s16(k.cube_x);
    cube(c).pos[2] = c_s16(k.cube_z);
    m_->player_at(k.player_x, k.player_z);
    cube(c).mode = 1;
    KitDoorMap::door_scene_passage(true);
    st03::Stg_tile_cube_wait_event_set(c);
    EXPECT_EQ(cube(c).mode, k.starts ? 2 : 1);
    // The second wait makes the same comparison but needs the passage over, so one expected flag
    // serves both.
    cube(c).mode = 3;
    KitDoorMap::door_scene_passage(false);
    st03::Stg_tile_cube_wait_event_clear(c);
    EXPECT_EQ(cube(c).mode, k.starts ? 4 : 3);
  }
}

TEST_F(TileCubes, CubesOfOneModelShareItsFacesAndEachSlidesThem) {
  const Ps1Address a = place(0, 2, 1, 1), b = place(1, 2, 0, 2);
  KitDoorMap::frame();
  EXPECT_EQ(cube(a).faces, cube(b).faces);
  // Taken after both cubes are set up, since each set-up writes the shared faces.
  const auto upright = uv_of(faces_);
  for (Ps1Address c : {a, b}) {
    cube(c).mode = 2;
    cube(c).sub_step = 24;
  }
  KitDoorMap::frame();
  // One frame runs both cubes, so each delta lands twice: 1 + 1 on face 0 and 5 + 5 on face 2.
  EXPECT_EQ(ps1_r8(faces_ + 1), c_u8(upright[1] + 2 * 1));
  EXPECT_EQ(ps1_r8(faces_ + 24 + 1), c_u8(upright[17] + 2 * 5));
}

TEST_F(TileCubes, EveryOverlayReadsItsOwnDeltaTable) {
  struct Case {
    u32 stage;
    i32 (*flatten)(Ps1Address);
    i32 (*restore)(Ps1Address);
    Ps1Address deltas;
  };
  const Case cases[] = {{0x03, st03::Stg_tile_cube_flatten, st03::Stg_tile_cube_restore, 0x8011747C},
                        {0x04, st04::Stg_tile_cube_flatten, st04::Stg_tile_cube_restore, 0x8010CBD4},
                        {0x05, st05::Stg_tile_cube_flatten, st05::Stg_tile_cube_restore, 0x80137634},
                        {0x06, st06::Stg_tile_cube_flatten, st06::Stg_tile_cube_restore, 0x80125904},
                        {0x08, st08::Stg_tile_cube_flatten, st08::Stg_tile_cube_restore, 0x80114118},
                        {0x10, st10::Stg_tile_cube_flatten, st10::Stg_tile_cube_restore, 0x80114904},
                        {0x11, st11::Stg_tile_cube_flatten, st11::Stg_tile_cube_restore, 0x8010E168},
                        {0x12, st12::Stg_tile_cube_flatten, st12::Stg_tile_cube_restore, 0x80108B84},
                        {0x19, st19::Stg_tile_cube_flatten, st19::Stg_tile_cube_restore, 0x80118248},
                        {0x1B, st1b::Stg_tile_cube_flatten, st1b::Stg_tile_cube_restore, 0x8010EB40}};
  const Ps1Address c = place(0, 0, 1, 1);
  // Set up once, by stage 03's routine; the later overlays only step this same cube and its faces.
  st03::Stg_tile_cube_init(c);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stage);
    kit_stage(k.stage, 0);
    // Delta 6 belongs to the v byte at 12 + 2 * 2 + 1 in the faces. Just that byte is checked, so
    // the rest of each overlay's table does not matter.
    ps1_w8(k.deltas + 6, 9);  // face 1, corner 2
    const u8 before = ps1_r8(faces_ + 12 + 5);
    cube(c).mode = 2;
    cube(c).sub_step = 24;
    k.flatten(c);
    EXPECT_EQ(ps1_r8(faces_ + 12 + 5), c_u8(before + 9));
    cube(c).mode = 4;
    // Growth starts from a count of 0; its single step takes the 9 off again, leaving the byte as
    // the next overlay's starting value.
    cube(c).sub_step = 0;
    k.restore(c);
    EXPECT_EQ(ps1_r8(faces_ + 12 + 5), before);
  }
}

}  // namespace
