// The main gate's effect sprites and particles on the object kit's stage
// with the overlay's rows laid at their console addresses: the owner-based
// sprites and their fades, the near effect's set-up and hit sphere, the
// flipbook, the spark quads (also with a full sprite queue), the emitter and
// its particles (also with a full effect pool, and as the soft GPU draws
// them), the spinning particle and the panel row's delay and slide.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/stages/st1a/st1a.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using namespace st1a;

constexpr u8 kParticles = 0x21;

class GateSprites : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // Offsets of the offset sprites (row r: (10 r, -20 r, 30 r)), of the
    // owner sprites, their rows and the eight sprite frames (u 8 n, v 100 + n).
    for (i32 r = 0; r < 6; ++r) kit_halves(0x80138D24 + 6 * static_cast<u32>(r), {10 * r, -20 * r, 30 * r});
    kit_halves(0x80138D48, {5, -6, 7, 50, -60, 70});
    kit_words(0x80138D54, {40u | 0x09u << 16, 72u | 0x0Au << 16});
    for (u8 n = 0; n < 8; ++n) kit_bytes(0x80138D5C + 2 * n, std::vector<u8>{c_u8(8 * n), c_u8(100 + n)}.data(), 2);
    stage_effects(0x1A, {{kParticles, game_fn_addr(MainGate_dispatch_particle_variant)}});
  }
  static void kit_halves(Ps1Address at, std::initializer_list<i32> v) {
    u32 i = 0;
    for (const i32 x : v) ps1_w16(at + 2 * i++, c_u16(x));
  }
  // A sprite slot riding on `owner` (its id at +0x0C), with +0x0D = `row`.
  static Ps1Address rider(Ps1Address owner, u8 row = 0) {
    const Ps1Address s = effect(1, 0x40, 0, 0, 0, 0, 0x1C);
    ps1_w8(s + 0x0C, ps1_r8(owner + 1));
    ps1_w8(s + 0x0D, row);
    return s;
  }
  static std::vector<i32> pos(Ps1Address s) {
    return {ps1_load<i16>(s + 0x1C), ps1_load<i16>(s + 0x1E), ps1_load<i16>(s + 0x20)};
  }
  static u16 cell(Ps1Address s) { return ps1_r16(s + 0x22); }
  static u8 mode(Ps1Address s) { return ps1_r8(s + 8); }
  static i16 h(Ps1Address a) { return ps1_load<i16>(a); }
  // Live stage effect slots of kind 0x21 and `subtype`.
  static std::vector<Ps1Address> particles(u8 subtype) {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address a = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
      if ((ps1_r8(a) & 1) && ps1_r8(a + 2) == kParticles && ps1_r8(a + 3) == subtype) out.push_back(a);
    }
    return out;
  }
};

// The offset sprite: placed once at its owner plus row +0x0D - 3, it shows
// the eight frames one a frame and then ends (mode 2).
TEST_F(GateSprites, TheOffsetSpriteShowsEightFramesWhereItWasPlaced) {
  const Ps1Address owner = effect(1, 0x40, 0, 1000, -300, 2000);
  const Ps1Address s = rider(owner, 5);
  MainGate_init_offset_sprite(s);
  EXPECT_EQ(ps1_r8(s + 0x0D), 2);
  EXPECT_EQ(pos(s), (std::vector<i32>{1020, -340, 2060}));
  EXPECT_EQ(ps1_r32(s + 0x14), 0x3D080029u);
  EXPECT_EQ(ps1_r32(s + 0x18), 0x2E808080u);
  EXPECT_EQ(h(s + 0x24), 16);
  EXPECT_EQ(ps1_r8(s) & 0x1E, 2) << "drawn as a plain billboard";
  EXPECT_EQ(mode(s), 1);
  ps1_w16(owner + 0x38, 0);
  std::vector<u16> cells;
  while (mode(s) == 1 && cells.size() < 20) {
    MainGate_step_offset_sprite_frames(s);
    cells.push_back(cell(s));
  }
  EXPECT_EQ(cells, (std::vector<u16>{0x6400, 0x6508, 0x6610, 0x6718, 0x6820, 0x6928, 0x6A30, 0x6B38}));
  EXPECT_EQ(pos(s)[0], 1020) << "it does not follow its owner";
}

// The owner sprite: at its owner's +0x14 plus row i, sized by the row and
// holding the row's sub-cue; it loops eight frames and ends on the first
// frame whose scene sub-cue differs, wherever its loop stands.
TEST_F(GateSprites, TheOwnerSpriteLoopsUntilItsSubCueEnds) {
  const Ps1Address owner = func_80031518();
  ps1_w8(owner, 1);
  for (u32 a = 0; a < 3; ++a) ps1_w16(owner + 0x14 + 2 * a, c_u16(100 * (a + 1)));
  const Ps1Address s = rider(owner, 1);
  auto& scene = ps1_rec<SceneWork>(kSceneWorkAddr);
  scene.sub_cue = 0x0A;
  MainGate_init_owner_sprite(s);
  EXPECT_EQ(pos(s), (std::vector<i32>{150, 140, 370}));
  EXPECT_EQ(h(s + 0x24), 72);
  EXPECT_EQ(ps1_r8(s + 0x0E), 0x0A);
  EXPECT_EQ(ps1_r32(s + 0x14), 0x3DC00029u);
  std::vector<u8> frames;
  for (int f = 0; f < 11; ++f) {
    MainGate_loop_owner_sprite_frames(s);
    frames.push_back(ps1_r8(s + 0x0F));
  }
  EXPECT_EQ(frames, (std::vector<u8>{1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3}));
  EXPECT_EQ(mode(s), 1);
  scene.sub_cue = 0x0B;
  MainGate_loop_owner_sprite_frames(s);
  EXPECT_EQ(mode(s), 2);
  EXPECT_EQ(cell(s), 0x6718) << "that frame is still shown";
}

// The camera offset sprite sits 60 units from its owner toward the camera's
// eye and 230 above it, brightness 16 in its grey.
TEST_F(GateSprites, TheCameraOffsetSpriteLeansTowardTheEye) {
  kit_math_tables();
  auto& cam = ps1_rec<CameraRecord>(kCameraRecordAddr);
  const Ps1Address owner = effect(1, 0x40, 0, 1000, 0, 1000);
  struct Case {
    i32 eye_x, eye_z, dx, dz;
  };
  for (const Case& c : {Case{1000, 5000, 0, 60}, Case{-3000, 1000, -60, 0}, Case{5000, 1000, 60, 0}}) {
    cam.eye[0] = c.eye_x | static_cast<i32>(0x7FFF0000);  // only the low halves count
    cam.eye[2] = c.eye_z;
    const Ps1Address s = rider(owner);
    MainGate_init_camera_offset_sprite(s);
    EXPECT_EQ(pos(s), (std::vector<i32>{1000 + c.dx, -230, 1000 + c.dz})) << c.eye_x << "," << c.eye_z;
    EXPECT_EQ(ps1_r32(s + 0x18), 0x2E808080u);
    EXPECT_EQ(h(s + 0x24), 64);
    EXPECT_EQ(ps1_r8(s + 0x0B), 16);
  }
}

// Both owner-following sprites: freed at once, without fading, when the
// owner is no longer live; faded over eight frames (16, 14, ..., 2) once it
// leaves y 0, then freed. The orbit sprite turns (flags 0x22) and loops
// three frames, the camera offset sprite eight.
TEST_F(GateSprites, OwnerFollowingSpritesFadeOrVanishWithTheirOwner) {
  using Routine = i32(Ps1Address);
  struct Case {
    const char* name;
    Routine *init, *follow, *fade;
    u8 loop, flags;
    u32 grey;  // per brightness step
  };
  for (const Case& c : {Case{"camera offset", MainGate_init_camera_offset_sprite,
                             MainGate_follow_owner_camera_offset_sprite, MainGate_count_down_camera_offset_sprite, 8, 2, 8},
                        Case{"orbit", MainGate_init_owner_orbit_sprite, MainGate_step_owner_orbit_sprite,
                             MainGate_count_down_owner_orbit_sprite, 3, 0x22, 6}}) {
    for (const bool dies : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (dies ? " owner gone" : " owner moves"));
      SetUp();
      kit_words(0x80138DE8, {0x00100008, 0x00200000});  // orbit row 0: size 8, distance 16, height 32
      ps1_rec<SceneWork>(kSceneWorkAddr).slots[0] = kPlayerRecordAddr;
      const Ps1Address owner = effect(1, 0x40, 0, 500, 0, 500);
      const Ps1Address s = rider(owner);
      c.init(s);
      EXPECT_EQ(ps1_r8(s) & 0x3E, c.flags);
      std::vector<u8> frames;
      for (u32 f = 0; f < 2u * c.loop; ++f) {
        c.follow(s);
        frames.push_back(ps1_r8(s + 0x0F));
      }
      for (u32 f = 1; f < frames.size(); ++f) EXPECT_EQ(frames[f], (frames[f - 1] + 1) % c.loop);
      if (dies) {
        ps1_w8(owner, 0);
        c.follow(s);
        EXPECT_FALSE(live(s));
        continue;
      }
      ps1_w16(owner + 0x3A, -1);
      c.follow(s);
      EXPECT_EQ(mode(s), 2);
      std::vector<u32> greys;
      while (live(s) && greys.size() < 20) {
        c.fade(s);
        greys.push_back(ps1_r32(s + 0x18) & 0xFF);
      }
      std::vector<u32> want;
      for (u32 level = 16; level > 0; level -= 2) want.push_back(level * c.grey);
      EXPECT_EQ(greys, want) << "brightness 16 .. 2, eight steps";
    }
  }
}

// The near effect's set-up: its start values by subtype and +0x0D, its
// model by the subtype, its height and +0x0E, sound 161 when +0x0C is set;
// its step runs the state routine, then queues a sphere of half its size
// with the hit value of [+0x0E][+0x0D], 32 more in the easier modes.
TEST_F(GateSprites, TheNearEffectBindsByItsSubtypeAndQueuesItsHitValue) {
  const auto rows = [] {
    kit_halves(0x80138E10 + 16 * 5 + 4 * 2, {24, -3});
    ps1_w8(0x80138EE0 + 4 * 1 + 2, 40);
  };
  struct Case {
    u8 subtype;
    i16 y;
    u8 hold;
    u8 variant;
  };
  for (const Case& c : {Case{0x85, 0, 1, 4}, Case{0x05, 0, 1, 5}, Case{0x05, 0, 0, 7}, Case{0x02, 0, 1, 4},
                        Case{0x02, -31, 1, 5}, Case{0x02, -30, 0, 6}, Case{0x0C, -31, 1, 5}}) {
    SCOPED_TRACE(c.subtype * 1000 + c.y * 10 + c.hold);
    SetUp();
    rows();
    for (u8 v = 4; v < 9; ++v) model_row(0x40, v);
    const Ps1Address s = effect(1, 0x40, c.subtype, 100, c.y, 200);
    ps1_w8(s + 0x0D, 2);
    ps1_w8(s + 0x0E, c.hold);
    ps1_w8(s + 0x0C, c.hold);
    MainGate_init_indexed_near_effect(s);
    EXPECT_EQ(ps1_r32(s + 0x14), model_of(0x40, c.variant));
    EXPECT_EQ(mode(s), 1);
    EXPECT_EQ(ps1_r32(s + 0x40), 0x02808080u);
    EXPECT_EQ(kit_take_sounds(), c.hold ? std::vector<i32>{161} : std::vector<i32>{});
    if (c.subtype == 0x85) {
      EXPECT_EQ(h(s + 0x44), 24);
      EXPECT_EQ(h(s + 0x46), -3);
    }
  }
  SetUp();
  rows();
  model_row(0x40, 4);
  const Ps1Address s = effect(1, 0x40, 0, 100, 0, 200);
  ps1_w8(s + 0x0D, 2);
  ps1_w8(s + 0x0E, 1);
  MainGate_init_indexed_near_effect(s);
  kit_words(0x80138EF4, {0, game_fn_addr(MainGate_step_scaled_fade_mode_01_idle)});
  ps1_w8(s + 9, 1);
  for (const u8 m : {u8{1}, u8{2}}) {
    game_block().mode = m;
    ps1_w16(s + 0x3E, 101);
    Nearobj_state_clear();
    MainGate_step_indexed_near_effect(s);
    const std::string group = " g" + std::to_string(ps1_r8(s + 1));
    EXPECT_EQ(spheres(), (std::vector<std::string>{(m == 1 ? "A000/48 10000048" : "A000/48 10000028") + group}));
    EXPECT_EQ(ps1_r32(kNearObjectQueueAddr + 8) & 0x7FFFFF, 0x801397DCu & 0x7FFFFF) << "the shared hit word";
  }
}

// The flipbook: entry 0 at once, each entry held for its hold count; the
// subtypes other than 0 read the second list and grow 8 at each new entry;
// reaching an entry of hold 128 ends it on that frame.
TEST_F(GateSprites, TheFlipbookHoldsEachEntryAndEndsOnHold128) {
  const auto entries = [](Ps1Address at, std::initializer_list<std::array<u8, 3>> rows) {
    u32 i = 0;
    for (const auto& r : rows) {
      kit_halves(at + 6 * i, {r[0], r[1]});
      ps1_w8(at + 6 * i + 4, r[2]);
      ++i;
    }
  };
  entries(0x80138F00, {{10, 20, 2}, {30, 40, 1}, {50, 60, 128}});
  entries(0x80138F18, {{1, 2, 1}, {3, 4, 3}, {5, 6, 128}});
  struct Case {
    u8 subtype;
    std::vector<u16> cells;
    std::vector<i16> sizes;
  };
  for (const Case& c : {Case{0, {0x140A, 0x140A, 0x281E, 0x3C32}, {32, 32, 32, 32}},
                        Case{3, {0x0201, 0x0403, 0x0403, 0x0403, 0x0605}, {32, 40, 40, 40, 48}}}) {
    SCOPED_TRACE(c.subtype);
    const Ps1Address s = effect(1, 0x40, c.subtype, 0, 0, 0, 0x1C);
    MainGate_init_effect_texture_frame(s);
    EXPECT_EQ(ps1_r8(s) & 0x22, 0x22);
    EXPECT_EQ(ps1_r32(s + 0x14), 0x3D48002Cu);
    EXPECT_EQ(ps1_r32(s + 0x18), 0x2EC06060u);
    EXPECT_EQ(ps1_r8(s + 0x0C), 128);
    std::vector<u16> cells{cell(s)};
    std::vector<i16> sizes{h(s + 0x24)};
    while (mode(s) == 1 && cells.size() < 10) {
      MainGate_advance_effect_texture_frame(s);
      cells.push_back(cell(s));
      sizes.push_back(h(s + 0x24));
    }
    EXPECT_EQ(cells, c.cells);
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(mode(s), 2);
  }
}

// Spark quads: each spark at (start + change x t) >> 4 from t 1 on, its
// cell's corners on page 7 with palette 0x3E40, dimmed by its byte; a list
// of count 0 draws nothing while the time counts; with 256 sprites queued
// no spark is drawn and nothing is written.
TEST_F(GateSprites, SparkQuadsFlyOnStraightLines) {
  constexpr Ps1Address kList = 0x80139800;
  kit_words(0x801393A0, {kList, 2, kList, 0});
  kit_halves(kList, {160, -320, 480, 64, 16, -32, 0, 8});
  kit_bytes(kList + 0x10, std::vector<u8>{1, 2}.data(), 2);
  kit_halves(kList + 20, {-16, 0, 0, 32, -16, 0, 16, 0});
  kit_bytes(kList + 20 + 0x10, std::vector<u8>{0, 0}.data(), 2);
  kit_bytes(0x80138F48, std::vector<u8>{0, 0, 8, 8, 200, 16, 100, 24}.data(), 8);
  const Ps1Address s = effect(1, 0x40, 0, 0, 0, 0, 0x1C);
  stage_effects(0x1A, {{0x40, game_fn_addr(MainGate_draw_spark_quads)}});
  take_queued_prims();
  stage_frame();
  EXPECT_EQ(ps1_load<i32>(s + 0x28), 1);
  auto q = kit_queued_sprites();
  ASSERT_EQ(q.size(), 2u);
  // t 1: (160 + 16) >> 4 = 11, (-320 - 32) >> 4 = -22, 480 >> 4 = 30, (64 + 8) >> 4 = 4.
  EXPECT_EQ(q[0].x, 11);
  EXPECT_EQ(q[0].y, -22);
  EXPECT_EQ(q[0].z, 30);
  EXPECT_EQ(q[0].half_size, 4u);
  EXPECT_EQ(q[0].colour, 0x2C808080u - 2 * 0x080808u);
  EXPECT_EQ(q[0].clut, 0x3E40);
  EXPECT_EQ(q[0].tpage, 7);
  EXPECT_EQ(q[0].uv[0], 0x10C8) << "cell 1: u 200, v 16";
  EXPECT_EQ(q[0].uv[1], 0x102C) << "u + width kept to 8 bits";
  EXPECT_EQ(q[0].uv[2], 0x28C8);
  EXPECT_EQ(q[0].uv[3], 0x282C);
  EXPECT_EQ(q[1].x, -2) << "(-16 - 16) >> 4";
  take_queued_prims();
  for (int f = 0; f < 9; ++f) stage_frame();
  q = kit_queued_sprites();
  ASSERT_EQ(q.size(), 18u);
  EXPECT_EQ(q[16].x, (160 + 16 * 10) >> 4) << "t 10";
  EXPECT_EQ(q[17].z, (16 * 10) >> 4);
  EXPECT_EQ(q[17].half_size, 2u) << "a size that does not change";

  // A full queue: no spark is drawn and nothing is written through the
  // missing primitive; the time still counts.
  ps1_w32(kEffectSpriteCountAddr, 256);
  stage_frame();
  EXPECT_EQ(ps1_r32(kEffectSpriteCountAddr), 256u);
  EXPECT_EQ(ps1_load<i32>(s + 0x28), 11);
  take_queued_prims();

  ps1_w8(s + 3, 1);  // the second row: count 0
  stage_frame();
  EXPECT_TRUE(kit_queued_sprites().empty());
  EXPECT_EQ(ps1_load<i32>(s + 0x28), 12);
}

// The emitter: a particle each time its counter reaches 8, the next 5 to 8
// frames later by the random draw; each particle starts from the emitter
// (jittered x and z, level 64 - fade + 0..14, one of four texture columns,
// its size, growth and rise) and fades a level a frame while it rises and
// grows, drifting left when the emitter's drift word is set; at level 0 it
// ends and is freed the next frame.
TEST_F(GateSprites, TheEmitterReleasesFadingParticles) {
  kit_point(0x80139900, 300, -100, 700);
  const Ps1Address e = static_cast<Ps1Address>(MainGate_spawn_warmed_particle_emitter(0x80139900, 12, 2, 0, -3, 1, 1));
  ASSERT_NE(e, 0u);
  EXPECT_EQ(ps1_r8(e + 6) & 0x20, 0x20) << "kept across areas";
  ps1_w8(e + 0x0D, 10);  // a fade of 10
  std::vector<u32> gaps;
  u32 last = 0;
  for (u32 f = 1; f <= 40; ++f) {
    const u32 calls = psyq_rand_calls();
    const u32 level_draw = rand_ahead(0), x_draw = rand_ahead(1), z_draw = rand_ahead(2), u_draw = rand_ahead(3),
              next = rand_ahead(4);
    MainGate_step_particle_emitter(e);
    const auto ps = particles(1);
    if (draws_since(calls) == 0) continue;
    gaps.push_back(f - last);
    last = f;
    const Ps1Address p = ps.back();
    EXPECT_EQ(ps1_r8(p + 0x0D), 64 - 10 + 2 * (level_draw & 7));
    EXPECT_EQ(h(p + 0x1C), 300 + static_cast<i32>(x_draw & 15));
    EXPECT_EQ(h(p + 0x20), 700 + static_cast<i32>(z_draw & 15));
    EXPECT_EQ(ps1_r8(p + 0x22), ((u_draw << 5) & 0x60) + 32);
    EXPECT_EQ(h(p + 0x24), 12);
    EXPECT_EQ(ps1_r32(p + 0x2C), e);
    EXPECT_EQ(ps1_r8(e + 0x0B), next & 3);
  }
  ASSERT_GE(gaps.size(), 4u);
  EXPECT_EQ(gaps[0], 8u);
  for (u32 i = 1; i < gaps.size(); ++i) {
    EXPECT_GE(gaps[i], 5u);
    EXPECT_LE(gaps[i], 8u);
  }
  // One particle alone: its fade, rise, growth and drift.
  const Ps1Address p = particles(1).front();
  const u8 level = ps1_r8(p + 0x0D);
  const i16 x = h(p + 0x1C), y = h(p + 0x1E), size = h(p + 0x24);
  MainGate_step_fading_particle(p);
  EXPECT_EQ(ps1_r8(p + 0x0D), level - 1);
  EXPECT_EQ(ps1_r32(p + 0x18), 0x2E000000u + (level - 1u) * 0x010101u);
  EXPECT_EQ(h(p + 0x1C), x - 2);
  EXPECT_EQ(h(p + 0x1E), y - 3);
  EXPECT_EQ(h(p + 0x24), size + 2);
  ps1_w32(e + 0x18, 0);
  ps1_w8(p + 0x0D, 1);
  MainGate_step_fading_particle(p);
  EXPECT_EQ(h(p + 0x1C), x - 2) << "no drift";
  EXPECT_EQ(mode(p), 2);
  EXPECT_EQ(ps1_r32(p + 0x18), 0x2E000000u);
  stage_frame();
  EXPECT_FALSE(live(p));
  // The emitter's mode 2 frees it.
  ps1_w8(e + 8, 2);
  stage_frame();
  EXPECT_FALSE(live(e));
}

// An emitter that finds no free effect slot keeps counting: its counter
// passes 8 and emits again only 256 frames later.
TEST_F(GateSprites, AnEmitterWithoutRoomTriesAgainAfter256Frames) {
  kit_point(0x80139900, 0, 0, 0);
  const Ps1Address e = static_cast<Ps1Address>(MainGate_spawn_warmed_particle_emitter(0x80139900, 8, 1, 0, -1, 0, 0));
  EXPECT_EQ(ps1_r8(e + 6) & 0x20, 0);
  fill_effect_pool(0);
  for (int f = 0; f < 8; ++f) MainGate_step_particle_emitter(e);
  EXPECT_EQ(ps1_r8(e + 0x0B), 8);
  func_80031988(kEffectBank1.first + 31 * 72);
  Pool_flush_pending_frees();
  for (int f = 0; f < 255; ++f) MainGate_step_particle_emitter(e);
  EXPECT_TRUE(particles(1).empty());
  MainGate_step_particle_emitter(e);
  EXPECT_EQ(particles(1).size(), 1u);
}

// Warming: fewer than 8 warm frames emit nothing; a longer warming emits
// its first particle on the 8th and steps that one the whole warm count,
// later ones not at all; the warm frames are then 0.
TEST_F(GateSprites, AWarmedEmitterStepsItsFirstParticleTheWholeWarmCount) {
  kit_point(0x80139900, 0, 0, 0);
  ASSERT_NE(MainGate_spawn_warmed_particle_emitter(0x80139900, 8, 1, 7, -1, 0, 0), 0);
  EXPECT_TRUE(particles(1).empty());
  SetUp();
  kit_point(0x80139900, 0, 0, 0);
  const Ps1Address e = static_cast<Ps1Address>(MainGate_spawn_warmed_particle_emitter(0x80139900, 8, 1, 30, -1, 0, 0));
  EXPECT_EQ(ps1_r16(e + 0x26), 0);
  const auto ps = particles(1);
  ASSERT_GE(ps.size(), 2u);
  std::vector<i32> rises;
  for (const Ps1Address p : ps) rises.push_back(-h(p + 0x1E));
  EXPECT_EQ(rises[0], 30) << "stepped 30 times";
  for (u32 i = 1; i < rises.size(); ++i) EXPECT_EQ(rises[i], 0);
  EXPECT_EQ(mode(ps[0]), 1);
  EXPECT_EQ(mode(ps[1]), 0);
  // None free: no emitter.
  fill_effect_pool(0);
  EXPECT_EQ(MainGate_spawn_warmed_particle_emitter(0x80139900, 8, 1, 30, -1, 0, 0), 0);
}

// The spinning particle keeps its 16-bit arguments as 32-bit words; kind
// 0x21 runs its sprite step in mode 0 (it crosses the screen by dx a frame
// and, once past x 352, takes mode 1), frees it in mode 1 and leaves other
// subtypes alone.
TEST_F(GateSprites, TheSpinningParticleCrossesTheScreenAndEnds) {
  const Ps1Address s = static_cast<Ps1Address>(MainGate_spawn_spinning_particle(40, 50, 3, 150, 0x1FFFF, 0x8000));
  ASSERT_NE(s, 0u);
  EXPECT_EQ(ps1_r8(s + 0x0C), 3);
  EXPECT_EQ(pos(s)[0], 40);
  EXPECT_EQ(pos(s)[1], 50);
  EXPECT_EQ(ps1_load<i32>(s + 0x28), 150);
  EXPECT_EQ(ps1_load<i32>(s + 0x2C), -1) << "0x1FFFF kept to 16 bits";
  EXPECT_EQ(ps1_load<i32>(s + 0x30), -32768);
  const Ps1Address other = effect(1, kParticles, 7, 0, 0, 0, 0x1C);
  std::vector<i32> xs;
  for (int f = 0; f < 3; ++f) {
    stage_frame();
    xs.push_back(pos(s)[0]);
  }
  EXPECT_EQ(xs, (std::vector<i32>{190, 340, 490}));
  EXPECT_EQ(mode(s), 1);
  EXPECT_TRUE(live(s));
  stage_frame();
  EXPECT_FALSE(live(s));
  EXPECT_TRUE(live(other));
  EXPECT_EQ(mode(other), 0);
  fill_effect_pool(0);
  EXPECT_EQ(MainGate_spawn_spinning_particle(0, 0, 0, 0, 0, 0), 0);
}

// The panel row: index n waits 12 n + 15 frames, then slides its nine
// panels from y -400 to 0 over counters 0 to 128 and ends.
TEST_F(GateSprites, ThePanelRowSlidesDownAfterItsDelay) {
  for (const u8 index : {u8{0}, u8{3}}) {
    SCOPED_TRACE(index);
    SetUp();
    const Ps1Address s = effect(1, 0x40, 0, 0, 0, 0, 0x1C);
    ps1_w8(s + 0x0D, index);
    MainGate_init_timed_panel_effect(s);
    EXPECT_EQ(pos(s), (std::vector<i32>{0, -212, 392}));
    u32 waited = 0;
    while (mode(s) == 1 && waited < 100) {
      MainGate_wait_for_panel_motion(s);
      ++waited;
    }
    EXPECT_EQ(waited, 12u * index + 15);
    EXPECT_EQ(h(s + 0x28), 0);
    std::vector<i32> rows;
    take_queued_prims();
    while (mode(s) == 2 && rows.size() < 200) {
      MainGate_step_panel_row_motion(s);
      const auto q = kit_queued_sprites();
      ASSERT_EQ(q.size(), 9u);
      rows.push_back(q[0].y);
      EXPECT_EQ(q[8].y, q[0].y);
      take_queued_prims();
    }
    ASSERT_EQ(rows.size(), 129u);
    EXPECT_EQ(rows.front(), -400);
    EXPECT_EQ(rows[64], -200);
    EXPECT_EQ(rows.back(), 0);
    EXPECT_EQ(mode(s), 3);
  }
}

}  // namespace

namespace {

// The effects' 4-bit page at (896, 0) all texel 1; the particles' palette
// (128, 245) gives texel 1 a blended grey; the screen a mid grey that the
// particles darken.
void smoke_textures() {
  for (u32 y = 0; y < 256; ++y)
    for (u32 x = 896; x < 960; ++x) vram[y * PC_VRAM_WIDTH + x] = 0x1111;
  vram[245 * PC_VRAM_WIDTH + 129] = 0x8000 | 0x56B5;
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) vram[y * PC_VRAM_WIDTH + x] = 0x4210;
}

// Through the soft GPU: the emitter's smoke darkens the scene above it,
// faintest where the oldest particles have risen to.
TEST_F(GateSprites, TheSmokeDarkensTheSceneAboveTheEmitter) {
  kit_point(0x80139900, -40, 300, 1536);
  ASSERT_NE(MainGate_spawn_warmed_particle_emitter(0x80139900, 24, 1, 30, -6, 0, 0), 0);
  for (int f = 0; f < 40; ++f) stage_frame();
  Actor_draw_pool_48();
  Effect_draw_queued_sprites();
  smoke_textures();
  kit_draw_world();
  // Columns of pixels down the plume's middle: dark low down, fading higher.
  i32 darkest = 0x10, top_dark = -1;
  for (i32 y = 0; y < 240; ++y) {
    const u16 p = kit_pixel(160, y);
    if (p != 0x4210 && top_dark < 0) top_dark = y;
    darkest = std::min<i32>(darkest, p & 0x1F);
  }
  EXPECT_EQ(kit_pixel(10, 120), 0x4210) << "beside the plume";
  EXPECT_GE(top_dark, 0) << "the plume is drawn";
  EXPECT_LT(darkest, 0x10);
}

}  // namespace
