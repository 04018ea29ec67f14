// The subcity's streets on stage 0x1D for the scene-playback kit: the area
// runner's row table naming the three area locks, class-0xC0 and class-0xE0
// kinds run by a dispatcher of the test's that calls the entry of the
// record's mode from a table per kind (the overlay's door and control
// routines), the stage's per-area flags, z limits and re-entry rows, message
// windows closed, and a model whose clips end for the soldiers' states.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stages/st1d/st1d.h"
#include "game/stages/st1d/subcity.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/enemies/foe_fixture.h"

class SubcityTest : public FoeTest {
 protected:
  static constexpr Ps1Address kModeRow = 0x80008300, kIdleRow = 0x80008310;
  static constexpr Ps1Address kModeTables = 0x801C2000;  // 0x40 bytes a kind: the routine of each mode
  static constexpr Ps1Address kKindsC0 = 0x801C3000, kKindsE0 = 0x801C3400;
  static constexpr Ps1Address kRowSets = 0x801C3A00;
  static constexpr u8 kDoorKind = 1, kStreetKind = 2, kKeyKind = 3, kFadeKind = 4, kReentryKind = 5;
  static constexpr u32 kStreetFlag = 200, kSequenceFlag = 220;
  static constexpr u32 kKeyFlags[3] = {210, 211, 212};
  static constexpr i16 kZLimit = 500;

  // The test's frame routine of its kinds: the entry of the record's mode in
  // its kind's table; an empty entry does nothing.
  static i32 by_mode(Ps1Address r) {
    const u32 fn = ps1_r32(kModeTables + 0x40 * ps1_r8(r + 2) + 4 * ps1_r8(r + kRecMode));
    if (fn != 0) game_fn<i32(Ps1Address)>(fn, "test mode table")(r);
    return 0;
  }

  void SetUp() override {
    FoeTest::SetUp();
    enter(0);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kModeRow, by_mode, "by_mode");
    rows_->add(kIdleRow, +[](Ps1Address) -> i32 { return 0; }, "idle");
    rows_->install();
    class20_kind(0x70, kIdleRow);
    class40_kind(0x70, kIdleRow);
    using namespace st1d;
    ps1_w32(kScratchKindTableC0, kKindsC0);
    ps1_w32(kScratchKindTableE0, kKindsE0);
    for (u32 k = 0; k < 0x40; ++k) {
      ps1_w32(kKindsC0 + 4 * k, kModeRow);
      ps1_w32(kKindsE0 + 4 * k, kModeRow);
    }
    modes(kDoorKind, {{0, game_fn_addr(Subcity_init_key_door)},
                      {6, game_fn_addr(Subcity_wait_key_door_transfer)},
                      {7, game_fn_addr(Subcity_step_key_door)}});
    modes(kStreetKind, {{0, game_fn_addr(Subcity_step_street_messages)}});
    modes(kKeyKind, {{0, game_fn_addr(Subcity_step_key_count)}});
    modes(kFadeKind, {{0, game_fn_addr(Subcity_step_street_sequence_fade)}});
    modes(kReentryKind, {{0, game_fn_addr(Subcity_request_area_reentry)}});
    // The area runner's rows: sub-area 0, areas 0-5.
    ps1_w32(0x80114A28, kRowSets);
    kit_words(kRowSets, {game_fn_addr(Subcity_area_0_enable_slot_0_until_flag_616),
                         game_fn_addr(Subcity_area_1_enable_slot_0_until_flag_617),
                         game_fn_addr(Subcity_area_2_enable_slot_0_until_flag_618),
                         game_fn_addr(Subcity_step_area_03_idle), game_fn_addr(Subcity_step_area_04_idle),
                         game_fn_addr(Subcity_step_area_05_idle)});
    // Areas 0-2 (the tables follow each other).
    for (u32 a = 0; a < 3; ++a) {
      ps1_store<i16>(0x80115598 + 2 * a, kZLimit);
      ps1_w32(0x801155A0 + 4 * a, kStreetFlag);
      ps1_w32(0x801155B8 + 4 * a, kSequenceFlag);
    }
    kit_words(0x801155AC, {kKeyFlags[0], kKeyFlags[1], kKeyFlags[2]});
    for (u32 n = 0; n < kMessageWindowCount; ++n) {
      message_window(n).number = static_cast<i16>(n);
      message_window(n).message = kMessageBare;
      ps1_w32(kMessageWindowBitsAddr + 4 * n, TextStatus::open_bit(n));
    }
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;
    player_at(0, 0, 1000, 0);
  }
  void TearDown() override {
    rows_.reset();
    FoeTest::TearDown();
  }

  static void enter(u32 area) {
    kit_stage(0x1D, area);
    kit_area_map(area);
  }
  static void modes(u8 kind, std::vector<std::pair<u32, u32>> entries) {
    for (auto [mode, fn] : entries) ps1_w32(kModeTables + 0x40 * kind + 4 * mode, fn);
  }
  // A control record of `kind`, fresh from its pool.
  static Ps1Address control(u8 kind) {
    const Ps1Address r = Pool_take_classC0_object();
    ps1_w8(r, 1);
    ps1_w8(r + 2, kind);
    return r;
  }
  // A key door (subtype 0) or a transfer door at (x, z).
  static Ps1Address door(u8 subtype, i32 x = 300, i32 z = 300) {
    const Ps1Address r = Pool_take_classE0_object();
    ps1_w8(r, 1);
    ps1_w8(r + 2, kDoorKind);
    ps1_w8(r + 3, subtype);
    ps1_rec<GteVectorShort>(r + 0x38) = {c_s16(x), -1, c_s16(z), 0};
    return r;
  }
  static void examine(Ps1Address r) { ps1_w32(kPlayerRecordAddr + 0x184, r); }
  // An enemy that keeps its pool's occupancy bit.
  static Ps1Address enemy(u32 cls) {
    const Ps1Address r = cls == 0x40 ? Pool_take_class40_actor() : Pool_take_class20_actor();
    ps1_w8(r, 1);
    ps1_w8(r + 2, 0x70);
    return r;
  }
  static bool flag(u32 n) { return Sce_flag_test(n) != 0; }
  KitScenePlay play() { return KitScenePlay(0x1D, game_fn_addr(st1d::Stg_area_row_handler_run)); }

  std::unique_ptr<KitRows> rows_;
};
