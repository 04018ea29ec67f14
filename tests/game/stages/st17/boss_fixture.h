// The air battle's bosses on stage 0x17: a class-0x40 kind whose frame
// routine is the boss's row, its kind parameters, an area model of one bone
// whose clips end after a few frames (the other joints keep the points the
// test lays), class-0x60 kinds that stay where they are put, and the seeded
// psyq_rand predicted.
#pragma once
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stages/st17/st17.h"
#include "tests/game/stage/enemies/foe_fixture.h"

class AirBossTest : public FoeTest {
 protected:
  static constexpr Ps1Address kIdleRow = 0x80008200;
  static constexpr Ps1Address kKinds60 = 0x801C0400;
  static constexpr u32 kClipFrames = 6;

  void SetUp() override {
    FoeTest::SetUp();
    stage(0x17);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kIdleRow, +[](Ps1Address) -> i32 { return 0; }, "idle");
    add_rows(*rows_);
    rows_->install();
    for (u32 k = 0; k < 8; ++k) ps1_w32(kKinds60 + 4 * k, kIdleRow);
    ps1_w32(kScratchKindTable60, kKinds60);
    psyq_srand(1);
    seed_calls_ = psyq_rand_calls();
  }
  void TearDown() override {
    rows_.reset();
    FoeTest::TearDown();
  }
  // A test's own rows, merged with the fixture's.
  virtual void add_rows(KitRows&) {}

  // The boss as the battle's set-up takes it: live, of its kind and subtype,
  // at a point with a yaw; its area model (ten clips of kClipFrames frames
  // that end) and kind parameter row 0 (`params` from byte 8 on).
  static Ps1Address boss(u8 kind, u8 subtype, Ps1Address frame_row, const std::vector<u8>& params, i32 x, i32 y,
                         i32 z, i32 yaw) {
    class40_kind(kind, frame_row);
    kind_params(kind, {params}, kKindParamTable40);
    std::vector<KitClip> clips;
    for (u32 c = 0; c < 10; ++c) {
      KitClip clip;
      for (u32 f = 0; f < kClipFrames; ++f)
        clip.frames.push_back(KitFrame{0, 1, 0, u8(f + 1 == kClipFrames ? 0xFF : 0)});
      clip.poses = {kit_pose({{0, 0, 0}})};
      clips.push_back(clip);
    }
    kit_model_table(kAreaModelEntryTableAddr,
                    {{0x40, kind, 0, kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}}, kKitAnimData + 0x8000)}});
    const Ps1Address r = Pool_take_class40_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 1);
    ps1_w8(r + 2, kind);
    ps1_w8(r + 3, subtype);
    put(r, x, y, z);
    ps1_w16(r + 0x56, c_u16(yaw));
    return r;
  }
  // Joint j's point (the one-bone model leaves joints 1 on where they are laid).
  static void joints(Ps1Address r, u32 n) {
    for (u32 j = 1; j < n; ++j) {
      ps1_w16(r + 0x180 + 8 * j, c_u16(100 * static_cast<i32>(j)));
      ps1_w16(r + 0x182 + 8 * j, c_u16(-1000 - static_cast<i32>(j)));
      ps1_w16(r + 0x184 + 8 * j, c_u16(50 * static_cast<i32>(j)));
    }
  }
  // The draw k places after the last one made.
  i32 rand_ahead(u32 k = 0) const {
    u32 x = 1;
    for (u32 i = 0; i <= psyq_rand_calls() - seed_calls_ + k; ++i) x = x * 1103515245u + 12345u;
    return static_cast<i32>((x >> 16) & 0x7FFF);
  }
  static i32 hs(Ps1Address a) { return ps1_load<i16>(a); }
  static std::vector<i32> point(Ps1Address a) { return {hs(a), hs(a + 2), hs(a + 4)}; }
  static bool has(const std::vector<i32>& ids, i32 id) {
    for (const i32 i : ids)
      if (i == id) return true;
    return false;
  }
  static u32 count(const std::vector<i32>& ids, i32 id) {
    u32 n = 0;
    for (const i32 i : ids) n += i == id;
    return n;
  }
  // The live class-0x60 records of a kind, in slot order.
  static std::vector<Ps1Address> records60(u8 kind) {
    std::vector<Ps1Address> out;
    for (u32 s = 0; s < 32; ++s) {
      const Ps1Address r = kPool60.first + kPool60.size * s;
      if ((ps1_r8(r) & 1) && ps1_r8(r + 2) == kind) out.push_back(r);
    }
    return out;
  }
  // Every effect slot taken.
  static void fill_effects() {
    while (func_80031618() != 0) {
    }
  }

  std::unique_ptr<KitRows> rows_;
  u32 seed_calls_ = 0;
};
