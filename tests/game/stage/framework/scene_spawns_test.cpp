// Scene spawn lists as a scene plays them: a stage's list spawns its people,
// the cue rows drive them frame by frame, and the release ends them through
// their own kind routines.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bind/st06.h"
#include "bind/st13.h"
#include "bind/st14.h"
#include "game/stages/st05/st05.h"
#include "game/stages/st0e/st0e.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

KitCallLog g_log;

constexpr Ps1Address kWalkerRoutine = 0x80030100;  // class-0x20 kind 4
constexpr Ps1Address kPropRoutine = 0x80030110;    // class-0x60 kind 2
constexpr Ps1Address kCueRoutine = 0x80030120;     // the scene's first cue row
constexpr Ps1Address kSkipRoutine = 0x80030130;    // stands for st05's arm-skip row

constexpr Ps1Address kTable20 = 0x80170000, kList4 = 0x80170100, kTable60 = 0x80170200;
constexpr Ps1Address kSt05Pairs = 0x80130668, kSt05Mask = 0x8012F454, kSt05Addresses = 0x80138038;
constexpr Ps1Address kLists = 0x80171000, kCueRows = 0x80172000, kCameraScript = 0x80172100;

void bytes(Ps1Address at, std::initializer_list<u8> b) { kit_bytes(at, b.begin(), b.size()); }

std::string id_of(Ps1Address rec) { return std::to_string(ps1_r8(rec + 1)); }

// A walker: set up on its first frame, walks 4 units along x a frame while
// its state is 1, and frees itself when released.
void walker(Ps1Address rec) {
  auto& h = ps1_rec<ObjectHeader>(rec);
  switch (h.mode) {
    case 0: h.mode = 1; break;
    case 1:
      if (h.state == 1) {
        ps1_store<i32>(rec + 0x1C, c_add(ps1_load<i32>(rec + 0x1C), 4 << 16));
        func_80030150(rec + 0x1C, rec + 0x14);
      }
      break;
    default:
      g_log.add("walker release " + id_of(rec));
      func_80031824(rec);
  }
}
void prop(Ps1Address rec) {
  auto& h = ps1_rec<ObjectHeader>(rec);
  if (h.mode == 0) h.mode = 1;
  if (h.mode != 2) return;
  g_log.add("prop release " + id_of(rec));
  func_800318D8(rec);
}
// The scene's first row: a stage script that sets slot 1's walker going on
// the row's second frame.
i32 cue_start_walking(Ps1Address scene) {
  if (ps1_r32(scene + 0x10) == 1) ps1_rec<ObjectHeader>(ps1_r32(scene + 0x24 + 4)).state = 1;
  return 0;
}
i32 cue_skip(Ps1Address scene) { return st05::Stg_scene_cue_arm_skip_after_fade(scene); }

struct Spawn {
  u8 slot, kind, routine_slot, cls, subtype;
  i32 parameter;
  i16 x, y, z, angle;
};
Ps1Address lay_list(Ps1Address at, std::initializer_list<Spawn> rows) {
  Ps1Address a = at;
  for (const Spawn& s : rows) {
    bytes(a, {s.slot, s.kind, s.routine_slot, s.cls, s.subtype, 0, 0, 0});
    ps1_store<i32>(a + 8, s.parameter);
    for (u32 i = 0; i < 4; ++i) ps1_store<i16>(a + 12 + 2 * i, (&s.x)[i]);
    a += 20;
  }
  return at;
}

class SceneSpawns : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_log = {};
    rows_.add(kWalkerRoutine, &walker, "walker");
    rows_.add(kPropRoutine, &prop, "prop");
    rows_.add(kCueRoutine, &cue_start_walking, "cue_start_walking");
    rows_.add(kSkipRoutine, &cue_skip, "cue_skip");
    rows_.install();
    kit_math_tables();
    Pool_reset_actor_pools(0);  // the records' fixed ids
    kit_stage(5, 0);
    kit_stage_table(kScratchKindTable20, kTable20, {0, 0, 0, 0, kList4});
    kit_words(kList4, {kWalkerRoutine});
    kit_stage_table(kScratchKindTable60, kTable60, {0, 0, kPropRoutine});
    // List 3: a walker in slot 1 and a prop in slot 2; list 5: a walker in slot 4.
    lay_list(kLists, {{1, 4, 0, 0x20, 7, 0x11223344, 100, -5, 200, 1024}, {2, 2, 0, 0x60, 0, 0, -300, 0, 50, 0}});
    lay_list(kLists + 0x100, {{4, 4, 0, 0x20, 0, 0, 600, 0, 600, 0}});
    kit_words(kSt05Pairs + 8 * 3, {2, kLists});
    kit_words(kSt05Pairs + 8 * 5, {1, kLists + 0x100});
  }
  u32 mask() const { return ps1_r32(kSt05Mask); }
  KitRows rows_;
};

SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }

TEST_F(SceneSpawns, AListSpawnsPlaysItsCueRowsFrameByFrameAndIsReleased) {
  ASSERT_EQ(st05::Stg_spawn_list_by_index(3), 2);
  EXPECT_EQ(mask(), 0x60000000u);  // slots 1 and 2
  const Ps1Address walker_rec = scene().slots[1], prop_rec = scene().slots[2];
  EXPECT_EQ(walker_rec, kPool20.first);
  EXPECT_EQ(prop_rec, kPool60.first);
  EXPECT_EQ(ps1_r32(kSt05Addresses + 4), walker_rec);
  EXPECT_EQ(ps1_r32(kSt05Addresses + 8), prop_rec);
  const auto& w = ps1_rec<ObjectRecord>(walker_rec);
  EXPECT_EQ(w.subtype, 7);
  EXPECT_EQ(ps1_r32(walker_rec + 0x0C), 0x11223344u);
  EXPECT_EQ(w.angle[1], 1024);
  EXPECT_EQ(w.enable & 0x20, 0) << "list spawns are not kept across an area change";

  // The scene: row 1 (3 frames) starts the walker on its second frame, row 2
  // arms the skip once no fade runs, then the end row.
  kit_words(kCameraScript, {0xFFFFFFFF});
  ps1_w32(kSceneCameraScriptAddr, kCameraScript);
  bytes(kCueRows, {1, 0, 3, 0});
  ps1_w32(kCueRows + 4, kCueRoutine);
  bytes(kCueRows + 8, {2, 0, 0xFF, 0xFF});
  ps1_w32(kCueRows + 12, kSkipRoutine);
  bytes(kCueRows + 16, {0xFF, 0xFF, 0xFF, 0xFF});
  Scene_start_script(kCueRows, kCameraScript);
  scene().active = 1;
  ps1_store<i16>(kFadeBusyWord, 1);  // the opening fade still runs

  struct Frame {
    i16 x;
    u8 cue;
    u8 close;
  };
  // Frame 1 sets the walker up; it walks from the row's second frame on; the
  // skip row waits for the fade, which ends after frame 4.
  const Frame want[] = {{100, 1, 0}, {100, 1, 0}, {104, 2, 0}, {108, 2, 0}, {112, 0xFF, 1}};
  for (u32 f = 0; f < 5; ++f) {
    SCOPED_TRACE(f);
    if (f == 4) ps1_store<i16>(kFadeBusyWord, 0);
    kit_stage_frame();
    st05::Stg_run_row_handler(kSceneWorkAddr);
    st05::Stg_step_camera_and_scene_scripts();
    EXPECT_EQ(w.pos[0], want[f].x);
    EXPECT_EQ(scene().cue, want[f].cue);
    EXPECT_EQ(ps1_r8(kSceneWorkAddr + kSceneClose), want[f].close);
  }
  EXPECT_EQ(w.pos[2], 200) << "the walker only moves along x";

  st05::Stg_run_queued_obj_handlers();
  EXPECT_EQ(mask(), 0u);
  EXPECT_EQ(g_log.joined(), "walker release 32 prop release 96");
  kit_stage_frame();
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0u);
  EXPECT_EQ(ps1_r32(kPool60.occupancy), 0u);
}

TEST_F(SceneSpawns, EachListKeepsOnlyItsOwnSlotsAndAnEmptyListClearsThem) {
  st05::Stg_spawn_list_by_index(3);
  st05::Stg_spawn_list_by_index(5);
  EXPECT_EQ(mask(), 0x08000000u);  // slot 4 only
  kit_stage_frame();
  st05::Stg_run_queued_obj_handlers();
  EXPECT_EQ(g_log.joined(), "walker release 33") << "list 3's walker and prop stay";
  EXPECT_EQ(ps1_rec<ObjectHeader>(kPool20.first).mode, 1);
  EXPECT_EQ(ps1_rec<ObjectHeader>(kPool60.first).mode, 1);

  st05::Stg_spawn_list_by_index(5);
  EXPECT_EQ(st05::Stg_spawn_list_by_index(7), 0) << "list 7 holds no records";
  EXPECT_EQ(mask(), 0u);
}

// A slot whose object was freed, and whose pool slot another record took
// since, is only forgotten: the newcomer (of the same kind) lives on. A slot
// whose object is freed and not taken again is forgotten too.
TEST_F(SceneSpawns, ReleaseThroughAStaleSlotSparesTheRecordThatTookThePoolSlot) {
  st05::Stg_spawn_list_by_index(5);
  const Ps1Address first = scene().slots[4];
  func_80031824(first);
  kit_stage_frame();
  const Ps1Address newcomer = Pool_take_class20_actor();
  ASSERT_EQ(newcomer, first);
  auto& h = ps1_rec<ObjectHeader>(newcomer);
  h.flags = 1;
  h.kind = 4;
  h.mode = 1;
  st05::Stg_run_queued_obj_handlers();
  EXPECT_EQ(h.mode, 1);
  EXPECT_EQ(g_log.joined(), "");
  EXPECT_EQ(mask(), 0u);

  st05::Stg_spawn_list_by_index(3);
  func_80031824(scene().slots[1]);  // waiting for the frame's end
  st05::Stg_run_queued_obj_handlers();
  EXPECT_EQ(g_log.joined(), "prop release 96") << "only the live prop";
  // Still the spawned record (the next free pool slot): released.
  g_log = {};
  st05::Stg_spawn_list_by_index(5);
  st05::Stg_run_queued_obj_handlers();
  EXPECT_EQ(g_log.joined(), "walker release 34");
}

TEST_F(SceneSpawns, OneSlotReleaseAndTheMendedSlotAndListChecks) {
  // Stage 0x06's copy through its own mask and addresses.
  kit_stage(6, 0);
  kit_stage_table(kScratchKindTable20, kTable20, {0, 0, 0, 0, kList4});
  const Ps1Address rec = kit_place(kPool20, 3, 1, 4);
  ps1_w32(0x8012BE88 + 4 * 9, rec);
  EXPECT_EQ(st06::Stg_run_queued_obj_slot(9), 0) << "bit 9 clear: nothing";
  ps1_w32(0x801228A4, 0x80000000u >> 9);
  EXPECT_EQ(ps1_rec<ObjectHeader>(rec).mode, 0);
  st06::Stg_run_queued_obj_slot(9);
  EXPECT_EQ(ps1_rec<ObjectHeader>(rec).mode, 2);
  EXPECT_EQ(ps1_r32(0x801228A4), 0u);
  EXPECT_DEATH(st06::Stg_run_queued_obj_slot(0xC0), "scene slot -64 is outside 0-31");
  EXPECT_DEATH(st06::Stg_run_queued_obj_slot(40), "scene slot 40 is outside 0-31");
  kit_stage(5, 0);
  EXPECT_DEATH(st05::Stg_spawn_list_by_index(-1), "spawn list number -1 is negative");
  EXPECT_DEATH(st05::Stg_spawn_list_by_index(0xF0), "spawn list number -16 is negative");
  lay_list(kLists + 0x200, {{40, 4, 0, 0x20, 0, 0, 0, 0, 0, 0}});
  kit_words(kSt05Pairs + 8 * 6, {1, kLists + 0x200});
  EXPECT_DEATH(st05::Stg_spawn_list_by_index(6), "scene slot 40 is outside 0-31");
}

TEST_F(SceneSpawns, FallingPiecesBelowAnActorFlyOutAlongItsFacing) {
  const Ps1Address actor = kit_place(kPool20, 0, 3, 1);
  ps1_store<i32>(actor + 0x1C, 1000 << 16);
  ps1_store<i32>(actor + 0x20, -200 << 16);
  ps1_store<i32>(actor + 0x24, 0);
  ps1_store<i16>(actor + 0x56, 0);  // facing -z
  kit_sound_queue_reset();
  st05::Stg_spawn_effect_pair_below(actor);
  // Offsets in sixteenths: forward 3200 = 200 units toward -z, down 400, and
  // sideways 1152 = 72 units toward +x, then -x.
  const Ps1Address a = kPool60.first, b = kPool60.first + kPool60.size;
  for (auto [rec, x] : {std::pair{a, 1072}, std::pair{b, 928}}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(ps1_r8(rec), 3);
    EXPECT_EQ(ps1_r8(rec + 2), 1);
    EXPECT_EQ(ps1_r8(rec + 0x0F), 0x24);
    EXPECT_EQ(ps1_load<i16>(rec + 0x14), x);
    EXPECT_EQ(ps1_load<i16>(rec + 0x16), 200);
    EXPECT_EQ(ps1_load<i16>(rec + 0x18), -200);
    EXPECT_EQ(ps1_load<i16>(rec + 0x44), 0);
    EXPECT_EQ(ps1_load<i16>(rec + 0x46), 0x6000);
    EXPECT_EQ(ps1_load<i16>(rec + 0x48), -96 * 256);
  }
  EXPECT_EQ(kit_sound_queue_ids(), std::vector<i32>{208});

  // A full pool: no piece and no sound.
  ps1_w32(kPool60.occupancy, 0xFFFFFFFF);
  kit_sound_queue_reset();
  st05::Stg_spawn_effect_pair_below(actor);
  EXPECT_TRUE(kit_sound_queue_ids().empty());
}

// Area rows for the walks: {class, kind, parameter byte 8}; x is the row's
// index so the test sees which rows made records.
Ps1Address lay_rows(Ps1Address at, std::initializer_list<std::array<u8, 3>> rows) {
  Ps1Address a = at;
  i16 n = 0;
  for (const auto& r : rows) {
    bytes(a, {3, r[0], r[1], 0, 0, 0, 0, 4, r[2], 0, 0, 0});
    ps1_store<i16>(a + 0x0C, n++);
    ps1_store<i16>(a + 0x0E, -1);
    ps1_store<i16>(a + 0x10, 77);
    a += 20;
  }
  bytes(a, {0xFF});
  return at;
}
// The rows that made records, in pool order, as "class:x".
std::string made() {
  std::string out;
  for (const ObjectPool* p : {&kPool20, &kPool60, &kPoolE0})
    for (u32 s = 0; s < p->slots; ++s) {
      if ((ps1_r32(p->occupancy) & pool_bit(s)) == 0) continue;
      const Ps1Address rec = p->first + s * p->size;
      const i16 x = ps1_load<i16>(rec + (p->cls == 0xE0 ? 0x38 : 0x14));
      out += (out.empty() ? "" : " ") + std::to_string(p->cls) + ":" + std::to_string(x);
    }
  return out;
}

TEST_F(SceneSpawns, RowWalkSkipsGoneFoesAndTheirFollowersButNotClass60Rows) {
  kit_stage(0x0E, 0);
  const Ps1Address ctx = kit_place(kPoolE0, 31, 1);
  kit_words(ctx + 0x2C, {0x52E, 0x52F, 0x530});
  func_8001DA8C(0x530);  // the kind-0x35 foe is gone
  func_8001DA8C(0x52F);  // the class-0x60 kind 0x2A of parameter 1 is gone
  func_8001DA8C(0x60C);
  const Ps1Address rows = lay_rows(0x80173000, {{0x20, 0x35, 0}, {0x20, 9, 0}, {0x60, 0x2A, 1}, {0x60, 0x2A, 2},
                                                {0x20, 9, 0}, {0xE0, 3, 0}, {0x20, 9, 0}, {0x40, 1, 0}, {0x20, 9, 0}});
  st0e::Stg_row_spawn_walk(ctx, rows);
  // Row 0 sets the skip marker, row 1 is skipped with it, row 2 is gone too,
  // row 3 clears it and row 4 follows; the class-0x40 row makes nothing.
  EXPECT_EQ(made(), "32:4 32:6 32:8 96:3 224:5 224:0");
  EXPECT_EQ(Sce_flag_test(0x60C), 0);
  const auto& r = ps1_rec<ObjectRecord>(kPool20.first);
  EXPECT_EQ(r.angle[1], 64);
  EXPECT_EQ(r.pos_fx[2], 77 << 16);

  // The walk without flag rules: class 0x20 and 0xE0 rows only.
  Pool_reset_actor_pools(0);
  ps1_w32(kPool20.occupancy, 0), ps1_w32(kPool60.occupancy, 0), ps1_w32(kPoolE0.occupancy, 0);
  st0e::Stg_row_spawn_walk_all(ctx, rows);
  EXPECT_EQ(made(), "32:0 32:1 32:4 32:6 32:8 224:5");
}

TEST_F(SceneSpawns, FlagTallySetsResultFlagsByCountAndSpawnsTheStagesRows) {
  struct Case {
    u32 stage;
    i32 (*tally)(Ps1Address);
    std::vector<u32> gone;
    std::vector<u32> results;  // set afterwards
    bool message;
    bool gate = false;
  };
  const Case cases[] = {
      {0x13, &st13::Stg_flag_tally_spawn_rows, {0x535}, {0x63E}, true},
      {0x13, &st13::Stg_flag_tally_spawn_rows, {0x534, 0x536}, {0x63E, 0x63F}, false},
      {0x0E, &st0e::Stg_flag_tally_spawn_rows, {0x52E, 0x52F, 0x530}, {0x609, 0x60A, 0x60B}, false},
      {0x14, &st14::Stg_flag_tally_spawn_rows, {}, {}, false},
      {0x0E, &st0e::Stg_flag_tally_spawn_rows, {0x1E, 0x52E}, {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    std::memset(ps1_to_host(kStoryFlagsAddr), 0, 256);
    kit_stage(c.stage, 1);
    for (u32 f : c.gone) func_8001DA8C(f);
    const Ps1Address rec = kit_place(kPoolE0, 0, 1);
    ps1_rec<ObjectHeader>(rec).mode = 0;
    ps1_rec<ObjectHeader>(rec).state = 0;
    // Stage 0x0E's and 0x14's area 1 list: one prop row.
    const Ps1Address rows = lay_rows(0x80174000, {{0xE0, 2, 0}});
    ps1_w32(0x801107D4 + 4, rows);
    ps1_w32(0x80115684 + 4, rows);
    c.tally(rec);
    for (u32 r : {0x609u, 0x60Au, 0x60Bu, 0x63Eu, 0x63Fu, 0x640u, 0x606u})
      EXPECT_EQ(Sce_flag_test(r) != 0, std::find(c.results.begin(), c.results.end(), r) != c.results.end()) << r;
    EXPECT_EQ(Sce_flag_test(0x4B) != 0, c.message);
    EXPECT_EQ(ps1_rec<ObjectHeader>(rec).mode, c.message ? 1 : 0);
    EXPECT_EQ(ps1_r32(rec + 0x34), c.stage == 0x0E ? 0x530u : c.stage == 0x14 ? 0x533u : 0x536u);
    const bool spawns = c.stage != 0x13 && !c.gate;
    EXPECT_EQ((ps1_r32(kPoolE0.occupancy) & pool_bit(1)) != 0, spawns);
    // Stage 0x0E frees the control prop once it has spawned; 0x14 keeps it.
    EXPECT_EQ(ps1_r8(rec), c.stage == 0x0E ? 0 : 1);
    EXPECT_EQ(ps1_rec<ObjectHeader>(rec).state, c.stage == 0x14 && !c.gate ? 1 : 0);
    Pool_flush_pending_frees();
    ps1_w32(kPoolE0.occupancy, 0);
  }
}

}  // namespace
