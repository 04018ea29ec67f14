// Sources and children of the flight and ruin overlays: an attached sprite
// following a record under a yaw, the emitter growing to its full size with
// its particles spiralling in, trails keeping their slots busy and capped,
// the stage's own texture, the dispatchers' routing and stage 18's spawner.
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "game/stages/st00/st00.h"
#include "game/stages/st02/st02.h"
#include "game/stages/st0b/st0b.h"
#include "game/stages/st0c/st0c.h"
#include "game/stages/st12/st12.h"
#include "game/stages/st16/st16.h"
#include "game/stages/st18/st18.h"
#include "game/stages/st19/st19.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr u32 kIdleKind = 0x10;

struct ModuleCopy {
  u32 stage;
  Ps1Address emitter_cells, sprite_cells, trail_colours;
  i32 (*spawn)(Ps1Address, i32, i32, i32, i32);
  i32 (*init_sprite)(Ps1Address);
  i32 (*step_sprite)(Ps1Address);
  i32 (*emitter)(Ps1Address);
  i32 (*trail)(Ps1Address);
};
const ModuleCopy kCopies[] = {
    {0x00, 0x8011CE10, 0x8011CE20, 0x8011CE30, st00::StgFx_spawn_attached, st00::StgFx_init_attached_sprite,
     st00::StgFx_step_attached_sprite, st00::StgFx_particle_source_or_radial_child_update,
     st00::StgFx_sprite_pair_source_or_fading_child_update},
    {0x02, 0x80107AC4, 0x80107AD4, 0x80107AE4, st02::StgFx_spawn_attached, st02::StgFx_init_attached_sprite,
     st02::StgFx_step_attached_sprite, st02::StgFx_particle_source_or_radial_child_update,
     st02::StgFx_sprite_pair_source_or_fading_child_update},
    {0x16, 0x80103C70, 0x80103C80, 0x80103C90, st16::StgFx_spawn_attached, st16::StgFx_init_attached_sprite,
     st16::StgFx_step_attached_sprite, st16::StgFx_particle_source_or_radial_child_update,
     st16::StgFx_sprite_pair_source_or_fading_child_update},
};

class SourceFx : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    on(kCopies[0]);
  }
  // The overlay loaded, kind 6 stepped by `row`, its tables laid: emitter
  // cells (u 16 i, v 8 i), sprite cells (u 32 i, v 4 i, size 40 + i), trail
  // colours 0x2E000000 + i.
  void on(const ModuleCopy& c, i32 (*row)(Ps1Address) = nullptr) {
    copy_ = &c;
    stage_effects(c.stage, {{kSourceFxKind, game_fn_addr(row ? row : c.emitter)},
                            {kIdleKind, game_fn_addr(StgFx_idle_effect_substate_1)}});
    for (u32 i = 0; i < 4; ++i) {
      kit_words(c.emitter_cells + 4 * i, {16 * i | (8 * i) << 8});
      kit_words(c.sprite_cells + 4 * i, {32 * i | (4 * i) << 8 | (40 + i) << 16});
    }
    for (u32 i = 0; i < 8; ++i) kit_words(c.trail_colours + 4 * i, {0x2E000000u + i});
  }
  // A stage object at (x, y, z) turned by `yaw`.
  static Ps1Address followed(i32 x, i32 y, i32 z, i16 yaw) {
    const Ps1Address r = func_80031518();
    auto& o = ps1_rec<ObjectRecord>(r);
    o.flags = 1;
    o.enable = 0;  // not stepped by the stage pools' walk
    o.pos_fx[0] = c_sll(x, 16);
    o.pos_fx[1] = c_sll(y, 16);
    o.pos_fx[2] = c_sll(z, 16);
    o.angle[1] = yaw;
    return r;
  }
  static const SourceFxSlot& fx(Ps1Address s) { return ps1_rec<SourceFxSlot>(s); }
  static std::vector<Ps1Address> children(u8 subtype) {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address a = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
      if (live(a) && fx(a).kind == kSourceFxKind && fx(a).spawn[1] == 1 && fx(a).subtype == subtype) out.push_back(a);
    }
    return out;
  }
  static u32 busy_slots() {
    return static_cast<u32>(__builtin_popcount(ps1_r32(kEffectBank0.occupancy)) +
                            __builtin_popcount(ps1_r32(kEffectBank1.occupancy)));
  }
  Ps1Address source(Ps1Address rec, i16 x, i16 y, i16 z, u8 subtype = 0) {
    return static_cast<Ps1Address>(copy_->spawn(rec, x, y, z, subtype));
  }
  const ModuleCopy* copy_ = nullptr;
};

TEST_F(SourceFx, ASpawnedSourceHoldsItsRecordAndOffset) {
  const Ps1Address r = followed(0, 0, 0, 0);
  const Ps1Address s = source(r, 330, 10, -580, 3);
  ASSERT_NE(s, 0u);
  const auto& e = fx(s);
  EXPECT_EQ(e.flags, 1);
  EXPECT_EQ(e.kind, kSourceFxKind);
  EXPECT_EQ(e.subtype, 3);
  EXPECT_EQ(e.mode, 0);
  EXPECT_EQ(e.spawn[1], 0);
  EXPECT_EQ(e.link, r);
  EXPECT_EQ(e.offset[0], 330);
  EXPECT_EQ(e.offset[1], 10);
  EXPECT_EQ(e.offset[2], -580);
  fill_effect_pool(0);
  EXPECT_EQ(source(r, 0, 0, 0), 0u);
}

// The offset turned by the record's yaw (a quarter turn: x' = z, z' = -x),
// added to its position; the cells cycle 1, 2, 3, 0; the source follows
// whatever record now lies at the address it holds.
TEST_F(SourceFx, AnAttachedSpriteFollowsItsRecordUnderItsYaw) {
  const Ps1Address r = followed(1000, -200, 3000, 1024);
  const Ps1Address s = source(r, 330, 10, 580);
  copy_->init_sprite(s);
  const auto& e = fx(s);
  EXPECT_EQ(e.flags, 3);
  EXPECT_EQ(e.mode, 1);
  EXPECT_EQ(e.sprite.colour, kSourceFxColour);
  std::string cells;
  for (int f = 0; f < 5; ++f) {
    copy_->step_sprite(s);
    cells += std::to_string(e.sprite.angle) + ":" + std::to_string(e.sprite.cell[0]) + "," +
             std::to_string(e.sprite.cell[1]) + "/" + std::to_string(e.sprite.half_size) + " ";
  }
  EXPECT_EQ(cells, "1:32,4/41 2:64,8/42 3:96,12/43 0:0,0/40 1:32,4/41 ");
  EXPECT_EQ(e.sprite.pos[0], 1000 + 580);
  EXPECT_EQ(e.sprite.pos[1], -190);
  EXPECT_EQ(e.sprite.pos[2], 3000 - 330);
  // Another record now in that slot, unturned.
  auto& o = ps1_rec<ObjectRecord>(r);
  o.pos_fx[0] = c_sll(-50, 16);
  o.angle[1] = 0;
  copy_->step_sprite(s);
  EXPECT_EQ(e.sprite.pos[0], -50 + 330);
  EXPECT_EQ(e.sprite.pos[2], 3000 + 580);
}

// The texture words: stage 0x16's own page and CLUT, the others' shared.
TEST_F(SourceFx, StageSixteenHasItsOwnTexture) {
  for (const ModuleCopy& c : kCopies) {
    SetUp();
    on(c, c.trail);
    const Ps1Address r = followed(0, 0, 0, 0);
    const Ps1Address sprite = source(r, 0, 0, 0);
    ps1_w8(sprite + 2, kIdleKind);  // not run by the walk
    c.init_sprite(sprite);
    const Ps1Address trail = source(r, 0, 0, 0);
    stage_frame();
    const u32 want = c.stage == 0x16 ? 0x3CC80027u : 0x3C880026u;
    EXPECT_EQ(ps1_r32(sprite + 0x14), want) << c.stage;
    const auto kids = children(kTrailChild);
    ASSERT_EQ(kids.size(), 2u) << c.stage;
    EXPECT_EQ(ps1_r32(kids[0] + 0x14), want) << c.stage;
    EXPECT_FALSE(fx(trail).flags & 2) << "the trail source is never drawn";
  }
}

// The emitter starts and steps in its first frame; it grows by about 1.44 a
// frame to 145 on its 101st step and stays; a particle every fourth step.
TEST_F(SourceFx, AnEmitterGrowsTo145AndSpawnsEveryFourthStep) {
  const Ps1Address r = followed(0, -100, 2000, 0);
  const Ps1Address s = source(r, 0, 0, 0);
  const auto& e = fx(s);
  for (int f = 1; f <= 3; ++f) stage_frame();
  EXPECT_TRUE(children(kRadialChild).empty());
  EXPECT_EQ(e.sprite.cell[0], 48) << "row 3 of the emitter cells";
  const u32 calls = psyq_rand_calls();
  const u32 r1 = rand_ahead(0), r2 = rand_ahead(1);
  copy_->emitter(s);  // outside the walk: the particle is not stepped yet
  EXPECT_EQ(draws_since(calls), 2u);
  auto kids = children(kRadialChild);
  ASSERT_EQ(kids.size(), 1u);
  const auto& k = fx(kids[0]);
  EXPECT_EQ(k.spawn[0], 6);
  EXPECT_EQ(k.link, s);
  EXPECT_EQ(k.offset[0], static_cast<i32>(r1 & 0xFFF));
  EXPECT_EQ(k.offset[1], static_cast<i32>((r2 & 31) + 100));
  EXPECT_EQ(ps1_r32(kids[0] + 0x14), 0x3C48002Eu);
  EXPECT_EQ(k.sprite.colour, 0x2E202020u);
  EXPECT_EQ(k.sprite.half_size, 18);
  EXPECT_EQ(k.growth, 0x000A0000 + 4 * 0x8000) << "the emitter's speeds after four steps";
  EXPECT_EQ(k.turn, static_cast<i32>(0xFFFF0000u) - 4 * 0x147A);

  // Park the children so the pool never fills: only the emitter runs on.
  for (int f = 5; f <= 100; ++f) {
    for (Ps1Address c : children(kRadialChild)) ps1_w8(c + 2, kIdleKind);
    stage_frame();
  }
  EXPECT_EQ(e.sprite.half_size, 143);
  stage_frame();
  EXPECT_EQ(e.sprite.half_size, 145);
  const i32 turn = e.turn;
  for (int f = 0; f < 8; ++f) {
    for (Ps1Address c : children(kRadialChild)) ps1_w8(c + 2, kIdleKind);
    stage_frame();
  }
  EXPECT_EQ(e.sprite.half_size, 145);
  EXPECT_EQ(e.turn, turn) << "the speeds handed on stop changing too";
}

// A radial particle circles its emitter in a vertical plane turned by the
// yaw, ever faster, its radius falling until it frees itself.
TEST_F(SourceFx, RadialParticlesSpiralIntoTheEmitter) {
  const Ps1Address r = followed(500, -100, 2000, 1024);
  const Ps1Address s = source(r, 0, 0, 0);
  for (int f = 0; f < 3; ++f) stage_frame();
  copy_->emitter(s);
  ps1_w8(s + 2, kIdleKind);  // no more particles
  const Ps1Address c = children(kRadialChild).at(0);
  const auto& k = fx(c);
  const SourceFxSlot before = k;
  stage_frame();
  EXPECT_EQ(k.flags, 3);
  EXPECT_EQ(k.mode, 1);
  const i32 angle = (before.offset[0] + ((before.growth + 0x8000) >> 16)) & 0xFFF;
  const i32 radius = before.offset[1] + ((before.turn - 0x147A) >> 16);
  EXPECT_EQ(k.offset[0], angle);
  EXPECT_EQ(k.offset[1], radius);
  // Yaw a quarter turn: the circle's x goes along -z.
  EXPECT_EQ(k.sprite.pos[0], 500);
  EXPECT_EQ(k.sprite.pos[1], -100 + ((rsin(angle) * radius) >> 12));
  EXPECT_EQ(k.sprite.pos[2], 2000 - ((rcos(angle) * radius) >> 12));
  int frames = 0;
  while (live(c) && frames < 60) {
    const i32 last = fx(c).offset[1];
    stage_frame();
    ++frames;
    if (live(c)) EXPECT_LT(fx(c).offset[1], last);
  }
  EXPECT_LT(frames, 60) << "freed within a few dozen frames";
}

// A trail source spawns two sprites a frame, each stepped in the walk that
// spawns it and freed on its eighth step: with the frame's frees still
// pending, sixteen slots are busy; sizes grow by 16 to 288 at most, colours
// come from entries 1-7.
TEST_F(SourceFx, TrailsKeepSixteenSlotsBusyAndCapTheirSize) {
  on(kCopies[0], kCopies[0].trail);
  const Ps1Address r = followed(0, 0, 1000, 0);
  const Ps1Address s = source(r, 0, 50, 0);
  stage_frame();
  EXPECT_EQ(fx(s).mode, 1);
  const auto first = children(kTrailChild);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(fx(first[0]).spawn[2], 0);
  EXPECT_EQ(fx(first[1]).sprite.half_size, 36 + 16);
  EXPECT_EQ(fx(first[1]).spawn[2], 1);
  EXPECT_EQ(fx(first[0]).sprite.pos[1], 50);
  EXPECT_EQ(fx(first[0]).flags, 3);
  std::string big = std::to_string(fx(first[0]).sprite.half_size) + "/" +
                    std::to_string(fx(first[0]).sprite.colour & 0xFF) + " ";
  for (int f = 2; f <= 12; ++f) {
    Effect_step_stage_pool();
    if (f <= 7) big += std::to_string(fx(first[0]).sprite.half_size) + "/" + std::to_string(fx(first[0]).sprite.colour & 0xFF) + " ";
    if (f == 8) EXPECT_FALSE(live(first[0]));
    if (f >= 8) EXPECT_EQ(busy_slots(), 1u + 16u) << f;
    Pool_flush_pending_frees();
  }
  EXPECT_EQ(big, "160/1 176/2 192/3 208/4 224/5 240/6 256/7 ");

  // However large it starts, a sprite is held at 288.
  SetUp();
  on(kCopies[0], kCopies[0].trail);
  source(followed(0, 0, 1000, 0), 0, 0, 0);
  stage_frame();
  const Ps1Address kid = children(kTrailChild).at(0);
  ps1_store<i16>(kid + 0x24, 400);
  stage_frame();
  EXPECT_EQ(fx(kid).sprite.half_size, kTrailSizeCap);
}

TEST_F(SourceFx, IdleSourcesDoNothingWhileTheirTrailsStillFade) {
  on(kCopies[0], st00::StgFx_idle_source_or_child_update);
  const Ps1Address s = source(followed(0, 0, 1000, 0), 0, 0, 0);
  const SourceFxSlot before = fx(s);
  stage_frame();
  EXPECT_EQ(std::memcmp(&before, &fx(s), sizeof before), 0);
  ps1_w8(s + 0x0D, 1);  // now a trail sprite
  stage_frame();
  EXPECT_EQ(fx(s).flags & 2, 2);
  EXPECT_EQ(fx(s).spawn[3], 1);
}

// The dispatchers: a source by its subtype whatever its mode, a child by its
// mode whatever its subtype, each overlay's tables.
struct DispatchCopy {
  u32 stage;
  i32 (*dispatch)(Ps1Address);
  Ps1Address sources, children;
};
const DispatchCopy kDispatchers[] = {
    {0x00, st00::StgFx_dispatch_source_or_child_a, 0x8011CD68, 0x8011CD60},
    {0x00, st00::StgFx_dispatch_source_or_child_b, 0x8011CD9C, 0x8011CD94},
    {0x00, st00::StgFx_dispatch_source_or_child_c, 0x8011CDC0, 0x8011CDC4},
    {0x00, st00::StgFx_dispatch_source_or_child_d, 0x8011CDE8, 0x8011CDE0},
    {0x0B, st0b::StgFx_dispatch_source_or_child, 0x8011BC74, 0x8011BC6C},
    {0x0C, st0c::StgFx_dispatch_source_or_child, 0x8010D7E0, 0x8010D7D8},
    {0x12, st12::StgFx_dispatch_source_or_child, 0x80108B40, 0x80108B38},
    {0x19, st19::StgFx_dispatch_source_or_child, 0x80118300, 0x801182F8},
};

KitCallLog g_log;
i32 source_0(Ps1Address) { return g_log.add("source 0"), 0; }
i32 source_1(Ps1Address) { return g_log.add("source 1"), 0; }
i32 child_0(Ps1Address) { return g_log.add("child 0"), 0; }
i32 child_1(Ps1Address) { return g_log.add("child 1"), 0; }

TEST_F(SourceFx, DispatchersRouteSourcesBySubtypeAndChildrenByMode) {
  KitRows rows;
  rows.add(0x80050000, source_0, "source_0");
  rows.add(0x80050010, source_1, "source_1");
  rows.add(0x80050020, child_0, "child_0");
  rows.add(0x80050030, child_1, "child_1");
  rows.install();
  for (const DispatchCopy& d : kDispatchers) {
    kit_stage(d.stage, 0);
    kit_words(d.sources, {0x80050000, 0x80050010});
    kit_words(d.children, {0x80050020, 0x80050030});
    Pool_reset_actor_pools(1);
    const Ps1Address s = func_80031618();
    g_log = {};
    for (auto [child, subtype, mode] : {std::tuple{0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}}) {
      ps1_w8(s + 0x0D, static_cast<u8>(child));
      ps1_w8(s + 3, static_cast<u8>(subtype));
      ps1_w8(s + kRecMode, static_cast<u8>(mode));
      d.dispatch(s);
    }
    // Stage 00's third pair overlaps: its child table is its source table
    // from entry 1 on.
    const bool overlap = d.children == d.sources + 4;
    EXPECT_EQ(g_log.joined(), overlap ? "child 0 source 0 child 1 child 0" : "source 1 source 0 child 1 child 0")
        << d.stage;
  }
}

TEST_F(SourceFx, StageEighteensSpawnerStartsASourceOfKind0E) {
  kit_stage(0x18, 0);
  constexpr Ps1Address kPoint = 0x801CE000;
  kit_words(kPoint, {0xFF9C0040u, 0x0000012Cu});  // (64, -100, 300)
  const Ps1Address s = static_cast<Ps1Address>(st18::StgFx_spawn_type_0E(kPoint, -7, 2));
  ASSERT_NE(s, 0u);
  const auto& e = fx(s);
  EXPECT_EQ(e.flags, 1);
  EXPECT_EQ(e.kind, 0x0E);
  EXPECT_EQ(e.subtype, 2);
  EXPECT_EQ(e.spawn[0], 0);
  EXPECT_EQ(e.enable & 0x20, 0x20);
  EXPECT_EQ(e.sprite.pos[0], 64);
  EXPECT_EQ(e.sprite.pos[1], -100);
  EXPECT_EQ(e.sprite.pos[2], 300);
  EXPECT_EQ(ps1_load<i16>(s + 0x28), -7);
  fill_effect_pool(0);
  EXPECT_EQ(st18::StgFx_spawn_type_0E(kPoint, 0, 0), 0);
}

}  // namespace
