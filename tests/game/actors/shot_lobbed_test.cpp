// The lobbed special weapons fired in a small scene: the bouncing bomb, the
// ballistic shell and the thrown mine, each with a foe in reach, one out of
// reach and one behind a wall; their bounces, landings, timers and bursts,
// and the hits the sphere pass registers for them.
#include <gtest/gtest.h>

#include "game/stage/objects/objects.h"
#include "tests/game/actors/throw_scene.h"

namespace {

constexpr i16 kEast = 3072;  // yaw toward +x
constexpr i16 kBombDamage = 20, kShellDamage = 12, kMineDamage = 30;

class Lobbed : public ThrowScene {
 protected:
  void SetUp() override {
    ThrowScene::SetUp();
    kit_weapon_rows(1, {{kShellDamage, 0x7FFF, 0, 0}});
    // Bomb rows by level: damage, -, launch speed, -.
    kit_words(kBombLevelRows, {static_cast<u32>(kBombDamage), 32, static_cast<u32>(kBombDamage + 1), 32});
    kit_box(kBombProbe, -4, 4, -4, 4, -8, 0);
    kit_words(kBombFrameCells, {0x11, 0x21, 0x12, 0x22, 0x13, 0x23, 0x14, 0x24, 0x15, 0x25, 0x16, 0x26});
    kit_weapon_rows(10, {{5, 0x7FFF, 48, 0}, {5, 0x7FFF, 48, 0}});
    kit_box(kShellProbe, -4, 4, -4, 4, -4, 4);
    kit_words(kShellRadii, {32 | 40u << 16});
    kit_words(kShellSprites, {0x3D000001, 0x3D000002});
    kit_weapon_rows(11, {{kMineDamage, 0x7FFF, 0, 0}, {kMineDamage, 0x7FFF, 0, 0}});
    kit_box(kMineProbe, -8, 8, -8, 8, -8, 0);
    kit_bytes(kMineEndSizes, std::vector<u8>{1, 2}.data(), 2);
    kit_model_table(kStageModelEntryTableAddr, {{0x10, kShotKind, 0, {0x80170000, 0, 0}}});
  }
  static void load_bomb() {
    load_overlay(5, kBombModeTable,
                 {game_fn_addr(&shl_05::Shl05_initialize_shot), game_fn_addr(&shl_05::Shl05_update_flying_shot),
                  game_fn_addr(&shl_05::Shl05_release_shot), game_fn_addr(&shl_05::Shl05_update_landed_shot),
                  game_fn_addr(&shl_05::Shl05_refresh_shot_display)});
  }
  static void load_shell() {
    load_overlay(10, 0x800D8F50,
                 {game_fn_addr(&shl_0a::Shl_initialize_ballistic_shell),
                  game_fn_addr(&shl_0a::Shl_update_ballistic_shell)});
  }
  static void load_mine() {
    load_overlay(11, 0x800D8F88,
                 {game_fn_addr(&shl_0b::Shl_initialize_timed_effect), game_fn_addr(&shl_0b::Shl_update_airborne_effect),
                  game_fn_addr(&shl_0b::Shl_update_grounded_effect), game_fn_addr(&shl_0b::Shl_update_timed_effect)});
  }
  // Runs frames until the shot is freed (at most `limit`); the frame it ended
  // in, the first frame in which the foe's hit word held a hit, and the sounds.
  struct Run {
    int ended = -1, foe_hit_at = -1;
    u32 foe_hit = 0;
    std::vector<i32> sounds;
    i32 max_x = -32768;
  };
  Run run(Ps1Address shot, Ps1Address target, int limit) {
    Run r;
    kit_sound_queue_reset();
    for (int i = 0; i < limit; ++i) {
      ps1_w16(kScratchFrameCounter, c_u16(i));
      frame();
      for (i32 id : kit_take_sounds()) r.sounds.push_back(id);
      if (r.foe_hit_at < 0 && hit_of(target) != 0) r.foe_hit_at = i, r.foe_hit = hit_of(target);
      if (!live(shot)) {
        r.ended = i;
        return r;
      }
      r.max_x = std::max<i32>(r.max_x, ps1_rec<ShotRecord>(shot).pos[0]);
    }
    return r;
  }
};

TEST_F(Lobbed, TheBombHitsOnlyTheFoeInReachAndOtherwiseBouncesLandsBlinksAndExplodes) {
  load_bomb();
  struct Case {
    const char* what;
    i32 z, foe_x, foe_y;
    int ended, foe_hit_at;
    std::vector<i32> sounds;
  } cases[] = {
      // In its flight path seven frames out: the hit lands in the pair pass,
      // the bomb reads it and explodes on the next frame.
      {"in reach", 1792, 480, -44, 7, 6, {295}},
      // Far along: two bounces (the second at or below 0x1000 rests), 31 landed frames.
      {"out of reach", 1792, 1500, -40, 53, -1, {295, 297, 297}},
      // Behind the wall cell (x from 512): the bomb bounces back off the wall.
      {"behind the wall", 768, 700, -40, -2, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    load_bomb();
    const Ps1Address target = foe(c.foe_x, c.foe_y, c.z);
    const Ps1Address bomb = fire(256, -100, c.z, kEast);
    const Run r = run(bomb, target, 80);
    if (c.ended != -2) {
      EXPECT_EQ(r.ended, c.ended);
      EXPECT_EQ(r.foe_hit_at, c.foe_hit_at);
      EXPECT_EQ(r.sounds, c.sounds);
    } else {
      EXPECT_EQ(r.foe_hit_at, -1);
      EXPECT_LE(r.max_x, 512);  // never past the wall's face
    }
    if (c.foe_hit_at >= 0) EXPECT_EQ(r.foe_hit, 0x08000000u | (2 * kBombDamage));  // the sphere met it at both ends
    // It ends in one explosion of size 1 (hit level 0) where it lay.
    const auto fx = kit_live_effects();
    ASSERT_FALSE(fx.empty());
    EXPECT_EQ(fx.back().substr(0, 9), "128/2 f5 ");
  }
}

TEST_F(Lobbed, ALandedBombBlinksSlowlyThenEveryFrameAndExplodesOnItsThirtyFirstFrame) {
  load_bomb();
  const Ps1Address bomb = fire(256, -100, 1792, kEast);
  auto& s = ps1_rec<ShotRecord>(bomb);
  std::string blink, cells;
  for (int i = 0; i < 80 && live(bomb); ++i) {
    const bool was_landed = s.mode == 3;
    frame();
    if (was_landed && live(bomb)) blink += s.sprite_colour == 0x2CFFFFFF ? 'b' : 'd';
    if (i < 4) cells += std::to_string(s.sprite_cell[0]) + "/" + std::to_string(s.sprite_cell[1]) + " ";
  }
  EXPECT_EQ(blink, "dbbddbbddbbddbbdbdbdbdbdbdbdbd");
  EXPECT_EQ(cells, "17/33 18/34 19/35 20/36 ");  // the sprite turns a frame at a time in flight
  EXPECT_EQ(ps1_r32(kBombDistanceWord), 512u / 64);  // the player's distance / 64
  EXPECT_EQ(kit_live_effects().back(), "128/2 f5 @768,-1,1792");
}

TEST_F(Lobbed, AFloorHitAtOrBelowTheLimitStopsTheBombAboveItBouncesAndTheLakeSwallowsIt) {
  struct Case {
    u8 stage;
    i16 vy;
    i32 rests;
    i16 want_vx, want_vy, want_vz;
    std::vector<i32> sounds;
    const char* effect;
  } cases[] = {
      {0x00, 0x1000, 1, 0, 0, 0, {297}, "131/0 f1"},
      {0x00, 0x1001, 0, 0x400, -2560, -0x401, {297}, "131/0 f1"},
      {0x0B, 0x2000, 0, 0x400, -0x1400, -0x401, {258}, "25/0 f1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vy);
    SetUp();
    load_bomb();
    ps1_rec<GameStateBlock>(kGameStateBlockAddr).stage = static_cast<i8>(c.stage);
    const Ps1Address bomb = fire(256, -1, 1792, kEast);
    auto& s = ps1_rec<ShotRecord>(bomb);
    s.probe = kBombProbe;
    s.prev_pos[0] = 256, s.prev_pos[1] = -40, s.prev_pos[2] = 1792;
    s.pos[1] = 20;  // fell through the floor at -1 this frame
    s.vel[0] = 0x800, s.vel[1] = c.vy, s.vel[2] = -0x801;
    s.accel[1] = 0x200;
    s.sprite_word = 0x3D48000E;
    kit_sound_queue_reset();
    EXPECT_EQ(shl_05::Shl05_resolve_shot_contact(bomb), c.rests);
    EXPECT_EQ(s.pos[1], -1);
    EXPECT_EQ(s.vel[0], c.want_vx);
    EXPECT_EQ(s.vel[1], c.want_vy);
    EXPECT_EQ(s.vel[2], c.want_vz);
    EXPECT_EQ(s.accel[1], c.rests ? 0 : 0x200);
    EXPECT_EQ(kit_take_sounds(), c.sounds);
    const auto fx = kit_live_effects();
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_EQ(fx[0].substr(0, std::string(c.effect).size()), c.effect);
    EXPECT_EQ(live(bomb), c.stage != 0x0B);
    // The effect carries the bomb's draw part.
    const Ps1Address slot = kEffectBank0.first;
    EXPECT_EQ(ps1_r32(slot + 0x14), 0x3D48000Eu);
  }
}

TEST_F(Lobbed, TheShellBurstsAtTheFoeInReachTheFloorOrTheWallIntoFiveOrNinePieces) {
  struct Case {
    const char* what;
    i32 z, foe_x, foe_y;
    i8 level;
    int ended, foe_hit_at;
    size_t pieces;
  } cases[] = {
      {"in reach", 1792, 679, -95, 0, 9, 8, 5},
      {"out of reach, hit level 1", 1792, 1900, -100, 1, 16, -1, 9},
      // The probe meets the wall a frame after the shell entered it.
      {"behind the wall", 768, 800, -100, 0, 7, -1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    load_shell();
    kit_weapon_slot(P, 10, {c.level, 0, 0, 0, 0}, 5);
    const Ps1Address target = foe(c.foe_x, c.foe_y, c.z);
    const Ps1Address shell = fire(256, -100, c.z, kEast);
    const Run r = run(shell, target, 40);
    EXPECT_EQ(r.ended, c.ended);
    EXPECT_EQ(r.foe_hit_at, c.foe_hit_at);
    if (c.foe_hit_at >= 0) EXPECT_EQ(r.foe_hit, 0x88000000u | (2 * kShellDamage));  // the arm weapon's hit value
    EXPECT_EQ(r.sounds, (std::vector<i32>{303, 304}));
    EXPECT_EQ(kit_live_effects().size(), c.pieces);
    if (c.z == 768) EXPECT_LT(r.max_x, c.foe_x - 72);  // never within the foe's reach
    // No energy is spent by the flight itself.
    EXPECT_EQ(ps1_load<i16>(P + kPlayerWeaponSlots + 8 * 10 + 6), 5);
  }
}

TEST_F(Lobbed, TheShellsBurstRingsAreRadius150At90DegreesOrRadius250At45) {
  load_shell();
  const Ps1Address shell = fire(1000, -50, 1000, kEast);
  kit_weapon_slot(P, 10, {0, 0, 0, 0, 0}, 5);
  shl_0a::Shl_spawn_shell_burst(shell);
  EXPECT_EQ(kit_live_effects(),
            (std::vector<std::string>{"128/2 f5 @1000,-50,1000", "128/2 f5 @1150,-50,1000", "128/2 f5 @1000,-50,1150",
                                      "128/2 f5 @850,-50,1000", "128/2 f5 @1000,-50,850"}));
  EXPECT_EQ(ps1_r8(kEffectBank0.first + 0x0D), 1);  // the centre's size; the ring's 0
  EXPECT_EQ(ps1_r8(kEffectBank0.first + 72 + 0x0D), 0);
  Pool_reset_actor_pools(1);
  const Ps1Address big = fire(1000, -50, 1000, kEast);
  kit_weapon_slot(P, 10, {1, 0, 0, 0, 0}, 5);
  shl_0a::Shl_spawn_shell_burst(big);
  const auto fx = kit_live_effects();
  ASSERT_EQ(fx.size(), 9u);
  EXPECT_EQ(fx[2], "128/2 f5 @1176,-50,1176");  // 250 at 512: 250 x 2896 / 4096, truncated
  EXPECT_EQ(ps1_r8(kEffectBank0.first + 0x0D), 2);
  // No slot left: the burst is skipped piece by piece.
  while (func_80031618() != 0) {
  }
  shl_0a::Shl_spawn_shell_burst(big);
  EXPECT_EQ(kit_live_effects().size(), 9u);
}

TEST_F(Lobbed, AShellFallingAtTheHalfwordLimitKeepsFallingInsteadOfWrappingUpward) {
  load_shell();
  const Ps1Address shell = fire(1000, -20000, 1000, kEast);
  auto& s = ps1_rec<ShotRecord>(shell);
  shl_0a::Shl_initialize_ballistic_shell(shell);
  s.vel[1] = 0x7F00;
  shl_0a::Shl_update_ballistic_shell(shell);
  EXPECT_EQ(s.vel[1], 0x7FFF);
  const i32 y = s.pos[1];
  shl_0a::Shl_update_ballistic_shell(shell);
  EXPECT_EQ(s.vel[1], 0x7FFF);
  EXPECT_GT(s.pos[1], y);  // still moving down
}

TEST_F(Lobbed, TheMineLiesTwoHundredFortyFramesBlinksSixtyAndSwitchesToClassThreeOnTheGround) {
  load_mine();
  kit_weapon_slot(P, 11, {1, 0, 0, 0, 0}, 5);
  const Ps1Address target = foe(1800, -41, 1792);
  const Ps1Address mine = fire(256, -100, 1792, kEast);
  auto& s = ps1_rec<ShotRecord>(mine);
  std::string modes, classes;
  int beeps = 0, bright = 0, last_mode = -1;
  u32 dim = 0;
  for (int i = 0; i < 400 && live(mine); ++i) {
    ps1_w16(kScratchFrameCounter, c_u16(i));
    frame([&] {
      // The mine's sphere is the last entry: 40 above its base, radius 48.
      const u32 n = ps1_r32(kNearObjectCountAddr);
      const auto& e = ps1_rec<NearObjectEntry>(kNearObjectQueueAddr + 12 * (n - 1));
      if (s.mode != last_mode) {
        modes += std::to_string(s.mode) + "@" + std::to_string(i) + " ";
        classes += std::to_string(e.flags >> 13);
        EXPECT_EQ(e.centre[1], s.pos[1] - 40);
        EXPECT_EQ(ps1_r32(kNearObjectValuesAddr + 4 * (n - 1)), 0x08000000u | kMineDamage);
        last_mode = s.mode;
      }
    });
    for (i32 id : kit_take_sounds()) beeps += id == 307;
    bright += s.model_colour == 0xE0E0E0;
    if (s.mode == 3 && s.model_colour != 0xE0E0E0) dim = s.model_colour;
  }
  EXPECT_EQ(modes, "1@0 2@10 3@250 ");
  EXPECT_EQ(classes, "223");  // the landing frame still registers as thrown
  EXPECT_EQ(beeps, 15);   // every fourth frame of the 60
  EXPECT_EQ(bright, 30);  // two frames bright, two in the level colour
  EXPECT_EQ(dim, 0x8080C0u);  // the colour of hit level 1
  EXPECT_EQ(hit_of(target), 0u);
  // It ended in frame 310 in its ending effect, sized by its hit level.
  EXPECT_EQ(kit_live_effects(), std::vector<std::string>{"128/2 f5 @656,-1,1792"});
  EXPECT_EQ(ps1_r8(kEffectBank0.first + 0x0D), 2);
  EXPECT_EQ(ps1_r8(kEffectBank0.first + 0x0C), 1);
}

TEST_F(Lobbed, AMineEndsAtAFoeOnTheGroundAtTheWallsFootOrOffTheMapGrid) {
  struct Case {
    const char* what;
    i32 x, z, foe_x;
    int ended, foe_hit_at;
  } cases[] = {
      // The foe stands where the mine comes to rest: the mine's sphere meets
      // it just before the landing and the mine ends the frame after. Off
      // the wall it lands sooner.
      {"foe in reach", 256, 1792, 656, 9, 8},
      {"foe behind the wall", 256, 768, 800, 307, -1},
      {"off the map grid", 2100, 1792, 1000, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    load_mine();
    const Ps1Address target = foe(c.foe_x, -41, c.z);
    const Ps1Address mine = fire(c.x, -100, c.z, kEast);
    const Run r = run(mine, target, 400);
    EXPECT_EQ(r.ended, c.ended);
    EXPECT_EQ(r.foe_hit_at, c.foe_hit_at);
    if (c.foe_hit_at >= 0) EXPECT_EQ(r.foe_hit & 0xFF000000u, 0x08000000u);
    if (c.z == 768) EXPECT_LT(r.max_x, c.foe_x - 88);
    EXPECT_EQ(kit_live_effects().size(), 1u);  // the ending effect
    EXPECT_EQ(r.sounds.front(), 306);
  }
}

TEST_F(Lobbed, EachOverlaysRowsAnswerOnlyWhileItIsLoaded) {
  EXPECT_EQ(game_fn_addr(&shl_05::Shl05_dispatch_and_register_shot), kShotEntryAddr);
  const u32 shell_step = game_fn_addr(&shl_0a::Shl_update_ballistic_shell);
  const u32 mine_step = game_fn_addr(&shl_0b::Shl_update_airborne_effect);
  kit_shot_overlay(10);
  EXPECT_EQ(pc_ps1_fn(shell_step), reinterpret_cast<PcHostFn>(&shl_0a::Shl_update_ballistic_shell));
  EXPECT_DEATH(pc_ps1_fn(mine_step), "not a function entry of overlay shl_0a");
  kit_shot_overlay(11);
  EXPECT_DEATH(pc_ps1_fn(shell_step), "not a function entry of overlay shl_0b");
}

TEST_F(Lobbed, NoMarkerSlotTakenMeansNoneGivenBack) {
  load_shell();
  ps1_w32(kMarkerMaskAddr, 0xFFFFFFFFu);
  const Ps1Address shell = fire(1000, -50, 1000, kEast, -1);
  shl_0a::Shl_initialize_ballistic_shell(shell);
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0xFFFFFFFFu);
  const Ps1Address other = fire(1000, -50, 1000, kEast, 0);  // fired without a target: slot 0 stays another's
  shl_0b::Shl_initialize_timed_effect(other);
  EXPECT_EQ(ps1_r32(kMarkerMaskAddr), 0xFFFFFFFFu);
}

TEST_F(Lobbed, TheMinesSetUpWritesOnlyTheRotationPartOfItsMatrix) {
  load_mine();
  const Ps1Address mine = fire(256, -100, 1792, kEast);
  kit_words(mine + kShotMatrix + 20, {0x11223344u, 0x55667788u, 0x99AABBCCu});
  shl_0b::Shl_initialize_timed_effect(mine);
  EXPECT_EQ(ps1_r32(mine + kShotMatrix + 20), 0x11223344u);
  EXPECT_EQ(ps1_r32(mine + kShotMatrix + 24), 0x55667788u);
  EXPECT_EQ(ps1_r32(mine + kShotMatrix + 28), 0x99AABBCCu);
  EXPECT_EQ(ps1_load<i16>(mine + kShotMatrix + 2 * 4), 0x300);  // the y scale of its shape
}

class LaunchedMotion : public GameTest {};

TEST_F(LaunchedMotion, VelocityIsClampedAfterTheSixteenBitSumAndOnlyTheFixedPointPositionMoves) {
  struct Case {
    i16 v, a;
    i16 want;
  } cases[] = {{24576, 0, 24576}, {24576, 1, 24576}, {-24576, -1, -24576}, {24576, 8192, -24576}, {100, 28, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    const Ps1Address r = 0x800A0000;
    std::memset(ps1_to_host(r), 0, 0x54);
    ps1_store<i16>(r + 0x44, c.v);
    ps1_store<i16>(r + 0x4C, c.a);
    ps1_w32(r + 0x1C, 0x00100000);
    stg::Stg_integrate_clamped_velocity(r);
    EXPECT_EQ(ps1_load<i16>(r + 0x44), c.want);
    EXPECT_EQ(ps1_r32(r + 0x1C), static_cast<u32>(0x00100000 + c.want * 256));
    EXPECT_EQ(ps1_load<i16>(r + 0x14), 0);
  }
}

}  // namespace
