// A scene for firing the player's special weapons: the player standing on an
// open area with a wall cell ahead, its arm joints laid out as the pose build
// leaves them, foes whose step reads and clears their hit word and registers
// a body sphere, the shot created as the screen pick creates it, and frames
// in the frame step's order (hits are read a frame late).
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/core/sound_driver.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/stage_kit.h"
#include "tests/game/kit/weapon_kit.h"

// The player at (2048, floor, 2048) facing -z; cell (4, 2), z 1024-1535, is a wall.
inline constexpr i32 kSceneX = 2048, kSceneZ = 2048, kSceneWallZ = 1535;
inline constexpr u8 kSceneShotKind = 0x31;
inline constexpr u32 kSceneFoeHitWord = 0xC4;
inline constexpr u32 kSceneFoeValue = 0x04000003;

struct SceneFoeLog {
  std::vector<std::pair<int, u32>> hits;  // frame, hit word read in the foe's step
};

class ShotScene : public GameTest {
 protected:
  static constexpr Ps1Address P = kPlayerRecordAddr;
  static constexpr Ps1Address kFoeLists = 0x80121000, kFoeList = 0x80121040;
  static constexpr u32 kFoeRoutine = 0x80121F00;  // a kit row

  void SetUp() override {
    GameTest::SetUp();
    kit_math_tables();
    frame_ = 0;
    logs().clear();
    Pool_reset_actor_pools(1);
    Nearobj_state_clear();
    Hit_queues_reset();
    kit_sound_queue_reset();
    map_ = std::make_unique<KitMap>(8, 8);
    map_->terrain_all();
    map_->terrain(4, 2, 31);
    kit_player(kSceneX, -200, kSceneZ);
    kit_player(kSceneX, func_80048E6C(P), kSceneZ);
    // Elbow and muzzle: the arm points along the facing, identity joint matrices.
    joint(0, 0, -100, 0);
    joint(3, 0, -100, -20);
    joint(4, 0, -100, -40);
    for (u32 j : {3u, 4u}) {
      GteMatrix& m = ps1_rec<GteMatrix>(P + 0x1C8 + 32 * j);
      m = {};
      m.m[0][0] = m.m[1][1] = m.m[2][2] = 0x1000;
    }
    ps1_w8(kClassMatrixAddr + 4, 0x80 >> 2);  // foe bodies meet the player's shots
    rows_ = std::make_unique<KitRows>();
    rows_->add(kFoeRoutine, &foe_step, "foe_step");
    rows_->install();
    kit_stage_table(kScratchKindTable20, kFoeLists, {kFoeList});
    kit_words(kFoeList, {kFoeRoutine});
    ps1_w32(kMainKindTableAddr + 4 * kSceneShotKind, kShotEntryAddr);
  }
  void TearDown() override {
    rows_.reset();
    GameTest::TearDown();
  }

  // Joint j of the player at the player's position + (dx, dy, dz).
  static void joint(u32 j, i32 dx, i32 dy, i32 dz) {
    const auto& p = ps1_rec<PlayerRecord>(P);
    const i32 d[3] = {dx, dy, dz};
    for (u32 a = 0; a < 3; ++a) ps1_store<i16>(P + 0x3A8 + 8 * j + 2 * a, c_s16(p.pos[a] + d[a]));
  }
  static i16 joint_at(u32 j, u32 axis) { return ps1_load<i16>(P + 0x3A8 + 8 * j + 2 * axis); }

  // A foe with a body sphere of radius r at the player's position + (0, dy, dz);
  // a foe's shot registers its sphere in class 5 instead of 4.
  static Ps1Address foe(u32 slot, i32 dz, i32 dy = -100, i32 r = 20, u8 cls = 4) {
    const Ps1Address f = kit_place(kPool20, slot, 1);
    auto& o = ps1_rec<ObjectRecord>(f);
    const auto& p = ps1_rec<PlayerRecord>(P);
    o.pos[0] = p.pos[0], o.pos[1] = c_s16(p.pos[1] + dy), o.pos[2] = c_s16(p.pos[2] + dz);
    ps1_w16(f + 0x10, c_u16(r));
    ps1_w8(f + 0x0C, cls);
    return f;
  }
  static std::vector<std::pair<int, u32>> hits_of(Ps1Address foe) { return logs()[foe].hits; }

  // Special weapon `weapon` selected with its overlay in the window, its level
  // row (hit value, energy limit, range) and slot levels; then the shot record
  // as the screen pick creates it late in the frame, locked on to the sphere
  // queue's entry `entry` when it is not -1.
  Ps1Address fire(i32 weapon, std::array<i8, 5> levels, i16 energy, i16 hit = 0x12, i16 range = 0, i32 entry = -1) {
    auto& p = ps1_rec<PlayerRecord>(P);
    p.special_weapon = static_cast<i8>(weapon);
    p.weapon_action = 0x40;
    ps1_w8(kWeaponActionRows + 12 * static_cast<u32>(weapon) + kWeaponShotKind, kSceneShotKind);
    kit_weapon_rows(weapon, std::vector<std::array<i16, 4>>(8, {hit, 1000, range, 0}));
    kit_weapon_slot(P, weapon, levels, energy);
    kit_shot_overlay(static_cast<u32>(weapon));
    const u32 before = ps1_r32(kPool10.occupancy);
    Player_start_hit_effect(0, 0, P, entry, 1);
    const u32 taken = ps1_r32(kPool10.occupancy) & ~before;
    for (u32 s = 0; s < kPool10.slots; ++s)
      if (taken & (0x80000000u >> s)) return kPool10.first + s * kPool10.size;
    return 0;
  }

  // One frame in the frame step's order: foes, contacts, shots, the pair pass
  // late in the frame, the frees at its end.
  void frame() {
    g_frame() = ++frame_;
    Actor_step_pool_20();
    Contact_run_queue();
    Actor_step_pool_10();
    Nearobj_collide_pairs();
    Pool_flush_pending_frees();
  }
  static bool live(Ps1Address rec) { return (ps1_r32(kPool10.occupancy) & (0x80000000u >> ((rec - kPool10.first) / kPool10.size))) != 0; }

  int frame_ = 0;
  std::unique_ptr<KitMap> map_;
  std::unique_ptr<KitRows> rows_;

 private:
  static std::map<Ps1Address, SceneFoeLog>& logs() {
    static std::map<Ps1Address, SceneFoeLog> m;
    return m;
  }
  static int& g_frame() {
    static int f = 0;
    return f;
  }
  // A foe's step as the enemy routines do it: read and clear the hit word,
  // then register the body sphere (radius in the free word, class in spawn byte 0).
  static i32 foe_step(Ps1Address rec) {
    HitWord& h = ps1_rec<HitWord>(rec + kSceneFoeHitWord);
    if (h.result != 0) logs()[rec].hits.push_back({g_frame(), h.result});
    h.result = 0;
    func_800341BC(rec + 0x14, ps1_r16(rec + 0x10), 0, static_cast<u32>(ps1_r8(rec + 0x0C)) << 13, ps1_r8(rec + 1),
                  rec + kSceneFoeHitWord, kSceneFoeValue, 0, 0);
    return 0;
  }
};
