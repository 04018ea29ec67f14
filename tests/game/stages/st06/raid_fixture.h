// The city hall's raid machines and flyer as they run on stage 0x06: their
// routine tables laid out in the overlay's data with this build's rows, their
// kinds' parameter rows, clip models whose last frames hold, an open floor
// around any point with breakable tiles on it, and the player placed.
#pragma once
#include <vector>

#include "game/stages/st06/raid_actors.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/stages/st06/city_hall_fixture.h"

namespace city_hall {

inline constexpr Ps1Address kKindParams = 0x801C8000;  // class tables, then records
inline constexpr u8 kRaidMachineKind = 32, kHoverKind = 35, kWalkerKind = 36;

class RaidTest : public CityHallTest {
 protected:
  void SetUp() override {
    CityHallTest::SetUp();
    kit_math_tables();
    ps1_w32(kKindParamTable20, kKindParams);
    ps1_w32(kKindParamTable40, kKindParams + 0x200);
    ps1_w32(kKindParamTable60, kKindParams + 0x400);
    for (u32 k = 0; k < 0x80; ++k) {
      ps1_w32(kKindParams + 4 * k, kKindParams + 0x800);
      ps1_w32(kKindParams + 0x200 + 4 * k, kKindParams + 0x800);
      ps1_w32(kKindParams + 0x400 + 4 * k, kKindParams + 0x800);
    }
    kind_row(10, 8, 7, 3);
    // Class-0x60 and 0xE0 kinds idle: the bombs, pieces and props stay put.
    for (const auto& [word, at] : {std::pair{kScratchKindTable60, kKitKindTables + 0xE00},
                                   std::pair{kScratchKindTableE0, kKitKindTables + 0xF00}}) {
      ps1_w32(word, at);
      for (u32 k = 0; k < 0x40; ++k) ps1_w32(at + 4 * k, kKitIdleActorRow);
    }
    player_at(0, -1, 0);
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).life = 100;
    kit_sound_queue_reset();
  }

  // The one KindParamRecord every kind uses: hit points, knock-back
  // threshold, hit-volume value and tile damage (bytes +8..+11).
  static void kind_row(u8 hp, u8 knock, u8 value, u8 tile_damage) {
    const u8 b[4] = {hp, knock, value, tile_damage};
    kit_bytes(kKindParams + 0x808, b, 4);
  }
  // A routine table of the overlay's data: the rows' addresses by index.
  static void routines(Ps1Address at, std::initializer_list<std::pair<u32, u32>> rows) {
    for (const auto& [i, fn] : rows) ps1_w32(at + 4 * i, fn);
  }
  // Kind `kind` of class 0x20 (or 0x40) runs `row` for every routine set.
  static void kind20(Ps1Address word, u8 kind, u32 row) {
    const Ps1Address list = kKitKindTables + (word == kScratchKindTable20 ? 0xA00 : 0xB00) + 0x20 * (kind & 3);
    if (word != kScratchKindTable20) {
      ps1_w32(word, kKitKindTables + 0xC00);
      for (u32 k = 0; k < 0x80; ++k) ps1_w32(kKitKindTables + 0xC00 + 4 * k, kKitKindTables + 0x400);
    }
    ps1_w32(ps1_r32(word) + 4 * kind, list);
    for (u32 s = 0; s < 8; ++s) ps1_w32(list + 4 * s, row);
  }
  // `n` clips of 4 one-frame keyframes each for (class, kind) and variants
  // 0 and 1: a strike byte on the frames `strikes` names, the last frame held
  // (or, for the clips `loops` names, going back to the first).
  static void clip_models(u8 cls, u8 kind, u32 n, std::vector<u8> strikes = {1}, u32 bones = 1,
                          std::vector<u32> loops = {}) {
    std::vector<KitClip> clips(n);
    for (u32 i = 0; i < n; ++i) {
      KitClip& c = clips[i];
      const bool loop = std::find(loops.begin(), loops.end(), i) != loops.end();
      for (u8 f = 0; f < 4; ++f) {
        u8 cue = 0;
        for (const u8 s : strikes) cue = s == f ? 1 : cue;
        c.frames.push_back(KitFrame{f, 1, cue, c_u8(f < 3 ? 0 : loop ? 0x80 : 0xFF)});
      }
      c.poses.assign(4, kit_pose({{0, 0, 0}}));
    }
    std::vector<KitBone> b(bones);
    for (u32 j = 1; j < bones; ++j) b[j] = KitBone{0, 0, 0};
    const KitAnimData d = kit_anim_data(clips, b, {{0, 0, 0}});
    kit_model_table(kStageModelEntryTableAddr, {{cls, kind, 0, d}, {cls, kind, 1, d}});
  }
  // Open ground (floor -1) over 4 x 4 cells around (x, z), with breakable
  // tiles of the given hit points in the cells given (as cell offsets 0-3).
  struct Breakable {
    u32 cx, cz;
    u16 hp;
  };
  static void floor_at(i32 x, i32 z, std::initializer_list<Breakable> tiles = {}) {
    KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    map.terrain_all(0);
    u32 n = 1;
    for (const Breakable& b : tiles) map.tile_cell(b.cx, b.cz, n++, 0, {{0, 512, 0, 512, {{-400, 0, 0x02, 0x0003}}}}, b.hp);
    const u8 ox = c_u8(((x + 0x8000) >> 9) - 1), oz = c_u8(((z + 0x8000) >> 9) - 1);
    ps1_w8(kScratchGridOriginX, ox);
    ps1_w8(kScratchGridOriginZ, oz);
    ps1_w8(kScratchGridEndX, c_u8(ox + 4));
    ps1_w8(kScratchGridEndZ, c_u8(oz + 4));
    // Tiles lie at their cells' corners in world units.
    for (u32 i = 1; i < n; ++i) {
      MapTile& t = ps1_rec<MapTile>(kStageTileArray + 12 * i);
      t.x = c_s16(t.x + 512 * (ox - 64));
      t.z = c_s16(t.z + 512 * (oz - 64));
    }
  }
  static u16 tile_hp(u32 n) { return ps1_rec<MapTile>(kStageTileArray + 12 * n).attribute & 0xFFF; }
  // The world x or z of the middle of cell offset c of the grid floor_at laid.
  static i32 cell_mid_x(u32 c) { return 512 * (ps1_r8(kScratchGridOriginX) + static_cast<i32>(c)) - 0x8000 + 256; }
  static i32 cell_mid_z(u32 c) { return 512 * (ps1_r8(kScratchGridOriginZ) + static_cast<i32>(c)) - 0x8000 + 256; }

  // A class-0x20 record of `kind`, as a spawn leaves it: live and drawn,
  // subtype and spawn bytes, at a point with a yaw, mode 0.
  static Ps1Address spawn20(u8 kind, u8 subtype, u32 spawn, i32 x, i32 y, i32 z, i32 yaw = 0) {
    const Ps1Address r = Pool_take_class20_actor();
    EXPECT_NE(r, 0u);
    // A record fresh from the pool, with nothing of its last user.
    for (u32 i = 0x0C; i < 960; i += 4) ps1_w32(r + i, 0);
    ps1_w8(r, 3);
    ps1_w8(r + 2, kind);
    ps1_w8(r + 3, subtype);
    ps1_w32(r + 0x0C, spawn);
    place(r, x, y, z, yaw);
    return r;
  }
  static void place(Ps1Address r, i32 x, i32 y, i32 z, i32 yaw) {
    const i32 at[3] = {x, y, z};
    for (u32 i = 0; i < 3; ++i) {
      ps1_w16(r + 0x14 + 2 * i, c_u16(at[i]));
      ps1_w32(r + 0x1C + 4 * i, static_cast<u32>(c_sll(at[i], 16)));
    }
    ps1_w16(r + 0x56, c_u16(yaw));
    st06::keep_previous_pose(r);
  }
  static i32 x_of(Ps1Address r) { return h16(r + 0x14); }
  static i32 y_of(Ps1Address r) { return h16(r + 0x16); }
  static i32 z_of(Ps1Address r) { return h16(r + 0x18); }
  static u8 mode(Ps1Address r) { return ps1_r8(r + 8); }
  static u8 state(Ps1Address r) { return ps1_r8(r + 9); }
  static u8 step(Ps1Address r) { return ps1_r8(r + 10); }
  static std::vector<i32> sounds() { return kit_take_sounds(); }
  static bool has(const std::vector<i32>& v, i32 id) { return std::find(v.begin(), v.end(), id) != v.end(); }
  static void scene_on(bool on) { ps1_w8(kSceneWorkAddr, on ? 1 : 0); }
};

}  // namespace city_hall
