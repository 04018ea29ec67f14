// The field with townspeople: the entry scene to its stream, cue script and
// move to stage 0x13 (played and skipped), the prop cues (entry requests into
// stage 0x0C, linked prop groups switched on, moved and off) over the props'
// own motions, the area steps and the entry spawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/stage/objects/tile_props.h"
#include "game/stages/st12/st12.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr u32 kScene = 40;
constexpr u8 kPropKind = 0x21;
constexpr Ps1Address kPropKinds = 0x80117000;

class Townsfolk : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x12, 0, 0);
    kit_area_map(0);
    game_block().state = kStatePlay;
    KitScenePlay::scene(kScene, game_fn_addr(st12::St12_step_entry_scene));
    KitScenePlay::camera_script(0x801088F4);
    // The twelve scene records: props of kind 0x21 in slots 0-11, subtype = slot.
    for (u32 i = 0; i < 12; ++i) {
      auto& r = ps1_rec<SceneSpawnRecord>(0x80108804 + 20 * i);
      r = {};
      r.slot = c_u8(static_cast<i32>(i));
      r.kind = kPropKind;
      r.pool_class = 0xE0;
      r.subtype = c_u8(static_cast<i32>(i));
      r.y = 300;
    }
    // The props run their frame routine; their states and y angles by subtype.
    ps1_w32(kScratchKindTableE0, kPropKinds);
    for (u32 k = 0; k < 0x80; ++k) ps1_w32(kPropKinds + 4 * k, game_fn_addr(st12::St12_step_actor_model_matrix));
    kit_words(0x80108B94, {game_fn_addr(st12::St12_idle_model_axes_0), game_fn_addr(st12::St12_step_model_axes),
                           game_fn_addr(st12::St12_idle_model_axes_2)});
    for (u32 s = 0; s < 12; ++s) ps1_w16(0x80108BA0 + 2 * s, c_u16(static_cast<i32>(100 * s)));
    std::vector<KitModelRow> models;
    for (u8 s = 0; s < 12; ++s) models.push_back({0xE0, kPropKind, s, KitAnimData{0x80170000, 0, 0, 0}});
    kit_model_table(kStageModelEntryTableAddr, models);
    // The XA tables of group 2 (file 1 is the entry stream's).
    kit_words(kXaGroupFileTable + 8, {0x80090000});
    kit_words(kXaGroupEntryTable + 8, {0x80090100});
    kit_words(0x80090000, {30, 31});
    kit_words(0x80090100, {0x80090200, 0x80090200});
  }
  static Ps1Address slot(u32 n) { return ps1_rec<SceneWork>(kSceneWorkAddr).slots[n]; }
  static SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
  static StageChangeRequest& req() { return stage_change_request(); }
  static i32 h(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
  std::unique_ptr<KitScenePlay> kit(const std::vector<KitCue>& cues) {
    KitScenePlay::cues(0x80108AF0, cues);
    auto k = std::make_unique<KitScenePlay>(0x12, game_fn_addr(st12::Stg_area_handler_run));
    k->byte_field("step", kSceneWorkAddr + 4);
    k->on_frame(2, [] { ps1_w8(kCdStatusByte, PC_CD_STAT_READ); });  // the stream plays from frame 2
    k->on_frame(12, [] { fade_kit::clear(); });  // the scene's fade-in has ended
    Scene_start_transition(kScene);
    return k;
  }
};

TEST_F(Townsfolk, EntrySceneEndsInTheMoveToStage13Area2PlayedOrSkipped) {
  for (const bool skip : {false, true}) {
    SetUp();
    const u32 idle = game_fn_addr(st12::St12_idle_linked_group_cue_0);
    auto k = kit({{0, 0, 30, idle}, {0xFF, 0, -1, idle}});
    if (skip) {
      func_8001DA8C(StoryFlagNumbers::kSceneSkipBase + kScene);
      k->press_start(12);
    }
    bool stream_before_fade = false;
    k->on_frame(3, [&] { stream_before_fade = ps1_r32(kCdStreamId) == 0x20010015u && fade_work().level == 0; });
    k->on_frame(skip ? 14 : 45, [] { fade_kit::clear(); });
    k->play_until([] { return scene().active == 0; }, 100);
    SCOPED_TRACE(skip ? "skipped" : "played");
    EXPECT_EQ(scene().active, 0);
    EXPECT_TRUE(stream_before_fade) << "the stream is queued before the scene fades";
    // Steps: held, stream, reading from frame 2, five frames' delay, fade 3 and the script, fade 10.
    EXPECT_EQ(k->history("step"), (std::vector<i64>{1, 2, 3, 4, 6, 10}));
    EXPECT_EQ(k->fades, (std::vector<std::string>{"fade 3", "fade 10"}));
    EXPECT_EQ(req().mode, 2);
    EXPECT_EQ(req().target_stage, 0x13);
    EXPECT_EQ(req().target_area, 2);
    EXPECT_EQ(req().x, 256);
    EXPECT_EQ(req().heading, 2048);
    EXPECT_EQ(h(kPlayerRecordAddr + 0x43C), 191);
    EXPECT_EQ(h(kPlayerRecordAddr + 0x442), 2052);
    EXPECT_EQ(ps1_rec<PlayerRecord>(kPlayerRecordAddr).flags & 3, 3);
    u32 live = 0;
    for (u32 n = 0; n < 12; ++n) live += slot(n) != 0;
    EXPECT_EQ(live, 12u);
  }
}

TEST_F(Townsfolk, PropCuesRequestStage0CAreasAndSwitchTheLinkedGroups) {
  // The second tile set: four points in cells of the stage rectangle, each given node id 0x500 + i.
  for (u32 i = 0; i < 4; ++i) kit_words(0x80108AC0 + 8 * i, {100, 100});
  for (u32 i = 0; i < 4; ++i) kit_words(0x80108AE0 + 4 * i, {0x500 + i});
  for (u32 i = 0; i < 4; ++i) kit_words(kKeyTableAddr + 8 * i, {0x500 + i, 0x80171000 + 0x10 * i});
  auto k = kit({{0, 0, 20, game_fn_addr(st12::Stg_request_1_and_spawn_kind_1_effect)},
                {1, 0, 80, game_fn_addr(st12::Stg_step_request_2_linked_group)},
                {2, 0, 20, game_fn_addr(st12::St12_request_3_and_switch_to_linked_pair)},
                {3, 0, 20, game_fn_addr(st12::Stg_reset_linked_pair_and_request_0)},
                {4, 0, 5, game_fn_addr(st12::St12_request_4_and_enable_linked_trio)},
                {5, 0, 200, game_fn_addr(st12::St12_set_request_4_linked_trio_states)},
                {0xFF, 0, -1, game_fn_addr(st12::St12_idle_linked_group_cue_3)}});
  k->field("area", [] { return req().mode == 0xFF ? req().target_area : -1; });
  k->field("p2", [] { return slot(2) ? ps1_r8(slot(2)) << 16 | ps1_r16(slot(2) + 9) : -1; });
  k->field("p0", [] { return slot(0) ? ps1_r8(slot(0)) << 16 | ps1_r16(slot(0) + 9) : -1; });
  i32 p2_angle = 0, p0_y = 0, effects = 0;
  k->on_frame(100, [&] { p2_angle = h(slot(2) + 0x0C); });
  k->on_frame(125, [&] { p0_y = h(slot(0) + 0x3A); });
  k->on_frame(30, [&] {
    for (const ObjectPool* b : {&kEffectBank0, &kEffectBank1})
      for (u32 i = 0; i < b->slots; ++i) {
        const Ps1Address e = b->first + b->size * i;
        if (ps1_r8(e) == 1 && ps1_r8(e + 2) == 5 && h(e + 0x1E) == -333 && h(e + 0x20) == -880) ++effects;
      }
  });
  k->play(400);
  EXPECT_EQ(k->history("area"), (std::vector<i64>{-1, 1, 2, 3, 0, 4})) << "requests into stage 0x0C, in cue order";
  EXPECT_EQ(effects, 1) << "cue 0's effect at frame 11";
  // Cue 1: slots 2-8 drawn (flags 1 | 6), moved at its frame 30 (motion 0, then 1 to its bound).
  const std::vector<i64> p2 = k->history("p2");
  // "flags << 16 | motion << 8 | state": spawned, shown, moving (motion 0
  // turns into 1 in its first frame), switched off by cue 2 mid-way.
  EXPECT_EQ(p2, (std::vector<i64>{-1, 0x10000, 0x70000, 0x70101, 0x00101}));
  EXPECT_LT(p2_angle, 0) << "motion 1 tilts the panel";
  // Cue 2 shows and raises the pair (motion 10), cue 3 switches it off.
  EXPECT_EQ(k->history("p0"), (std::vector<i64>{-1, 0x10000, 0x70A01, 0x00A01}));
  EXPECT_GT(p0_y, 300);
  // The kit's area map has one tile: the four swaps land on it in order.
  EXPECT_EQ(tile_at(static_cast<u32>(Map_tile_in_stage_rect(0, 0x80108AC0)) & 0xFFFF).part_list, 0x80171030u);
  // Cue 5: the trio's motions 20, 21, 22 from y 300 and x 0: 20 ends after a frame, 21 and 22 at +-150.
  EXPECT_EQ(ps1_r8(slot(9) + 0x0A), 2);
  EXPECT_EQ(h(slot(9) + 0x3A), 298);
  EXPECT_EQ(h(slot(10) + 0x38), -150);
  EXPECT_EQ(h(slot(11) + 0x38), 150);
  EXPECT_EQ(ps1_r8(slot(9)) & 6, 6) << "cue 4 showed the trio";
}

TEST_F(Townsfolk, LoweringMotionEndsAtOnceAbove151AndGoesOnBelow) {
  struct Case {
    i16 y;
    u32 frames;
    u8 motion;
    i16 y_after;
  } cases[] = {{152, 1, 2, 150}, {300, 1, 2, 298}, {151, 1, 20, 149}, {151, 5, 20, 141}, {100, 3, 20, 94}};
  for (const Case& c : cases) {
    const Ps1Address r = func_80031518();
    ps1_w16(r + 0x3A, c_u16(c.y));
    ps1_w8(r + 0x0A, 20);
    for (u32 f = 0; f < c.frames; ++f) st12::St12_step_model_axes(r);
    EXPECT_EQ(ps1_r8(r + 0x0A), c.motion) << c.y;
    EXPECT_EQ(h(r + 0x3A), c.y_after) << c.y;
  }
}

TEST_F(Townsfolk, AreaStepsAndTheEntrySpawn) {
  const Ps1Address lists[5] = {0x80108798, 0x801087A0, 0x801087A8, 0x801087B0, 0x801087B8};
  for (u32 n = 0; n < 5; ++n) {
    ps1_rec<SpawnListPair>(lists[n]) = {1, 0x80118000 + 0x40 * n};
    auto& r = ps1_rec<SceneSpawnRecord>(0x80118000 + 0x40 * n);
    r = {};
    r.slot = 0;
    r.kind = c_u8(static_cast<i32>(0x40 + n));
    r.pool_class = 0xE0;
  }
  std::vector<KitModelRow> models;
  for (u8 n = 0; n < 5; ++n) models.push_back({0xE0, c_u8(0x40 + n), 0, KitAnimData{0x80170000, 0, 0, 0}});
  kit_model_table(kStageModelEntryTableAddr, models);
  auto kind0 = [] { return ps1_r8(ps1_rec<SceneWork>(kSceneWorkAddr).slots[0] + 2); };
  using Row = i32 (*)(Ps1Address);
  struct Case {
    Row row;
    u8 kind;
    bool tiles;
  } cases[] = {{st12::St12_spawn_list_8798_once, 0x40, false}, {st12::St12_spawn_list_87A0_once, 0x41, false},
               {st12::Stg_apply_entry_tiles_A, 0x42, true},    {st12::Stg_apply_entry_tiles_B, 0x43, true},
               {st12::Stg_apply_entry_tiles_C, 0x44, true}};
  for (u32 i = 0; i < 4; ++i) {
    kit_words(0x801087C0 + 8 * i, {static_cast<u32>(512 * i), 512});
    kit_words(0x801087E0 + 4 * i, {0x600 + i});
    kit_words(kKeyTableAddr + 8 * i, {0x600 + i, 0x80172000 + 0x10 * i});
  }
  for (const Case& c : cases) {
    ps1_w32(kAreaOneShotWord, 0);
    for (u32 i = 0; i < 4; ++i)
      tile_at(static_cast<u32>(Map_cell_tile(0x801087C0 + 8 * i)) & 0xFFFF).part_list = 0;
    c.row(kAreaWorkAddr);
    EXPECT_EQ(kind0(), c.kind);
    EXPECT_EQ(ps1_r8(kAreaOneShotWord), 1);
    ps1_rec<SceneWork>(kSceneWorkAddr).slots[0] = 0x80000000;
    c.row(kAreaWorkAddr);
    EXPECT_EQ(ps1_rec<SceneWork>(kSceneWorkAddr).slots[0], 0x80000000u) << "once";
    // The kit's area map has one tile: the four swaps land on it in order.
    EXPECT_EQ(tile_at(static_cast<u32>(Map_cell_tile(0x801087C0)) & 0xFFFF).part_list, c.tiles ? 0x80172030u : 0u);
  }
  // Flags 33 and 106: the scene starts once, releasing slot 0.
  ps1_w32(kAreaOneShotWord, 0);
  st12::St12_step_transition_33(kAreaWorkAddr);
  st12::St12_step_transition_33(kAreaWorkAddr);
  EXPECT_EQ(scene().active, 0);
  func_8001DA8C(33);
  st12::St12_step_transition_33(kAreaWorkAddr);
  EXPECT_EQ(scene().scene_id, 51);
  EXPECT_TRUE(Sce_flag_test(106));
  EXPECT_EQ(ps1_r8(kAreaOneShotWord), 2);
  // The entry spawn: flag 568 clear and (33 clear, 106 set or sub-area not 7).
  struct Spawn {
    std::vector<u32> flags;
    u8 sub_area;
    bool spawned;
  } spawns[] = {{{}, 7, true}, {{33}, 7, false}, {{33, 106}, 7, true}, {{33}, 3, true}, {{568}, 0, false}};
  auto& e = ps1_rec<SceneSpawnRecord>(0x801087F0);
  e = {};
  e.slot = 5;
  e.kind = 0x40;
  e.pool_class = 0xE0;
  for (const Spawn& s : spawns) {
    for (const u32 n : {33u, 106u, 568u, 511u}) Sce_flag_clear(n);
    for (const u32 n : s.flags) func_8001DA8C(n);
    ps1_w8(kGameStateBlockAddr + 0x52, s.sub_area);
    func_8002EE90(kSelectE0, 128);
    Pool_flush_pending_frees();
    st12::St12_spawn_flag_gated_entry_record(kAreaWorkAddr);
    u32 live = 0;
    for (u32 i = 0; i < kPoolE0.slots; ++i) live += ps1_r8(kPoolE0.first + kPoolE0.size * i) != 0;
    EXPECT_EQ(live, s.spawned ? 1u : 0u) << s.flags.size() << " sub-area " << int(s.sub_area);
    EXPECT_TRUE(Sce_flag_test(511));
  }
}

}  // namespace
