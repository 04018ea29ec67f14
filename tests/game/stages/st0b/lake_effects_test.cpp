// The lake's own effect kinds: the homing missile's flight, trail, sounds
// and bursts; the matrix effects' growth, spins and fades; the phased
// sprite's six phases; the thin kind routines' mode tables; the spawners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/stages/st0b/st0b.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kMissileModes = 0x8011BC58, kTrailCorners = 0x8011BC4E, kMissileCell = 0x8011BC4C;
constexpr Ps1Address kMatrixModes = 0x8011BD50, kPhasedModes = 0x8011BE94;
constexpr u8 kMissileKind = 9, kMatrixKind = 0x21, kPhasedKind = 0x22;
constexpr Ps1Address kParamTable60 = 0x801C0200, kParamRow60 = 0x801C0300;
constexpr u8 kMissileHitByte = 0x21;

class LakeEffects : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    stage_effects(0x0B, {{kMatrixKind, game_fn_addr(st0b::St0b_dispatch_matrix_effect)},
                         {kPhasedKind, game_fn_addr(st0b::St0b_dispatch_phased_sprite_fx)}});
    stage_kind(kScratchKindTable60, kMissileKind, game_fn_addr(st0b::St0b_homing_trail_obj_call));
    kit_words(kMissileModes, {game_fn_addr(st0b::St0b_init_homing_trail), game_fn_addr(st0b::St0b_step_homing_trail)});
    for (u32 i = 0; i < 5; ++i) {
      ps1_w8(kTrailCorners + 2 * i, c_u8(32 * i));
      ps1_w8(kTrailCorners + 2 * i + 1, 64);
    }
    ps1_w16(kMissileCell, 0x4020);
    // The missile kind's class-0x60 parameter row: byte 9 is what its hit volume hands out.
    kit_words(kKindParamTable60, {kParamTable60});
    kit_words(kParamTable60 + 4 * kMissileKind, {kParamRow60});
    ps1_w8(kParamRow60 + 9, kMissileHitByte);
    kit_words(kMatrixModes, {game_fn_addr(st0b::St0b_init_matrix_effect),
                             game_fn_addr(st0b::St0b_step_fading_matrix_effect),
                             game_fn_addr(st0b::St0b_step_grey_fade_out_effect),
                             game_fn_addr(st0b::St0b_step_timed_matrix_spin),
                             game_fn_addr(st0b::St0b_step_spinning_matrix_effect)});
    kit_words(kPhasedModes, {game_fn_addr(st0b::St0b_start_phased_sprite_fx), game_fn_addr(st0b::St0b_age_phased_sprite_fx)});
    for (u8 v = 0; v < 2; ++v) model_row(kMatrixKind, v);
    kit_take_sounds();
  }
  // A frame of the play step's object part: the distances, the pools, the stage effects.
  static std::vector<KitSprite> play() {
    ps1_w32(kEffectSpriteCountAddr, 0);
    scratch<u32>(kScratchPrimNext) = kKitPrimArea;
    Actor_pools_update_distances();
    stage_frame();
    return kit_queued_sprites();
  }
  // A missile at (x, y, z) heading `yaw`.
  static Ps1Address missile(i16 x, i16 y, i16 z, i16 yaw) {
    const Ps1Address r = func_80031518();
    EXPECT_NE(r, 0u);
    auto& m = ps1_rec<ObjectRecord>(r);
    m.flags = 1;
    m.kind = kMissileKind;
    m.pos[0] = x, m.pos[1] = y, m.pos[2] = z;
    m.angle[1] = yaw;
    return r;
  }
  static i16 at(Ps1Address a) { return ps1_load<i16>(a); }
  // Effect slots of `kind` alive now.
  static u32 live_of(u8 kind) {
    u32 n = 0;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address a = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
      if ((ps1_r8(a) & 1) && ps1_r8(a + 2) == kind) ++n;
    }
    return n;
  }
};

// Launched facing the player far ahead: it turns toward him at most 64 a
// frame, its trail holds its last five places, it hums from life 156 on
// every tenth frame, and at the end of its 180 frames it bursts (two
// kind-0x10 pieces, eight radial pieces) and is gone.
TEST_F(LakeEffects, AMissileTurnsTowardThePlayerTrailsItsPathAndBurstsAtTheEndOfItsLife) {
  player_at(3000, -1, 3000);
  const Ps1Address r = missile(0, -100, 0, 1024);  // its velocity points along -x at first
  auto& m = ps1_rec<ObjectRecord>(r);
  play();
  EXPECT_EQ(m.mode, 1);
  EXPECT_EQ(m.sub_step, 180);
  EXPECT_EQ(m.vel[0], c_s16(c_sra(rsin(1024) * -5, 1)));
  EXPECT_EQ(ps1_r32(r + 0x88), 0x3DC8002Au);
  EXPECT_EQ(ps1_r16(r + 0x96), 0x4020u);
  std::vector<i16> yaws = {m.angle[1]};
  std::vector<std::vector<KitSprite>> frames;
  std::vector<std::array<i16, 3>> path;
  for (u32 f = 0; f < 179 && (m.flags & 1); ++f) {
    path.push_back({m.pos[0], m.pos[1], m.pos[2]});
    frames.push_back(play());
    yaws.push_back(m.angle[1]);
  }
  EXPECT_EQ(frames.size(), 179u) << "it lives its 180 frames";
  // 64 a frame, or the whole way when less than twice that is left.
  for (size_t i = 1; i < yaws.size(); ++i) EXPECT_LT(std::abs(c_s16((yaws[i] - yaws[i - 1]) * 16) / 16), 128) << i;
  EXPECT_EQ(std::abs(c_s16((yaws[1] - yaws[0]) * 16) / 16), 64) << "a first turn of a full 64";
  EXPECT_NE(yaws.back(), yaws.front()) << "it turned";
  // The trail of a frame: five quads, the newest where it stood before the
  // frame's move, each a 32-texel cell of the corner table, 100 half size.
  const std::vector<KitSprite>& q = frames[20];
  ASSERT_EQ(q.size(), 5u);
  for (u32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(q[i].colour, 0x2E808080u);
    EXPECT_EQ(q[i].x, path[20 - i][0]);
    EXPECT_EQ(c_s16(q[i].z), path[20 - i][2]);
    EXPECT_EQ(q[i].uv[0], 32 * i | 64 << 8);
    EXPECT_EQ(q[i].uv[3], (32 * i + 31) | 95 << 8);
    EXPECT_EQ(q[i].clut, 0x3DC8);
    EXPECT_EQ(q[i].half_size, 100u);
  }
  std::vector<i32> sounds = kit_take_sounds();
  // Life 156 is reached on the 24th flight frame: the hum every tenth frame after.
  EXPECT_EQ(sounds, std::vector<i32>(15, 331));
  EXPECT_EQ(live_of(0x10), 0u);
  play();  // the 180th: life runs out
  EXPECT_EQ(m.flags & 1, 0);
  EXPECT_EQ(live_of(0x10), 2u);
  EXPECT_EQ(live_of(0x11), 8u) << "the radial burst";
}

// Its hit volume (radius 100, class 0x8000) hands out 0x4000000 with byte 9
// of its kind's class-0x60 parameter row, queued by its set-up and again after
// every mode routine.
TEST_F(LakeEffects, AMissilesHitVolumeHandsOutItsKindsByte9) {
  player_at(3000, -1, 3000);
  const Ps1Address r = missile(0, -100, 0, 1024);
  Nearobj_state_clear();
  play();
  const std::string mine = "8000/100 04000021 g" + std::to_string(ps1_r8(r + 1));
  EXPECT_EQ(spheres(), (std::vector<std::string>{mine, mine}));
  Nearobj_state_clear();
  play();
  EXPECT_EQ(spheres(), std::vector<std::string>{mine});
}

// It ends early, whatever its life: near the player, on a weapon's hit
// (class bits), on its hit result, or over ground higher than 16 up.
TEST_F(LakeEffects, AMissileBurstsAtOnceNearThePlayerOrWhenStruck) {
  struct Case {
    const char* why;
    i16 x;
    u32 hit_word;
    i16 hit_result;
    bool bursts;
  };
  // The kit's area map rises to 3969 in the cell at x 1536-2047, z 0-511.
  for (const Case& c : {Case{"far", 1000, 0, 0, false}, Case{"within 256", 200, 0, 0, true},
                        Case{"just outside", 257, 0, 0, false}, Case{"a weapon's hit", 1000, 0x08000000, 0, true},
                        Case{"a touch", 1000, 0x00000010, 0, false}, Case{"its hit result", 1000, 0, 1, true},
                        Case{"over high ground", 1800, 0, 0, true}}) {
    SCOPED_TRACE(c.why);
    SetUp();
    player_at(0, -1, 0);
    const Ps1Address r = missile(c.x, -100, 0, 0);
    play();
    ps1_w32(r + 0xC4, c.hit_word);
    ps1_store<i16>(r + 0x7C, c.hit_result);
    Nearobj_state_clear();
    const std::vector<KitSprite> drawn = play();
    EXPECT_EQ((ps1_r8(r) & 1) == 0, c.bursts);
    EXPECT_EQ(live_of(0x10), c.bursts ? 2u : 0u);
    // Freed at the frame's end, it still flies, draws its trail and queues
    // its hit volume in the frame it bursts.
    EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(), [](const KitSprite& k) { return k.half_size == 100; }), 5);
    EXPECT_EQ(spheres().size(), 1u);
    EXPECT_EQ(ps1_rec<ObjectRecord>(r).sub_step, 179) << "its life counted on";
  }
}

// At the end of its life the burst frame still hums on its tenth frame and
// draws its trail.
TEST_F(LakeEffects, AMissileDrawsItsTrailInTheFrameItsLifeEnds) {
  player_at(30000, -1, 30000);
  const Ps1Address r = missile(0, -100, 0, 0);
  play();
  auto& m = ps1_rec<ObjectRecord>(r);
  m.sub_step = 1;
  m.step = 9;
  kit_take_sounds();
  const std::vector<KitSprite> drawn = play();
  EXPECT_EQ(m.flags & 1, 0) << "freed";
  EXPECT_EQ(live_of(0x10), 2u);
  EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(), [](const KitSprite& k) { return k.half_size == 100; }), 5);
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{331});
}

// Growing rings: growth and its step from the tables by subtype and
// parameter; the x/z scale sums the growth, subtype 0's y scale its own;
// the ring ends on the frame an accumulator turns negative. Subtype 1 fades
// from 32 by four a step.
TEST_F(LakeEffects, AGrowingRingScalesByItsSumsFadesAndEndsWhenTheyOverflow) {
  ps1_store<i16>(0x8011BCD0 + 2 * 1, 0x0010);   // subtype 0, parameter 1
  ps1_store<i16>(0x8011BCE8 + 2 * 1, 0x0010);
  ps1_store<i16>(0x8011BD00 + 2 * 1, 0x0000);
  ps1_store<i16>(0x8011BD18 + 2 * 1, 0x0100);
  ps1_store<i16>(0x8011BCD0 + 2 * 5, 0x0010);   // subtype 1, parameter 1
  const Ps1Address s = effect(1, kMatrixKind, 0, 10, -20, 30);
  ps1_w8(s + 0x0C, 1);
  play();
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{335});
  EXPECT_EQ(ps1_r32(s + 0x40), 0x02808080u);
  i32 growth = 0x10, xz = 0, gy = 0, y = 0;
  u32 frames = 0;
  while (live(s) && frames < 40) {
    play();
    ++frames;
    growth += 0x10, xz += growth, gy += 0x100, y += gy;
    if (!live(s)) break;
    SCOPED_TRACE(frames);
    EXPECT_EQ(at(s + 0x30), xz);
    EXPECT_EQ(at(s + 0x18 + 8), y) << "y scale untouched by the turn about y";
    const double row = std::hypot(at(s + 0x18), at(s + 0x18 + 4));
    EXPECT_NEAR(row, xz, xz / 200.0 + 2) << "x scale turned";
  }
  // The y sum, 0x100 x n(n+1)/2, reaches 0x8000 on the 16th step.
  EXPECT_EQ(frames, 16u);

  SetUp();
  const Ps1Address f = effect(1, kMatrixKind, 1, 0, 0, 0);
  ps1_w8(f + 0x0C, 1);
  play();
  std::vector<u32> colours;
  for (u32 i = 0; i < 3; ++i) {
    play();
    colours.push_back(ps1_r32(f + 0x40));
  }
  EXPECT_EQ(colours, (std::vector<u32>{0x027C7C7C, 0x02787878, 0x02747474}));
}

// The spins by subtype at frame 8 (a quarter turn: the sine 4096, the
// cosine 0): x/z and y scales; the rising spin's level climbs by 16 less
// its frame to 128 and stays.
TEST_F(LakeEffects, SpinsScaleBySubtypeAndTheRisingLevelStopsAt128) {
  struct Case {
    u8 subtype;
    i16 xz, y;  // m[1][1] and the length of the x row at frame 8
  };
  // Levels after frames 0-7: 16, 31, 45, 58, 70, 81, 91, 100.
  for (const Case& c : {Case{2, 768, 4096 / 32 + 100 * 12}, Case{3, 512, 100 * 16}, Case{4, 768, 4096}}) {
    SCOPED_TRACE(static_cast<int>(c.subtype));
    SetUp();
    const Ps1Address s = effect(1, kMatrixKind, c.subtype, 0, 0, 0);
    play();
    EXPECT_EQ(ps1_r8(s + 8), 3);
    for (u32 i = 0; i < 8; ++i) play();
    EXPECT_EQ(ps1_r8(s + 9), 8);
    EXPECT_EQ(at(s + 0x18 + 8), c.y);
    EXPECT_NEAR(std::hypot(at(s + 0x18), at(s + 0x18 + 4)), c.xz, 2);
  }
  SetUp();
  const Ps1Address s = effect(1, kMatrixKind, 2, 0, 0, 0);
  std::vector<u8> levels;
  for (u32 i = 0; i < 20; ++i) {
    play();
    levels.push_back(ps1_r8(s + 0x0A));
  }
  EXPECT_EQ(levels[1], 16);
  EXPECT_EQ(levels[12], 126);
  EXPECT_EQ(levels[13], 128) << "126 + 16 - 12 passes 128: held there";
  EXPECT_EQ(levels[19], 128);
}

// The plain spin of subtype 5 reads its height by frame and ends after
// frame 31; the grey fade-out counts its level down to 0, greys by eight.
TEST_F(LakeEffects, APlainSpinEndsAfterFrame31AndAGreyFadeOutAtLevel0) {
  for (u32 f = 0; f < 32; ++f) ps1_w8(0x8011BD30 + f, c_u8(f));  // up to the mode table
  const Ps1Address s = effect(1, kMatrixKind, 5, 0, 0, 0);
  play();
  EXPECT_EQ(ps1_r8(s + 8), 4);
  u32 frames = 0;
  while (live(s) && frames < 40) {
    play();
    ++frames;
    if (live(s) && frames == 10) EXPECT_EQ(at(s + 0x18 + 8), 10 << 4);
  }
  EXPECT_EQ(frames, 32u) << "frames 1-31 drawn, the 32nd ends it";

  const Ps1Address g = effect(1, kMatrixKind, 4, 0, 0, 0);
  play();
  ps1_w8(g + 8, 2);
  ps1_w8(g + 0x0A, 3);
  ps1_w8(g + 0x09, 0);
  play();
  EXPECT_EQ(ps1_r32(g + 0x40), 0x02101010u);
  EXPECT_EQ(at(g + 0x18), 13 << 6);
  play();
  EXPECT_EQ(ps1_r32(g + 0x40), 0x02080808u);
  play();
  EXPECT_FALSE(live(g));
  // The freeing frame still takes its scale and its colour of level 0.
  EXPECT_EQ(at(g + 0x18), 15 << 6);
  EXPECT_EQ(ps1_r32(g + 0x40), 0x02000000u);
}

// The phased sprite lasts exactly the sum of its six phase lengths, taking
// each phase's cell and, at each change, the size of that frame, centred
// on its base height; parameter 0 non-zero sounds 155 at the start.
TEST_F(LakeEffects, ThePhasedSpriteLastsItsSixPhasesAndTakesEachPhasesCell) {
  const u8 lengths[6] = {2, 1, 3, 1, 2, 1};
  for (u32 p = 0; p < 6; ++p) {
    ps1_w8(0x8011BE84 + p, lengths[p]);
    ps1_w8(0x8011BE78 + 2 * p, c_u8(16 * p));
    ps1_w8(0x8011BE79 + 2 * p, c_u8(100 + p));
  }
  for (u32 f = 0; f < 8; ++f) ps1_w8(0x8011BE8C + f, c_u8(10 + 4 * f));
  const Ps1Address s = effect(1, kPhasedKind, 0, 50, -40, 60, 0x1C);
  ps1_w8(s + 0x0C, 1);
  play();
  EXPECT_EQ(kit_take_sounds(), std::vector<i32>{155});
  EXPECT_EQ(ps1_r32(s + 0x14), 0x3DC8000Au);
  EXPECT_EQ(ps1_r8(s + 0x22), 0);
  std::vector<u8> phases;
  u32 frames = 1;
  while (live(s) && frames < 20) {
    play();
    ++frames;
    if (live(s)) phases.push_back(ps1_r8(s + 0x0A));
  }
  EXPECT_EQ(frames, 1u + 2 + 1 + 3 + 1 + 2 + 1) << "its start, then the six phases";
  EXPECT_EQ(phases, (std::vector<u8>{0, 1, 2, 2, 2, 3, 4, 4, 5}));
  // Phase 2 began on the sprite's third ageing frame: size byte 3, cell 2.
  SetUp();
  for (u32 p = 0; p < 6; ++p) ps1_w8(0x8011BE84 + p, lengths[p]);
  for (u32 p = 0; p < 6; ++p) ps1_w8(0x8011BE78 + 2 * p, c_u8(16 * p));
  for (u32 f = 0; f < 8; ++f) ps1_w8(0x8011BE8C + f, c_u8(10 + 4 * f));
  const Ps1Address t = effect(1, kPhasedKind, 0, 0, -40, 0, 0x1C);
  for (u32 i = 0; i < 4; ++i) play();
  EXPECT_EQ(ps1_r8(t + 0x0A), 2);
  EXPECT_EQ(ps1_r8(t + 0x22), 32);
  EXPECT_EQ(at(t + 0x24), 10 + 4 * 3);
  EXPECT_EQ(at(t + 0x1E), -40 - (10 + 4 * 3) / 2);
  EXPECT_TRUE(kit_take_sounds().empty()) << "parameter 0 clear: silent";
}

// Each thin kind routine runs the mode routine its own table names for the
// record's mode byte.
TEST_F(LakeEffects, EachThinKindRoutineRunsItsTablesModeRoutine) {
  struct Case {
    u32 row;
    Ps1Address table;
  };
  const Case cases[] = {
      {game_fn_addr(st0b::St0b_dispatch_homing_orb), 0x8011B658},
      {game_fn_addr(st0b::St0b_dispatch_slot0_follower), 0x8011B76C},
      {game_fn_addr(st0b::St0b_dispatch_sprite_fx), 0x8011BCBC},
      {game_fn_addr(st0b::St0b_dispatch_matrix_effect), 0x8011BD50},
      {game_fn_addr(st0b::St0b_dispatch_spiral_emitter), 0x8011BE54},
      {game_fn_addr(st0b::St0b_dispatch_spread_emitter), 0x8011BE60},
      {game_fn_addr(st0b::St0b_dispatch_single_emitter), 0x8011BE6C},
      {game_fn_addr(st0b::St0b_dispatch_phased_sprite_fx), 0x8011BE94},
      {game_fn_addr(st0b::St0b_dispatch_vram_strips), 0x8011C404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    SetUp();
    stage_effects(0x0B, {{0x30, c.row}});
    kit_words(c.table, {0, 0, game_fn_addr(st0b::St0b_defer_record_48_free_5760)});
    const Ps1Address s = effect(1, 0x30, 0, 0, 0, 0);
    ps1_w8(s + 8, 2);
    play();
    EXPECT_FALSE(live(s)) << "mode 2 of its table freed it";
  }
  // The strip scroller's start: mode 1 and its bytes cleared.
  stage_effects(0x0B, {{0x30, game_fn_addr(st0b::St0b_dispatch_vram_strips)}});
  kit_words(0x8011C404, {game_fn_addr(st0b::St0b_init_vram_strip_scroll), game_fn_addr(st0b::St0b_defer_record_48_free_34D0)});
  const Ps1Address s = effect(1, 0x30, 0, 0, 0, 0);
  for (u32 o = 9; o <= 0x0D; ++o) ps1_w8(s + o, 0x5A);
  play();
  EXPECT_EQ(ps1_r8(s + 8), 1);
  for (u32 o = 9; o <= 0x0D; ++o) EXPECT_EQ(ps1_r8(s + o), 0) << o;
}

// The spawners: flags 5, kind 0x80, subtype 0x42 at the record's position;
// 0 when every slot is taken.
TEST_F(LakeEffects, TheSpawnersTakeAGenericEffectAtTheRecordOrNone) {
  const Ps1Address r = missile(123, -45, 678, 0);
  for (auto* spawn : {&st0b::St0b_spawn_kind5_effect_at_pos_F1B4, &st0b::St0b_spawn_kind5_effect_at_pos_F1D4}) {
    const Ps1Address s = static_cast<Ps1Address>(spawn(r));
    ASSERT_NE(s, 0u);
    EXPECT_EQ(ps1_r8(s), 5);
    EXPECT_EQ(ps1_r8(s + 2), 0x80);
    EXPECT_EQ(ps1_r8(s + 3), 0x42);
    EXPECT_EQ(at(s + 0x38), 123);
    EXPECT_EQ(at(s + 0x3A), -45);
    EXPECT_EQ(at(s + 0x3C), 678);
  }
  fill_effect_pool(0);
  EXPECT_EQ(st0b::St0b_spawn_kind5_effect_at_pos_F1B4(r), 0);
}

}  // namespace
