// The sprite effect kind frame by frame on the stage effect walk (each form's
// half size, colour and mode until its slot is freed, the brighten form's
// wait and relight, the ring's bad size) and the class-0x60 sprite drop on
// the object frame: its cells, spin, fall, end effects, spheres, the pair
// pass's hit and the breakable tile, on every overlay that links them.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "game/stages/st00/st00.h"
#include "game/stages/st05/st05.h"
#include "game/stages/st09/st09.h"
#include "game/stages/st0a/st0a.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st0c/st0c.h"
#include "game/stages/st10/st10.h"
#include "game/stages/st11/st11.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st14/st14.h"
#include "game/stages/st17/st17.h"
#include "game/stages/st19/st19.h"
#include "game/stages/st1a/st1a.h"
#include "game/stages/st1d/st1d.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr u32 kFxKind = 0x21;
constexpr u32 kDispatch = 0x80030200;          // the overlay's dispatcher of the kind (built elsewhere)
constexpr Ps1Address kFxModes = 0x801CE800;    // its mode table

// What the overlay's dispatcher does: the mode table's entry by the mode byte.
i32 dispatch(Ps1Address slot) { return stg::call({kFxModes, 1}, ps1_r8(slot + kRecMode), slot, "sprite fx modes"); }

struct FxCopy {
  u32 stage;
  i32 (*init)(Ps1Address), (*grow)(Ps1Address), (*brighten)(Ps1Address), (*shrink)(Ps1Address),
      (*spread)(Ps1Address);
};
#define FX_COPY(n)                                                                                    \
  FxCopy {                                                                                            \
    0x##n, st##n::Stg_sprite_fx_init, st##n::Stg_sprite_fx_fade_grow, st##n::Stg_sprite_fx_brighten, \
        st##n::Stg_sprite_fx_fade_shrink, st##n::Stg_sprite_fx_fade_spread                           \
  }
const FxCopy kFxCopies[] = {FX_COPY(00), FX_COPY(09), FX_COPY(0a), FX_COPY(0b), FX_COPY(0c), FX_COPY(10),
                            FX_COPY(11), FX_COPY(13), FX_COPY(14), FX_COPY(19), FX_COPY(1a), FX_COPY(1d)};

class SpriteFx : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    rows_.add(kDispatch, &dispatch, "sprite_fx_dispatch");
    rows_.install();
    on(kFxCopies[0]);
  }
  void on(const FxCopy& c) {
    stage_effects(c.stage, {{kFxKind, kDispatch}});
    kit_words(kFxModes, {game_fn_addr(c.init), game_fn_addr(c.grow), game_fn_addr(c.brighten),
                         game_fn_addr(c.shrink), game_fn_addr(c.spread)});
  }
  // A slot as the spawner leaves it: live with the billboard draw routine,
  // the form, the first spawn parameter and the position.
  static Ps1Address spawn(u8 form, i8 param, u8 flags = 1) {
    const Ps1Address s = effect(flags, kFxKind, form, 300, -200, 400, 0x1C);
    ps1_w8(s + 0x0C, static_cast<u8>(param));
    return s;
  }
  static const EffectSpriteSlot& fx(Ps1Address s) { return ps1_rec<EffectSpriteSlot>(s); }
  // "half colour mode" of the slot, or "free" once it left the pool.
  static std::string shown(Ps1Address s) {
    if (!live(s)) return "free";
    char b[40];
    std::snprintf(b, sizeof b, "%d %08X m%u", fx(s).sprite.half_size, fx(s).sprite.colour, fx(s).mode);
    return b;
  }
  // The slot after each of `frames` frames (init on the first).
  static std::vector<std::string> run(Ps1Address s, u32 frames) {
    std::vector<std::string> out;
    for (u32 f = 0; f < frames; ++f) {
      stage_frame();
      out.push_back(shown(s));
    }
    return out;
  }
  KitRows rows_;
};

using Trace = std::vector<std::string>;

TEST_F(SpriteFx, EachFormFrameByFrameUntilItsSlotIsFreed) {
  struct Case {
    u8 form;
    i8 param;
    Trace want;
  };
  const Case cases[] = {
      {0, 0, {"48 2E808080 m1", "56 2E606060 m1", "64 2E404040 m1", "free", "free"}},
      {1, 0,
       {"1 2E000080 m2", "7 2E000088 m2", "13 2E000090 m2", "19 2E000098 m2", "25 2E0000A0 m2", "31 2E0000A8 m2",
        "37 2E0000B0 m2", "0 2E0000B0 m2", "0 2E0000B0 m2"}},
      {1, 1, {"1 2E008000 m2", "7 2E008800 m2", "13 2E009000 m2"}},
      {1, 2, {"1 2E008080 m2", "7 2E008888 m2"}},
      {2, 7, {"40 2E000080 m3", "32 2E000070 m3", "24 2E000060 m3", "16 2E000050 m3", "8 2E000040 m3",
              "0 2E000030 m3", "free"}},
      {4, 0, {"40 2E000080 m3", "32 2E000080 m3", "24 2E000080 m3", "16 2E000080 m3", "8 2E000080 m3",
              "0 2E000080 m3", "free"}},
      {3, 0, {"32 2E808080 m4", "40 2E767676 m4", "48 2E6C6C6C m4"}},
      {3, 2, {"8 2E808080 m4", "10 2E767676 m4", "12 2E6C6C6C m4"}},
      {5, 0, {"0 00000000 m0", "0 00000000 m0", "0 00000000 m0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "form " << int(c.form) << " parameter " << int(c.param));
    SetUp();
    const Ps1Address s = spawn(c.form, c.param);
    EXPECT_EQ(run(s, static_cast<u32>(c.want.size())), c.want);
  }
}

// The ring's twelve steps reach half size 128 (or 32) and colour 0x080808,
// and the thirteenth frees it.
TEST_F(SpriteFx, TheRingSpreadsTwelveStepsAndIsFreedOnTheThirteenth) {
  for (auto [param, last] : {std::pair<i8, const char*>{0, "128 2E080808 m4"}, {1, "128 2E080808 m4"},
                             {2, "32 2E080808 m4"}}) {
    SCOPED_TRACE(int(param));
    SetUp();
    const Ps1Address s = spawn(3, param);
    const Trace t = run(s, 14);
    EXPECT_EQ(t[12], last);
    EXPECT_EQ(t[13], "free");
    EXPECT_EQ(fx(s).spawn[0], param == 2 ? 2 : 8) << "the parameter became the growth step";
  }
}

// The draw bits: forms 3 and 4 turn their quad (angle 0), the others only
// when the spawner set bit 5; the spawner's draw-routine bits stay.
TEST_F(SpriteFx, OnlyTheRingAndTheSecondMarkAreTurned) {
  struct Case {
    u8 form, flags_in, flags;
    u16 tpage, clut, cell;
  };
  const Case cases[] = {
      {0, 0x01, 0x03, 0x000E, 0x3D48, 0x2040}, {1, 0x09, 0x0B, 0x000E, 0x3D48, 0x2040},
      {2, 0x21, 0x23, 0x000E, 0x3D48, 0x2040}, {3, 0x01, 0x23, 0x002E, 0x3D48, 0x60E0},
      {4, 0x01, 0x23, 0x000E, 0x3D08, 0x20E0}, {7, 0x05, 0x07, 0x0000, 0x0000, 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.form));
    SetUp();
    const Ps1Address s = spawn(c.form, 0, c.flags_in);
    ps1_w16(s + 0x26, 0x1234);  // the angle field as the spawner left it
    stage_frame();
    const auto& e = fx(s);
    EXPECT_EQ(e.flags, c.flags);
    EXPECT_EQ(e.sprite.tpage, c.tpage);
    EXPECT_EQ(e.sprite.clut, c.clut);
    EXPECT_EQ(e.sprite.cell[0] | e.sprite.cell[1] << 8, c.cell);
    if (c.form >= 3 && c.form <= 4) EXPECT_EQ(e.sprite.angle, 0);
    if (c.form == 0 || c.form > 4) EXPECT_EQ(e.sprite.angle, 0x1234);
  }
}

// A flash whose parameter has no colour keeps the spawner's colour and step;
// a finished flash waits hidden, and the owner's reset of its state lights it
// again from half size 0 with its parameter's colour.
TEST_F(SpriteFx, AFinishedFlashWaitsUntilItsOwnerRelightsIt) {
  Ps1Address s = spawn(1, 3);
  ps1_w32(s + 0x18, 0x2E101010);
  ps1_w16(s + 0x26, 0x0101);
  Trace t = run(s, 8);
  EXPECT_EQ(t[6], "37 2E101616 m2");
  EXPECT_EQ(t[7], "0 2E101616 m2");
  EXPECT_EQ(fx(s).state, 2);

  s = spawn(1, 1);
  run(s, 30);
  EXPECT_EQ(shown(s), "0 2E00B000 m2");
  EXPECT_EQ(fx(s).state, 2);
  ps1_w8(s + kRecState, 0);  // the owner
  t = run(s, 8);
  EXPECT_EQ(t, (Trace{"6 2E008800 m2", "12 2E009000 m2", "18 2E009800 m2", "24 2E00A000 m2", "30 2E00A800 m2",
                      "36 2E00B000 m2", "0 2E00B000 m2", "0 2E00B000 m2"}));
}

TEST_F(SpriteFx, ARingSizeOutsideItsTablesFreesTheSlot) {
  for (i8 p : {3, -1}) {
    SCOPED_TRACE(static_cast<int>(p));
    SetUp();
    const Ps1Address s = spawn(3, p);
    EXPECT_EQ(run(s, 1), (std::vector<std::string>{"free"}));
  }
}

// Every overlay's five rows play the burst and the mark.
TEST_F(SpriteFx, EveryOverlayRunsTheSameForms) {
  for (const FxCopy& c : kFxCopies) {
    SCOPED_TRACE(c.stage);
    SetUp();
    on(c);
    const Ps1Address a = spawn(0, 0), b = spawn(2, 0), d = spawn(1, 0), r = spawn(3, 1);
    for (int f = 0; f < 3; ++f) stage_frame();
    EXPECT_EQ(shown(a), "64 2E404040 m1");
    EXPECT_EQ(shown(b), "24 2E000060 m3");
    EXPECT_EQ(shown(d), "13 2E000090 m2");
    EXPECT_EQ(shown(r), "48 2E6C6C6C m4");
  }
}

// The sprite drop.

constexpr u32 kDropKind = 0x1C;
constexpr u8 kDropSlot = 5;

struct DropCopy {
  u32 stage;
  Ps1Address block;
  i32 (*run)(Ps1Address), (*init)(Ps1Address), (*step)(Ps1Address), (*end)(Ps1Address);
};
#define DROP_COPY(n, at)                                                                                   \
  DropCopy {                                                                                              \
    0x##n, at, st##n::Stg_sprite_drop_run, st##n::Stg_sprite_drop_init, st##n::Stg_sprite_drop_step,      \
        st##n::Stg_sprite_drop_end                                                                        \
  }
const DropCopy kDropCopies[] = {
    DROP_COPY(05, 0x80131CC4), DROP_COPY(0a, 0x801163D4), DROP_COPY(0b, 0x8011B61C), DROP_COPY(0c, 0x8010D6D8),
    DROP_COPY(10, 0x801148A8), DROP_COPY(11, 0x8010A460), DROP_COPY(17, 0x8011C0EC), DROP_COPY(19, 0x80118058),
    DROP_COPY(1a, 0x80133060), DROP_COPY(1d, 0x80114EE4)};

class SpriteDrops : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    on(kDropCopies[0]);
  }
  void on(const DropCopy& c) {
    kit_stage(c.stage, 0);
    kit_area_map(0);
    kit_stage_table(kScratchKindTable60, kKindTable, {});
    ps1_w32(kKindTable + 4 * kDropKind, game_fn_addr(c.run));
    // Cell tables A (u = 0x10 i, v = 1) and B (u = 0x10 i, v = 2).
    for (u32 i = 0; i < 6; ++i) {
      ps1_w16(c.block + 2 * i, c_u16(0x0100 | 0x10 * i));
      ps1_w16(c.block + 12 + 2 * i, c_u16(0x0200 | 0x10 * i));
    }
    kit_words(c.block + 24, {game_fn_addr(c.init), game_fn_addr(c.step), game_fn_addr(c.end)});
  }
  // A drop as its spawner makes it: position (i16 and 16.16), velocity,
  // acceleration and drop flags, mode 0.
  static Ps1Address drop(u8 flags, i16 x, i16 y, i16 z, std::array<i16, 3> vel = {0, 0x100, 0},
                         std::array<i16, 3> accel = {0, 0, 0}) {
    const Ps1Address r = kit_place(kPool60, kDropSlot, 1, kDropKind);
    auto& o = ps1_rec<ObjectRecord>(r);
    const i16 p[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
      o.pos[a] = p[a];
      o.pos_fx[a] = c_sll(p[a], 16);
      o.vel[a] = vel[a];
      o.accel[a] = accel[a];
    }
    o.spawn[3] = flags;
    return r;
  }
  static const ObjectRecord& rec(Ps1Address r) { return ps1_rec<ObjectRecord>(r); }
  static const BillboardSprite& spr(Ps1Address r) { return ps1_rec<BillboardSprite>(r + kDropSprite); }
  // The drop's frame walk with the spheres it queued, then the frees.
  std::vector<std::string> frame_spheres() {
    ps1_w32(kShadowCountAddr, 0);
    Actor_step_pool_60();
    auto s = spheres();
    ps1_w32(kNearObjectCountAddr, 0);
    Pool_flush_pending_frees();
    return s;
  }
  // Class `a` meets class `b` in the pair pass (both ways).
  static void classes_meet(u32 a, u32 b) {
    ps1_w8(kClassMatrixAddr + a, ps1_r8(kClassMatrixAddr + a) | (0x80 >> b));
    ps1_w8(kClassMatrixAddr + b, ps1_r8(kClassMatrixAddr + b) | (0x80 >> a));
  }
  static bool drop_live() { return (ps1_r32(kPool60.occupancy) & pool_bit(kDropSlot)) != 0; }
  static constexpr Ps1Address kKindTable = 0x801CF400;
};

// Init: look, size, damage and life by the flags, one sphere, mode 1.
TEST_F(SpriteDrops, InitTakesItsLookSizeDamageAndLifeFromTheFlags) {
  struct Case {
    u8 flags;
    u16 tpage, clut, cell;
    u32 colour;
    i16 half;
    u8 damage, life;
  };
  const Case cases[] = {
      {0x00, 0x000E, 0x3D08, 0x8040, 0x2C808080, 32, 4, 240},
      {0x10, 0x000E, 0x3D08, 0x8040, 0x2C6060C0, 32, 32, 240},
      {0x12, 0x000E, 0x3D08, 0x8040, 0x2C6060C0, 16, 8, 240},
      {0x21, 0x000E, 0x3D48, 0x0100, 0x2C808080, 32, 4, 75},
      {0x09, 0x000E, 0x3D48, 0x0200, 0x2C808080, 32, 4, 240},
      {0x13, 0x000E, 0x3D48, 0x0100, 0x2C808080, 16, 8, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.flags));
    SetUp();
    const Ps1Address r = drop(c.flags, 700, -300, 700);
    ps1_w32(r + kDropHitWord, 0x12345678);
    ps1_w32(r + 0x78, 0x80123456);
    const auto s = frame_spheres();
    const auto& o = rec(r);
    EXPECT_EQ(o.flags, 0x23);
    EXPECT_EQ(o.mode, kDropModeFall);
    EXPECT_EQ(spr(r).tpage, c.tpage);
    EXPECT_EQ(spr(r).clut, c.clut);
    EXPECT_EQ(spr(r).cell[0] | spr(r).cell[1] << 8, c.cell);
    EXPECT_EQ(spr(r).colour, c.colour);
    EXPECT_EQ(spr(r).half_size, c.half);
    EXPECT_EQ(spr(r).angle, 0);
    EXPECT_EQ(spr(r).pos[0], 700);
    EXPECT_EQ(spr(r).pos[1], -300);
    EXPECT_EQ(o.spawn[2], c.damage);
    EXPECT_EQ(o.sub_step, c.life);
    EXPECT_EQ(o.collision_vec, 0u);
    EXPECT_EQ(ps1_r32(r + kDropHitWord), 0u);
    char want[64];
    std::snprintf(want, sizeof want, "A000/%d %08X g%u", c.half, 0x08000000 | c.damage, o.id);
    EXPECT_EQ(s, std::vector<std::string>{want});
    EXPECT_EQ(ps1_r8(r + kDropHitWord + 4), 0x80) << "the marker";
  }
}

// Animated drops step through their six cells by frames lived (life 240:
// cell 1 on the first fall frame; life 75: cell 4) with a shadow each frame;
// spinning drops turn 8 steps of 64 a frame.
TEST_F(SpriteDrops, AnimatedDropsCycleTheirCellsAndSpinningDropsTurn) {
  struct Case {
    u8 flags;
    std::vector<u32> cells;  // u / 0x10 of frames 0..6
  };
  for (const Case& c : {Case{0x01, {0, 1, 2, 3, 4, 5, 0}}, Case{0x21, {0, 4, 5, 0, 1, 2, 3}}}) {
    SCOPED_TRACE(int(c.flags));
    SetUp();
    const Ps1Address r = drop(c.flags, 700, -1000, 700, {0, 0, 0});
    std::vector<u32> cells;
    for (u32 f = 0; f < c.cells.size(); ++f) {
      frame_spheres();
      cells.push_back(spr(r).cell[0] / 0x10);
      EXPECT_EQ(spr(r).cell[1], 1);
      if (f > 0) EXPECT_EQ(kit_shadows(), "700,-1,700 48/512/0 999");
    }
    EXPECT_EQ(cells, c.cells);
  }
  SetUp();
  const Ps1Address r = drop(0x00, 700, -1000, 700, {0, 0, 0});
  std::vector<u32> angles;
  for (u32 f = 0; f < 10; ++f) {
    frame_spheres();
    angles.push_back(spr(r).angle);
    EXPECT_EQ(ps1_r32(kShadowCountAddr), 0u);
  }
  EXPECT_EQ(angles, (std::vector<u32>{0, 8, 16, 24, 32, 40, 48, 56, 0, 8}));
}

// The fall: velocity += acceleration without a clamp, the 16.16 position
// moves by velocity << 8, the i16 position and the sprite follow.
TEST_F(SpriteDrops, TheFallIntegratesWithoutAClamp) {
  const Ps1Address r = drop(0x00, 700, -3000, 700, {0x5F00, 0x10, -0x5F00}, {0x0200, 0x80, -0x0200});
  frame_spheres();  // init
  frame_spheres();
  const auto& o = rec(r);
  EXPECT_EQ(o.vel[0], 0x6100) << "past the clamped integrator's 0x6000";
  EXPECT_EQ(o.vel[1], 0x90);
  EXPECT_EQ(o.vel[2], -0x6100);
  EXPECT_EQ(o.pos_fx[0], (700 << 16) + (0x6100 << 8));
  EXPECT_EQ(o.pos_fx[1], (-3000 << 16) + (0x90 << 8));
  EXPECT_EQ(o.pos[0], 700 + 97);
  EXPECT_EQ(o.pos[1], -2999);  // the fraction 0x9000 rounds up
  EXPECT_EQ(spr(r).pos[0], 797);
  EXPECT_EQ(spr(r).pos[2], 700 - 97);
  EXPECT_EQ(o.prev_pos[0], 700) << "the map test moves from the last frame's position";
}

// A drop whose life runs out, or which stands at y 0 or lower (over an
// opening in the floor: a tile cell without parts), is freed in its fall
// step and still queues its sphere that frame; no end effect.
TEST_F(SpriteDrops, ADropFreedInItsFallStillQueuesItsSphere) {
  struct Case {
    u8 flags;
    i16 y;
    u32 fall_frames;
  };
  for (const Case& c : {Case{0x00, 0, 1}, Case{0x00, 40, 1}, Case{0x20, -3000, 75}, Case{0x00, -3000, 240}}) {
    SCOPED_TRACE(testing::Message() << int(c.flags) << " y " << c.y);
    SetUp();
    KitMap(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData + 0x800).tile_cell(1, 1, 2, 0, {});
    const Ps1Address r = drop(c.flags, 700, c.y, 700, {0, 0, 0});
    frame_spheres();
    for (u32 f = 1; f < c.fall_frames; ++f) {
      ASSERT_EQ(frame_spheres().size(), 1u);
      ASSERT_TRUE(drop_live()) << f;
    }
    const u8 id = rec(r).id;
    EXPECT_EQ(frame_spheres(), std::vector<std::string>{"A000/32 08000004 g" + std::to_string(id)});
    EXPECT_FALSE(drop_live());
    EXPECT_EQ(kit_live_effects(), std::vector<std::string>{});
  }
}

// A drop spawned inside a wall ends on its next frame and never falls; a
// drop that meets the ground leaves its end effect: the generic effect at
// its position for an animated drop, the sprite puff at y -1 for a spinning one.
TEST_F(SpriteDrops, ImpactsLeaveTheirEndEffect) {
  struct Case {
    u8 flags;
    i16 x, y;
    std::array<i16, 3> vel;
    u32 frames;
    const char* effect;
  };
  const Case cases[] = {
      {0x00, 1700, -300, {0, 0x100, 0}, 2, "131/0 f3 @1700,-1,200"},     // in the wall
      {0x01, 1700, -300, {0, 0x100, 0}, 2, "128/66 f7 @1700,-300,200"},
      {0x00, 700, -40, {0, 0x1000, 0}, 0, "131/0 f3 @700,-1,200"},        // falls onto the ground
      {0x01, 700, -40, {0, 0x1000, 0}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.flags) << " at " << c.x << "," << c.y);
    SetUp();
    const Ps1Address r = drop(c.flags, c.x, c.y, 200, c.vel);
    frame_spheres();
    if (c.frames == 2) {
      EXPECT_EQ(rec(r).mode, kDropModeEnd);
      EXPECT_EQ(frame_spheres(), std::vector<std::string>{}) << "the end queues no sphere";
      EXPECT_FALSE(drop_live());
      EXPECT_EQ(kit_live_effects(), std::vector<std::string>{c.effect});
      continue;
    }
    u32 f = 1;
    while (drop_live() && rec(r).mode == kDropModeFall && f < 20) {
      frame_spheres();
      ++f;
    }
    ASSERT_EQ(rec(r).mode, kDropModeEnd);
    const i16 at_y = rec(r).pos[1];
    frame_spheres();
    EXPECT_FALSE(drop_live());
    const auto live = kit_live_effects();
    ASSERT_EQ(live.size(), 1u);
    if (c.flags & kDropAnimated)
      EXPECT_EQ(live[0], "128/66 f7 @700," + std::to_string(at_y) + ",200");
    else
      EXPECT_EQ(live[0], c.effect);
  }
}

// With a full effect pool the drop ends without an end effect.
TEST_F(SpriteDrops, AFullEffectPoolEndsTheDropWithoutAnEffect) {
  drop(0x00, 1700, -300, 200);
  fill_effect_pool(0);
  frame_spheres();
  frame_spheres();
  EXPECT_FALSE(drop_live());
}

// On the object frame the pair pass hands the drop a hit word from the
// player's body sphere: bit 25 ends it the next frame, without a sphere.
TEST_F(SpriteDrops, AHitWordFromThePairPassEndsTheDrop) {
  constexpr Ps1Address kBodyHit = 0x801CE100;
  classes_meet(5, 2);
  const Ps1Address r = drop(0x00, 700, -300, 700, {0, 0, 0});
  static Ps1Address body;
  body = r;
  auto register_body = [] {
    func_800341BC(body + 0x14, 40, 0, 0x4000, 0x70, kBodyHit, 0x02000005, 0, 0);
  };
  kit_object_frame(register_body);  // init: its sphere meets the body
  EXPECT_EQ(ps1_r32(r + kDropHitWord), 0x02000005u) << "the body's attacker bits and damage";
  EXPECT_EQ(ps1_r32(kBodyHit) & 0xFF000000, 0x08000000u);
  kit_object_frame();
  EXPECT_EQ(rec(r).mode, kDropModeEnd);
  EXPECT_EQ(ps1_r32(r + kDropHitWord), 0u);
  kit_object_frame();
  EXPECT_FALSE(drop_live());
  EXPECT_EQ(kit_live_effects(), std::vector<std::string>{"131/0 f3 @700,-1,700"});
}

// Falling onto a breakable tile: the map test ends the drop and, unless
// flag bit 2 is set, damages the tile by 40.
TEST_F(SpriteDrops, ABreakableTileTakesDamageUnlessTheDropSparesTiles) {
  for (auto [flags, left] : {std::pair<u8, u16>{0x00, 60}, {0x04, 100}, {0x14, 100}}) {
    SCOPED_TRACE(int(flags));
    SetUp();
    KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData + 0x800);
    map.tile_cell(1, 1, 2, 0, {{0, 512, 0, 512, {{-400, 0, 0x02, 0x0003}}}}, 100);
    const Ps1Address r = drop(flags, 700, -430, 700, {0, 0x1000, 0});
    u32 f = 0;
    while (rec(r).mode != kDropModeEnd && f++ < 10) kit_object_frame();
    EXPECT_EQ(rec(r).mode, kDropModeEnd);
    EXPECT_EQ(tile_at(2).attribute, left);
    kit_object_frame();
    EXPECT_FALSE(drop_live());
  }
}

// Every overlay's rows read its own constant block.
TEST_F(SpriteDrops, EveryOverlayReadsItsOwnBlock) {
  for (const DropCopy& c : kDropCopies) {
    SCOPED_TRACE(c.stage);
    SetUp();
    on(c);
    const Ps1Address r = drop(0x09, 700, -1000, 700, {0, 0, 0});
    frame_spheres();
    frame_spheres();
    frame_spheres();
    EXPECT_EQ(spr(r).cell[0] | spr(r).cell[1] << 8, 0x0220);
    EXPECT_EQ(rec(r).mode, kDropModeFall);
  }
}

}  // namespace
