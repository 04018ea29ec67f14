// The subcity's troop carrier on stage 0x1D over the foe fixture: its kind
// (class 0x40, kind 1), the rider's and the door parts' kinds, their mode,
// phase, step and state tables with this build's rows, kind parameters, a
// square path of four straights and four turns, burst rows, jointed models
// whose clips end on known frames with door cues, soldiers that idle, and a
// random bit the test chooses for each frame (the carrier draws first).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stages/st1d/carrier.h"
#include "game/stages/st1d/st1d.h"
#include "tests/game/core/fade_kit.h"
#include "tests/game/stage/enemies/foe_fixture.h"

class CarrierTest : public FoeTest {
 protected:
  static constexpr Ps1Address kIdleRow = 0x80008200;
  static constexpr Ps1Address kKinds20 = 0x801C1000, kLists20 = 0x801C1200;
  static constexpr Ps1Address kParams40 = 0x801C1400, kParams20 = 0x801C1600, kParamRows = 0x801C1800;
  static constexpr u8 kCarrierKind = 1;
  static constexpr u8 kCarrierHp = 10, kCarrierKnock = 100, kPartHp = 4, kPartKnock = 30;
  static constexpr i32 kCarrierLifeFull = kCarrierHp * 64 + kPartHp * 128;
  static constexpr i32 kPartLifeFull = kPartHp << 6;
  static constexpr i32 kR = 2560;
  // The path: the carrier drives +z on row 0, turns onto +x (rows 1, 2), -z
  // (3, 4), -x (5, 6) and back onto +z (7, then row 0).
  struct Row {
    i16 x, z, cx, cz;
    u8 type;
  };
  static constexpr Row kPath[8] = {{0, 1000, kR, 0, 2},       {2560, 3560, 0, 0, 2},   {4560, 3560, 0, -kR, 0},
                                   {7120, 1000, 0, 0, 0},     {7120, -1000, -kR, 0, 3}, {4560, -3560, 0, 0, 3},
                                   {2560, -3560, 0, kR, 1},   {0, -1000, 0, 0, 1}};
  // Clip lengths; the door clips carry their cues.
  static constexpr u8 kClipFrames = 6;

  void SetUp() override {
    FoeTest::SetUp();
    stage(0x1D);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kIdleRow, +[](Ps1Address) -> i32 { return 0; }, "idle");
    rows_->install();
    using namespace st1d;
    // Class 0x20: every kind idles but the rider and the parts.
    ps1_w32(kScratchKindTable20, kKinds20);
    for (u32 k = 0; k < 0x80; ++k) ps1_w32(kKinds20 + 4 * k, kLists20);
    ps1_w32(kLists20, kIdleRow);
    ps1_w32(kKinds20 + 4 * kKindRider, kLists20 + 0x10);
    ps1_w32(kLists20 + 0x10, game_fn_addr(Stg_object_with_children_run));
    ps1_w32(kKinds20 + 4 * kKindDoorPart, kLists20 + 0x20);
    ps1_w32(kLists20 + 0x20, game_fn_addr(Stg_linked_part_run));
    class40_kind(kCarrierKind, game_fn_addr(St1d_actor_and_child_run));
    // Kind parameters: byte 8 hit points, 9 the knock-back sum, 10 the volume value.
    ps1_w32(kKindParamTable40, kParams40);
    ps1_w32(kParams40 + 4 * kCarrierKind, kParamRows);
    kit_bytes(kParamRows + 8, std::array<u8, 3>{kCarrierHp, kCarrierKnock, 7}.data(), 3);
    ps1_w32(kKindParamTable20, kParams20);
    ps1_w32(kParams20 + 4 * kKindDoorPart, kParamRows + 0x20);
    kit_bytes(kParamRows + 0x28, std::array<u8, 3>{kPartHp, kPartKnock, 9}.data(), 3);

    kit_words(kCarrierModes, {game_fn_addr(St1d_init_actor_and_child), game_fn_addr(St1d_step_damage_dispatch),
                              game_fn_addr(St1d_defer_class40_free_0E38)});
    kit_words(kCarrierPhases, {game_fn_addr(Stg_path_step_population_gate), game_fn_addr(Stg_dispatch_f0B_handler),
                               game_fn_addr(St1d_step_burst_then_fade)});
    kit_words(kCarrierDashSteps,
              {game_fn_addr(St1d_path_wait_fa7_then_anim_2), game_fn_addr(St1d_path_start_anim_by_link_byte),
               game_fn_addr(St1d_path_wait_link_fa7_then_anim_3), game_fn_addr(St1d_path_step_90_frames_then_anim_4),
               game_fn_addr(St1d_path_wait_fa7_then_reset)});
    kit_words(kCarrierDropSteps,
              {game_fn_addr(St1d_path_start_link_wait), game_fn_addr(St1d_path_wait_link_fa7_then_advance),
               game_fn_addr(Stg_path_spawn_linked_actor), game_fn_addr(Stg_link_wait_step),
               game_fn_addr(Stg_path_step_clear_link)});
    kit_words(kCarrierDriveStates, {game_fn_addr(Stg_path_step_by_position), game_fn_addr(Stg_path_step_by_angle)});
    kit_words(kRiderModes, {game_fn_addr(Stg_init_object_with_children), game_fn_addr(Stg_object_with_children_step),
                            game_fn_addr(St1d_defer_record_3C0_free_D084)});
    kit_words(kPartModes, {game_fn_addr(Stg_linked_part_init), game_fn_addr(Stg_step_linked_part_damage),
                           game_fn_addr(St1d_defer_record_3C0_free_B5B4)});
    kit_words(kPartStates, {game_fn_addr(Subcity_select_actor_clip_from_flags), game_fn_addr(Stg_dispatch_state_b),
                            game_fn_addr(St1d_step_countdown_point_fx)});
    kit_words(kPartDoorSteps, {game_fn_addr(Subcity_start_actor_clip_5_unless_f0E_bit_2),
                               game_fn_addr(Subcity_wait_actor_fa7_then_mode_0)});
    for (u32 n = 0; n < 8; ++n) {
      const Row& p = kPath[n];
      kit_bytes(kCarrierPath + 10 * n, row_bytes(p).data(), 10);
    }
    // Burst row n: joint 0 moved by (n, -10 n, 2 n).
    for (u32 n = 0; n < 8; ++n)
      for (const Ps1Address rows : {kCarrierBursts, kPartBursts}) {
        const i16 off[3] = {c_s16(static_cast<i32>(n)), c_s16(-10 * static_cast<i32>(n)), c_s16(2 * static_cast<i32>(n))};
        kit_bytes(rows + 10 * n + 2, reinterpret_cast<const u8*>(off), 6);
      }
    // Models: the door clips' cues (bit 0 the guard drops, bit 2 the opening
    // sound, bit 3 the closing sound), the drive clip's engine cue (bit 1).
    std::vector<Clip> carrier(8, Clip{kClipFrames, {}, false});
    carrier[1] = Clip{kClipFrames, {{1, 2}}, false};
    carrier[5] = Clip{kClipFrames, {{2, 5}}, false};
    carrier[7] = Clip{kClipFrames, {{2, 8}}, false};
    foe_model(kCarrierKind, carrier, 0, 0x40);
    foe_model(kKindRider, std::vector<Clip>(8, Clip{kClipFrames, {}, false}), 1);
    std::vector<Clip> part(6, Clip{kClipFrames, {}, false});
    part[1] = Clip{kClipFrames, {}, true};
    part[3] = Clip{kClipFrames, {{2, 5}}, false};
    part[5] = Clip{kClipFrames, {{2, 8}}, false};
    foe_model(kKindDoorPart, part, 2);
    player_at(0, 0, 20000, 0);
    fade_kit::lay_tables();
  }
  void TearDown() override {
    rows_.reset();
    FoeTest::TearDown();
  }

  static std::array<u8, 10> row_bytes(const Row& p) {
    std::array<u8, 10> b{};
    const i16 v[4] = {p.x, p.z, p.cx, p.cz};
    std::memcpy(b.data(), v, 8);
    b[8] = p.type;
    return b;
  }
  static i32 hf(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
  static u8 bf(Ps1Address r, u32 off) { return ps1_r8(r + off); }

  // A seed whose first draw has bit 0 = `bit`.
  static u32 seed_for(bool bit) {
    for (u32 s = 1;; ++s)
      if ((((s * 1103515245u + 12345u) >> 16) & 1) == (bit ? 1u : 0u)) return s;
  }
  // One object frame with the carrier's random bit chosen.
  void frame(bool bit = false) {
    psyq_srand(bit ? seed1_ : seed0_);
    kit_object_frame();
  }
  void frames(int n, bool bit = false) {
    for (int i = 0; i < n; ++i) frame(bit);
  }
  // The carrier spawned at (x, z) facing `yaw` and set up (one frame: it
  // takes its rider, the rider its parts); the door point (joint 12) and the
  // parts' joint 7 placed.
  Ps1Address carrier(i32 x = 0, i32 z = -500, i32 yaw = 2048) {
    const Ps1Address r = Pool_take_class40_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 1);
    ps1_w8(r + 2, kCarrierKind);
    put(r, x, -100, z);
    ps1_store<i16>(r + 0x56, c_s16(yaw));
    frame();
    kit_take_sounds();
    door_points(r);
    return r;
  }
  static void door_points(Ps1Address r) {
    ps1_rec<GteVectorShort>(r + 0x180 + 8 * 12) = {100, -200, 300, 0};
    for (u32 s = 0; s < 2; ++s) {
      const Ps1Address p = part(r, s);
      if (p != 0) ps1_rec<GteVectorShort>(p + 0x1B8) = {c_s16(500 + 100 * static_cast<i32>(s)), -150, 700, 0};
    }
  }
  static Ps1Address rider(Ps1Address r) {
    return bf(r, st1d::kCarrierRider) == 0xFF ? 0 : func_80036294(bf(r, st1d::kCarrierRider));
  }
  static Ps1Address part(Ps1Address r, u32 s) {
    const u8 id = bf(r, st1d::kCarrierParts + s);
    return id == 0xFF ? 0 : func_80036294(id);
  }
  // The live class-0x20 records of a kind.
  static std::vector<Ps1Address> live20(u8 kind) {
    std::vector<Ps1Address> out;
    for (u32 s = 0; s < kPool20.slots; ++s) {
      const Ps1Address a = kPool20.first + kPool20.size * s;
      if ((ps1_r8(a) & 1) && ps1_r8(a + 2) == kind) out.push_back(a);
    }
    return out;
  }
  static u32 soldiers() {
    return static_cast<u32>(live20(st1d::kKindSoldier).size() + live20(st1d::kKindSoldierLarge).size());
  }
  // A soldier standing idle.
  static Ps1Address soldier(u8 kind) {
    const Ps1Address a = Pool_take_class20_actor();
    ps1_w8(a, 1);
    ps1_w8(a + 2, kind);
    return a;
  }
  // The hit sounds queued since the last look (the other sounds dropped).
  static std::vector<i32> hit_sounds() {
    std::vector<i32> out;
    for (i32 s : kit_take_sounds())
      if (s >= 160 && s <= 163) out.push_back(s);
    return out;
  }
  // A hit the pair pass would leave for the next frame: damage in the low bits.
  static void hit(Ps1Address r, u32 word, u32 damage) { ps1_w32(r + word, damage | 0x38000000); }
  // Frames until `done` holds (at most `limit`); the frames run, -1 past it.
  template <class F>
  int until(F done, int limit, bool bit = false) {
    for (int f = 1; f <= limit; ++f) {
      frame(bit);
      if (done()) return f;
    }
    return -1;
  }

  std::unique_ptr<KitRows> rows_;
  u32 seed0_ = seed_for(false), seed1_ = seed_for(true);
};
