// The zone watcher as the player walks an area: each zone's population comes
// when the player steps in, goes when the player leaves, and destroyed
// objects stay gone through their rows' story flags.
#include <string>

#include "game/stages/st09/st09.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

KitCallLog g_zone_log;

constexpr Ps1Address kWatcherRoutine = 0x80030200, kFoeRoutine = 0x80030210, kPropRoutine = 0x80030220;
constexpr Ps1Address kModeTable = 0x80175000;  // the watcher kind's three mode routines
constexpr Ps1Address kTableC0 = 0x80175100, kTable20 = 0x80175200, kList4 = 0x80175300, kTableE0 = 0x80175400;
constexpr Ps1Address kZoneTable = 0x8011E430, kBlock = 0x8011E9D0;
constexpr Ps1Address kAreas = 0x80176000, kZones = 0x80176100, kSpawnRows = 0x80176200;
constexpr u32 kFoeFlag = 0x700, kPropFlag = 0x701, kFarFlag = 0x702;

void watcher(Ps1Address rec) { stg::call({kModeTable, 0}, ps1_r8(rec + 8), rec, "watcher modes"); }
void foe(Ps1Address rec) {
  if (ps1_r8(rec + 8) != 2) return;
  g_zone_log.add("foe " + std::to_string(ps1_r8(rec + 2)) + " released");
  func_80031824(rec);
}
void prop(Ps1Address rec) {
  if (ps1_r8(rec + 8) != 2) return;
  g_zone_log.add("prop released");
  Pool_defer_classE0_free(rec);
}

void row(Ps1Address at, u8 cls, u8 kind, i16 x, i16 z, u32 flag) {
  const u8 b[8] = {1, cls, kind, 5, 0, 0, 0, 32};
  kit_bytes(at, b, 8);
  ps1_w32(at + 8, 0xAABBCCDD);
  ps1_store<i16>(at + 0x0C, x);
  ps1_store<i16>(at + 0x0E, -1);
  ps1_store<i16>(at + 0x10, z);
  ps1_w32(at + 0x14, flag);
}
void zone(Ps1Address at, i16 id, i8 cx, i8 cz, u8 w, u8 d, Ps1Address rows) {
  ps1_store<i16>(at, static_cast<i16>(0x40 + id));
  ps1_store<i16>(at + 2, id);
  const u8 b[4] = {static_cast<u8>(cx), static_cast<u8>(cz), w, d};
  kit_bytes(at + 4, b, 4);
  ps1_w32(at + 8, rows);
}

class ZoneWatch : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_zone_log = {};
    rows_.add(kWatcherRoutine, &watcher, "watcher");
    rows_.add(kFoeRoutine, &foe, "foe");
    rows_.add(kPropRoutine, &prop, "prop");
    rows_.install();
    Pool_reset_actor_pools(0);
    kit_stage(9, 0);
    kit_words(kModeTable, {game_fn_addr(&st09::Stg_watch_init), game_fn_addr(&st09::Stg_watch_update),
                           game_fn_addr(&st09::Stg_watch_spawn_list)});
    kit_stage_table(kScratchKindTableC0, kTableC0, {kWatcherRoutine});
    kit_stage_table(kScratchKindTable20, kTable20, {0, 0, 0, 0, kList4});
    kit_words(kList4, {kFoeRoutine});
    kit_stage_table(kScratchKindTableE0, kTableE0, {0, 0, kPropRoutine});
    // Stage 9, area 0: the near zone (cells 0-1) holds a foe and a prop, the
    // far zone (cells 4-5 along x) a second foe.
    ps1_w32(kZoneTable + 4 * 9, kAreas);
    ps1_w32(kAreas, kZones);
    row(kSpawnRows, 0x20, 4, 300, 300, kFoeFlag);
    row(kSpawnRows + 24, 0xE0, 2, 400, 100, kPropFlag);
    ps1_w8(kSpawnRows + 48, 0xFF);
    row(kSpawnRows + 0x80, 0x20, 4, 2300, 200, kFarFlag);
    ps1_w8(kSpawnRows + 0x80 + 24, 0xFF);
    zone(kZones, 1, 0, 0, 2, 2, kSpawnRows);
    zone(kZones + 12, 2, 4, 0, 2, 2, kSpawnRows + 0x80);
    ps1_store<i16>(kZones + 24, -1);
    watcher_ = kit_place(kPoolC0, 0, 1, 0);
    func_8001DA8C(0x610);
  }
  void player_at(i16 x, i16 z) {
    ps1_store<i16>(kPlayerRecordAddr + 0x14, x);
    ps1_store<i16>(kPlayerRecordAddr + 0x18, z);
  }
  // The live records of the watched pools as "class:x".
  std::string live() const {
    std::string out;
    for (const ObjectPool* p : {&kPool20, &kPoolE0})
      for (u32 s = 0; s < p->slots; ++s)
        if (ps1_r8(p->first + s * p->size) & 1)
          out += (out.empty() ? "" : " ") + std::to_string(p->cls) + ":" +
                 std::to_string(ps1_load<i16>(p->first + s * p->size + (p->cls == 0xE0 ? 0x38 : 0x14)));
    return out;
  }
  u8 mode() const { return ps1_r8(watcher_ + 8); }
  i8 zone_id() const { return static_cast<i8>(ps1_r8(watcher_ + 0x1C)); }
  KitRows rows_;
  Ps1Address watcher_ = 0;
};

TEST_F(ZoneWatch, ZonesFillAsThePlayerWalksInEmptyAsHeLeavesAndDestroyedFoesStayGone) {
  player_at(100, 100);
  kit_stage_frame();  // set-up, then the first update finds the near zone
  EXPECT_EQ(Sce_flag_test(0x610), 0) << "the stage's watcher flag is cleared at set-up";
  EXPECT_EQ(mode(), 2);
  EXPECT_EQ(live(), "");
  kit_stage_frame();  // spawn
  EXPECT_EQ(mode(), 1);
  EXPECT_EQ(zone_id(), 1);
  EXPECT_EQ(ps1_r8(watcher_ + 0x1D), 0x41);
  EXPECT_EQ(live(), "32:300 224:400");
  const auto& f = ps1_rec<ObjectRecord>(kPool20.first);
  EXPECT_EQ(f.angle[1], 512);
  EXPECT_EQ(ps1_r32(kPool20.first + 0x0C), 0xAABBCCDDu);
  EXPECT_EQ(ps1_load<i32>(kPool20.first + 0x3C), 300 << 16) << "previous 16.16 z";
  EXPECT_EQ(ps1_r16(kBlock + 0x10), (0x20u << 8) | 0);
  EXPECT_EQ(ps1_r16(kBlock + 0x12), (0xE0u << 8) | 1);
  EXPECT_EQ(ps1_r16(kBlock + 0x14), 0xFFFFu);

  // The foe is destroyed while its zone is current: the next update marks it.
  func_80031824(kPool20.first);
  kit_stage_frame();
  EXPECT_EQ(Sce_flag_test(kFoeFlag), 0) << "its slot returns only at the frame's end";
  kit_stage_frame();
  EXPECT_EQ(Sce_flag_test(kFoeFlag), 1);
  EXPECT_EQ(Sce_flag_test(kPropFlag), 0);

  // Into the far zone: the prop is ended through its kind routine (the foe's
  // table entry names a free slot and is only forgotten).
  player_at(2200, 300);
  kit_stage_frame();
  EXPECT_EQ(g_zone_log.joined(), "prop released");
  kit_stage_frame();
  EXPECT_EQ(zone_id(), 2);
  EXPECT_EQ(live(), "32:2300");

  // Back: the far foe goes, the near zone comes back without its foe.
  g_zone_log = {};
  player_at(10, 10);
  kit_stage_frame();
  kit_stage_frame();
  EXPECT_EQ(g_zone_log.joined(), "foe 4 released");
  EXPECT_EQ(live(), "224:400");

  // Outside every zone the population stays.
  player_at(-2000, 5000);
  for (int i = 0; i < 3; ++i) kit_stage_frame();
  EXPECT_EQ(mode(), 1);
  EXPECT_EQ(live(), "224:400");
}

// Leaving a zone ends the records the watcher spawned and leaves alone a
// record that took a freed foe's pool slot since, whatever their kinds.
struct LeaveCase {
  const char* what;
  bool retaken;  // the foe freed and its slot taken by another record
  u8 kind;       // the kind that record (or the foe itself) holds then
  const char* released;
};
class ZoneLeave : public ZoneWatch, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(ZoneLeave, EndsOnlyWhatTheWatcherSpawned) {
  const LeaveCase& c = GetParam();
  constexpr Ps1Address kList3 = 0x80175310;
  kit_stage_table(kScratchKindTable20, kTable20, {0, 0, 0, kList3, kList4});
  kit_words(kList3, {kFoeRoutine});
  player_at(100, 100);
  kit_stage_frame();
  kit_stage_frame();
  ASSERT_EQ(live(), "32:300 224:400");
  Ps1Address rec = kPool20.first;
  if (c.retaken) {
    func_80031824(kPool20.first);
    Pool_flush_pending_frees();
    rec = Pool_take_class20_actor();
    ASSERT_EQ(rec, kPool20.first);
  }
  auto& h = ps1_rec<ObjectHeader>(rec);
  h.flags = 1;
  h.kind = c.kind;
  h.mode = 1;
  player_at(2200, 300);
  kit_stage_frame();
  EXPECT_EQ(g_zone_log.joined(), c.released);
  if (c.retaken) {
    EXPECT_EQ(h.mode, 1);
    EXPECT_EQ(ps1_r32(kPool20.occupancy) & pool_bit(0), pool_bit(0));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, ZoneLeave,
    ::testing::Values(LeaveCase{"newcomer of another kind", true, 3, "prop released"},
                      LeaveCase{"newcomer of the foe's kind", true, 4, "prop released"},
                      LeaveCase{"the foe with its kind rewritten", false, 3, "foe 3 released prop released"}),
    [](const ::testing::TestParamInfo<LeaveCase>& i) { return std::to_string(i.index); });

// The scan goes on over every zone that holds the player; the second finds
// the old population already ended and only forgets it.
TEST_F(ZoneWatch, OverlappingZonesEndTheOldPopulationOnceAndTheLastBecomesCurrent) {
  // A third zone over the far one, with its own id.
  zone(kZones + 24, 3, 4, 0, 1, 1, kSpawnRows + 0x80);
  ps1_store<i16>(kZones + 36, -1);
  player_at(100, 100);
  kit_stage_frame();
  kit_stage_frame();
  player_at(2100, 100);
  kit_stage_frame();
  EXPECT_EQ(g_zone_log.joined(), "foe 4 released prop released");
  EXPECT_EQ(ps1_r32(watcher_ + 0x18), kZones + 24);
  kit_stage_frame();
  EXPECT_EQ(zone_id(), 3);
}

TEST_F(ZoneWatch, ARowWhoseFlagIsSetSpawnsNothingAndLeavingAnEmptyZoneReleasesNothing) {
  func_8001DA8C(kFoeFlag);
  func_8001DA8C(kPropFlag);
  player_at(100, 100);
  kit_stage_frame();
  kit_stage_frame();
  EXPECT_EQ(live(), "");
  EXPECT_EQ(ps1_r16(kBlock + 0x10), 0xFFFFu);
  player_at(2100, 100);
  kit_stage_frame();
  EXPECT_EQ(g_zone_log.joined(), "");
}

TEST_F(ZoneWatch, AStageOrAreaWithoutZonesIsAFatalErrorNamingIt) {
  kit_stage(9, 2);
  EXPECT_DEATH(st09::Stg_watch_init(watcher_), "has no zones for stage 9 area 2");
  kit_stage(9, -1);
  EXPECT_DEATH(st09::Stg_watch_init(watcher_), "stage 9 area -1 is out of range");
  ps1_w32(kZoneTable + 4 * 9, 0);
  kit_stage(9, 0);
  EXPECT_DEATH(st09::Stg_watch_init(watcher_), "has no areas for stage 9");
}

}  // namespace
