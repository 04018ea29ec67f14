// Homing shots on the class-0x60 walk over the stage kit's map: the launch
// along the spawner's facing, the turn limit, far targets, the speed cap,
// the four trail quads and their picture, the sphere, the ends (map hit,
// breakable tile, contacts, lifetime) and the sounds; homing orbs grown,
// waiting, released, flying at the player, hit and faded, or run out; stage
// 0x1A's homing trail with its smoke, steering, straight flight and end.
// The orb's ring, trail and aim routines are the other share's own.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/stages/st06/st06.h"
#include "game/stages/st0a/st0a.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st10/st10.h"
#include "game/stages/st17/st17.h"
#include "game/stages/st19/st19.h"
#include "game/stages/st1a/st1a.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

KitCallLog g_log;

}  // namespace

namespace {

constexpr u32 kShotKind = 0;  // the shot runs as kind 0: its launch binds the model by the row's kind
constexpr u32 kShotSlot = 3;
constexpr Ps1Address kTarget = 0x801CE000;  // the i16 position the spawner names
constexpr Ps1Address kEndRow = 0x80030220;  // a stage routine of the end table: notes its calls
constexpr Ps1Address kFrameRow = 0x80030224;
constexpr u8 kModelKind = 0x24;

i32 end_row(Ps1Address) {
  g_log.add("end");
  return 0;
}
i32 frame_row(Ps1Address) {
  g_log.add("frame");
  return 0;
}

struct ShotCopy {
  u32 stage;
  Ps1Address table;
  i32 (*dispatch)(Ps1Address), (*init)(Ps1Address), (*step)(Ps1Address), (*launch)(Ps1Address),
      (*delayed)(Ps1Address), (*idle0)(Ps1Address), (*idle2)(Ps1Address);
};
#define SHOT_COPY(n, t)                                                                                        \
  ShotCopy {                                                                                                   \
    0x##n, t, st##n::Stg_dispatch_homing_shot_state, st##n::Stg_homing_shot_init, st##n::Stg_homing_shot_step, \
        st##n::Stg_homing_shot_launch_sound_141, st##n::Stg_homing_shot_delayed_sound_142,                     \
        st##n::Stg_idle_homing_shot_sound_0, st##n::Stg_idle_homing_shot_2                                     \
  }
const ShotCopy kShotCopies[] = {SHOT_COPY(0b, 0x8011B4BC), SHOT_COPY(06, 0x8012B0D8), SHOT_COPY(10, 0x80114748),
                                SHOT_COPY(17, 0x8011BF8C), SHOT_COPY(19, 0x80117EF8)};

using Trace = std::vector<std::string>;

class HomingShots : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    g_log = {};
    rows_.add(kEndRow, &end_row, "end_row");
    rows_.add(kFrameRow, &frame_row, "frame_row");
    rows_.install();
    on(kShotCopies[0]);
  }
  void on(const ShotCopy& c) {
    copy_ = &c;
    kit_stage(c.stage, 0);
    kit_area_map(0);
    kit_stage_table(kScratchKindTable60, kKindTable, {});
    ps1_w32(kKindTable + 4 * kShotKind, game_fn_addr(c.dispatch));
    // Routine set 0: the sounds; set 1: rows that note their calls.
    kit_words(c.table + kHomingShotStarts, {game_fn_addr(c.launch), game_fn_addr(c.idle0)});
    kit_words(c.table + kHomingShotPerFrame, {game_fn_addr(c.delayed), kFrameRow});
    kit_words(c.table + kHomingShotEnds, {kEndRow, kEndRow});
    kit_words(c.table + kHomingShotTexels, {0x20202000, 0x20602040});  // (0x20 i, 0x20)
    kit_words(c.table + kHomingShotStates, {game_fn_addr(c.init), game_fn_addr(c.step), game_fn_addr(func_800318D8)});
    row().model_kind = kModelKind;
    row().variant = 1;
    model_row(kModelKind, 1, 0x60);
    set_row(10, 3, 40, 1060, 0x0F746EA4, 1);
  }
  HomingShotRow& row(u32 n = 0) const { return ps1_rec<HomingShotRow>(copy_->table + 44 * n); }
  void set_row(i16 speed, i16 accel, u16 cap, i32 sine, i32 cosine, u8 set, u8 life = 200, u32 mask = 0x01000000) {
    HomingShotRow& w = row();
    w.launch_speed = speed;
    w.acceleration = accel;
    w.speed_cap = cap;
    w.turn_sine = sine;
    w.turn_cosine = cosine;
    const CollisionBox probe{-10, 10, -10, 10, -10, 10};
    std::memcpy(w.probe, &probe, 12);
    w.routine_set = set;
    w.radius = 24;
    w.lifetime = life;
    w.damage = 0x11;
    w.map_damage = 30;
    w.contact_mask = mask;
  }
  // A shot as its spawner leaves it: flags 1, the matrix, the target.
  static Ps1Address shot(i16 x, i16 y, i16 z, const GteMatrix& m = kAhead) {
    const Ps1Address r = kit_place(kPool60, kShotSlot, 1, kShotKind);
    auto& s = ps1_rec<HomingShotRecord>(r);
    s.pos[0] = x, s.pos[1] = y, s.pos[2] = z;
    s.matrix = m;
    s.target = kTarget;
    std::memset(ps1_to_host(r + 0xBC), 0xA5, 0x10);
    return r;
  }
  static void target(i32 x, i32 y, i32 z) {
    ps1_store<i16>(kTarget, c_s16(x));
    ps1_store<i16>(kTarget + 2, c_s16(y));
    ps1_store<i16>(kTarget + 4, c_s16(z));
  }
  static HomingShotRecord& rec(Ps1Address r) { return ps1_rec<HomingShotRecord>(r); }
  static bool shot_live() { return (ps1_r32(kPool60.occupancy) & pool_bit(kShotSlot)) != 0; }
  // One frame of the class-0x60 walk with the spheres it queued, then the frees.
  std::vector<std::string> frame_spheres() {
    Actor_step_pool_60();
    auto s = spheres();
    ps1_w32(kNearObjectCountAddr, 0);
    Pool_flush_pending_frees();
    return s;
  }
  static constexpr GteMatrix kAhead{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {0, 0, 0}};
  static constexpr Ps1Address kKindTable = 0x801CF400;
  const ShotCopy* copy_ = nullptr;
  KitRows rows_;
};

// The launch: flags for draw routine 1, the direction the spawner's matrix
// turns (0, 0, -4096) to, normalised; velocity and the acceleration vector
// from it; the row's model bound with the kind byte put back to 0; the
// positions, trail and lifetime; one sphere and the launch sound.
TEST_F(HomingShots, TheLaunchTakesItsDirectionFromTheSpawnersMatrix) {
  struct Case {
    GteMatrix m;
    i16 dir[3];
  };
  const Case cases[] = {
      {kAhead, {0, 0, -4096}},
      {{{{0, 0, 4096}, {0, 4096, 0}, {-4096, 0, 0}}, 0, {0, 0, 0}}, {-4096, 0, 0}},
      {{{{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}, 0, {0, 0, 0}}, {0, 4096, 0}},
      {{{{512, 0, 0}, {0, 512, 0}, {0, 0, 512}}, 0, {0, 0, 0}}, {0, 0, -4096}},  // the last frame's eighth scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dir[0] << "," << c.dir[1] << "," << c.dir[2]);
    SetUp();
    set_row(10, 3, 40, 1060, 0x0F746EA4, 0);
    target(700, -200, -5000);
    const Ps1Address r = shot(700, -200, 1000, c.m);
    const auto s = frame_spheres();
    const auto& h = rec(r);
    EXPECT_EQ(h.flags, 7);
    EXPECT_EQ(h.mode, 1);
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(h.dir[a], c.dir[a]);
      EXPECT_EQ(h.vel[a], c.dir[a] * 10 / 16);
      EXPECT_EQ(h.accel[a], c.dir[a] * 3 / 16);
    }
    EXPECT_EQ(h.speed, 10);
    EXPECT_EQ(h.kind, 0);
    EXPECT_EQ(h.model, model_of(kModelKind, 1));
    EXPECT_EQ(h.collision_vec, copy_->table + 0x10);
    for (u32 i = 0; i < 8; i += 4) EXPECT_EQ(ps1_r32(r + 0xBC + i), 0u);
    EXPECT_EQ(h.pos_fx[2], 1000 << 16);
    EXPECT_EQ(h.draw_pos[0], 700);
    EXPECT_EQ(h.colour, 0x00808080u);
    EXPECT_EQ(h.prev_pos[2], 1000);
    EXPECT_EQ(h.prev_pos_fx[1], -200 * 65536);
    for (u32 i = 0; i < kShotTrailPoints; ++i) EXPECT_EQ(h.trail[i][2], 1000);
    EXPECT_EQ(h.sub_step, 200) << "the lifetime";
    EXPECT_EQ(s, Trace{"8000/24 040A0011 g" + std::to_string(h.id)});
    EXPECT_EQ(h.hit_word, 0u);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{321});
  }
}

// Steering: a target within the turn limit is taken at once; one beyond it
// turns the direction by the limit (15 degrees here) toward it.
TEST_F(HomingShots, TheShotTurnsTowardItsTargetByItsTurnLimit) {
  const Ps1Address r = shot(700, -200, 1000);
  target(700 + 176, -200, 0);  // 10 degrees off to the right
  frame_spheres();
  frame_spheres();
  const GteVectorLong d{176, 0, -1000, 0};
  GteVectorShort want{};
  VectorNormalS(&d, &want);
  EXPECT_EQ(rec(r).dir[0], want.vx);
  EXPECT_EQ(rec(r).dir[2], want.vz);

  SetUp();
  const Ps1Address q = shot(700, -200, 1000);
  target(1900, -200, 1000);  // straight to the right
  frame_spheres();
  frame_spheres();
  const auto& h = rec(q);
  // The coprocessor's normalising is a few units long of 4096.
  EXPECT_NEAR(h.dir[0], 1060, 12) << "sin 15";
  EXPECT_NEAR(h.dir[2], -3956, 12) << "cos 15";
  EXPECT_EQ(h.dir[1], 0);
  EXPECT_EQ(h.vel[0], h.dir[0] * 10 >> 4) << "the velocity at the speed before this frame's change";
  EXPECT_EQ(h.speed, 13);
  const i32 before[2] = {h.dir[0], h.dir[2]};
  frame_spheres();
  EXPECT_NEAR((before[0] * h.dir[0] + before[1] * h.dir[2]) >> 12, 3956, 24) << "another 15 degrees";
  EXPECT_GT(h.dir[0], before[0]);
}

// An offset beyond 26750 on any axis is quartered before it is normalised;
// one at 26750 is not (the steering here always takes the desired direction).
TEST_F(HomingShots, FarTargetOffsetsAreQuarteredBeforeNormalising) {
  struct Case {
    i32 dx, dy, dz;
    bool quartered;
  };
  for (const Case& c : {Case{26750, 3, 4090, false}, Case{26751, 3, 4090, true}, Case{-26751, 3, 4090, true},
                        Case{4090, 3, -26751, true}}) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dz);
    SetUp();
    set_row(10, 0, 40, 0, static_cast<i32>(0x80000000u), 1);
    const Ps1Address r = shot(1000, -200, 1000);
    frame_spheres();
    const auto& h = rec(r);
    target(h.pos[0] + c.dx, h.pos[1] + c.dy, h.pos[2] + c.dz);
    const GteVectorLong whole{c.dx, c.dy, c.dz, 0}, quarter{c.dx >> 2, c.dy >> 2, c.dz >> 2, 0};
    GteVectorShort a{}, b{};
    VectorNormalS(&whole, &a);
    VectorNormalS(&quarter, &b);
    ASSERT_FALSE(a.vx == b.vx && a.vy == b.vy && a.vz == b.vz) << "a case that tells them apart";
    const GteVectorShort& want = c.quartered ? b : a;
    frame_spheres();
    EXPECT_EQ(h.dir[0], want.vx);
    EXPECT_EQ(h.dir[1], want.vy);
    EXPECT_EQ(h.dir[2], want.vz);
  }
}

// The speed rises by the acceleration every step and stops at the cap (a sum
// equal to the cap gives the cap; the cap is read unsigned); the shot moves
// by the speed before each step's change.
TEST_F(HomingShots, TheSpeedRisesToItsCap) {
  struct Case {
    i16 speed, accel;
    u16 cap;
    std::vector<i32> moves;  // z travelled in steps 1-4
  };
  const Case cases[] = {{10, 3, 16, {10, 13, 16, 16}},
                        {10, 4, 16, {10, 14, 16, 16}},
                        {10, 3, 0x8000, {10, 13, 16, 19}},
                        {10, -3, 40, {10, 7, 4, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << "+" << c.accel << " to " << c.cap);
    SetUp();
    set_row(c.speed, c.accel, c.cap, 1060, 0x0F746EA4, 1);
    target(700, -200, -5000);
    const Ps1Address r = shot(700, -200, 1800);
    frame_spheres();
    std::vector<i32> moves;
    for (int f = 0; f < 4; ++f) {
      const i32 z = rec(r).pos_fx[2];
      frame_spheres();
      moves.push_back((z - rec(r).pos_fx[2] + 0x8000) >> 16);  // the normalised direction is a little long
    }
    EXPECT_EQ(moves, c.moves);
  }
}

// Four quads a step, newest first: the positions before this step's move,
// the i-th texel pair of the overlay's list with its corners, CLUT 0x3D48,
// the adding page 0x2E, half size 20; word +0x20 is left as it was. A full
// queue skips them and the shot still moves.
TEST_F(HomingShots, TheTrailDrawsFourQuadsNewestFirst) {
  target(700, -200, -5000);
  const Ps1Address r = shot(700, -200, 1800);
  std::vector<i32> z{1800};
  frame_spheres();
  for (int f = 0; f < 3; ++f) {
    take_queued_prims();
    frame_spheres();
    z.push_back(rec(r).pos[2]);
  }
  // Positions after steps 0..3: 1800, 1790, 1777, 1761; the trail before step 3's move.
  const auto prims = take_queued_prims();
  ASSERT_EQ(prims.size(), 4u);
  const i32 want_z[4] = {z[2], z[1], z[0], z[0]};
  for (u32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& q = ps1_rec<EffectSpritePrimitive>(prims[i]);
    const u32 u = 0x20 * i, v = 0x20;
    EXPECT_EQ(q.colour, 0x2E808080u);
    EXPECT_EQ(q.x, 700);
    EXPECT_EQ(q.y, -200);
    EXPECT_EQ(static_cast<i16>(q.z), want_z[i]);
    EXPECT_EQ(q.uv0_clut, u | v << 8 | 0x3D480000u);
    EXPECT_EQ(q.uv1_tpage, (u + 31) | v << 8 | 0x002E0000u);
    EXPECT_EQ(q.uv2, u | (v + 31) << 8);
    EXPECT_EQ(q.uv3, (u + 31) | (v + 31) << 8);
    EXPECT_EQ(q.half_size, 20u);
  }
  ps1_w32(kEffectSpriteCountAddr, kEffectSpriteQueueCap);
  const u32 next = scratch<u32>(kScratchPrimNext);
  frame_spheres();
  EXPECT_EQ(scratch<u32>(kScratchPrimNext), next);
  EXPECT_NEAR(rec(r).pos[2], z[3] - 19, 1);
}

// The picture: the trail's quads add the texture's light to a grey screen
// at the four last positions of a shot crossing in front of the eye.
TEST_F(HomingShots, TheTrailQuadsAddTheirLightToThePicture) {
  constexpr u16 kGrey = 0x4210;
  // Page 0x2E: 4-bit texels at (896, 0); the cells from u 0 to 0x7F all
  // index 1; the palette 0x3D48 (128, 245) whose entry 1 is white.
  for (u32 y = 0; y < 64; ++y)
    for (u32 x = 896; x < 928; ++x) vram[y * PC_VRAM_WIDTH + x] = 0x1111;
  vram[245 * PC_VRAM_WIDTH + 128 + 1] = 0xFFFF;
  const GteMatrix right{{{0, 0, -4096}, {0, 4096, 0}, {4096, 0, 0}}, 0, {0, 0, 0}};  // facing +x
  set_row(40, 0, 40, 1060, 0x0F746EA4, 1);
  kit_view(1000, -200, 0, 0, 0);
  target(5000, -200, 1536);
  const Ps1Address r = shot(920, -200, 1536, right);
  frame_spheres();
  EXPECT_EQ(rec(r).dir[0], 4096);
  for (int f = 0; f < 4; ++f) {
    take_queued_prims();
    frame_spheres();
  }
  // Quads 40, 0, -40 and -80 right of the eye: screen x 170, 160, 150, 140, half size 5.
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) vram[y * PC_VRAM_WIDTH + x] = kGrey;
  Effect_draw_queued_sprites();
  kit_draw_world();
  for (i32 x : {170, 160, 150, 140}) {
    SCOPED_TRACE(x);
    EXPECT_GT(kit_pixel(x, 120) & 0x1F, 16) << "brighter than the grey";
  }
  EXPECT_EQ(kit_pixel(200, 120), kGrey) << "ahead of the shot";
  EXPECT_EQ(kit_pixel(160, 100), kGrey);
}

// The ends: a map hit (the wall cell) ends the shot at once; a contact whose
// hit word shares a bit with the mask ends it and the step still runs that
// frame (moved, sphere, quads, per-frame routine); other contacts, and every
// contact under mask 0, are ignored; lifetime 0 ends the first step; a
// matching contact in the lifetime's last frame runs the end routine twice.
TEST_F(HomingShots, TheShotEndsOnAMapHitAMatchingContactOrItsLifetime) {
  struct Case {
    const char* what;
    u8 life;
    u32 mask, hit;  // the hit word the pair pass leaves before step 2
    i16 x;
    Trace log;        // steps 1 and 2
    u32 spheres;      // queued in step 2
    bool live;        // after step 2
  };
  const Case cases[] = {
      {"free flight", 200, 0x01000000, 0, 1100, {"frame", "frame"}, 1, true},
      {"matching contact", 200, 0x01000000, 0x05000002, 1100, {"frame", "end", "frame"}, 1, false},
      {"other contact", 200, 0x01000000, 0x02000002, 1100, {"frame", "frame"}, 1, true},
      {"mask 0", 200, 0, 0xFF000002, 1100, {"frame", "frame"}, 1, true},
      {"lifetime 0", 0, 0x01000000, 0, 1100, {"end"}, 0, false},
      {"contact at the lifetime's end", 1, 0x01000000, 0x01000000, 1100, {"frame", "end", "end"}, 0, false},
      {"wall", 200, 0x01000000, 0, 1530, {"frame", "end"}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    set_row(20, 0, 40, 1060, 0x0F746EA4, 1, c.life, c.mask);
    target(5000, -200, 100);
    const GteMatrix right{{{0, 0, -4096}, {0, 4096, 0}, {4096, 0, 0}}, 0, {0, 0, 0}};
    const Ps1Address r = shot(c.x, -200, 100, right);  // toward the wall cell, from x 1536
    frame_spheres();
    if (c.life != 0) frame_spheres();
    rec(r).hit_word = c.hit;
    const i16 x = rec(r).pos[0];
    take_queued_prims();
    const auto s = frame_spheres();
    EXPECT_EQ(g_log.calls, c.log);
    EXPECT_EQ(s.size(), c.spheres);
    EXPECT_EQ(shot_live(), c.live);
    if (c.spheres) {
      EXPECT_EQ(rec(r).pos[0], x + 20) << "moved";
      EXPECT_EQ(take_queued_prims().size(), 4u);
    }
  }
}

// A breakable tile in the way takes the row's map damage and ends the shot;
// the row's end routine leaves the impact effect.
TEST_F(HomingShots, ABreakableTileTakesTheRowsMapDamage) {
  KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData + 0x800);
  map.tile_cell(1, 1, 2, 0, {{0, 512, 0, 512, {{-400, 0, 0x02, 0x0003}}}}, 100);
  set_row(20, 0, 40, 1060, 0x0F746EA4, 1);
  kit_words(copy_->table + kHomingShotEnds + 4, {game_fn_addr(st0b::Stg_fx_spawn_kind5_at_pos)});
  const GteMatrix right{{{0, 0, -4096}, {0, 4096, 0}, {4096, 0, 0}}, 0, {0, 0, 0}};
  target(5000, -200, 700);
  shot(440, -200, 700, right);
  u32 f = 0;
  while (shot_live() && f++ < 10) frame_spheres();
  EXPECT_FALSE(shot_live());
  EXPECT_EQ(tile_at(2).attribute, 70);
  EXPECT_EQ(kit_live_effects().size(), 1u) << "the impact effect";
}

// Routine set 0: the launch sound 321 and, ten steps later, 322.
TEST_F(HomingShots, TheSecondSoundPlaysTenStepsAfterTheLaunchSound) {
  set_row(10, 0, 40, 1060, 0x0F746EA4, 0);
  target(700, -200, -5000);
  const Ps1Address r = shot(700, -200, 1800);
  std::vector<std::string> heard;
  for (int f = 0; f < 14; ++f) {
    frame_spheres();
    for (i32 id : kit_take_sounds()) heard.push_back(std::to_string(f) + ":" + std::to_string(id));
  }
  EXPECT_EQ(heard, (Trace{"0:321", "10:322"}));
  EXPECT_EQ(rec(r).spawn[0], 0);
}

// Every overlay's copy reads its own block: row, routine tables, texels.
TEST_F(HomingShots, EveryOverlaysCopyReadsItsOwnBlock) {
  for (const ShotCopy& c : kShotCopies) {
    SCOPED_TRACE(c.stage);
    SetUp();
    on(c);
    set_row(12, 0, 40, 1060, 0x0F746EA4, 1);
    target(700, -200, -5000);
    const Ps1Address r = shot(700, -200, 1800);
    frame_spheres();
    take_queued_prims();
    frame_spheres();
    EXPECT_NEAR(rec(r).pos[2], 1788, 1);
    EXPECT_EQ(g_log.calls, Trace{"frame"});
    const auto prims = take_queued_prims();
    ASSERT_EQ(prims.size(), 4u);
    EXPECT_EQ(ps1_rec<EffectSpritePrimitive>(prims[3]).uv0_clut, 0x3D482060u);
  }
}

// The orbs.

constexpr u32 kOrbKind = 0x26;
constexpr u32 kOrbSlot = 5;
constexpr Ps1Address kOrbDispatch = 0x80030228;  // the overlay's orb dispatcher (built elsewhere)
constexpr Ps1Address kOrbModes = 0x801CE100;
i32 orb_dispatch(Ps1Address r) { return stg::call({kOrbModes, 0}, ps1_r8(r + kRecMode), r, "orb modes"); }

struct OrbCopy {
  u32 stage;
  const char* name;
  Ps1Address values, masks, ring;
  i32 (*init)(Ps1Address), (*grow)(Ps1Address), (*fly)(Ps1Address), (*fade)(Ps1Address);
};
#define ORB_COPY(n, v, m, ring)                                                                             \
  OrbCopy {                                                                                                 \
    0x##n, "st" #n, v, m, ring, st##n::Stg_homing_orb_init, st##n::Stg_homing_orb_grow, st##n::Stg_homing_orb_fly, \
        st##n::Stg_homing_orb_fade                                                                          \
  }
const OrbCopy kOrbCopies[] = {
    ORB_COPY(0b, 0x8011B640, 0x8011B64C, 0x8011B668), ORB_COPY(0a, 0x801163F8, 0x80116404, 0x80116420),
    ORB_COPY(17, 0x8011C110, 0x8011C11C, 0x8011C138), ORB_COPY(19, 0x8011807C, 0x80118088, 0x801180A4)};

// The ring bands start one frame apart: band i ends at age i + 16 (16-39).
constexpr u32 kLastBandEnds = 23 + 16;

class HomingOrbs : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    g_log = {};
    rows_.add(kOrbDispatch, &orb_dispatch, "orb_dispatch");
    rows_.install();
    on(kOrbCopies[0]);
  }
  void on(const OrbCopy& c) {
    copy_ = &c;
    kit_stage(c.stage, 0);
    kit_area_map(0);
    kit_stage_table(kScratchKindTable60, kKindTable, {});
    ps1_w32(kKindTable + 4 * kOrbKind, kOrbDispatch);
    kit_words(kOrbModes, {game_fn_addr(c.init), game_fn_addr(c.grow), game_fn_addr(c.fly), game_fn_addr(c.fade)});
    kit_words(c.values, {0x00000005, 0x00000007, 0x00000009});
    kit_words(c.masks, {10, 20, 40});
    for (u32 i = 0; i < 24; ++i)
      ps1_rec<OrbRingEntry>(c.ring + 8 * i) = {static_cast<i16>(i), 320, static_cast<i16>(170 * i), -64};
  }
  // An orb as its spawner leaves it: the 16.16 position, damage index 1.
  static Ps1Address orb(i16 x, i16 y, i16 z) {
    const Ps1Address r = kit_place(kPool60, kOrbSlot, 1, kOrbKind);
    auto& o = ps1_rec<HomingOrbRecord>(r);
    const i16 p[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) o.pos_fx[a] = c_sll(p[a], 16);
    o.spawn[1] = 1;
    return r;
  }
  static HomingOrbRecord& rec(Ps1Address r) { return ps1_rec<HomingOrbRecord>(r); }
  static bool orb_live() { return (ps1_r32(kPool60.occupancy) & pool_bit(kOrbSlot)) != 0; }
  // One frame of the walk: its spheres, and its sprites in `sprites`.
  std::vector<std::string> frame_spheres() {
    Actor_step_pool_60();
    auto s = spheres();
    ps1_w32(kNearObjectCountAddr, 0);
    Pool_flush_pending_frees();
    sprites = static_cast<u32>(take_queued_prims().size());
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    return s;
  }
  // The start, the growing frames until the last band ends and the frame
  // that turns it to flight.
  void grown() {
    for (u32 f = 0; f < 1 + kLastBandEnds + 1; ++f) frame_spheres();
  }
  u32 sprites = 0;
  static constexpr Ps1Address kKindTable = 0x801CF400;
  const OrbCopy* copy_ = nullptr;
  KitRows rows_;
};

// The start: its sprite, sound 240, 24 bands to finish; the bands close in
// and each that ends grows it by 8 until none is left, when it turns to
// flight aimed at the player (sound 241); without bit 7 of its launch byte it
// waits in place, its trail collapsed onto it, with no sphere.
TEST_F(HomingOrbs, AnOrbGrowsThenWaitsForItsOwner) {
  player_at(700, -200, 100);
  const Ps1Address r = orb(700, -200, 1800);
  frame_spheres();
  const auto& o = rec(r);
  EXPECT_EQ(o.flags, 3);
  EXPECT_EQ(o.pos[2], 1800);
  EXPECT_EQ(o.sprite.pos[2], 1800);
  EXPECT_EQ(o.sprite.tpage, 0x002E);
  EXPECT_EQ(o.sprite.clut, 0x3D48);
  EXPECT_EQ(o.sprite.colour, 0x2E40E040u);
  EXPECT_EQ(o.sprite.cell[0], 0x60);
  EXPECT_EQ(o.sprite.cell[1], 0x20);
  EXPECT_EQ(o.sprite.half_size, 8);
  EXPECT_EQ(ps1_r32(r + 0x08), 0x18000001u);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{240});
  std::vector<i32> sizes;
  for (u32 f = 1; f <= kLastBandEnds; ++f) {
    frame_spheres();
    sizes.push_back(o.sprite.half_size);
  }
  EXPECT_EQ(sizes[14], 8) << "age 15: no band has ended";
  EXPECT_EQ(sizes[15], 16) << "age 16: band 0 ends";
  EXPECT_EQ(sizes.back(), 8 + 192);
  EXPECT_EQ(o.sub_step, 0);
  EXPECT_EQ(o.mode, kOrbGrow);
  frame_spheres();
  EXPECT_EQ(o.mode, kOrbFly);
  EXPECT_EQ(o.spawn[0], 1);
  EXPECT_NEAR(o.dir[2], -4096, 12);
  EXPECT_EQ(o.age, kLastBandEnds + 1);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{241});
  for (int f = 0; f < 300; ++f) ASSERT_TRUE(frame_spheres().empty());
  EXPECT_EQ(o.pos[2], 1800);
  for (u32 i = 0; i < kHomingOrbTrailPoints; ++i) EXPECT_EQ(o.trail[i][2], 1800);
  EXPECT_EQ(o.sub_step, 0) << "the flight timer waits too";
  EXPECT_TRUE(kit_take_sounds().empty());
}

// Released, it flies at the player 100 units a frame with its sphere of
// radius 192 carrying its damage index's value, the six-point trail moving
// back each frame behind the trail sprites.
TEST_F(HomingOrbs, AReleasedOrbFliesAtThePlayer100UnitsAFrame) {
  player_at(700, -200, 100);
  const Ps1Address r = orb(700, -200, 1900);
  grown();
  frame_spheres();  // one frame waiting collapses the trail onto it
  auto& o = rec(r);
  o.spawn[0] |= kOrbReleased;
  for (int f = 1; f <= 5; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(frame_spheres(), Trace{"A000/192 49000007 g" + std::to_string(o.id)});
    EXPECT_NEAR(o.pos[2], 1900 - 100 * f, 1);
    EXPECT_EQ(o.sprite.pos[2], o.pos[2]);
    EXPECT_EQ(o.trail[0][2], o.pos[2]);
    EXPECT_EQ(o.trail[5][2], std::min(1900, 1900 - 100 * (f - 5)));
    EXPECT_EQ(o.sub_step, 256 - f);
    EXPECT_EQ(sprites, kHomingOrbTrailPoints);
  }
}

// The picture: an orb crossing in front of the eye leaves its trail's
// sprites adding their light to a grey screen behind it; ahead of it and far
// above, the grey stays.
TEST_F(HomingOrbs, TheTrailAddsItsLightToThePicture) {
  constexpr u16 kGrey = 0x4210;
  // Page 0x2E: 4-bit texels at (896, 0), the trail's cell (u 0x80-0x9F, v
  // 0x20-0x3F) all index 1; the palette 0x3D48 (128, 245) whose entry 1 is white.
  for (u32 y = 32; y < 64; ++y)
    for (u32 x = 928; x < 936; ++x) vram[y * PC_VRAM_WIDTH + x] = 0x1111;
  vram[245 * PC_VRAM_WIDTH + 128 + 1] = 0xFFFF;
  kit_view(700, -200, 0, 0, 0);
  player_at(1900, -200, 1536);
  const Ps1Address r = orb(200, -200, 1536);
  grown();
  frame_spheres();  // waiting: the trail collapses onto it
  rec(r).spawn[0] |= kOrbReleased;
  for (int f = 0; f < 4; ++f) frame_spheres();
  // The fifth flight frame draws the trail at x 600, 500, 400, 300, 200, 200
  // (screen x 135 down to 85), then moves on to x 700.
  Actor_step_pool_60();
  ASSERT_EQ(ps1_r32(kEffectSpriteCountAddr), kHomingOrbTrailPoints);
  EXPECT_NEAR(rec(r).pos[0], 700, 1);
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) vram[y * PC_VRAM_WIDTH + x] = kGrey;
  Effect_draw_queued_sprites();
  kit_draw_world();
  const auto green = [](u16 p) { return (p >> 5) & 0x1F; };
  for (i32 x : {135, 110, 85}) {
    SCOPED_TRACE(x);
    EXPECT_GT(green(kit_pixel(x, 120)), 16u) << "added to the grey";
  }
  EXPECT_EQ(kit_pixel(250, 120), kGrey) << "ahead of the orb";
  EXPECT_EQ(kit_pixel(110, 5), kGrey) << "above the trail";
}

// A hit ends the flight: the contact's bit 1 in the hit word's top byte, or
// a map hit that damages the breakable tile by its damage index's mask; then
// sound 242 and the fade: four darkening colours, hidden from the fifth frame,
// freed on the frame after its last band has faded.
TEST_F(HomingOrbs, AHitOrbFadesThroughItsBands) {
  for (bool map_hit : {false, true}) {
    SCOPED_TRACE(map_hit);
    SetUp();
    KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData + 0x800);
    map.tile_cell(1, 1, 2, 0, {{0, 512, 0, 512, {{-400, 0, 0x02, 0x0003}}}}, 100);
    player_at(700, -200, 100);
    const Ps1Address r = orb(700, -200, 1100);
    grown();
    auto& o = rec(r);
    o.spawn[0] |= kOrbReleased;
    kit_take_sounds();
    if (!map_hit) ps1_w8(r + 0x9F, 0x02);
    u32 f = 0;
    while (o.mode == kOrbFly && f++ < 10) frame_spheres();
    EXPECT_EQ(o.mode, kOrbFade);
    EXPECT_EQ(tile_at(2).attribute, map_hit ? 80 : 100);
    EXPECT_EQ(kit_take_sounds(), std::vector<i32>{242});
    EXPECT_EQ(o.sub_step, 24);
    std::vector<u32> colours;
    for (int k = 0; k < 6; ++k) {
      frame_spheres();
      colours.push_back(o.sprite.colour | (o.flags & 2) << 24);
    }
    EXPECT_EQ(colours, (std::vector<u32>{0x2E40E040 | 0x2000000, 0x2E30A830 | 0x2000000, 0x2E207020 | 0x2000000,
                                         0x2E103810 | 0x2000000, 0x2E000000, 0x2E000000}));
    for (u32 k = 6; k < kLastBandEnds; ++k) frame_spheres();
    EXPECT_EQ(o.sub_step, 0);
    EXPECT_TRUE(orb_live());
    frame_spheres();
    EXPECT_FALSE(orb_live());
    EXPECT_TRUE(kit_take_sounds().empty());
  }
}

// A released orb that meets nothing flies 255 frames and is freed on the
// 256th, without a fade or a sound (its flight is put back every frame so
// that it stays over the map).
TEST_F(HomingOrbs, AnOrbThatHitsNothingIsFreedAfter255FlightFrames) {
  player_at(700, -200, 100);
  const Ps1Address r = orb(700, -200, 1800);
  grown();
  auto& o = rec(r);
  o.spawn[0] |= kOrbReleased;
  kit_take_sounds();
  u32 frames = 0;
  while (orb_live() && frames < 300) {
    o.pos[2] = 1800;
    o.pos_fx[2] = 1800 << 16;
    frame_spheres();
    ++frames;
    if (orb_live()) ASSERT_EQ(o.mode, kOrbFly);
  }
  EXPECT_EQ(frames, 256u);
  EXPECT_TRUE(kit_take_sounds().empty());
}

// Every overlay's copy reads its own value table and draws through its own
// overlay's ring routine (which reads that overlay's ring table: at age 1
// only band 0 is drawn) and trail routine.
TEST_F(HomingOrbs, EveryOverlaysCopyReadsItsOwnTables) {
  for (const OrbCopy& c : kOrbCopies) {
    SCOPED_TRACE(c.name);
    SetUp();
    on(c);
    player_at(700, -200, 100);
    const Ps1Address r = orb(700, -200, 1800);
    frame_spheres();
    frame_spheres();
    EXPECT_EQ(sprites, 1u);
    for (u32 f = 2; f <= kLastBandEnds + 1; ++f) frame_spheres();
    ASSERT_EQ(rec(r).mode, kOrbFly);
    rec(r).spawn[0] |= kOrbReleased;
    EXPECT_EQ(frame_spheres(), Trace{"A000/192 49000007 g" + std::to_string(rec(r).id)});
    EXPECT_EQ(sprites, kHomingOrbTrailPoints);
  }
}

// Stage 0x1A's homing trail, stepped by its owner's state table.

class HomingTrails : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    g_log = {};
    kit_stage(0x1A, 0);
    kit_area_map(0);
    ps1_store<i16>(0x8013312C, 1);   // acceleration
    ps1_store<i16>(0x80133130, 12);  // cap
  }
  static Ps1Address trail(i16 x, i16 y, i16 z, i16 speed, const i16 (&dir)[3]) {
    const Ps1Address r = kit_place(kPool60, 2, 1, 0x27);
    auto& t = ps1_rec<HomingShotRecord>(r);
    const i16 p[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
      t.pos[a] = p[a];
      t.pos_fx[a] = c_sll(p[a], 16);
      t.prev_pos[a] = p[a];
      t.dir[a] = dir[a];
      t.vel[a] = c_s16(dir[a] * speed >> 4);
    }
    t.speed = speed;
    t.target = kTarget;
    t.mode = 4;
    return r;
  }
  static HomingShotRecord& rec(Ps1Address r) { return ps1_rec<HomingShotRecord>(r); }
  static u32 smokes() {
    u32 n = 0;
    for (u32 i = 0; i < kPool60.slots; ++i) {
      const Ps1Address a = kPool60.first + i * kPool60.size;
      if ((ps1_r8(a) & 1) && ps1_r16(a + 2) == 0xFE33) ++n;
    }
    return n;
  }
  static void step(Ps1Address r) {
    st1a::Stg_homing_trail_step(r);
    Pool_flush_pending_frees();
  }
  static void target(i32 x, i32 y, i32 z) {
    ps1_store<i16>(kTarget, c_s16(x));
    ps1_store<i16>(kTarget + 2, c_s16(y));
    ps1_store<i16>(kTarget + 4, c_s16(z));
  }
};

// A smoke record every eighth step from the first (at the position before
// the move), the helpers every step, and at step 60 the next mode without a
// move.
TEST_F(HomingTrails, SmokeEveryEighthStepAndTheNextModeAtStep60) {
  target(700, -200, -5000);
  const Ps1Address r = trail(700, -200, 1800, 1, {0, 0, -4096});
  ps1_store<i16>(r + 0xB2, 96);  // its size: the sphere's diameter, the matrix's scale
  ps1_w32(kNearObjectCountAddr, 0);
  std::vector<u32> smoke_steps;
  for (u32 s = 0; s < 60; ++s) {
    const u32 before = smokes();
    step(r);
    if (smokes() != before) smoke_steps.push_back(s);
  }
  EXPECT_EQ(smoke_steps, (std::vector<u32>{0, 8, 16, 24, 32, 40, 48, 56}));
  const auto& t = rec(r);
  EXPECT_EQ(t.mode, 5);
  EXPECT_EQ(t.step, 0);
  EXPECT_EQ(t.state, 0);
  EXPECT_EQ(t.sub_step, 1);
  const i16 z = t.pos[2];
  EXPECT_LT(z, 1800 - 59 * 1);
  // The stage's helpers every step: its sphere, and its matrix scaled by its size.
  EXPECT_EQ(ps1_r32(kNearObjectCountAddr), 60u);
  EXPECT_EQ(spheres().front().substr(0, 8), "A000/48 ");
  EXPECT_NEAR(std::hypot(ps1_load<i16>(r + 0x8C), std::hypot(ps1_load<i16>(r + 0x8C + 6), ps1_load<i16>(r + 0x8C + 12))),
              96, 2);
  const Ps1Address first = kPool60.first;  // the first smoke took slot 0
  EXPECT_EQ(ps1_r8(first), 1);
  EXPECT_EQ(ps1_load<i16>(first + 0xAC + 4), 1800);
}

// The trail steers (5 degrees a step) and speeds up for nine steps, then
// flies straight at an unchanged velocity wherever the target goes.
TEST_F(HomingTrails, TheTrailSteersNineStepsThenFliesStraight) {
  target(2000, -200, 1800);  // to the right
  const Ps1Address r = trail(100, -200, 1800, 4, {0, 0, -4096});
  std::vector<i32> xs;
  for (int s = 0; s < 9; ++s) {
    step(r);
    xs.push_back(rec(r).dir[0]);
  }
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
  EXPECT_NEAR(xs[0], 357, 3);
  EXPECT_EQ(rec(r).speed, 12) << "4 + 1 a step, capped at 12";
  EXPECT_EQ(rec(r).sub_step, 9);
  const auto& t = rec(r);
  const i16 vel[3] = {t.vel[0], t.vel[1], t.vel[2]};
  target(100, -200, -5000);  // behind it now
  for (int s = 9; s < 59; ++s) {
    const i32 fx = t.pos_fx[0];
    step(r);
    ASSERT_EQ(t.vel[0], vel[0]);
    ASSERT_EQ(t.vel[2], vel[2]);
    ASSERT_EQ(t.pos_fx[0], fx + (vel[0] << 8));
    ASSERT_EQ(t.draw_pos[0], t.pos[0]);
  }
  EXPECT_EQ(t.sub_step, 59);
  EXPECT_EQ(t.mode, 4);
}

// A hit moves its owner on at once: the next mode, step 1 after this frame's
// steering move, a smoke record; with the class-0x60 pool full, no smoke.
TEST_F(HomingTrails, AHitMovesItOnWithASmokeRecord) {
  for (bool full : {false, true}) {
    SCOPED_TRACE(full);
    SetUp();
    target(700, -200, -5000);
    const Ps1Address r = trail(700, -200, 1800, 4, {0, 0, -4096});
    for (int s = 0; s < 3; ++s) step(r);
    if (full)
      while (func_80031518() != 0) {
      }
    const u32 before = smokes();
    rec(r).hit_word = 0x04000000;
    const i32 z = rec(r).pos[2];
    step(r);
    const auto& t = rec(r);
    EXPECT_EQ(t.mode, 5);
    EXPECT_EQ(t.step, 1);
    EXPECT_EQ(t.sub_step, 1);
    EXPECT_LT(t.pos[2], z);
    EXPECT_EQ(smokes(), before + (full ? 0 : 1));
  }
}

}  // namespace
