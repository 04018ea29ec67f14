// A small scene for throwing and firing the player's shots: a flat 4 x 4-cell floor at
// y -1 with a wall cell, the player on it, foes that register a body sphere
// each frame, and frames run in the play step's order (the foes' spheres,
// the contact pass, the pool-0x10 walk through the main kind table into the
// loaded shot overlay, the sphere pair pass, the frees).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/stage_kit.h"
#include "tests/game/kit/weapon_kit.h"

class ThrowScene : public GameTest {
 protected:
  static constexpr Ps1Address P = kPlayerRecordAddr;
  static constexpr u8 kShotKind = 0x31;
  static constexpr u32 kFoeHit = 0x100;  // the foes' HitWord
  static constexpr u32 kWallX = 1, kWallZ = 1;  // the wall cell: x and z 512-1023

  void SetUp() override {
    GameTest::SetUp();
    kit_math_tables();
    KitMap map(4, 4);
    map.terrain_all(0);
    map.terrain(kWallX, kWallZ, 31);
    Pool_reset_actor_pools(1);
    kit_player(256, -1, 1792);
    Nearobj_state_clear();
    ps1_w32(kMarkerMaskAddr, 0);
    Hit_queues_reset();
    ps1_w32(kSoundCommandWritePtr, kSoundCommandQueueAddr);
    // Foe bodies (class 4) meet the player's shots (classes 2 and 3).
    ps1_w8(kClassMatrixAddr + 2, 0x80 >> 4);
    ps1_w8(kClassMatrixAddr + 3, 0x80 >> 4);
    ps1_w8(kClassMatrixAddr + 4, (0x80 >> 2) | (0x80 >> 3));
    ps1_w32(kMainKindTableAddr + 4 * kShotKind, kShotEntryAddr);
    kit_weapons_endless();
    foes_.clear();
  }

  // Overlay `weapon` in the window with its mode table.
  static void load_overlay(u32 weapon, Ps1Address mode_table, std::initializer_list<u32> modes) {
    kit_shot_overlay(weapon);
    kit_words(mode_table, modes);
  }

  // A shot as the player's fire leaves it at (x, y, z) with the player's yaw.
  static Ps1Address fire(i32 x, i32 y, i32 z, i16 yaw, i8 marker = 0, u8 subtype = 0) {
    const Ps1Address a = Pool_take_child_effect_slot();
    ShotRecord& s = ps1_rec<ShotRecord>(a);
    s.flags = 1;
    s.kind = kShotKind;
    s.subtype = subtype;
    s.owner = 0;
    s.marker = marker;
    const i32 at[3] = {x, y, z};
    for (u32 i = 0; i < 3; ++i) {
      s.pos[i] = c_s16(at[i]);
      s.pos_fx[i] = c_sll(at[i], 16);
    }
    s.side = 1;
    s.yaw = yaw;
    return a;
  }

  // A foe whose body sphere (radius 40, centre at its position) is registered every frame.
  Ps1Address foe(i32 x, i32 y, i32 z) {
    const Ps1Address f = Pool_take_class20_actor();
    const i32 at[3] = {x, y, z};
    for (u32 i = 0; i < 3; ++i) ps1_store<i16>(f + 0x14 + 2 * i, c_s16(at[i]));
    foes_.push_back(f);
    return f;
  }
  static u32 hit_of(Ps1Address f) { return ps1_r32(f + kFoeHit); }

  // One frame; `before_pairs` sees the sphere queue as the pair pass will.
  void frame(const std::function<void()>& before_pairs = nullptr) {
    ps1_w32(kShadowCountAddr, 0);
    for (Ps1Address f : foes_)
      Nearobj_append_pair(f + 0x14, 40, f + 0x14, 40, 0, 0x8000, ps1_r8(f + 1), f + kFoeHit, 0x04000003, 0, 0x80);
    Contact_run_queue();
    Actor_step_pool_10();
    if (before_pairs) before_pairs();
    Nearobj_collide_pairs();
    Pool_flush_pending_frees();
  }
  static bool live(Ps1Address shot) { return ps1_r8(shot) & 1; }

  std::vector<Ps1Address> foes_;
};
