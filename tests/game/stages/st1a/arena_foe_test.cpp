// The main gate's arena foe over a flat floor at y = -1 that reaches from
// x, z -2048 to 4095 (one wall cell where a test puts it): its set-up with the
// limbs it takes, its hits, its weighted choice, its states as the stage data
// orders them, the limbs it drops, raises, throws and calls back, and its
// defeat, with the class-0x60 pool full or not and a seeded psyq_rand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stages/st1a/st1a.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace {

using namespace st1a;

constexpr u8 kFoeKind = 0x13, kLimbKind = 0x34, kRingKind = 0x30, kTintKind = 0x33;
constexpr Ps1Address kFoeRow = 0x80008300, kLimbRow = 0x80008310, kIdleRow = 0x80008320, kFinishRow = 0x80008330;
constexpr Ps1Address kKinds40 = 0x801C0080, kList40 = 0x801C0180, kKinds60 = 0x801C0400;
constexpr Ps1Address kProbe = 0x801C0600, kPrimArea = 0x801B8000;
constexpr Ps1Address kStates = 0x80132DAC, kProbeRows = 0x80132DE4, kFlagWords = 0x80132DF0;
constexpr Ps1Address kOpening = 0x80132EBC, kHigh = 0x80132EC4, kLow = 0x80132ECC, kCandidates = 0x80132EDC;
constexpr Ps1Address kLimbStates = 0x8013917C, kMarks = 0x80139738;
constexpr u32 kClipFrames = 12;  // longer than a dropped limb's 8-frame fall
constexpr i32 kFloor = -1;
// Params from byte 8: hit points 10 (life 1280), knock-back 50, hit-volume values 10-14.
const std::vector<u8> kParams = {10, 50, 0x21, 0x22, 0x23, 0x24, 0x25};
constexpr u32 kLimbJoints[4] = {5, 10, 6, 11};

i32 foe_kind(Ps1Address r) {
  if (ps1_r8(r + 8) == 0)
    Stg_foe_init_combat_actor(r);
  else
    Stg_foe_step_combat_actor(r);
  ps1_w32(r + 0x458, 0);  // the kind's frame clears the hit word after the foe read it
  return 0;
}
i32 limb_kind(Ps1Address r) {
  return ps1_r8(r + 8) == 0 ? Stg_init_owner_driven_part(r) : Stg_step_owner_driven_part(r);
}
i32 finish_state(Ps1Address r) {
  ps1_w16(r + 0x440, ps1_r16(r + 0x440) | 1);
  return 0;
}

class ArenaFoe : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(0x1A);
    KitMap map(12, 12, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    map.terrain_all();
    for (const Ps1Address a : {kScratchGridOriginX, kScratchGridOriginZ}) ps1_w8(a, 60);
    for (const Ps1Address a : {kScratchGridEndX, kScratchGridEndZ}) ps1_w8(a, 72);
    rows_ = std::make_unique<KitRows>();
    rows_->add(kFoeRow, &foe_kind, "arena foe kind");
    rows_->add(kLimbRow, &limb_kind, "limb kind");
    rows_->add(kIdleRow, +[](Ps1Address) -> i32 { return 0; }, "idle");
    rows_->add(kFinishRow, &finish_state, "finish at once");
    rows_->install();
    ps1_w32(kScratchKindTable40, kKinds40);
    ps1_w32(kKinds40 + 4 * kFoeKind, kList40);
    ps1_w32(kList40 + 4 * 2, kFoeRow);
    ps1_w32(kScratchKindTable60, kKinds60);
    for (u32 k = 0; k < 0x40; ++k) ps1_w32(kKinds60 + 4 * k, kIdleRow);
    ps1_w32(kKinds60 + 4 * kLimbKind, kLimbRow);
    kind_params(kFoeKind, {kParams}, kKindParamTable40);
    std::vector<KitClip> clips;
    for (u32 c = 0; c < 17; ++c) {
      KitClip clip;
      for (u32 f = 0; f < kClipFrames; ++f)
        clip.frames.push_back(KitFrame{0, 1, 0, u8(f + 1 == kClipFrames ? 0xFF : 0)});
      clip.poses = {kit_pose({{0, 0, 0}})};
      clips.push_back(clip);
    }
    kit_model_table(kStageModelEntryTableAddr,
                    {{0x40, kFoeKind, 0, kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}}, kKitAnimData + 0x8000)}});
    kit_box(kProbe, -64, 64, -64, 64, -100, 0);
    kit_words(kProbeRows, {0, kProbe, 0});
    kit_words(kFlagWords, {0x01000000, 0x02000000, 0x04000000});
    kit_words(kStates, {game_fn_addr(Stg_foe_step_idle_bob), game_fn_addr(Stg_foe_step_hop_attack),
                        game_fn_addr(Stg_foe_step_fade_reappear), game_fn_addr(Stg_foe_step_spinning_rings),
                        game_fn_addr(Stg_foe_step_spin_and_fade), game_fn_addr(Stg_foe_step_drop_to_ground),
                        game_fn_addr(Stg_foe_step_sequential_rings),
                        game_fn_addr(St1a_bob_one_cycle_then_set_flag_58)});
    kit_words(kLimbStates, {game_fn_addr(MainGate_step_foe_part_idle), game_fn_addr(Stg_step_part_drop_and_rise),
                            game_fn_addr(MainGate_step_foe_part_drop_and_return),
                            game_fn_addr(MainGate_move_and_reattach_foe_part)});
    weights({1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1});
    kit_bytes(kCandidates, std::array<u8, 5>{2, 3, 4, 5, 6}.data(), 5);
    player_at(0, kFloor, 400, 0);
    psyq_srand(1);
    seed_calls_ = psyq_rand_calls();
  }
  void TearDown() override {
    rows_.reset();
    FoeTest::TearDown();
  }

  static void weights(std::array<u8, 5> opening, std::array<u8, 5> high, std::array<u8, 5> low) {
    kit_bytes(kOpening, opening.data(), 5);
    kit_bytes(kHigh, high.data(), 5);
    kit_bytes(kLow, low.data(), 5);
  }
  // All but `left` records of the class-0x60 pool taken by idle records.
  static void fill_pool60(u32 left) {
    for (u32 s = 0; s + left < 32; ++s) {
      const Ps1Address r = func_80031518();
      ASSERT_NE(r, 0u);
      ps1_w8(r, 1);
      ps1_w8(r + 2, 0x3F);
    }
  }
  // The foe as the arena start takes it, with its joints' points laid; the
  // first frame runs its set-up.
  Ps1Address foe(i32 x = 0, i32 z = 1500) {
    const Ps1Address r = Pool_take_class40_actor();
    EXPECT_NE(r, 0u);
    auto& o = ps1_rec<ObjectHeader>(r);
    o.flags = 1;
    o.kind = kFoeKind;
    o.slot = 2;
    o.spawn[3] = 1;
    o.enable |= 0x20;
    put(r, x, kFloor - 96, z);
    for (u32 j = 1; j < 16; ++j) joint(r, j, x + 10 * static_cast<i32>(j), -300 - static_cast<i32>(j), z);
    kit_object_frame();
    return r;
  }
  static void joint(Ps1Address r, u32 j, i32 x, i32 y, i32 z) {
    ps1_store<i16>(r + 0x180 + 8 * j, c_s16(x));
    ps1_store<i16>(r + 0x182 + 8 * j, c_s16(y));
    ps1_store<i16>(r + 0x184 + 8 * j, c_s16(z));
  }
  static Ps1Address limb(Ps1Address r, u32 i) { return ps1_r32(r + 0x498 + 4 * i); }
  static void enter(Ps1Address r, u8 state) {
    ps1_w8(r + 9, state);
    ps1_w16(r + 0x0A, 0);
  }
  static i32 hs(Ps1Address a) { return ps1_load<i16>(a); }
  static u16 behaviour(Ps1Address r) { return ps1_r16(r + 0x440); }
  // A frame with a fresh sprite queue and primitive area.
  static void frame() {
    ps1_w32(kEffectSpriteCountAddr, 0);
    scratch<u32>(kScratchPrimNext) = kPrimArea;
    kit_object_frame();
  }
  // The effects made so far gone, as their own frames would end them.
  static void free_effects() {
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
      if (ps1_r8(e) & 1) func_80031988(e);
    }
    Pool_flush_pending_frees();
  }
  // Frames until the foe's step is `step` (at most `limit`); -1 if never.
  static int frames_until_step(Ps1Address r, u8 step, int limit = 400) {
    for (int f = 1; f <= limit; ++f) {
      frame();
      if (ps1_r8(r + 0x0A) == step) return f;
    }
    return -1;
  }
  static int frames_until_finished_state(Ps1Address r, u8 state, int limit = 400) {
    for (int f = 1; f <= limit; ++f) {
      frame();
      if (ps1_r8(r + 9) != state) return f;
    }
    return -1;
  }
  i32 rand_ahead(u32 k = 0) const {
    u32 x = 1;
    for (u32 i = 0; i <= psyq_rand_calls() - seed_calls_ + k; ++i) x = x * 1103515245u + 12345u;
    return static_cast<i32>((x >> 16) & 0x7FFF);
  }
  static std::vector<Ps1Address> records60(u8 kind) {
    std::vector<Ps1Address> out;
    for (u32 s = 0; s < 32; ++s) {
      const Ps1Address r = kPool60.first + kPool60.size * s;
      if ((ps1_r8(r) & 1) && ps1_r8(r + 2) == kind) out.push_back(r);
    }
    return out;
  }
  static bool has(const std::vector<i32>& ids, i32 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

  std::unique_ptr<KitRows> rows_;
  u32 seed_calls_ = 0;
};

// The set-up takes the limbs of joints 5, 10, 6 and 11 in that order and
// hands those joints to them; with the pool short, the limbs not taken leave
// their words 0 and their joints to the foe. Life is hit points << 7 with its
// marks at 9/10, 6/10, 4/10 and 1/10, and the first frame has run.
TEST_F(ArenaFoe, TheSetUpTakesTheLimbsThePoolHasRoomFor) {
  for (const u32 room : {32u, 2u, 0u}) {
    SCOPED_TRACE(room);
    SetUp();
    ps1_w32(kPool40.first + 0x4A0, 0xDEADBEEF);  // what an earlier record left in the limb words
    fill_pool60(room);
    const i32 first_draw = rand_ahead();
    const Ps1Address r = foe();
    EXPECT_EQ(r, kPool40.first);
    for (u32 i = 0; i < 4; ++i) {
      const bool taken = i < room;
      const Ps1Address l = limb(r, i);
      EXPECT_EQ(l != 0, taken) << "limb " << i;
      EXPECT_EQ(ps1_r8(r + 0xF8 + 4 * kLimbJoints[i] + 3), taken ? 0xFF : 0);
      if (!taken) continue;
      EXPECT_EQ(ps1_r8(l + 2), kLimbKind);
      EXPECT_EQ(ps1_r8(l + 0x0C), ps1_r8(r + 1));
      EXPECT_EQ(ps1_r8(l + 0x0D), kLimbJoints[i]);
      EXPECT_EQ(ps1_r8(l + 6) & 0x20, 0x20) << "kept across areas";
    }
    EXPECT_EQ(ps1_r8(r + 8), 1);
    EXPECT_EQ(hs(r + 0x6E), 1280);
    EXPECT_EQ(hs(r + 0xB0), 1280);
    const std::array<i32, 5> marks = {1152, 768, 512, 128, -1};
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ(ps1_load<i32>(kMarks + 4 * i), marks[i]);
    EXPECT_EQ(ps1_r32(r + 0x4B4), kMarks);
    EXPECT_EQ(ps1_r16(r + 0x442), first_draw) << "the frame's draw";
    EXPECT_EQ(behaviour(r) & 0x26, 0x26);
  }
}

// Limbs at their joints: the whole joint entry, the foe's visibility and its
// joint-0 colour as 24 bits, semi-transparent while the foe fades; the
// joint's matrix and a copy of the position.
TEST_F(ArenaFoe, LimbsFollowTheirJoints) {
  const Ps1Address r = foe();
  frame();  // the limbs' set-up
  for (u32 i = 0; i < 4; ++i) {
    const Ps1Address l = limb(r, i), j = r + 0x180 + 8 * kLimbJoints[i];
    EXPECT_EQ(ps1_r32(l + 0xF0), r);
    EXPECT_EQ(ps1_r16(l + 0xBC), 0x50);
    EXPECT_EQ(ps1_r32(l + 0x78), 0x8013918Cu);
    EXPECT_EQ(pos(l), (std::vector<i32>{hs(j), hs(j + 2), hs(j + 4)}));
    EXPECT_EQ(ps1_r8(l) & 2, 2);
    EXPECT_EQ(ps1_r32(l + 0xB4), 0x808080u);
    EXPECT_EQ(ps1_r16(l + 0xB2), kLimbJoints[i]);
    EXPECT_EQ(hs(l + 0xAE), hs(j + 2));
  }
  ps1_store<i16>(r + 0x240 + 32 * 10, 1234);
  joint(r, 10, 77, -88, 99);
  frame();
  EXPECT_EQ(pos(limb(r, 1)), (std::vector<i32>{77, -88, 99}));
  EXPECT_EQ(hs(limb(r, 1) + 0x8C), 1234);
  // Fading (the spin and fade's fade-out) marks the colour.
  enter(r, 4);
  ASSERT_EQ(frames_until_step(r, 2), 18);
  frame();
  const u32 c = ps1_r32(limb(r, 0) + 0xB4);
  EXPECT_EQ(c >> 24, 0x2Eu);
  EXPECT_EQ(c & 0xFFFFFF, (c & 0xFF) * 0x010101u) << "a grey";
}

// The hit pass: damage from the low 24 bits when an attacker bit is set; a
// dead player leaves the foe at 1; a killing hit turns hits off at 0; one
// life mark per hit while no voice runs; the 7/10, 5/10 and 2/10 lines speak
// once each; knock-back sums to parameter byte 9; every hit flashes.
TEST_F(ArenaFoe, HitsCostLifeSpeakAtTheMarksAndNeverKillADeadPlayersFoe) {
  struct Case {
    const char* what;
    i32 life;
    u32 hit;
    i16 player_life;
    u16 extra_flags;
    bool quiet;  // every mark and line already spoken
    i32 want_life;
    std::vector<i32> sounds;
    bool flash, hits_on;
  };
  const std::vector<Case> cases = {
      {"no attacker bits", 1280, 0x00000100, 100, 0, false, 1280, {163}, false, true},
      {"no damage", 1280, 0x08000000, 100, 0, false, 1280, {}, false, true},
      {"a hit under the first mark", 1280, 0x08000081, 100, 0, false, 1151, {481, 160}, true, true},
      {"under two marks and the 7/10 line at once", 1280, 0x08000208, 100, 0, false, 760, {481, 485, 160}, true, true},
      {"the 7/10 line alone", 1153, 0x08000102, 100, 0, false, 895, {481, 485, 160}, true, true},
      {"a line's voice running", 897, 0x08000002, 100, 0, false, 895, {160}, true, true},
      {"life equal to the hit", 50, 0x08000032, 100, 0, true, 0, {160}, true, false},
      {"the player dead", 50, 0x08000100, -1, 0, true, 1, {160}, true, true},
      {"knock-back below the threshold", 1280, 0x08000010, 100, 0x0008, false, 1264, {}, true, true},
      {"knock-back bit", 1280, 0x28000010, 100, 0x0008, false, 1264, {162}, true, true},
      {"knock-back sum at the threshold", 1280, 0x08000032, 100, 0x0008, false, 1230, {162}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const Ps1Address r = foe();
    ps1_store<i16>(kPlayerRecordAddr + 0x6E, c.player_life);
    ps1_store<i16>(r + 0x6E, c_s16(c.life));
    ps1_w16(r + 0x440, behaviour(r) | c.extra_flags | (c.quiet ? 0x3800 : 0));
    if (c.quiet) ps1_w32(r + 0x4B4, kMarks + 16);
    if (std::string(c.what) == "a line's voice running") {
      ps1_store<i16>(r + 0x4B8, 30);
      ps1_store<i16>(r + 0x4BA, 3);
    }
    kit_take_sounds();
    ps1_w32(r + 0x458, c.hit);
    St1a_foe_apply_hit_damage(r);
    EXPECT_EQ(hs(r + 0x6E), c.want_life);
    EXPECT_EQ(kit_take_sounds(), c.sounds);
    EXPECT_EQ(ps1_r16(r + 0x186 + 8 * 3) == 0x7FFF, c.flash);
    EXPECT_EQ((ps1_r8(r + 0x0F) & 2) != 0, c.flash);
    EXPECT_EQ((behaviour(r) & 4) != 0, c.hits_on);
    EXPECT_EQ(ps1_r8(r + 9), 0) << "the hit pass never changes the state";
    if (c.want_life == 760) EXPECT_EQ(ps1_r32(r + 0x4B4), kMarks + 4) << "one mark a hit";
    if (c.want_life == 0) EXPECT_EQ(hs(r + 0xB2), 0);
    if (c.player_life < 0) EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x449), 0) << "his hits stay on";
    if (c.want_life == 0) EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x449), 1);
  }
}

// After a mark's voice has ended, the next hit tests the next mark.
TEST_F(ArenaFoe, TheNextMarkWaitsForTheVoiceToEnd) {
  const Ps1Address r = foe();
  enter(r, 1);  // a hop: no hit volume over the floor to meddle
  ps1_w32(r + 0x458, 0x08000200);
  St1a_foe_apply_hit_damage(r);
  EXPECT_EQ(ps1_r32(r + 0x4B4), kMarks + 4);
  ps1_w32(r + 0x458, 0x08000001);
  St1a_foe_apply_hit_damage(r);
  EXPECT_EQ(ps1_r32(r + 0x4B4), kMarks + 4) << "the voice still runs";
  for (int f = 0; f < 62; ++f) frame();
  EXPECT_EQ(hs(r + 0x4BA), -1);
  kit_take_sounds();
  ps1_w32(r + 0x458, 0x08000001);
  St1a_foe_apply_hit_damage(r);
  EXPECT_EQ(ps1_r32(r + 0x4B4), kMarks + 8);
  EXPECT_TRUE(has(kit_take_sounds(), 481));
}

// The choice alternates the opening row with a life row (low below half
// life), takes draw mod total against the running sums, and leaves out a
// state already chosen three times in a row.
TEST_F(ArenaFoe, TheWeightedChoiceAndItsThriceRule) {
  struct Case {
    const char* what;
    bool opening_used;  // behaviour bit 6 before the choice
    i32 life;
    u16 draw;
    u8 last, in_a_row;
    u8 want_state, want_in_a_row;
  };
  // Opening row 10, 0, 0, 0, 5; high 0, 3, 0, 0, 0; low 0, 0, 4, 4, 0.
  const std::vector<Case> cases = {
      {"opening, draw in the first weight", false, 1280, 9, 0, 0, 2, 0},
      {"opening, draw past it", false, 1280, 10, 0, 0, 6, 0},
      {"opening, draw mod 15", false, 1280, 15 * 7 + 12, 0, 0, 6, 0},
      {"half life or more: the high row", true, 640, 2, 0, 0, 3, 0},
      {"below half: the low row", true, 639, 3, 0, 0, 4, 0},
      {"below half, later weight", true, 639, 4, 0, 0, 5, 0},
      {"second time in a row", false, 1280, 0, 2, 0, 2, 1},
      {"third time in a row", false, 1280, 0, 2, 1, 2, 2},
      {"a fourth is left out", false, 1280, 0, 2, 2, 6, 0},
      {"left out, the rest still wins", true, 1280, 100, 3, 0, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    weights({10, 0, 0, 0, 5}, {0, 3, 0, 0, 0}, {0, 0, 4, 4, 0});
    const Ps1Address r = foe();
    ps1_w16(r + 0x440, c.opening_used ? behaviour(r) | 0x40 : behaviour(r) & ~0x40);
    ps1_store<i16>(r + 0x6E, c_s16(c.life));
    ps1_w16(r + 0x442, c.draw);
    ps1_w8(r + 0x4BC, c.last);
    ps1_w8(r + 0x4BD, c.in_a_row);
    ps1_w16(r + 0x0A, 0x0303);
    St1a_choose_next_state(r);
    EXPECT_EQ(ps1_r8(r + 9), c.want_state);
    EXPECT_EQ(ps1_r16(r + 0x0A), 0);
    EXPECT_EQ(ps1_r8(r + 0x4BC), c.want_state);
    EXPECT_EQ(ps1_r8(r + 0x4BD), c.want_in_a_row);
    EXPECT_EQ((behaviour(r) & 0x40) != 0, !c.opening_used);
    if (c.want_state == 5) EXPECT_EQ(hs(r + 0x4B0), 1);
  }
}

// A row that sums to 0 once the thrice-chosen state is out stops the run
// naming the row and that state, not in the division's trap.
TEST_F(ArenaFoe, AWeightRowThatSumsToZeroIsAFatalError) {
  weights({0, 0, 0, 7, 0}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1});
  const Ps1Address r = foe();
  ps1_w16(r + 0x440, behaviour(r) & ~0x40);
  ps1_w8(r + 0x4BC, 5);
  ps1_w8(r + 0x4BD, 2);
  EXPECT_DEATH(St1a_choose_next_state(r), "weights at 0x80132EBC total 0 with state 5 left out");
  ps1_w8(r + 0x4BD, 1);
  St1a_choose_next_state(r);
  EXPECT_EQ(ps1_r8(r + 9), 5);
}

// What follows a finished state: 1 goes to 2, 5 repeats until its count runs
// out, the others choose, a spent life leads to the defeat, anything above 7
// to 0.
TEST_F(ArenaFoe, AFinishedStateLeadsToTheNext) {
  struct Case {
    u8 state;
    i32 life, repeat;
    u8 want;
    i32 want_repeat;
  };
  // Only candidate 4 has weight.
  const std::vector<Case> cases = {{0, 100, 0, 4, 0},  {1, 100, 0, 2, 0},  {1, 0, 0, 2, 0},   {2, 100, 0, 4, 0},
                                   {3, 0, 0, 7, 0},    {4, 0, 0, 7, 0},    {5, 100, 2, 5, 1}, {5, 100, 1, 4, 0},
                                   {5, 0, 2, 7, 2},    {6, 0, 0, 7, 0},    {6, 100, 0, 4, 0}, {9, 100, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "state " << int(c.state) << " life " << c.life << " repeat " << c.repeat);
    SetUp();
    weights({0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 1, 0, 0});
    const Ps1Address r = foe();
    for (u32 s = 0; s < 10; ++s) ps1_w32(kStates + 4 * s, kFinishRow);
    enter(r, c.state);
    ps1_w8(r + 0x0A, 3);
    ps1_store<i16>(r + 0x6E, c_s16(c.life));
    ps1_store<i16>(r + 0x4B0, c_s16(c.repeat));
    Stg_foe_step_combat_actor(r);
    EXPECT_EQ(ps1_r8(r + 9), c.want);
    EXPECT_EQ(ps1_r16(r + 0x0A), 0);
    EXPECT_EQ(behaviour(r) & 1, 0);
    EXPECT_EQ(hs(r + 0x4B0), c.want_repeat);
  }
}

// The idle bob floats the foe toward its hover height over the floor for 64
// frames under a screen tint, then the frame's own draw picks the next state.
TEST_F(ArenaFoe, TheIdleBobFloatsOneCycleThenTheDrawChooses) {
  const Ps1Address r = foe(0, 1500);
  put(r, 0, -400, 1500);
  const std::vector<Ps1Address> tints = records60(kTintKind);
  ASSERT_EQ(tints.size(), 1u);
  EXPECT_EQ(ps1_r8(tints[0] + 3), 0xFD);
  EXPECT_EQ(ps1_r8(tints[0] + 0x0B), 60);
  EXPECT_EQ(hs(tints[0] + 0x14 + 6), 0x0500);
  EXPECT_EQ(hs(tints[0] + 0x2C), 200);
  int frames = 1;
  while (ps1_r8(r + 9) == 0 && frames < 100) {
    if (frames == 63) {
      const i32 draw = rand_ahead();
      frame();
      ++frames;
      EXPECT_EQ(ps1_r8(r + 9), 2 + ps1_r16(r + 0x442) % 5) << "equal weights: draw mod 5";
      EXPECT_EQ(ps1_r16(r + 0x442), draw);
      break;
    }
    frame();
    ++frames;
  }
  EXPECT_EQ(frames, 64) << "one 64-frame bob, the set-up frame its first";
  EXPECT_NEAR(hs(r + 0x16), kFloor - 96, 20) << "floated down toward 96 over the floor";
}

// The hop: clip 13 to its end, a settle, then a dash at the player that ends
// at a wall (the map move's blocked bits) or after 120 frames.
TEST_F(ArenaFoe, TheHopDashesUntilAWallOrForAHundredAndTwentyFrames) {
  for (const bool wall : {false, true}) {
    SCOPED_TRACE(wall);
    SetUp();
    if (wall) {  // a block over x, z 0-511
      KitMap map(12, 12, kKitAreaCells, kStageTileArray, kKitAreaTileData);
      map.tile(1, 0, 0, 0, {{0, 512, 0, 512, {{-3000, 0, 0x02, 0x0003}}}});
      map.cell(4, 4, 1);
    }
    for (const Ps1Address a : {kScratchGridOriginX, kScratchGridOriginZ}) ps1_w8(a, 60);
    for (const Ps1Address a : {kScratchGridEndX, kScratchGridEndZ}) ps1_w8(a, 72);
    player_at(0, kFloor, -1500, 0);
    const Ps1Address r = foe(256, 1500);
    enter(r, 1);
    kit_take_sounds();
    EXPECT_EQ(frames_until_step(r, 2), 1 + kClipFrames);
    EXPECT_EQ(ps1_r8(r + 0x493), 1);
    EXPECT_EQ(frames_until_step(r, 3), 17);
    EXPECT_EQ(behaviour(r) & 0x400, 0x400) << "the hit volume behind";
    const int dash = frames_until_step(r, 4, 200);
    const std::vector<i32> sounds = kit_take_sounds();
    EXPECT_EQ(std::vector<i32>(sounds.begin(), sounds.end()), (std::vector<i32>{467, 468}));
    if (wall) {
      EXPECT_LT(dash, 120);
      EXPECT_EQ(hs(r + 0x18), 512 + 64) << "stopped at the wall, its probe box against it";
    } else {
      EXPECT_EQ(dash, 120);
    }
    EXPECT_EQ(frames_until_finished_state(r, 1), 17);
    EXPECT_EQ(behaviour(r) & 0x400, 0);
    EXPECT_EQ(ps1_r8(r + 9), 2) << "the hop leads to the fade";
  }
}

// The fade: sixteen frames spinning out, sixteen hidden, then back 768 units
// from the arena's centre on the side it left, facing the player.
TEST_F(ArenaFoe, TheFadeReappearsOnTheSideItLeft) {
  weights({0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 1, 0, 0, 0});  // then state 3
  player_at(300, kFloor, 1024, 0);
  const Ps1Address r = foe(-400, 1024);
  enter(r, 2);
  kit_take_sounds();
  EXPECT_EQ(frames_until_step(r, 2), 18);
  EXPECT_EQ(ps1_r8(r) & 2, 0);
  EXPECT_EQ(behaviour(r) & 2, 0) << "no hit volume";
  EXPECT_EQ(frames_until_step(r, 3), 16);
  EXPECT_EQ(ps1_r8(r) & 2, 2);
  EXPECT_NEAR(hs(r + 0x14), -768, 2);
  EXPECT_NEAR(hs(r + 0x18), 1024, 2);
  EXPECT_NEAR(hs(r + 0x56) & 0xFFF, Bearing_between_svec(r + 0x14, kPlayerRecordAddr + 0x14) & 0xFFF, 1);
  EXPECT_EQ(kit_take_sounds(), (std::vector<i32>{476, 523}));
  EXPECT_EQ(frames_until_finished_state(r, 2), 16) << "the reappearing frame its first";
  EXPECT_EQ(behaviour(r) & 2, 2) << "the hit volume back on";
}

// The drop leaps at the player when he stands inside the inner octagon, else
// at the point 256 short of him on the line from the centre; landing makes a
// burst with its two sounds when an effect slot is free.
TEST_F(ArenaFoe, TheDropLeapsAtItsTargetAndLandsWithABurst) {
  struct Case {
    i32 player_x;  // 1400 stands outside the inner octagon
    i32 foe_x;
    bool full;
    std::vector<i32> target;
  };
  for (const Case& c : {Case{600, -600, false, {600, kFloor, 1024}}, Case{1400, 0, false, {1144, kFloor, 1024}},
                        Case{1400, 0, true, {1144, kFloor, 1024}}}) {
    SCOPED_TRACE(::testing::Message() << c.player_x << c.full);
    SetUp();
    player_at(c.player_x, kFloor, 1024, 0);
    const Ps1Address r = foe(c.foe_x, 1024);
    enter(r, 5);
    ps1_store<i16>(r + 0x4B0, 1);  // as the choice leaves it
    frame();
    EXPECT_NEAR(hs(r + 0x478), c.target[0], 8);
    EXPECT_NEAR(hs(r + 0x47C), c.target[2], 2);
    EXPECT_NEAR(hs(r + 0x4C), (c.target[0] - c.foe_x) / 32, 1);
    if (c.full) {
      while (func_80031618() != 0) {
      }
    }
    kit_take_sounds();
    const int leap = frames_until_step(r, 2, 100);
    EXPECT_GT(leap, 0);
    EXPECT_EQ(hs(r + 0x16), kFloor);
    EXPECT_NEAR(hs(r + 0x14), c.target[0], 64) << "came down at its target";
    const std::vector<i32> sounds = kit_take_sounds();
    EXPECT_EQ(has(sounds, 480) && has(sounds, 470), !c.full);
    if (!c.full) {
      // The landing's dust (flags 5: a placed model) is drawn on the ground
      // within 256 of the foe.
      for (int f = 0; f < 4; ++f) frame();
      u32 seen = 0;
      for (u32 i = 0; i < kEffectSlots; ++i) {
        const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
        if (!(ps1_r8(e) & 1) || ps1_r8(e + 2) != 0x1D || ps1_r8(e + 3) != 0x41) continue;
        ASSERT_EQ(ps1_r8(e) & 0x1C, 4);
        const auto& drawn = ps1_rec<PlacedModelRecord>(e + 0x14);
        EXPECT_LE(std::abs(drawn.pos[0] - hs(r + 0x14)), 256);
        EXPECT_EQ(drawn.pos[1], kFloor);
        EXPECT_LE(std::abs(drawn.pos[2] - hs(r + 0x18)), 256);
        ++seen;
      }
      EXPECT_GT(seen, 0u);
    }
    EXPECT_GT(frames_until_finished_state(r, 5), 10);
  }
}

// The spin and fade sends the limbs up, drops them on its word, waits until
// they are back at their joints; a missing limb is not waited for, and
// without any the foe goes on at once.
TEST_F(ArenaFoe, LimbsJumpDropAndRiseBackWithTheSpinAndFade) {
  for (const u32 room : {32u, 1u, 0u}) {
    SCOPED_TRACE(room);
    SetUp();
    fill_pool60(room);
    const Ps1Address r = foe(0, 1024);
    frame();
    const std::vector<i32> before = room ? pos(limb(r, 0)) : std::vector<i32>{};
    enter(r, 4);
    ASSERT_EQ(frames_until_step(r, 3), 1 + 17 + 17);
    ASSERT_EQ(frames_until_step(r, 4), 65);  // the jump-up frame
    for (u32 i = 0; i < room && i < 4; ++i) {
      EXPECT_EQ(ps1_r8(limb(r, i) + 9), 1);
      EXPECT_EQ(hs(limb(r, i) + 0x16), hs(r + 0x180 + 8 * kLimbJoints[i] + 2) - 1024);
      EXPECT_EQ(ps1_r8(limb(r, i)) & 2, 0) << "hidden until the drop";
    }
    EXPECT_EQ(frames_until_step(r, 5), 16);
    kit_take_sounds();
    int back = 0;
    while (ps1_r8(r + 0x0A) == 5 && back < 200) {
      free_effects();  // the dust of the fall would fill the pool before the landing
      frame();
      ++back;
    }
    if (room == 0) {
      EXPECT_EQ(back, 1) << "no limbs to wait for";
      continue;
    }
    const Ps1Address l = limb(r, 0);
    EXPECT_EQ(ps1_r8(l) & 2, 2);
    EXPECT_GT(back, 16 + 10);
    const std::vector<i32> sounds = kit_take_sounds();
    EXPECT_TRUE(has(sounds, 480)) << "the joint-5 limb's landing burst";
    EXPECT_TRUE(has(sounds, 488)) << "its voice as the limbs are back";
    for (int f = 0; f < 61; ++f) frame();
    EXPECT_EQ(pos(l), before) << "risen back to its joint";
    EXPECT_EQ(ps1_r8(l + 9), 0);
    EXPECT_EQ(ps1_r16(l + 0xBC) & 0x50, 0x50) << "following its joint again";
  }
}

// The sequential rings throw limbs 5 and 6, wait for both to arrive, throw 10
// and 11, wait for all four, call them back; ring objects ride the thrown
// pairs. With limbs missing the waits count only those that exist.
TEST_F(ArenaFoe, LimbsFlyAtThePlayerAndComeBackWithTheSequentialRings) {
  struct Case {
    u32 room;
    u8 first, all;  // arrivals waited for
    u32 rings;
  };
  for (const Case& c : {Case{32, 2, 4, 2}, Case{3, 2, 3, 0}, Case{2, 1, 2, 0}, Case{0, 0, 0, 0}}) {
    SCOPED_TRACE(c.room);
    SetUp();
    fill_pool60(c.room);
    player_at(0, kFloor, 300, 0);
    const Ps1Address r = foe(0, 1024);
    frame();
    enter(r, 6);
    ASSERT_GT(frames_until_step(r, 4), 0);
    EXPECT_EQ((behaviour(r) & 0x80) != 0, c.rings > 0) << "ring 0 rides the first pair";
    ASSERT_GT(frames_until_step(r, 5, 100), 0);
    EXPECT_EQ(ps1_r8(r + 0x0C), c.first);
    ASSERT_GT(frames_until_step(r, 7, 200), 0);
    ASSERT_GT(frames_until_step(r, 8, 100), 0);
    EXPECT_EQ(ps1_r8(r + 0x0C), c.all);
    EXPECT_EQ(records60(kRingKind).size(), c.rings);
    for (const Ps1Address ring : records60(kRingKind)) EXPECT_EQ(ps1_r8(ring + 0x0E), 1) << "let go";
    for (u32 i = 0; i < 4; ++i)
      if (limb(r, i)) EXPECT_EQ(ps1_r8(limb(r, i) + 9), 3) << "flying back";
    EXPECT_EQ(frames_until_finished_state(r, 6, 20), 8);
    for (int f = 0; f < 6; ++f) frame();
    for (u32 i = 0; i < 4; ++i) {
      const Ps1Address l = limb(r, i);
      if (l == 0) continue;
      EXPECT_EQ(ps1_r8(l + 9), 0) << i;
      EXPECT_EQ(ps1_r8(l) & 2, 2);
      EXPECT_EQ(pos(l), (std::vector<i32>{hs(r + 0x180 + 8 * kLimbJoints[i]), hs(r + 0x182 + 8 * kLimbJoints[i]),
                                          hs(r + 0x184 + 8 * kLimbJoints[i])}));
    }
  }
}

// The spinning rings draw their bands round the joint-6 limb, take both
// rings, drop the limbs and wait for them to come back; without that limb
// there is no band and no ring, and the foe still goes on.
TEST_F(ArenaFoe, TheSpinningRingsDropTheLimbsAndWaitForThem) {
  for (const u32 room : {32u, 2u, 0u}) {
    SCOPED_TRACE(room);
    SetUp();
    fill_pool60(room);
    kit_words(0x80132DFC, {0x00400000, 0x00000100});  // band row 0: start age 0, radius 64, angle 0, height 256
    const Ps1Address r = foe(0, 1024);
    frame();
    enter(r, 3);
    frame();
    u32 sprites = 0;
    int f = 0;
    while (ps1_r8(r + 0x0A) == 1 && f++ < 20) {
      frame();
      sprites += static_cast<u32>(kit_queued_sprites().size());
    }
    ASSERT_EQ(ps1_r8(r + 0x0A), 2);
    EXPECT_EQ(sprites > 0, room > 2) << "bands round the joint-6 limb";
    EXPECT_EQ(records60(kRingKind).size(), room > 2 ? 2u : 0u);
    for (u32 i = 0; i < 4; ++i)
      if (limb(r, i)) EXPECT_EQ(ps1_r8(limb(r, i) + 9), 2) << "dropped";
    ASSERT_GT(frames_until_step(r, 3), 0);
    const int back = frames_until_step(r, 4, 40);
    EXPECT_EQ(back > 1, room > 0) << "waits only for limbs that exist";
    EXPECT_EQ(frames_until_finished_state(r, 3), 17);
  }
}

// The defeat: one bob under the reversed tint, then the rings are let go,
// the foe and its limbs freed and story flag 88 set.
TEST_F(ArenaFoe, TheDefeatFreesTheFoeAndItsLimbsAndSetsFlag88) {
  for (const u32 room : {32u, 1u}) {
    SCOPED_TRACE(room);
    SetUp();
    fill_pool60(room);
    const Ps1Address r = foe(0, 1024);
    frame();
    const std::vector<Ps1Address> limbs = records60(kLimbKind);
    ps1_store<i16>(r + 0x6E, 0);
    enter(r, 7);
    frame();
    const std::vector<Ps1Address> tints = records60(kTintKind);
    ASSERT_EQ(tints.size(), room > 1 ? 2u : 0u) << "the idle bob's and the defeat's, when the pool has room";
    if (!tints.empty()) EXPECT_EQ(hs(tints.back() + 0x14), 200) << "from light";
    EXPECT_EQ(ps1_r8(0x80098788), 16) << "the mix fade requested";
    for (int f = 0; f < 62; ++f) frame();
    EXPECT_EQ(Sce_flag_test(88), 0);
    EXPECT_EQ(ps1_r8(r) & 1, 1);
    frame();
    EXPECT_EQ(Sce_flag_test(88), 1);
    EXPECT_EQ(ps1_r8(r) & 1, 0) << "freed";
    for (const Ps1Address l : limbs) EXPECT_EQ(ps1_r8(l) & 1, 0);
    EXPECT_EQ(records60(kLimbKind).size(), 0u);
  }
}

}  // namespace
