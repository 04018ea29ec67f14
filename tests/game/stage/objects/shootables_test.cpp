// Shootable containers as the player meets them: worn down by a weapon's
// sphere through the pair pass, flashed, burst, swollen and faded, dropping
// their pickups and setting their story flag; and stage 0x00's scaling prop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stages/st00/st00.h"
#include "game/stages/st09/st09.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

using Row = i32 (*)(Ps1Address);
// One overlay's stage number, the addresses of its shootable tables, and its update, mode and
// state functions, so the same tests can run against each overlay's own copy.
struct Ovl {
  u32 stage;
  stg::Shootable k;
  Row update, modes[2], states[2];
};
// The variadic addresses fill stg::Shootable by position, so they must be given in the order of
// its members.
#define SHOOTABLE_OVL(ns, stage, ...)                                                                       \
  Ovl {                                                                                                   \
    stage, {__VA_ARGS__}, &ns::Stg_shootable_object_update,                                              \
        {&ns::Stg_shootable_object_init, &ns::Stg_shootable_object_frame_update}, {                       \
      &ns::Stg_shootable_object_idle, &ns::Stg_shootable_object_die                                      \
    }                                                                                                     \
  }
const Ovl kOverlays[] = {
    SHOOTABLE_OVL(st00, 0x00, 0x8011CAE4, 0x8011CAF0, 0x8011CAF8, 0x8011CB00, 0x8011CB08),
    SHOOTABLE_OVL(st09, 0x09, 0x8011E4D8, 0x8011E4E4, 0x8011E4EC, 0x8011E4F4, 0x8011E4FC),
};

constexpr u8 kKind = 2;
constexpr Ps1Address kKindsE0 = 0x801C0700, kParamList = 0x801C0780, kParams = 0x801C0800;
constexpr Ps1Address kAttackerHit = 0x801C0900;
constexpr u32 kFlag = 600;

// Fixture that builds the overlay's tables in emulated memory, places containers and drives them a
// frame at a time. The static step() leaves what it saw in the static weapon, contacts and queued,
// which the next step() overwrites.
class ShootTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // Stage 0x00 is the default; a test for another overlay calls load() again after SetUp().
    load(kOverlays[0]);
    // The kind's drop rows: row n sprays n + 1 crystals.
    ps1_w32(kKindParamTableE0, kParamList);
    // The list is indexed by kind, one address per entry, so kind 2 is found at kParamList + 8.
    ps1_w32(kParamList + 4 * kKind, kParams);
    // Rows are 16 bytes apart. Since each count differs, the number of crystals alone tells which
    // row was dropped.
    for (u32 n = 0; n < 3; ++n) ps1_w32(kParams + 16 * n, n + 1);
    for (u8 v : {0x00, 0x01, 0x02, 0x10}) model_row(kKind, v, 0xE0);
    ps1_w8(kClassMatrixAddr + 4, 0x80 >> 1);  // its class 4 meets the weapon's class 1
    ps1_w8(kClassMatrixAddr + 5, 0x80 >> 1);
  }
  // The overlay's tables: the sphere rows (values 0x04000000 and 0x04000001,
  // classes 4 and 5) and the burst scale vector at 4096.
  static void load(const Ovl& o) {
    kit_stage(o.stage, 0);
    // The tables hold emulated addresses rather than host pointers, hence game_fn_addr.
    kit_words(o.k.modes, {game_fn_addr(o.modes[0]), game_fn_addr(o.modes[1])});
    kit_words(o.k.states, {game_fn_addr(o.states[0]), game_fn_addr(o.states[1])});
    kit_words(o.k.values, {0x04000000, 0x04000001});
    // The class sits in the top three bits: 0x8000 is 4 << 13 and 0xA000 is 5 << 13, just as the
    // weapon's 0x2000 is 1 << 13.
    kit_words(o.k.sphere_bits, {0x8000, 0xA000});
    // A burst adds to this vector in place, so it has to be written afresh for a test to start at
    // full scale.
    kit_words(o.k.scale, {4096, 4096, 4096});
    // The update is the third entry because the table is indexed by kind and kKind is 2.
    kit_stage_table(kScratchKindTableE0, kKindsE0, {0, 0, game_fn_addr(o.update)});
  }
  static ShootableRecord& b(Ps1Address r) { return ps1_rec<ShootableRecord>(r); }
  // A container as its spawner leaves it, at (1000, -1, 1000) with flag 600.
  static Ps1Address place(u8 subtype, u32 slot = 0) {
    const Ps1Address r = kit_place(kPoolE0, slot, 1, kKind);
    b(r).subtype = subtype;
    b(r).pos[0] = 1000, b(r).pos[1] = -1, b(r).pos[2] = 1000;
    // Init carries this over to story_flag, which the first test checks after one step.
    b(r).flag_source = kFlag;
    return r;
  }
  // One frame: the class-0xE0 walk, then a weapon sphere handing `weapon`
  // (none when 0) on the container, the pair pass and the frame's frees.
  static u32 weapon;
  static std::vector<std::string> queued;
  static u32 contacts;
  // The container updates before the pair pass runs, so a weapon given to one step is felt in the
  // next. Both queues are rewound first, so the counts cover this frame alone.
  static void step(u32 w = 0) {
    weapon = w;
    ps1_w32(kContactQueueWriteAddr, kContactQueueAddr);
    ps1_w32(kNearObjectCountAddr, 0);
    Actor_step_pool_E0();
    contacts = (ps1_r32(kContactQueueWriteAddr) - kContactQueueAddr) / sizeof(ContactRequest);
    // Taken before the weapon's sphere is added, so the list holds just what the containers
    // queued.
    queued = spheres();
    if (weapon) {
      ps1_w32(kAttackerHit, 0);
      const Ps1Address at = kGameLocalsAddr + 0x700;
      // x and y share the first word, x in the low half, and z takes the second. The height -129
      // is that of the container's own sphere centre, 128 above its position at -1.
      kit_words(at, {c_u16(1000) | u32{c_u16(-129)} << 16, 1000});
      func_800341BC(at, 16, 0, 0x2000, 0x7F, kAttackerHit, weapon, 0, 0);
    }
    Nearobj_collide_pairs();
    Pool_flush_pending_frees();
  }
  static i16 diag(Ps1Address r) { return b(r).matrix[0][0]; }
  static u32 crystals() {
    u32 n = 0;
    // The slots lie in two banks of 32, each slot 72 bytes: i = 33 is the second slot of bank 1.
    // Bit 0 of the first byte marks a slot in use.
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
      if ((ps1_r8(e) & 1) && ps1_r8(e + 2) == 0x87) ++n;
    }
    return n;
  }
};
u32 ShootTest::weapon, ShootTest::contacts;
std::vector<std::string> ShootTest::queued;

TEST_F(ShootTest, AWeaponWearsItDownItFlashesForAFrameThenBurstsSwellsFadesAndDropsWithItsFlag) {
  const Ps1Address r = place(0x01);
  // One step both initialises the container and runs its first frame, so its sphere and contact
  // are already queued below.
  step();
  EXPECT_EQ(b(r).mode, 1);
  EXPECT_EQ(b(r).flags, 7);
  EXPECT_EQ(b(r).hit_points, 160);
  EXPECT_EQ(b(r).behaviour, 0x0E);
  EXPECT_EQ(b(r).story_flag, static_cast<i16>(kFlag));
  EXPECT_EQ(b(r).model, model_of(kKind, 1));
  EXPECT_EQ(diag(r), 4096);
  EXPECT_EQ(contacts, 1u);
  const auto& c = ps1_rec<ContactRequest>(kContactQueueAddr);
  EXPECT_EQ(c.source, r);
  EXPECT_EQ(c.type, 5);
  EXPECT_EQ(c.part, -1);
  EXPECT_EQ(queued, std::vector<std::string>{"8000/160 04000000 g" + std::to_string(b(r).id)});
  EXPECT_EQ(ps1_rec<NearObjectEntry>(kNearObjectQueueAddr).centre[1], -129);

  // Frame by frame: the weapon's sphere (attacker bit 0x08, damage 50) or a
  // glancing one (damage, no attacker bits), then what the container shows.
  struct Frame {
    // Handed over at the end of this row's frame, so its effect on colour, hit points and sound
    // shows in the next row.
    u32 weapon;
    u32 colour;
    i16 hit_points;
    std::vector<i32> sounds;
    u32 contacts;
  };
  // Three damaging hits bring 160 to 110, 60 and 10, and the fourth to -40. The glancing hit in
  // row 2 costs nothing and gives only the sound in row 3.
  const Frame frames[] = {
      {0x08000032, 0x808080, 160, {}, 1},
      {0, 0xFFFFFF, 110, {kSoundShootableHit}, 1},
      {0x00000032, 0x808080, 110, {}, 1},
      {0x08000032, 0x808080, 110, {kSoundShootableGlance}, 1},
      {0x08000032, 0xFFFFFF, 60, {kSoundShootableHit}, 1},
      {0x08000032, 0xFFFFFF, 10, {kSoundShootableHit}, 1},
      {0, kShootableBurstColour, -40, {kSoundShootableBursts}, 0},  // the fatal hit
      {0x08000032, 0x2E404040, -40, {}, 0},  // no more hits: bit 1 is clear
      {0, 0x2E202020, -40, {}, 0},
  };
  // The burst adds 40, 60 and 80 to the scale vector, giving 4136, 4196 and 4276, and each frame
  // multiplies the matrix by it: 4136 * 4196 / 4096 = 4236, then 4236 * 4276 / 4096 = 4422, both
  // rounded down.
  const i16 diags[] = {4096, 4096, 4096, 4096, 4096, 4096, 4136, 4236, 4422};
  // Drains whatever the first step played, so row 0 is compared with its own sounds.
  kit_take_sounds();
  for (u32 f = 0; f < std::size(frames); ++f) {
    SCOPED_TRACE(f);
    step(frames[f].weapon);
    EXPECT_EQ(b(r).colour, frames[f].colour);
    EXPECT_EQ(b(r).hit_points, frames[f].hit_points);
    EXPECT_EQ(kit_take_sounds(), frames[f].sounds);
    EXPECT_EQ(contacts, frames[f].contacts);
    // The sphere stays queued through the burst, although the contact request stops with the fatal
    // hit.
    EXPECT_EQ(queued.size(), 1u);
    EXPECT_EQ(diag(r), diags[f]);
    EXPECT_EQ(b(r).matrix[1][1], diags[f]);
    EXPECT_EQ(b(r).matrix[0][1], 0);
    EXPECT_EQ(kit_live_effects().size(), f < 6 ? 0u : 1u);
  }
  EXPECT_EQ(kit_live_effects()[0], "128/66 f5 @1000,-129,1000");
  // The flag must still be clear while the container fades; it is set in the step that frees it.
  EXPECT_FALSE(Sce_flag_test(kFlag));
  // The fourth frame after the fatal hit: freed, three crystals of row 2, the flag.
  step();
  EXPECT_EQ(b(r).flags, 0);
  EXPECT_EQ(ps1_r32(kPoolE0.occupancy), 0u);
  EXPECT_EQ(contacts, 0u);
  EXPECT_TRUE(queued.empty());
  EXPECT_EQ(crystals(), 3u);
  EXPECT_TRUE(Sce_flag_test(kFlag));
  // The scale vector keeps what the burst added to it: 40 + 60 + 80.
  EXPECT_EQ(ps1_r32(kOverlays[0].k.scale), 4096u + 180);
  EXPECT_EQ(ps1_r32(kOverlays[0].k.scale + 8), 4096u + 180);
}

// The subtype's low nibble picks the rule: 1 drops row 2 and sets the flag, 2 drops a random row
// and sets it, 0 and 3 drop a random row and leave it clear.
TEST_F(ShootTest, DropRulesPickTheRowAndWhetherTheFlagIsSet) {
  struct Case {
    u8 subtype;
    bool flag;
    i32 row;  // -1: by random bit 0
  } cases[] = {{0x01, true, 2}, {0x02, true, -1}, {0x00, false, -1}, {0x13, false, -1}};
  // Records which random bits came up, so the test fails if the seeds happen to exercise just one
  // of the two rows.
  bool parity[2] = {};
  for (const Case& c : cases) {
    for (u32 seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(c.subtype * 10 + seed);
      // Each case needs a fresh pool, story flag and scale vector, so the fixture is set up again
      // inside the loop.
      SetUp();
      if (c.subtype == 0x13) model_row(kKind, 0x13, 0xE0);
      psyq_srand(seed);
      const Ps1Address r = place(c.subtype);
      step();
      b(r).hit_word = 0x10000000 | 200;  // as the pair pass leaves it
      // The first step bursts the container, the next two swell and fade it, and the fourth frees
      // it and makes the drop.
      for (i32 f = 0; f < 4; ++f) step();
      ASSERT_EQ(b(r).flags, 0);
      // The record is read after it was freed: its flags are cleared but its random value is still
      // there.
      const i32 row = c.row >= 0 ? c.row : (b(r).random & 1);
      if (c.row < 0) parity[b(r).random & 1] = true;
      EXPECT_EQ(crystals(), static_cast<u32>(row + 1));
      EXPECT_EQ(Sce_flag_test(kFlag) != 0, c.flag);
    }
  }
  EXPECT_TRUE(parity[0] && parity[1]);  // both rows were dropped
}

// Damage is subtracted as 16 bits, but the test for any damage sees more than the low half:
// 0x10000 takes nothing off yet still flashes and sounds. The container bursts at 0 or below, so
// 159 leaves it standing with 1 and 160 does not.
TEST_F(ShootTest, HitPointsAreAHalfwordAndOnlyAttackerBitsDamage) {
  struct Case {
    u8 subtype;
    u32 hit;
    i16 hit_points;
    u8 state;
    std::vector<i32> sounds;
    u32 colour;
  } cases[] = {
      {0x00, 0x08000000, 160, 0, {}, 0x808080},                            // no damage: nothing
      {0x00, 0x00000064, 160, 0, {kSoundShootableGlance}, 0x808080},       // no attacker bits
      {0x00, 0x0400009F, 1, 0, {kSoundShootableHit}, 0xFFFFFF},
      {0x00, 0x100000A0, 0, 1, {kSoundShootableBursts}, kShootableBurstColour},
      {0x10, 0x04000022, 0, 1, {kSoundShootableBursts}, kShootableBurstColour},  // 34 of the second row
      {0x00, 0x08010000, 160, 0, {kSoundShootableHit}, 0xFFFFFF},          // 65,536 wraps to nothing
      {0x00, 0x08010050, 80, 0, {kSoundShootableHit}, 0xFFFFFF},
      {0x00, 0x08008000, -32608, 1, {kSoundShootableBursts}, kShootableBurstColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit);
    SetUp();
    const Ps1Address r = place(c.subtype);
    // Init sets the hit points, so it has to run before a hit word is planted.
    step();
    kit_take_sounds();
    b(r).hit_word = c.hit;
    step();
    EXPECT_EQ(b(r).hit_points, c.hit_points);
    EXPECT_EQ(b(r).state, c.state);
    EXPECT_EQ(kit_take_sounds(), c.sounds);
    EXPECT_EQ(b(r).colour, c.colour);
    EXPECT_EQ((b(r).behaviour & kShootableTakesHits) == 0, c.state == 1);
  }
}

TEST_F(ShootTest, EachBurstOfALoadSwellsFromWhereTheLastLeftTheScaleVector) {
  // Both containers belong to one load and therefore share its scale vector; the first burst
  // leaves it at 4276.
  const Ps1Address first = place(0x00, 0), second = place(0x00, 1);
  step();
  b(first).hit_word = 0x08000000 | 200;
  for (i32 f = 0; f < 4; ++f) step();
  ASSERT_EQ(b(first).flags, 0);
  b(second).hit_word = 0x08000000 | 200;
  std::vector<i32> seen;
  for (i32 f = 0; f < 3; ++f) {
    step();
    seen.push_back(diag(second));
  }
  // 4276 + 40, then x 4376 / 4096, then x 4456 / 4096.
  EXPECT_EQ(seen, (std::vector<i32>{4316, 4611, 5016}));
  step();
  EXPECT_EQ(ps1_r32(kOverlays[0].k.scale + 4), 4096u + 360);
}

TEST_F(ShootTest, EveryOverlayReadsItsOwnTablesByTheSubtypesHighNibble) {
  for (const Ovl& o : kOverlays) {
    for (u8 subtype : {u8{0x00}, u8{0x10}}) {
      SCOPED_TRACE(o.stage * 100 + subtype);
      SetUp();
      load(o);
      const Ps1Address r = place(subtype);
      step();
      EXPECT_EQ(b(r).hit_points, subtype ? 34 : 160);
      EXPECT_EQ(queued, std::vector<std::string>{std::string(subtype ? "A000/160 04000001" : "8000/160 04000000") +
                                                 " g" + std::to_string(b(r).id)});
      // 200 is fatal for either row, whether the container has 160 or 34 hit points.
      b(r).hit_word = 0x08000000 | 200;
      step();
      EXPECT_EQ(diag(r), 4136);
      EXPECT_EQ(ps1_r32(o.k.scale + 8), 4136u);
    }
  }
}

TEST_F(ShootTest, Stage00sScalingPropStartsAtItsRowAtFullScale) {
  constexpr Ps1Address kRows = 0x8011C940;
  kit_words(kRows, {0, 0, 0});
  // Rows are 12 bytes and counted from 1, so subtype 2 reads the second one. The first is zero, so
  // reading the wrong row would show in the position.
  kit_words(kRows + 12, {c_u16(-300) | u32{c_u16(-50)} << 16, 700});  // row 2: (-300, -50, 700)
  model_row(kKind, 2, 0xE0);
  const Ps1Address r = kit_place(kPoolE0, 3, 1, kKind);
  auto& p = b(r);
  p.subtype = 2;
  p.mode = 0;
  // Fills the bytes with a pattern to show what init writes: nine halfwords of matrix from 0x18 to
  // 0x29, nothing at 0x2A, and zeros from 0x30 to 0x37.
  for (u32 i = 0x18; i < 0x38; ++i) ps1_w8(r + i, 0xAA);
  st00::Stg_scaling_object_init(r);
  EXPECT_EQ(p.flags, 7);
  EXPECT_EQ(p.model, model_of(kKind, 2));
  EXPECT_EQ(p.pos[0], -300);
  EXPECT_EQ(p.pos[1], -50);
  EXPECT_EQ(p.pos[2], 700);
  EXPECT_EQ(p.mode, 1);
  EXPECT_EQ(p.spawn[1], 100);
  EXPECT_EQ(p.colour, 0x2C808080u);
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) EXPECT_EQ(p.matrix[i][j], i == j ? 4096 : 0);
  EXPECT_EQ(ps1_r16(r + 0x2A), 0xAAAA);  // past the matrix
  for (u32 i = 0x30; i < 0x38; ++i) EXPECT_EQ(ps1_r8(r + i), 0);
}

}  // namespace
