// Frame walkers through the kind tables, distances to the players, and the
// draw pass, over records laid out at their pool slots.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/kernel/clock.h"
#include "game/core/frame_loop.h"
#include "game/render/render.h"
#include "tests/game/kit/actor_kit.h"

namespace {

KitCallLog g_log;
bool g_print = false;

std::string id_of(Ps1Address r) {
  char b[8];
  std::snprintf(b, sizeof b, "%02X", ps1_r8(r + 1));
  return b;
}
void step_main(Ps1Address r) { g_log.add("main:" + id_of(r)); }
void step_stage(Ps1Address r) { g_log.add("stage:" + id_of(r)); }
void step_list_a(Ps1Address r) { g_log.add("a:" + id_of(r)); }
void step_list_b(Ps1Address r) { g_log.add("b:" + id_of(r)); }

// Test routine addresses: main-executable rows and stage-overlay rows.
constexpr u32 kMain = 0x8003FF00, kStage = 0x80104000, kListA = 0x80104010, kListB = 0x80104020;
// Stage data as an overlay lays it out.
constexpr Ps1Address kStageFlat = 0x80150000, kStageLists = 0x80150400, kListsAt = 0x80150800;

class Walkers : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Pool_reset_actor_pools(1);
    rows_.add(kMain, step_main, "step_main");
    rows_.add(kStage, step_stage, "step_stage");
    rows_.add(kListA, step_list_a, "step_list_a");
    rows_.add(kListB, step_list_b, "step_list_b");
    install_more();
    rows_.install();
    g_log = {};
    g_print = false;
    // Main tables: every shot kind (0x80 and up) of class 0x10 and 0x60, and
    // every main effect kind, name step_main.
    for (u32 k = 0x80; k < 0x100; ++k) {
      ps1_w32(kMainKindTableAddr + 4 * k, kMain);
      ps1_w32(kMainEffectKindTableAddr + 4 * k, kMain);
    }
    // Stage tables: flat ones for 0x60, effects, 0xC0 and 0xE0 (kinds 0-31),
    // two-level ones for 0x20 and 0x40: kind k lists (a, b).
    for (u32 k = 0; k < 32; ++k) ps1_w32(kStageFlat + 4 * k, kStage);
    for (Ps1Address w : {kScratchKindTable60, kScratchKindTableEffects, kScratchKindTableC0, kScratchKindTableE0})
      ps1_w32(w, kStageFlat);
    kit_words(kListsAt, {kListA, kListB});
    for (u32 k = 0; k < 16; ++k) ps1_w32(kStageLists + 4 * k, kListsAt);
    ps1_w32(kScratchKindTable20, kStageLists);
    ps1_w32(kScratchKindTable40, kStageLists);
  }
  virtual void install_more() {}
  KitRows rows_;
};

TEST_F(Walkers, EachPoolStepsLiveEnabledRecordsThroughItsTable) {
  kit_place(kPoolC0, 0, 1, 3);
  kit_place(kPoolC0, 15, 1, 0, 2);  // step bit off
  ps1_w8(kit_place(kPool40, 1, 1, 7) + 4, 1);  // slot byte: list entry 1
  kit_place(kPool40, 3, 3, 2);
  kit_place(kPool20, 0, 2, 1);  // not live
  ps1_w8(kit_place(kPool20, 15, 0x1D, 0) + 4, 1);  // slot byte: list entry 1
  kit_place(kPool60, 0, 1, 0x85);
  kit_place(kPool60, 31, 1, 0x05);
  kit_place(kEffectBank0, 4, 1, 0x90);
  kit_place(kEffectBank1, 0, 1, 0x10);
  kit_place(kPoolE0, 31, 1, 9);
  kit_place(kPool10, 2, 1, 0x81);
  struct Step {
    void (*walk)();
    const char* want;
  };
  for (const Step& s : {Step{Actor_step_pool_C0, "stage:C0"}, Step{Actor_step_pool_40, "b:41 a:43"},
                        Step{Actor_step_pool_20, "b:2F"}, Step{Actor_step_pool_60, "main:60 stage:7F"},
                        Step{Effect_step_stage_pool, "stage:A0"}, Step{Actor_step_pool_E0, "stage:FF"},
                        Step{Actor_step_pool_10, "main:12"}, Step{Effect_step_main_pool, "main:84"}}) {
    g_log = {};
    s.walk();
    EXPECT_EQ(g_log.joined(), s.want);
  }
}

// The routine names come from the tables' own entries, not from the kind alone.
TEST_F(Walkers, KindEntriesAreReadAtTheirTableSlots) {
  ps1_w32(kMainKindTableAddr + 4 * 0x85, kStage);  // entry 0x80089A34
  ps1_w32(kStageFlat + 4 * 5, kListA);
  ps1_w32(kListsAt + 4 * 1, kMain);
  EXPECT_EQ(kMainKindTableAddr + 4 * 0x85, 0x80089A34u);
  kit_place(kPool60, 0, 1, 0x85);
  kit_place(kPool60, 1, 1, 0x05);
  ps1_w8(kit_place(kPool20, 2, 1, 4) + 4, 1);  // slot byte: list entry 1
  Actor_step_pool_60();
  Actor_step_pool_20();
  EXPECT_EQ(g_log.joined(), "stage:60 a:61 main:22");
}

// A frame walk while routines take and free records of the same pool.
Ps1Address g_taken;
void spawner(Ps1Address r) {
  g_log.add("run:" + id_of(r));
  auto& h = ps1_rec<ObjectHeader>(r);
  if (h.state == 1) {  // take the first free slot, make it live with kind 1
    g_taken = Pool_take_class20_actor();
    if (g_taken) {
      ps1_w8(g_taken, 1);
      ps1_w8(g_taken + 2, 1);
    }
    h.state = 0;
  } else if (h.state == 2) {
    func_80031824(r);
  }
}

class WalkersSpawning : public Walkers {
  void install_more() override { rows_.add(0x80104030, spawner, "spawner"); }
};

TEST_F(WalkersSpawning, RecordsTakenAfterTheCursorRunInTheSamePass) {
  ps1_w32(kListsAt, 0x80104030);  // kind k, slot 0: the spawner
  ps1_w32(kListsAt + 4, 0x80104030);
  // Slots 0-8 taken; slot 3 spawns into slot 9 (after the cursor).
  for (u32 s = 0; s < 9; ++s) kit_place(kPool20, s, s == 3 ? 1 : 0x80);
  ps1_w8(kPool20.first + 3 * 960 + 9, 1);
  Actor_step_pool_20();
  EXPECT_EQ(g_taken, kPool20.first + 9 * 960);
  EXPECT_EQ(g_log.joined(), "run:23 run:29");
  Pool_flush_pending_frees();

  // Next frame: slot 3 frees itself and slot 9 spawns; the freed slot 3
  // is still pending, so the spawn lands in slot 10, after the cursor.
  g_log = {};
  ps1_w8(kPool20.first + 3 * 960 + 9, 2);
  ps1_w8(kPool20.first + 9 * 960 + 9, 1);
  Actor_step_pool_20();
  EXPECT_EQ(g_log.joined(), "run:23 run:29 run:2A");
  Pool_flush_pending_frees();

  // Frame 3: slot 10 spawns into the freed slot 3, before the cursor: it runs first next frame.
  g_log = {};
  ps1_w8(kPool20.first + 10 * 960 + 9, 1);
  Actor_step_pool_20();
  EXPECT_EQ(g_taken, kPool20.first + 3 * 960);
  EXPECT_EQ(g_log.joined(), "run:29 run:2A");
  Pool_flush_pending_frees();
  g_log = {};
  Actor_step_pool_20();
  EXPECT_EQ(g_log.joined(), "run:23 run:29 run:2A");
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0xFFE00000u);
}

// Moves the walk back to slot 0 on its first call only.
bool g_rewound = false;
void rewind_once(Ps1Address r) {
  g_log.add("back:" + id_of(r));
  if (g_rewound) return;
  g_rewound = true;
  ps1_w32(kPool60.cursor, kPool60.first - kPool60.size);
}

class WalkersRewinding : public Walkers {
  void install_more() override { rows_.add(0x80104060, rewind_once, "rewind_once"); }
};

TEST_F(WalkersRewinding, AKindRoutineMayMoveTheCursorBack) {
  g_rewound = false;
  ps1_w32(kStageFlat + 4 * 3, 0x80104060);
  kit_place(kPool60, 0, 1, 0);
  kit_place(kPool60, 30, 1, 3);  // more visits than the pool has records
  Actor_step_pool_60();
  EXPECT_EQ(g_log.joined(), "stage:60 back:7E stage:60 back:7E");
}

void rewinder(Ps1Address) { ps1_w32(kPool60.cursor, kPool60.first - 268); }
void off_record(Ps1Address) { ps1_w32(kPoolE0.cursor, kPoolE0.first + 2); }

class WalkersDeath : public Walkers {
  void install_more() override {
    rows_.add(0x80104040, rewinder, "rewinder");
    rows_.add(0x80104050, off_record, "off_record");
  }
};

TEST_F(WalkersDeath, CursorsOffThePoolAndMissingTablesAreFatal) {
  kit_place(kPool60, 0, 1, 1);
  ps1_w32(kStageFlat + 4, 0x80104040);
  EXPECT_DEATH(Actor_step_pool_60(), "pool walker of class 0x60: cursor 0x8009CF88 is not one of its 32 records");
  ps1_w32(kStageFlat + 4 * 2, 0x80104050);
  kit_place(kPoolE0, 0, 1, 2);
  EXPECT_DEATH(Actor_step_pool_E0(), "pool walker of class 0xE0: cursor 0x800BF16A");
  ps1_w32(kScratchKindTableC0, 0);
  kit_place(kPoolC0, 4, 1, 0);
  EXPECT_DEATH(Actor_step_pool_C0(), "class 0xC0 kinds: the stage kind table word 0x1F800068 is 0");
  ps1_w32(kStageLists + 4 * 6, 0);
  kit_place(kPool40, 0, 1, 6);
  EXPECT_DEATH(Actor_step_pool_40(), "class 0x40 kinds: entry 6 of the table at 0x80150400 is 0");
  kit_place(kPool10, 0, 1, 0x10);
  EXPECT_DEATH(Actor_step_pool_10(), "main kind table: entry 16 of the table at 0x80089820 is 0");
}

TEST_F(Walkers, DistancesToBothPlayersForEveryActorRecord) {
  ps1_w16(kPlayerRecordAddr + 0x14, c_u16(-16500));
  ps1_w16(kPlayerRecord1Addr + 0x14, 1000);
  ps1_w16(kPlayerRecord1Addr + 0x18, 1000);
  struct Case {
    const ObjectPool* pool;
    u32 slot;
    i16 x, z;
    u32 d0, d1;
  };
  const Case cases[] = {
      {&kPool20, 0, 16500, 0, 0xFFFFFFFFu, 241250000},   // 33,000 from player 0: far
      {&kPool20, 15, -16400, 0, 10000, 303760000},       // 100 apart
      {&kPool40, 3, -16399, 0, 10000, 303760000},        // 101: the low bit drops
      {&kPool60, 31, 1000, -2000, 310250000, 9000000},   // 3,000 in z from player 1
      {&kPool60, 5, 1003, 1004, 307328020, 20},          // (3, 4) -> (1, 2) -> 4 x 5
      {&kPool40, 0, 16268, 0, 0x40000000u, 234111824},   // 32,768: the last distance kept
  };
  for (const Case& c : cases) {
    const Ps1Address r = c.pool->first + c.slot * c.pool->size;
    ps1_w16(r + 0x14, c_u16(c.x));
    ps1_w16(r + 0x18, c_u16(c.z));
  }
  Actor_pools_update_distances();
  for (const Case& c : cases) {
    const auto& r = ps1_rec<ObjectRecord>(c.pool->first + c.slot * c.pool->size);
    EXPECT_EQ(r.dist_player0, c.d0) << c.x;
    EXPECT_EQ(r.dist_player1, c.d1) << c.x;
  }
  // Untaken records get theirs too.
  EXPECT_EQ(ps1_rec<ObjectRecord>(kPool60.first + 268).dist_player0, 272250000u);
  EXPECT_EQ(ps1_rec<ObjectRecord>(kPool60.first + 268).dist_player1, 2000000u);
}

void draw_rec(Ps1Address part, i32 flags) {
  char b[48];
  std::snprintf(b, sizeof b, "draw:%08X:%d", part, flags);
  g_log.add(b);
  if (g_print) std::fprintf(stderr, "%s\n", b);
}

class WalkersDrawing : public Walkers {
  void install_more() override { rows_.add(0x80104060, draw_rec, "draw_rec"); }

 protected:
  void SetUp() override {
    Walkers::SetUp();
    for (u32 m = 0; m < 8; ++m) ps1_w32(kDrawRoutineTableAddr + 4 * m, 0x80104060);
  }
};

TEST_F(WalkersDrawing, DrawnAndSteppedAreSeparateBits) {
  const Ps1Address drawn = kit_place(kPool60, 0, 0x03, 1, 0x02);
  const Ps1Address stepped = kit_place(kPool60, 1, 0x01, 1, 0x03);
  const Ps1Address method = kit_place(kPool10, 15, 0x9A, 0x80, 0x02);  // method 6, flags taken as signed
  kit_place(kEffectBank1, 31, 0x06, 0x90, 0x03);
  kit_place(kPoolE0, 0, 0x0A, 1, 0x02);
  ps1_w8(kEffectBank0.first + 6, 2);  // untaken slots are drawn alike
  ps1_w8(kEffectBank0.first, 2);
  Actor_step_pool_60();
  EXPECT_EQ(g_log.joined(), "stage:61");
  g_log = {};
  Actor_draw_pools_10C();
  Actor_draw_pool_48();
  Actor_draw_pool_50();
  char want[160];
  std::snprintf(want, sizeof want, "draw:%08X:-102 draw:%08X:3 draw:%08X:2 draw:%08X:6 draw:%08X:10", method + 0x88,
                drawn + 0x88, kEffectBank0.first + 0x14, kEffectBank1.first + 31 * 72 + 0x14, kPoolE0.first + 0x14);
  EXPECT_EQ(g_log.joined(), want);
  (void)stepped;
}

// The table's eighth word is the first mesh-part list of the player's draw.
TEST_F(WalkersDrawing, DrawMethodSevenIsFatalNamingTheRecord) {
  const Ps1Address rec = kit_place(kPool60, 3, 0x1E, 1, 0x02);
  char want[80];
  std::snprintf(want, sizeof want, "record 0x%08X asks for draw method 7", rec);
  EXPECT_DEATH(Actor_draw_pools_10C(), want);
}

TEST_F(WalkersDrawing, DrawPassIsSuspendedWhileAnotherScreenOwnsThePicture) {
  kit_place(kPool60, 0, 0x03, 1);
  ps1_w32(kPlayerRecordAddr, 0x0303);
  ps1_w32(kWorldDrawSuspendAddr, 1);
  ps1_w32(kDrawTimePools10CAddr, 0xAAAA);
  Actor_draw_all();
  EXPECT_EQ(g_log.joined(), "");
  EXPECT_EQ(ps1_r32(kDrawTimePools10CAddr), 0xAAAAu);
}

TEST_F(WalkersDrawing, DrawPassDrawsPlayersPoolsShadowsAndSpritesAndTimesTheSteps) {
  const Ps1Address r60 = kit_place(kPool60, 0, 0x03, 1);
  const Ps1Address prop = kit_place(kPoolE0, 0, 0x03, 1);
  ps1_w8(kScratchDisplayBuffer, 1);
  ps1_w8(kPlayerRecordAddr, 0x03);
  ps1_w8(kPlayerRecordAddr + 6, 0x03);
  ps1_w8(kPlayerRecord1Addr, 0x02);
  ps1_w8(kPlayerRecord1Addr + 6, 0x01);  // not drawn
  kit_words(kPlayerPartListsAddr + 16, {0x80170000});  // variant 0, group 4: no parts
  for (Ps1Address w : {kDrawTimePools10CAddr, kDrawTimeEffectsAddr, kDrawTimePropsAddr, kDrawTimeShadowsAddr,
                       kDrawTimeSpritesAddr})
    ps1_w32(w, 0xAAAAAAAA);
  ps1_w32(kScratchEffectMatrix, 0xAAAAAAAA);
  ps1_w32(kShadowCountAddr, 3);  // three shadows queued, at the eye: too near, none drawn
  Actor_draw_all();
  EXPECT_EQ(ps1_r32(kShadowCountAddr), 0u) << "the shadow queue is drawn and emptied";
  // The queued-sprite draw ran last: its work matrix is the identity again.
  EXPECT_EQ(ps1_r32(kScratchEffectMatrix), 4096u);
  char want[200];
  std::snprintf(want, sizeof want, "draw:%08X:3 draw:%08X:3", r60 + 0x88, prop + 0x14);
  EXPECT_EQ(g_log.joined(), want);
  // Player 0 at depth 0 under a zero view: its buffer-1 local table spliced
  // into buffer 1's main table from entry 0, and its mesh parts walked.
  EXPECT_EQ(ps1_r32(kMainOts + 0x4000) & 0xFFFFFF, (kSideOtA + 2048 + 4 * 257) & 0xFFFFFF);
  EXPECT_EQ(ps1_r32(kScratchSectionsAt), 0x80170000u);
  EXPECT_EQ(ps1_r32(kSideOtB + 2048 + 4 * 256), 0u) << "player 1 is not drawn";
  for (Ps1Address w : {kDrawTimePools10CAddr, kDrawTimeEffectsAddr, kDrawTimePropsAddr, kDrawTimeShadowsAddr,
                       kDrawTimeSpritesAddr})
    EXPECT_LT(ps1_r32(w), 4u) << std::hex << w;
  // A player record without both drawn bits is left alone.
  g_log = {};
  ps1_w8(kPlayerRecordAddr, 0x01);
  ps1_w8(kScratchDisplayBuffer, 0);
  Actor_draw_all();
  EXPECT_EQ(ps1_r32(kMainOts), 0u);
  std::snprintf(want, sizeof want, "draw:%08X:3 draw:%08X:3", r60 + 0x88, prop + 0x14);
  EXPECT_EQ(g_log.joined(), want);
}

}  // namespace

