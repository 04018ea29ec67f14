// The opening's and the title sequence's cue handlers on stage 0x1A: what
// each writes on which frame of its row (records placed, hidden and given
// speeds, marking effects, spawns, the sinking floor and the sliding tiles,
// the player's pose and byte-script pair, moves between areas, flashes, the
// skip windows it opens and closes), and the opening played through its
// controllers to its end and skipped in each window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/stages/st1a/st1a.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"
#include "tests/game/stages/st1a/screen_chain.h"

namespace {

using namespace st1a;

constexpr Ps1Address kFlashRows = 0x8012F710, kRememberedTile = 0x801396F4, kKind20 = 0x801C3000;
constexpr u16 kTile = 5;
constexpr i16 kTileY = -40;

class OpeningCues : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x1A, 0);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->install();
    game_block().stage = 0x1A;
    game_block().mode = 1;
    kit_idle_class20_kinds(kScratchKindTable20, kKind20);
    // Each mode's row of flash bytes names its mode; the byte after the last row too.
    for (u32 i = 0; i < 22; ++i) ps1_w8(kFlashRows + i, i < 7 ? 0x81 : i < 14 ? 0x02 : 0x83);
    // The remembered tile: tile 5 at height -40, saved as such.
    KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    map.tile_cell(1, 1, kTile, -1, {});
    ps1_store<i16>(kRememberedTile, kTile);
    ps1_store<i16>(tile_addr(kTile) + 2, kTileY);
    ps1_store<i16>(kRememberedTile + 4, kTileY);
    kit_words(0x8013A000, {0x31500, 0xC1, 0x70000, 0x70, 0, 0});
    // The spawn groups fill slots 20 upward.
    const std::pair<Ps1Address, u32> groups[] = {{0x8012E96C, 10}, {0x8012EA34, 3}, {0x8012EA70, 4}, {0x8012EAC0, 7}};
    for (const auto& [at, n] : groups)
      for (u32 i = 0; i < n; ++i) spawn(at + 20 * i, c_u8(20 + i));
    // The cast in the slots the handlers name (the class-0x20 pool's 16 records).
    for (u32 n = 0; n < 18; ++n)
      if (n != 12 && n != 13) KitScenePlay::slot_record(n, c_u8(0x30 + n));
    fade_kit::lay_tables();
    fade_kit::clear();
    screen_chain_clear();
    snap();
  }
  static void spawn(Ps1Address at, u8 slot, u8 pool = 0xE0) {
    auto& s = ps1_rec<SceneSpawnRecord>(at);
    s = {};
    s.slot = slot;
    s.kind = 0x50;
    s.pool_class = pool;
    s.y = -1;
  }
  static Ps1Address slot(u32 n) { return ps1_rec<SceneWork>(kSceneWorkAddr).slots[n]; }
  struct Seen {
    Ps1Address rec;
    u8 flags;
    i16 pos[3];
    i16 yaw;
    i16 y3a;
  };
  void snap() {
    for (u32 n = 0; n < 32; ++n) {
      const Ps1Address r = slot(n);
      seen_[n] = {r, r ? ps1_r8(r) : u8{0}, {}, 0, 0};
      if (!r) continue;
      for (u32 k = 0; k < 3; ++k) seen_[n].pos[k] = ps1_load<i16>(r + 0x14 + 2 * k);
      seen_[n].yaw = ps1_load<i16>(r + 0x56);
      seen_[n].y3a = ps1_load<i16>(r + 0x3A);
    }
    sub_ = ps1_r8(kSceneWorkAddr + 5);
    step_ = ps1_r8(kSceneWorkAddr + 6);
    ctl_ = ps1_r8(kSceneWorkAddr + 0x0A);
    cursor_ = ps1_rec<SceneWork>(kSceneWorkAddr).cursor;
    player_ = ps1_r8(kPlayerRecordAddr);
    parts_ = part_list();
    tile_y_ = ps1_load<i16>(tile_addr(kTile) + 2);
    request_ = stage_change_request();
    const auto& pl = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    pose_ = {pl.saved_pos[0], pl.saved_pos[1], pl.saved_pos[2], pl.scripted_clip};
    cells_ = ps1_r16(kPlayerRecordAddr + 0x168);
    for (u32 t = 0; t < 2; ++t) tile_x_[t] = ps1_load<i16>(tile_addr(kSliding[t]));
    for (u32 n = 0; n < 32; ++n) {
      const Ps1Address r = slot(n);
      motion_[n] = r ? std::array<i16, 3>{ps1_load<i16>(r + 0x44), ps1_load<i16>(r + 0x46), ps1_load<i16>(r + 0x0C)}
                     : std::array<i16, 3>{};
    }
  }
  // Everything a handler changed since the last snap, in a fixed order.
  std::string writes() {
    std::vector<std::string> out;
    for (u32 n = 0; n < 32; ++n) {
      const Ps1Address r = slot(n);
      const std::string s = std::to_string(n);
      if (r != seen_[n].rec) {
        out.push_back("spawn " + s);
        continue;
      }
      if (!r) continue;
      i16 pos[3];
      for (u32 k = 0; k < 3; ++k) {
        pos[k] = ps1_load<i16>(r + 0x14 + 2 * k);
        EXPECT_EQ(ps1_load<i32>(r + 0x1C + 4 * k), pos[k] * 65536) << "slot " << n << " axis " << k;
      }
      if (!std::equal(pos, pos + 3, seen_[n].pos) || ps1_load<i16>(r + 0x56) != seen_[n].yaw)
        out.push_back("place " + s + " " + std::to_string(pos[0]) + "," + std::to_string(pos[1]) + "," +
                      std::to_string(pos[2]) + " " + std::to_string(ps1_load<i16>(r + 0x56)));
      if ((seen_[n].flags & 2) && !(ps1_r8(r) & 2)) out.push_back("hide " + s);
      if (!(seen_[n].flags & 2) && (ps1_r8(r) & 2)) out.push_back("show " + s);
      const std::array<i16, 3> m{ps1_load<i16>(r + 0x44), ps1_load<i16>(r + 0x46), ps1_load<i16>(r + 0x0C)};
      if (m != motion_[n])
        out.push_back("motion " + s + " " + std::to_string(m[0]) + "," + std::to_string(m[1]) + " " +
                      std::to_string(static_cast<u16>(m[2])));
      if (ps1_load<i16>(r + 0x3A) != seen_[n].y3a)
        out.push_back("y " + s + " " + std::to_string(ps1_load<i16>(r + 0x3A) - seen_[n].y3a));
    }
    std::vector<std::string> fx;
    for (const ObjectPool& bank : {kEffectBank0, kEffectBank1}) {
      for (u32 i = 0; i < bank.slots; ++i) {
        const Ps1Address e = bank.first + bank.size * i;
        if (!(ps1_r8(e) & 1) || ps1_r8(e + 2) != 0x1C) continue;
        fx.push_back("fx " + std::to_string(ps1_r8(e + 3)) + ":" + std::to_string(ps1_r8(e + 0x0C)) + "." +
                     std::to_string(ps1_r8(e + 0x0D)) + "." + std::to_string(ps1_r8(e + 0x0E)));
        ps1_w8(e, 0);
      }
    }
    std::sort(fx.begin(), fx.end());
    if (fx.size() > 4) out.push_back(std::to_string(fx.size()) + " fx, first " + fx.front());
    else out.insert(out.end(), fx.begin(), fx.end());
    if (ps1_r8(kPlayerRecordAddr) != player_) out.push_back("player " + std::to_string(ps1_r8(kPlayerRecordAddr)));
    const auto& pl = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    const std::array<i32, 4> pose{pl.saved_pos[0], pl.saved_pos[1], pl.saved_pos[2], pl.scripted_clip};
    if (pose != pose_) {
      out.push_back("pose " + std::to_string(pose[0]) + "," + std::to_string(pose[1]) + "," + std::to_string(pose[2]) +
                    " clip " + std::to_string(pose[3]));
      for (u32 k = 0; k < 3; ++k) EXPECT_EQ(pl.saved_pos_fx[k], pose[k] * 65536) << "pose axis " << k;
    }
    if (ps1_r16(kPlayerRecordAddr + 0x168) != cells_)
      out.push_back("cells " + std::to_string(ps1_r8(kPlayerRecordAddr + 0x168)) + "," +
                    std::to_string(ps1_r8(kPlayerRecordAddr + 0x169)));
    const auto& rq = stage_change_request();
    if (std::memcmp(&rq, &request_, sizeof rq) != 0)
      out.push_back("move " + std::to_string(rq.target_area) + " " + std::to_string(rq.x) + "," +
                    std::to_string(rq.y) + "," + std::to_string(rq.z) + " " + std::to_string(rq.heading));
    for (u32 t = 0; t < 2; ++t) {
      const i16 x = ps1_load<i16>(tile_addr(kSliding[t]));
      if (x != tile_x_[t]) out.push_back("slide " + std::to_string(t) + " " + std::to_string(x - tile_x_[t]));
    }
    const i16 y = ps1_load<i16>(tile_addr(kTile) + 2);
    if (y != tile_y_) out.push_back("tile " + std::to_string(y - tile_y_));
    if (part_list() != parts_) out.push_back("parts " + std::to_string(part_list()));
    for (const Ps1Address p : screen_chain()) {
      const u8 code = ps1_r8(p + 7);
      if (code != 0x62) continue;
      const u8 level = ps1_r8(p + 4);
      out.push_back(level == 1 ? "flash 0" : level == 2 ? "flash 1" : level == 3 ? "flash 2" : "grey " + std::to_string(level));
    }
    if (ps1_r8(kSceneWorkAddr + 5) != sub_) out.push_back("sub " + std::to_string(ps1_r8(kSceneWorkAddr + 5)));
    if (ps1_r8(kSceneWorkAddr + 6) != step_) out.push_back("cue-step " + std::to_string(ps1_r8(kSceneWorkAddr + 6)));
    if (ps1_r8(kSceneWorkAddr + 0x0A) != ctl_) out.push_back("ctl " + std::to_string(ps1_r8(kSceneWorkAddr + 0x0A)));
    if (ps1_rec<SceneWork>(kSceneWorkAddr).cursor != cursor_) out.push_back("next row");
    const std::string f = fade_kit::started();
    if (!f.empty()) out.push_back(f);
    std::string s;
    for (const auto& o : out) s += (s.empty() ? "" : "; ") + o;
    return s;
  }
  static u32 part_list() { return ps1_rec<MapTile>(tile_addr(kTile)).part_list; }
  // One call of `h` on `frame` of its row in cue-step `cue_step`; what it wrote.
  std::string call(i32 (*h)(Ps1Address), u32 frame, u8 cue_step = 0) {
    ps1_rec<SceneWork>(kSceneWorkAddr).frames_in_record = frame;
    ps1_w8(kSceneWorkAddr + 6, cue_step);
    snap();
    screen_chain_clear();
    psyq_srand(1);
    h(kSceneWorkAddr);
    return writes();
  }
  std::unique_ptr<KitRows> rows_;
  Seen seen_[32];
  u8 sub_ = 0, step_ = 0, ctl_ = 0, player_ = 0;
  Ps1Address cursor_ = 0;
  u32 parts_ = 0;
  i16 tile_y_ = 0;
  StageChangeRequest request_{};
  std::array<i32, 4> pose_{};
  u16 cells_ = 0;
  i16 tile_x_[2] = {};
  std::array<i16, 3> motion_[32] = {};
  // The title sequence's sliding pair.
  static constexpr u16 kSliding[2] = {7, 9};
};

// The flash rows' bytes are picked by the draw: the first draw after seed 1
// must land inside its mode's row for the table below to name the mode.
TEST_F(OpeningCues, HandlersWriteOnTheirFramesOfTheRow) {
  psyq_srand(1);
  ASSERT_NE(psyq_rand() & 7, 7);
  struct Case {
    const char* row;
    i32 (*handler)(Ps1Address);
    u32 frame;
    u8 cue_step;
    std::string writes;
  };
  const std::string marks_14 =
      "12 fx, first fx 3:" + std::to_string(ps1_r8(slot(14) + 1)) + ".0.0";
  const Case cases[] = {
      {"0/02 frame 0", MainGate_cue_02_set_tile_and_spawn_actors, 0, 0,
       "spawn 20; spawn 21; spawn 22; spawn 23; spawn 24; spawn 25; spawn 26; spawn 27; spawn 28; spawn 29; parts 112"},
      {"0/02 frame 1", MainGate_cue_02_set_tile_and_spawn_actors, 1, 0, ""},
      {"0/03 frame 0", MainGate_opening_cue_03_clear_player_flag, 0, 0, "player 1"},
      {"0/03 frame 1", MainGate_opening_cue_03_clear_player_flag, 1, 0, ""},
      {"0/06 frame 0", MainGate_cue_06_spawn_indexed_effects, 0, 0,
       "hide 3; spawn 20; spawn 21; spawn 22; 32 fx, first fx 1:0.0.0"},
      {"0/06 frame 1", MainGate_cue_06_spawn_indexed_effects, 1, 0, ""},
      {"0/07 frame 0", MainGate_opening_cue_07_clear_linked_actor_flags, 0, 0,
       "hide 4; hide 5; hide 6; hide 7; hide 8; hide 9"},
      {"0/0D frame 0", MainGate_step_scene_raising_objects, 0, 5, "place 11 0,-1,-192 0; cue-step 0"},
      {"0/0D frame 149", MainGate_step_scene_raising_objects, 149, 0, ""},
      {"0/0D frame 150", MainGate_step_scene_raising_objects, 150, 0, "cue-step 1"},
      {"0/0D frame 151", MainGate_step_scene_raising_objects, 151, 1, "y 1 4; y 2 4; y 10 4; tile 4"},
      {"0/0D frame 278", MainGate_step_scene_raising_objects, 278, 1, "y 1 4; y 2 4; y 10 4; tile 4; cue-step 2"},
      {"0/0D frame 279", MainGate_step_scene_raising_objects, 279, 2, "hide 1; hide 2; hide 10; parts 193; cue-step 3"},
      {"0/0D frame 300", MainGate_step_scene_raising_objects, 300, 3, ""},
      {"0/15 frame 0", MainGate_cue_15_place_linked_actor, 0, 4, "place 0 0,-1,-512 2048; cue-step 0"},
      {"0/19 frame 0", MainGate_cue_19_place_actor_and_spawn_group, 0, 0,
       "place 11 0,-1,1024 0; spawn 20; spawn 21; spawn 22; spawn 23"},
      {"0/1B frame 0", MainGate_cue_1B_spawn_linked_effects_and_flash, 0, 0, marks_14},
      {"0/1B frame 4", MainGate_cue_1B_spawn_linked_effects_and_flash, 4, 0, ""},
      {"0/1B frame 5", MainGate_cue_1B_spawn_linked_effects_and_flash, 5, 0, "flash 0"},
      {"0/1C frame 4", MainGate_cue_1C_draw_delayed_flash, 4, 0, ""},
      {"0/1C frame 5", MainGate_cue_1C_draw_delayed_flash, 5, 0, "flash 0"},
      {"0/1D frame 0", MainGate_cue_1D_spawn_flash_actor, 0, 0,
       "fx 2:" + std::to_string(ps1_r8(slot(0) + 1)) + ".0.0; flash 0"},
      {"0/1D frame 9", MainGate_cue_1D_spawn_flash_actor, 9, 0, "flash 0"},
      {"0/1E", MainGate_cue_1E_draw_flash_mode_1, 3, 0, "flash 1"},
      {"0/1F", MainGate_cue_1F_draw_flash_mode_2, 3, 0, "flash 2"},
      {"0/20 frame 0", MainGate_cue_20_spawn_flash_effect, 0, 0,
       "fx 2:" + std::to_string(ps1_r8(slot(0) + 1)) + ".1.0; flash 0"},
      {"1/00 frame 0", MainGate_cue_group1_00_spawn_actors, 0, 0, ""},
      {"1/00 frame 1", MainGate_cue_group1_00_spawn_actors, 1, 0,
       "spawn 20; spawn 21; spawn 22; spawn 23; spawn 24; spawn 25; spawn 26"},
      {"1/02 frame 0", MainGate_cue_group1_02_place_linked_actors, 0, 0,
       "place 1 -490,-1,-2460 2504; place 2 -414,-1,-2384 0"},
      {"1/03 frame 0", MainGate_cue_group1_03_spawn_effects_and_place_actors, 0, 0,
       "place 1 551,-1,-346 1194; place 2 386,-1,-768 1024; 12 fx, first fx 3:" +
           std::to_string(ps1_r8(slot(3) + 1)) + ".0.0; flash 1"},
      {"1/03 frame 7", MainGate_cue_group1_03_spawn_effects_and_place_actors, 7, 0, "flash 1"},
      {"1/04 frame 84", MainGate_cue_group1_04_draw_screen_flash, 84, 0, "flash 1"},
      {"1/04 frame 85", MainGate_cue_group1_04_draw_screen_flash, 85, 0, ""},
      {"1/05 frame 0", MainGate_cue_group1_05_place_linked_actors, 0, 0,
       "place 1 768,-1,-256 768; place 2 512,-1,-704 1280"},
      {"1/06 frame 0", MainGate_opening_cue_29_position_linked_actors, 0, 0,
       "place 1 -192,-1,-320 3584; place 2 60,-1,-512 2048; hide 3; hide 4; hide 5; hide 6"},
      {"1/09 frame 0", MainGate_cue_group1_09_place_linked_actor, 0, 0, "place 0 0,-1,512 2048"},
      {"1/0A frame 0", MainGate_cue_group1_0A_place_linked_actors, 0, 0,
       "place 1 -31,-1,-512 2048; place 2 31,-1,-512 2048"},
      {"1/0A frame 1", MainGate_cue_group1_0A_place_linked_actors, 1, 0, ""},
      {"1/0C frame 219", MainGate_cue_group1_0C_start_fade, 219, 0, ""},
      {"1/0C frame 220", MainGate_cue_group1_0C_start_fade, 220, 0, "ctl 128; fade 10"},
      {"0/01 idle", MainGate_step_opening_cue_01_idle, 0, 0, ""},
      {"0/0C idle", MainGate_step_opening_cue_0C_idle, 0, 0, ""},
      {"1/0B idle", MainGate_step_opening_cue_0B_group_01_idle, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    SetUp();
    EXPECT_EQ(call(c.handler, c.frame, c.cue_step), c.writes);
    fade_kit::clear();
  }
}

// The record marks of sub-cue 0x1B, one subtype 3 and two subtype 4 per record.
TEST_F(OpeningCues, MarksNameEachRecordByIdAndIndex) {
  call(MainGate_cue_1B_spawn_linked_effects_and_flash, 0);
  SetUp();
  std::vector<std::string> want;
  for (u32 i = 0; i < 4; ++i) {
    const u8 id = ps1_r8(slot(14 + i) + 1);
    want.push_back("3:" + std::to_string(id) + ".0.0");
    for (u32 h = 0; h < 2; ++h) want.push_back("4:" + std::to_string(id) + "." + std::to_string(i) + "." + std::to_string(h));
  }
  ps1_rec<SceneWork>(kSceneWorkAddr).frames_in_record = 0;
  MainGate_cue_1B_spawn_linked_effects_and_flash(kSceneWorkAddr);
  std::vector<std::string> got;
  for (const ObjectPool& bank : {kEffectBank0, kEffectBank1})
    for (u32 i = 0; i < bank.slots; ++i) {
      const Ps1Address e = bank.first + bank.size * i;
      if (ps1_r8(e) == 1 && ps1_r8(e + 2) == 0x1C)
        got.push_back(std::to_string(ps1_r8(e + 3)) + ":" + std::to_string(ps1_r8(e + 0x0C)) + "." +
                      std::to_string(ps1_r8(e + 0x0D)) + "." + std::to_string(ps1_r8(e + 0x0E)));
    }
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
}

// A full effect pool or an empty slot word makes nothing and writes nowhere.
TEST_F(OpeningCues, FullEffectPoolAndEmptySlotsAreSkipped) {
  while (func_80031618() != 0) {
  }
  EXPECT_EQ(call(MainGate_cue_06_spawn_indexed_effects, 0), "hide 3; spawn 20; spawn 21; spawn 22");
  EXPECT_EQ(call(MainGate_cue_1B_spawn_linked_effects_and_flash, 0), "");
  EXPECT_EQ(call(MainGate_cue_group1_03_spawn_effects_and_place_actors, 0),
            "place 1 551,-1,-346 1194; place 2 386,-1,-768 1024; flash 1");
  SetUp();
  auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
  for (const u32 n : {0u, 1u, 2u, 3u, 10u, 11u, 14u}) w.slots[n] = 0;
  snap();
  EXPECT_EQ(call(MainGate_cue_1D_spawn_flash_actor, 0), "flash 0");
  EXPECT_EQ(call(MainGate_cue_group1_02_place_linked_actors, 0), "");
  EXPECT_EQ(call(MainGate_step_scene_raising_objects, 151, 1), "tile 4");
  EXPECT_EQ(call(MainGate_opening_cue_21_step_linked_actor_z, 4), "");
  EXPECT_EQ(call(MainGate_cue_1B_spawn_linked_effects_and_flash, 0), "9 fx, first fx 3:" +
                                                                          std::to_string(ps1_r8(w.slots[15] + 1)) + ".0.0");
}

// The floor and its three props sink 512 units over the row, then the props go
// and the tile is back at its height with the opened parts.
TEST_F(OpeningCues, SinkingFloorMovesInStepAndComesBack) {
  auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
  const i16 y0 = ps1_load<i16>(slot(10) + 0x3A);
  i32 lowest = kTileY;
  for (u32 f = 0; f < 300; ++f) {
    w.frames_in_record = f;
    MainGate_step_scene_raising_objects(kSceneWorkAddr);
    lowest = std::max<i32>(lowest, ps1_load<i16>(tile_addr(kTile) + 2));
  }
  EXPECT_EQ(lowest - kTileY, 512);
  EXPECT_EQ(ps1_load<i16>(slot(10) + 0x3A) - y0, 512);
  EXPECT_EQ(ps1_load<i16>(tile_addr(kTile) + 2), kTileY);
  EXPECT_EQ(part_list(), 0xC1u);
  EXPECT_EQ(ps1_r8(slot(10)) & 2, 0);
  EXPECT_EQ(ps1_r8(kSceneWorkAddr + 6), 3);
  // Sub-cue 0x21 carries slot 11 forward 3 units a frame in both forms.
  for (u32 f = 0; f < 10; ++f) MainGate_opening_cue_21_step_linked_actor_z(kSceneWorkAddr);
  EXPECT_EQ(ps1_load<i16>(slot(11) + 0x18), -192 + 30);
  EXPECT_EQ(ps1_load<i32>(slot(11) + 0x24), (-192 + 30) * 65536);
}

// The opening through its controllers: each stream waits for the drive, the
// skip windows open as the streams run, and a Start pressed while the second
// half loads is honoured once its stream runs.
class OpeningPlay : public OpeningCues {
 protected:
  static constexpr Ps1Address kAreaLists = 0x801C2000, kCues = 0x8012F580;
  static constexpr u32 kFirst = 0x20000017, kSecond = 0x20000018;
  void SetUp() override {
    OpeningCues::SetUp();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    ps1_w32(0x8012E8DC, kAreaLists);
    kit_words(kAreaLists, {game_fn_addr(MainGate_step_area_00_raise_pending_chapter),
                           game_fn_addr(MainGate_step_area_01_scene)});
    kit_words(0x8012E94C, {game_fn_addr(MainGate_setup_area_1_intro), game_fn_addr(MainGate_step_area_1_intro_input),
                           game_fn_addr(MainGate_step_area_1_player_setup)});
    KitScenePlay::camera_script(0x8012EB4C);
    KitScenePlay::cues(kCues, {{0, 0x00, 2000, game_fn_addr(MainGate_cue_00_start_cd_sequence)},
                               {0, 0x01, 4, game_fn_addr(MainGate_step_opening_cue_01_idle)},
                               {0, 0x22, 2000, game_fn_addr(MainGate_cue_22_end_opening_load)},
                               {1, 0x00, 3, game_fn_addr(MainGate_cue_group1_00_spawn_actors)},
                               {1, 0x0C, 230, game_fn_addr(MainGate_cue_group1_0C_start_fade)},
                               {0xFF, 0, -1, game_fn_addr(MainGate_step_opening_cue_0B_group_01_idle)}});
    // Here the cast is class-0x20 records the kit's kinds idle.
    Pool_reset_actor_pools(1);
    ps1_rec<SceneWork>(kSceneWorkAddr) = {};
    spawn(0x8012E958, 12, 0x20);
    for (u32 i = 0; i < 7; ++i) spawn(0x8012EAC0 + 20 * i, c_u8(20 + i), 0x20);
    ps1_store<i16>(0x8012F708, 0x300);
    ps1_store<i16>(0x8012F70C, 0x300);
    ps1_w8(kGameStageArea + 1, 1);
    // The XA tables of stream group 2: file 0 is disc file 30.
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090000, {30, 31});
    kit_words(0x80090100, {0x80090200, 0x80090200});
  }
  KitScenePlay play() {
    KitScenePlay k(0x1A, game_fn_addr(Stg_area_row_handler_run));
    k.scene(0x43, game_fn_addr(Stg_dispatch_f04));
    k.fade_frames = 3;
    k.byte_field("sub", kSceneWorkAddr + 5);
    k.byte_field("step", kSceneWorkAddr + 4);
    k.set_flag(2, 0x604);
    return k;
  }
  // The drive reads from the frame after a stream's start until it is stopped.
  static void drive(KitScenePlay& k) {
    bool on = false;
    for (const std::string& d : k.discs) {
      if (d.rfind("disc 4.", 0) == 0) on = true;
      if (d.rfind("disc 2.", 0) == 0) on = false;
    }
    ps1_w8(kCdStatusByte, on ? PC_CD_STAT_READ : 0);
  }
  static bool active() { return ps1_r8(kSceneWorkAddr) != 0; }
  static bool ended(const KitScenePlay& k) { return !active() && k.frame_number() > 4; }
  // The stream the drive was last asked for.
  static u32 stream() { return ps1_r32(kCdStreamId); }
};

TEST_F(OpeningPlay, PlaysBothHalvesToTheClosingFadeAndTheReturnToArea1) {
  KitScenePlay k = play();
  k.each_frame = [&k] { drive(k); };
  u32 first_at = 0, second_at = 0;
  k.play_until([&] {
    if (!first_at && stream() == kFirst) first_at = k.frame_number();
    if (!second_at && stream() == kSecond) second_at = k.frame_number();
    return ended(k);
  }, 1200);
  ASSERT_FALSE(active()) << ::testing::PrintToString(k.discs);
  ASSERT_NE(first_at, 0u) << ::testing::PrintToString(k.discs);
  ASSERT_NE(second_at, 0u);
  // Sub-steps: the set-up's, then the first window, the reload and the second window.
  const std::vector<i64> subs = k.history("sub");
  const std::vector<i64> windows = {0, 1, 2, 3};
  EXPECT_NE(std::search(subs.begin(), subs.end(), windows.begin(), windows.end()), subs.end())
      << ::testing::PrintToString(subs);
  EXPECT_TRUE(std::count(k.discs.begin(), k.discs.end(), "disc 6.189.1")) << ::testing::PrintToString(k.discs);
  // The second stream waits 120 frames into the reload row; the first 150.
  EXPECT_GT(first_at, 150u);
  EXPECT_GT(second_at, first_at + 120);
  EXPECT_TRUE(std::count(k.fades.begin(), k.fades.end(), "fade 10"));
  EXPECT_FALSE(std::count(k.fades.begin(), k.fades.end(), "fade 8"));
  EXPECT_EQ(stage_change_request().target_area, 1);
}

TEST_F(OpeningPlay, StartIsHonouredOnlyInTheWindowsAndALatchedOneAtTheNext) {
  struct Case {
    const char* what;
    u32 start_frame;  // 0: each frame checks nothing; the press frame is found
    u8 press_in_sub;
    bool second_stream;  // the skip comes only after the second stream runs
    // The sub-step the skip's frame began in: the skip is tested on the
    // sub-step its cue handler leaves, so a latched one is honoured on the
    // frame the handler opens the next window (1 or 3).
    u8 met_sub;
  };
  const Case cases[] = {{"before the first stream", 0, 0, false, 0},
                        {"in the first window", 0, 1, false, 1},
                        {"during the reload", 0, 2, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    func_8001DA8C(0x380 + 0x43);
    KitScenePlay k = play();
    bool pressed = false;
    u8 skipped_in = 0xFF, last_sub = 0;
    k.each_frame = [&] {
      drive(k);
      // The run step's sub-step of the frame that started the skip's fade.
      if (skipped_in == 0xFF && !k.fades.empty() && k.fades.back() == "fade 8") skipped_in = last_sub;
      const u8 sub = ps1_r8(kSceneWorkAddr + 5);
      last_sub = ps1_r8(kSceneWorkAddr + 4) == 1 ? sub : last_sub;
      if (!pressed && ps1_r8(kSceneWorkAddr + 4) == 1 && sub == c.press_in_sub) {
        pressed = true;
        k.press_start(k.frame_number() + 1);
      }
    };
    k.play_until([&k] { return ended(k); }, 1200);
    ASSERT_FALSE(active());
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(std::count(k.fades.begin(), k.fades.end(), "fade 8")) << ::testing::PrintToString(k.fades);
    EXPECT_FALSE(std::count(k.fades.begin(), k.fades.end(), "fade 10"));
    EXPECT_EQ(skipped_in, c.met_sub);
    EXPECT_EQ(stream() == kSecond, c.second_stream);
  }
}

// The title sequence's handlers on their frames: the moves between areas 2
// and 11, the player posed with his byte-script pair, the speeds of slot 0's
// record, the effects of slots 30 and 29, and the sliding floor tiles.
class TitleCues : public OpeningCues {
 protected:
  static constexpr Ps1Address kScriptsA = 0x8012FF0C, kScriptsB = 0x8012FF50, kScripts = 0x801C2600;
  void SetUp() override {
    OpeningCues::SetUp();
    // Script A entry i shows 0x10 + i, script B entry i 0x20 + i, each held.
    for (u32 i = 0; i < 8; ++i) {
      const Ps1Address a = kScripts + 8 * i, b = kScripts + 0x40 + 8 * i;
      ps1_w32(kScriptsA + 4 * i, a);
      ps1_w32(kScriptsB + 4 * i, b);
      for (u32 k = 0; k < 2; ++k) {
        ps1_w8(a + k, c_u8(0x10 + i));
        ps1_w8(b + k, c_u8(0x20 + i));
      }
      ps1_w8(a + 2, 0x7E);
      ps1_w8(b + 2, 0x7E);
    }
    // The sliding pair: with the grid's origin one cell west and north, the
    // points (-249, -18) and (249, -18) fall in cells (0, 0) and (1, 0),
    // tiles 7 and 9 at x origins 100 and 200.
    KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    map.tile_cell(0, 0, 7, -1, {});
    map.tile_cell(1, 0, 9, -1, {});
    scratch<u8>(kScratchGridOriginX) = 63;
    scratch<u8>(kScratchGridOriginZ) = 63;
    ps1_store<i16>(tile_addr(7), 100);
    ps1_store<i16>(tile_addr(9), 200);
    spawn(0x8012FF78, 20);
    spawn(0x8012FF8C, 21);
    spawn(0x8012FFA0, 22);
    // The pair runs entry 0 of each table; the player is drawn with bit 0 clear.
    Stg_sequence_pair_select_first_9714(0);
    Stg_sequence_pair_select_second_9714(0);
    Stg_sequence_pair_step_player_b();
    ps1_w8(kPlayerRecordAddr, 2);
    // Slot 1 holds a prop of the class-0xE0 pool (the record after it, which
    // the summary's reads reach, stays out of the spawns' way).
    const Ps1Address prop = Pool_take_classE0_object();
    ps1_w8(prop, 3);
    ps1_w8(Pool_take_classE0_object(), 1);
    ps1_rec<SceneWork>(kSceneWorkAddr).slots[1] = prop;
    for (const u32 n : {29u, 30u}) {
      const Ps1Address e = func_80031618();
      ps1_w8(e, 1);
      ps1_rec<SceneWork>(kSceneWorkAddr).slots[n] = e;
    }
    snap();
  }
};

TEST_F(TitleCues, HandlersWriteOnTheirFramesOfTheRow) {
  struct Case {
    const char* row;
    i32 (*handler)(Ps1Address);
    u32 frame;
    u8 cue_step;
    std::string writes;
  };
  const Case cases[] = {
      {"02 frame 0", MainGate_title_cue_02_start_player_tracks, 0, 3, "player 3; cells 17,36; cue-step 0"},
      {"02 frame 14", MainGate_title_cue_02_start_player_tracks, 14, 0, ""},
      {"03 frame 0", MainGate_title_cue_03_step_effect_pair, 0, 0, "spawn 20; move 2 0,0,0 0"},
      {"03 frame 64", MainGate_title_cue_03_step_effect_pair, 64, 0, ""},
      {"04", MainGate_step_title_cue_04_idle, 0, 0, ""},
      {"05 frame 0", MainGate_title_cue_05_start_actor_motion, 0, 0,
       "place 0 0,-100,-200 " + std::to_string(ps1_load<i16>(slot(0) + 0x56)) +
           "; motion 0 0,-24 0; spawn 21; player 0; move 11 0,0,0 0"},
      {"05 frame 1", MainGate_title_cue_05_start_actor_motion, 1, 0, ""},
      {"06 first call", MainGate_step_camera_entry, 5, 0,
       "hide 0; hide 1; player 3; pose 0,-193,1920 clip 129; cells 18,34; move 2 0,-193,1920 2048; cue-step 1"},
      {"06 frame 16", MainGate_step_camera_entry, 16, 1, "pose 0,0,10 clip 130"},
      {"06 frame 28", MainGate_step_camera_entry, 28, 1,
       "pose 0,0,10 clip 0; cue-step 2"},
      {"06 frame 39", MainGate_step_camera_entry, 39, 2, ""},
      {"07 frame 0", MainGate_title_cue_07_step_actor_motion, 0, 4,
       "place 0 0,-300,-150 " + std::to_string(ps1_load<i16>(slot(0) + 0x56)) +
           "; motion 0 0,-24 0; player 0; move 11 0,0,0 0; cue-step 0"},
      {"07 frame 110", MainGate_title_cue_07_step_actor_motion, 110, 0, "motion 0 -24,0 0"},
      {"08 frame 29", MainGate_title_cue_08_place_actor, 29, 0, ""},
      {"09 frame 0", MainGate_title_cue_09_shift_tiles, 0, 0, "hide 0; hide 1; spawn 22; cue-step 1"},
      {"09 frame 1", MainGate_title_cue_09_shift_tiles, 1, 1, "slide 0 -2; slide 1 2"},
      {"09 frame 149", MainGate_title_cue_09_shift_tiles, 149, 1, "slide 0 -2; slide 1 2"},
      {"09 frame 150", MainGate_title_cue_09_shift_tiles, 150, 1, "cue-step 2"},
      {"09 frame 151", MainGate_title_cue_09_shift_tiles, 151, 2, ""},
      {"0A frame 150", MainGate_title_cue_0A_set_actor_motion, 150, 0, "motion 0 80,0 5377"},
      {"0B frame 0", MainGate_cue_0B_place_player_and_camera, 0, 0,
       "hide 0; player 3; pose 0,-193,2200 clip 131; cells 19,35; move 2 0,-193,2200 2048; grey 80"},
      {"0B frame 30", MainGate_cue_0B_place_player_and_camera, 30, 0, "grey 80"},
      {"0C frame 0", MainGate_title_cue_0C_place_actor_and_shift_tiles, 0, 0,
       "place 0 0,-1,-350 " + std::to_string(ps1_load<i16>(slot(0) + 0x56)) +
           "; motion 0 0,0 5121; move 11 0,0,0 0; slide 0 3; slide 1 -3"},
      {"0C frame 40", MainGate_title_cue_0C_place_actor_and_shift_tiles, 40, 0, "slide 0 3; slide 1 -3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    SetUp();
    EXPECT_EQ(call(c.handler, c.frame, c.cue_step), c.writes);
  }
}

// Effects of slots 30 and 29 count up on frames 1-63 and are freed on 64; a
// row's later frames step the pair that its first frame chose.
TEST_F(TitleCues, EffectsCountSixtyThreeFramesAndPairsChangeOnTheirFrames) {
  auto& w = ps1_rec<SceneWork>(kSceneWorkAddr);
  const Ps1Address e30 = w.slots[30], e29 = w.slots[29];
  for (u32 f = 0; f <= 64; ++f) {
    w.frames_in_record = f;
    if (f == 64) EXPECT_EQ(ps1_r8(e30 + 0x0D), 63);
    MainGate_title_cue_03_step_effect_pair(kSceneWorkAddr);
  }
  EXPECT_EQ(ps1_r8(e30) & 1, 0);
  EXPECT_EQ(ps1_r8(e29) & 1, 0);
  struct Change {
    i32 (*handler)(Ps1Address);
    u32 frame;
    u8 cells[2];
  };
  const Change changes[] = {{MainGate_title_cue_02_start_player_tracks, 15, {0x11, 0x21}},
                            {MainGate_step_camera_entry, 40, {0x15, 0x22}},
                            {MainGate_cue_0B_place_player_and_camera, 60, {0x16, 0x23}}};
  for (const Change& c : changes) {
    SetUp();
    for (u32 f = 0; f <= c.frame; ++f) {
      w.frames_in_record = f;
      c.handler(kSceneWorkAddr);
    }
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x168), c.cells[0]) << c.frame;
    EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x169), c.cells[1]) << c.frame;
  }
  // The tiles part 298 units over the row and slide back 3 a frame.
  SetUp();
  for (u32 f = 0; f < 200; ++f) {
    w.frames_in_record = f;
    MainGate_title_cue_09_shift_tiles(kSceneWorkAddr);
  }
  EXPECT_EQ(ps1_load<i16>(tile_addr(7)), 100 - 298);
  EXPECT_EQ(ps1_load<i16>(tile_addr(9)), 200 + 298);
}

}  // namespace
