// Stage 7's cast: the vertex-track actors over a model whose texture rows show
// the applied cell (trigger lists by sub-area, a held actor), the scripted
// actor's byte scripts switched by the cue, the scene actors' behaviours, the
// clip starters, the transform props, the smoke emitters and their puffs, and
// the expanding and fading effect states.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/gte/geom.h"
#include "game/stages/st07/st07.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

constexpr Ps1Address kClipData = 0x80120000, kEntries = 0x80107000, kScriptBytes = 0x80107400;
constexpr Ps1Address kTrack1 = 0x80108C10, kTrack3 = 0x80108C28;

constexpr u16 base_uv(u32 section) { return static_cast<u16>(section << 8 | (section - 0x0E)); }
u32 packed(u32 n, u32 w, u32 h, u32 columns) {
  const u32 u = n % columns * w, v = n / columns * h;
  return v << 24 | u << 16 | v << 8 | u;
}
ObjectHeader& head(Ps1Address r) { return ps1_rec<ObjectHeader>(r); }
SceneWork& scene() { return ps1_rec<SceneWork>(kSceneWorkAddr); }
void cue(u8 c, u8 sub, u32 row_frame, u32 sub_frame = 0) {
  scene().cue = c;
  scene().sub_cue = sub;
  scene().frames_in_record = row_frame;
  scene().frames_in_sub_cue = sub_frame;
}

class Stage7Cast : public ObjectTest {
 protected:
  // Kind 0 of classes 0x20 and 0x40: 20 clips of 40 frames numbered 0-39
  // over a model set whose sections 0x0F-0x13 carry one triangle each.
  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(7, 0);
    KitStage s;
    std::vector<KitSection> sections(0x14);
    for (u32 n = 0x0F; n <= 0x13; ++n) {
      const u16 b = base_uv(n);
      sections[n].tris = {KitTri{{b, b, b}, {0, 0, 0}}};
    }
    mesh_ = kit_model_set_mesh(s, sections);
    std::vector<KitClip> clips(20);
    for (KitClip& c : clips)
      for (u32 f = 0; f < 40; ++f) {
        c.frames.push_back(KitFrame{c_u8(f), 1, 0, c_u8(f + 1 < 40 ? 0 : 0x80)});
        c.poses.push_back(kit_pose({{0, 0, 0}}));
      }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}}, kClipData, {mesh_, 0, 0});
    kit_model_table(kStageModelEntryTableAddr, {{0x20, 0, 0, d}, {0x40, 0, 0, d}});
  }
  // The cell offset a shown section's triangle row carries over its source's.
  u32 shown(u32 section) const {
    const Ps1Address tri = ps1_r32(mesh_ + kModelSetSectionsAt + 20 * section + 4);
    return ps1_r32(tri) - base_uv(section + 1) * 0x10001u;
  }
  static Ps1Address actor20() {
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 1);
    return r;
  }
  static u8 clip_of(Ps1Address r) { return ps1_r8(r + 0xAC); }
  static u8 frame_of(Ps1Address r) { return ps1_r8(ps1_r32(r + 0x98)); }
  static Ps1Address entries(u32 at, const std::vector<std::pair<u8, i16>>& e) {
    for (u32 i = 0; i < e.size(); ++i) {
      ps1_w8(kEntries + 4 * (at + i), e[i].first);
      ps1_store<i16>(kEntries + 4 * (at + i) + 2, e[i].second);
    }
    return kEntries + 4 * at;
  }
  static void triggers(Ps1Address at, const std::vector<std::array<i16, 3>>& rows) {
    for (u32 i = 0; i < rows.size(); ++i)
      for (u32 k = 0; k < 3; ++k) ps1_store<i16>(at + 6 * i + 2 * k, rows[i][k]);
    ps1_w8(at + 6 * rows.size(), 0xFF);
  }
  Ps1Address mesh_ = 0;
};

// Each vertex-track actor points its two trigger cursors at sub-area 6's
// lists or the others' (tracks 3 and 4 share one list in sub-area 6); a row
// on the cue halfword and sub-cue frame starts its track from the table and
// the cell shows in the track's rows.
TEST_F(Stage7Cast, TrackActorsTakeTheirSubAreasTriggerListsAndStartTracksOnCue) {
  struct Case {
    const char* name;
    StgRoutine* init;
    Ps1Address modes, states, block, table_a, table_b;
    i32 sub_area;
    Ps1Address list_a, list_b;
    u32 section_a, section_b, w, h, columns;
  } const cases[] = {
      {"tracks 1-2", st07::St07_init_scheduled_actor, 0x80106908, 0x801068E8, kTrack1, 0x80106720, 0x801067F4, 0,
       0x8010682C, 0x80106844, 0x0F, 0x11, 51, 55, 5},
      {"tracks 1-2, sub-area 6", st07::St07_init_scheduled_actor, 0x80106908, 0x801068E8, kTrack1, 0x80106720,
       0x801067F4, 6, 0x8010687C, 0x801068AC, 0x0F, 0x11, 51, 55, 5},
      {"tracks 3-4", st07::St07_init_scheduled_actor_alt, 0x80106BFC, 0x80106BCC, kTrack3, 0x80106A38, 0x80106AC8,
       0, 0x80106B0C, 0x80106B20, 0x10, 0x12, 42, 64, 6},
      {"tracks 3-4, sub-area 6", st07::St07_init_scheduled_actor_alt, 0x80106BFC, 0x80106BCC, kTrack3, 0x80106A38,
       0x80106AC8, 6, 0x80106B7C, 0x80106B7C, 0x10, 0x12, 42, 64, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const bool alt = c.init == st07::St07_init_scheduled_actor_alt;
    kit_words(c.modes, {game_fn_addr(c.init),
                        game_fn_addr(alt ? st07::Stg_step_scheduled_actor_alt : st07::Stg_step_scheduled_actor)});
    kit_words(c.states, {game_fn_addr(st07::St07_step_static_transform)});
    ps1_w8(kGameSubArea, c_u8(c.sub_area));
    const Ps1Address a = entries(0, {{3, 0}}), b = entries(4, {{7, 0}}), b1 = entries(8, {{8, 0}});
    kit_words(c.table_a, {0, a});
    kit_words(c.table_b, {b, b1});
    triggers(c.list_a, {{0x0102, 5, 1}});
    if (c.list_b != c.list_a) triggers(c.list_b, {{0x0102, 5, 0}});
    ps1_w32(c.block, 0);
    ps1_w32(c.block + 8, 0);
    cue(2, 1, 0, 4);
    StgRoutine* const dispatch = alt ? st07::St07_dispatch_scheduled_actor_alt : st07::St07_dispatch_scheduled_actor;
    const Ps1Address r = actor20();
    dispatch(r);
    EXPECT_EQ(head(r).mode, 1u);
    EXPECT_EQ(ps1_r16(r + 0x158), 0x200u);
    EXPECT_EQ(ps1_r16(r + 0x15E), 0x4210u);
    EXPECT_EQ(ps1_r32(c.block + 0x10), c.list_a);
    EXPECT_EQ(ps1_r32(c.block + 0x14), c.list_b);
    cue(2, 1, 0, 5);
    dispatch(r);
    // One list for both tracks (sub-area 6 of tracks 3-4): both take its row's entry 1.
    const bool shared = c.list_b == c.list_a;
    EXPECT_EQ(ps1_r32(c.block), a);
    EXPECT_EQ(ps1_r32(c.block + 8), shared ? b1 : b);
    EXPECT_EQ(shown(c.section_a), packed(3, c.w, c.h, c.columns));
    EXPECT_EQ(shown(c.section_b), packed(shared ? 8 : 7, c.w, c.h, c.columns));
    EXPECT_EQ(ps1_r32(c.block + 0x10), c.list_a + 6);
  }
}

// A held actor (+0x0C non-zero) runs its state routine and its tracks'
// triggers, and its clip stays on its frame until it is let go.
TEST_F(Stage7Cast, HeldTrackActorRunsStatesAndTriggersButNotItsClip) {
  kit_words(0x801068E8, {game_fn_addr(st07::Stg_start_animation_0_d), game_fn_addr(st07::Stg_start_animation_3_scheduled)});
  const Ps1Address e = entries(0, {{9, 0}});
  kit_words(0x80106720, {e});
  triggers(0x8010682C, {{0x0003, 2, 0}});  // cue 3, sub-cue 0
  triggers(0x80106844, {});
  ps1_w32(kTrack1, 0);
  cue(3, 0, 0, 0);
  const Ps1Address r = actor20();
  st07::St07_init_scheduled_actor(r);
  st07::Stg_step_scheduled_actor(r);
  EXPECT_EQ(frame_of(r), 2u) << "the init's frame and the run's each advance the clip";
  ps1_w8(r + 0x0C, 1);
  head(r).state = 1;
  head(r).step = 0;
  ps1_store<i32>(r + 0x1C, 7 << 16);
  for (u32 f = 0; f < 4; ++f) {
    scene().frames_in_sub_cue = f;
    st07::Stg_step_scheduled_actor(r);
  }
  EXPECT_EQ(clip_of(r), 3u) << "the state routine ran";
  EXPECT_EQ(frame_of(r), 0u) << "held: the new clip stays on frame 0";
  EXPECT_EQ(ps1_load<i16>(r + 0x14), 7) << "the position is still rounded";
  EXPECT_EQ(ps1_r32(kTrack1), e) << "the trigger fired";
  EXPECT_EQ(shown(0x0F), packed(9, 51, 55, 5));
  ps1_w8(r + 0x0C, 0);
  st07::Stg_step_scheduled_actor(r);
  EXPECT_EQ(frame_of(r), 1u);
  // The animated actor that tests the hold byte, and the two that do not.
  kit_words(0x801066A0, {game_fn_addr(st07::St07_step_static_transform)});
  kit_words(0x801066D4, {game_fn_addr(st07::St07_step_static_transform)});
  kit_words(0x801066E4, {game_fn_addr(st07::St07_step_static_transform)});
  struct Case {
    StgRoutine *init, *run;
    bool hold_test;
  } const cases[] = {{st07::Stg_init_animated_actor, st07::Stg_step_optional_actor_animation, true},
                     {st07::Stg_init_animated_actor_b, st07::Stg_step_actor_animation, false},
                     {st07::Stg_init_animated_actor_c, st07::Stg_step_actor_animation_b, false}};
  for (const Case& c : cases) {
    const Ps1Address a = actor20();
    c.init(a);
    EXPECT_EQ(head(a).mode, 1u);
    EXPECT_EQ(frame_of(a), 1u);
    ps1_w8(a + 0x0C, 1);
    c.run(a);
    EXPECT_EQ(frame_of(a), c.hold_test ? 1u : 2u);
  }
}

// The scripted actor starts on scripts 25 and 28; in cue 4 it switches by the
// sub-cue and row frame; each switch shows both scripts' first cells.
TEST_F(Stage7Cast, ScriptedActorSwitchesItsByteScriptsByCue) {
  // Script n: cell n, held.
  for (u32 n = 0; n < 32; ++n) {
    ps1_w8(kScriptBytes + 2 * n, c_u8(n));
    ps1_w8(kScriptBytes + 2 * n + 1, 0x7E);
    ps1_w32(0x801068E0 + 4 * n, kScriptBytes + 2 * n);
  }
  const Ps1Address r = Pool_take_class40_actor();
  ps1_w8(r, 1);
  cue(0, 0, 0);
  st07::Stg_step_scripted_actor(r);
  EXPECT_EQ(head(r).mode, 1u);
  EXPECT_EQ(ps1_r8(r) & 2, 2u);
  auto cells = [&] {
    return std::pair<u32, u32>{shown(0x10), shown(0x12)};
  };
  auto cell = [](u32 a, u32 b) { return std::pair<u32, u32>{packed(a, 42, 64, 6), packed(b, 42, 64, 6)}; };
  EXPECT_EQ(cells(), cell(25, 28));
  struct Step {
    u8 cue, sub;
    u32 f, a, b;
  } const steps[] = {{4, 1, 10, 27, 30}, {4, 1, 11, 27, 30}, {4, 1, 90, 25, 28}, {4, 2, 1, 27, 30},
                     {4, 2, 50, 26, 29}, {3, 1, 10, 26, 29}, {4, 2, 90, 26, 29}};
  for (const Step& s : steps) {
    cue(s.cue, s.sub, s.f);
    st07::Stg_step_scripted_actor(r);
    EXPECT_EQ(cells(), cell(s.a, s.b)) << int(s.cue) << "/" << int(s.sub) << " f " << s.f;
  }
  // The reset row by index: scripts 25 + i and 28 + i, values 0, previous 0xFF, cursors 0.
  const Ps1Address block = r + 0x4E0;
  st07::Stg_reset_byte_scripts(r, block, 2);
  EXPECT_EQ(ps1_r32(block), kScriptBytes + 2 * 27);
  EXPECT_EQ(ps1_r32(block + 4), kScriptBytes + 2 * 30);
  for (const u32 off : {8u, 0x0Bu}) {
    EXPECT_EQ(ps1_r8(block + off), 0u);
    EXPECT_EQ(ps1_r8(block + off + 1), 0xFFu);
    EXPECT_EQ(ps1_r8(block + off + 2), 0u);
  }
}

// The scene actors: the set-up by the size and colour choices, and each
// behaviour's path, shadow and clip over the row's frames 0-149.
TEST_F(Stage7Cast, SceneActorsWalkTheirPathsAndCastTheirShadows) {
  StgRoutine* const behaviours[] = {
      st07::Stg_step_selected_animation, st07::Stg_step_scaled_actor_radius, st07::Stg_step_scene_actor_path,
      st07::Stg_step_actor_motion_80,    st07::Stg_step_large_actor_path,    st07::Stg_step_delayed_actor_motion,
      st07::Stg_step_scene_actor_animation, st07::Stg_step_actor_motion_40};
  for (u32 i = 0; i < 8; ++i) ps1_w32(0x8010663C + 4 * i, game_fn_addr(behaviours[i]));
  struct Case {
    u8 behaviour, size, colour;
    i32 dx, dz, dfx, dfz;  // i16 and 16.16 moves over the 150 frames
    u32 moving;            // frames on which the position changed
    u32 shadow;            // 0: none
  } const cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, 1, 1, 0, 0, 0, 0, 0, 80},
      {1, 0, 0, 0, 0, 0, 0, 0, 40},
      {2, 0, 0, 20, -80, 20 * 103809, -20 * 234881 - 20 * 103809, 40, 40},
      {4, 0, 0, -60, -80, -20 * 234881, -20 * 234881 - 20 * 103809, 40, 80},
      {3, 0, 0, 0, 0, 0, 0, 150, 40},
      {7, 0, 0, 0, 0, 0, 0, 150, 40},
      {5, 0, 0, 0, 0, 0, 0, 74, 80},
      {6, 0, 0, 0, 0, 0, 0, 58, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "behaviour " << int(c.behaviour) << " size " << int(c.size));
    const Ps1Address r = actor20();
    ps1_w8(r + 0x0C, c.behaviour);
    ps1_w8(r + 0x0D, 4);
    ps1_w8(r + 0x0E, c.size);
    ps1_w8(r + 0x0F, c.colour);
    ps1_store<i16>(r + 0x14, 300);
    ps1_store<i16>(r + 0x16, 0);
    ps1_store<i16>(r + 0x18, 300);
    ps1_store<i32>(r + 0x1C, 300 << 16);
    ps1_store<i32>(r + 0x24, 300 << 16);
    ps1_w32(r + 0x78, 0x80001234);
    u32 moving = 0, clip19_at = 0;
    std::vector<u32> shadows;
    for (u32 f = 0; f < 150; ++f) {
      cue(1, 0, f);
      ps1_w32(kShadowCountAddr, 0);
      const std::array<i32, 2> before{ps1_load<i32>(r + 0x1C), ps1_load<i32>(r + 0x24)};
      const u8 clip = clip_of(r);
      st07::Stg_dispatch_scene_actor(r);
      if (f == 0) {
        EXPECT_EQ(ps1_r8(r) & 2, 2u);
        EXPECT_EQ(ps1_r32(r + 0x78), 0u);
        EXPECT_EQ(ps1_r16(r + 0x15A), c.size == 1 ? 0x400u : 0x200u);
        EXPECT_EQ(ps1_r16(r + 0x15E), c.colour == 1 ? 0x318Cu : 0x4210u);
        EXPECT_EQ(clip_of(r), 4u) << "the clip of spawn byte +0x0D";
        EXPECT_EQ(ps1_load<i16>(r + 0x16), -1) << "on the ground";
      }
      if (clip != 19 && clip_of(r) == 19) clip19_at = f;
      moving += before != std::array<i32, 2>{ps1_load<i32>(r + 0x1C), ps1_load<i32>(r + 0x24)};
      if (ps1_r32(kShadowCountAddr) == 1)
        shadows.push_back(ps1_rec<ShadowEntry>(kShadowQueueAddr).size & 0x3FFF);
      else
        EXPECT_EQ(ps1_r32(kShadowCountAddr), 0u);
    }
    EXPECT_EQ(moving, c.moving);
    if (c.dx || c.dz) {
      EXPECT_EQ(ps1_load<i16>(r + 0x14), 300 + c.dx);
      EXPECT_EQ(ps1_load<i16>(r + 0x18), 300 + c.dz);
      EXPECT_EQ(ps1_load<i32>(r + 0x1C), (300 << 16) + c.dfx);
      EXPECT_EQ(ps1_load<i32>(r + 0x24), (300 << 16) + c.dfz);
    }
    EXPECT_EQ(shadows.size(), c.shadow ? 150u : 0u);
    if (c.shadow) EXPECT_EQ(shadows.back(), c.shadow);
    EXPECT_EQ(clip19_at, c.behaviour == 6 ? 125u : 0u);
    if (c.behaviour == 6) EXPECT_EQ(frame_of(r), 24u) << "clip 19 from frame 0 at 125, then 24 advances";
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// The clip starters of the state tables: their clip from frame 0 on step 0,
// step 1, nothing after; the first two also write bytes +0x110 and +0x100.
TEST_F(Stage7Cast, ClipStartersStartTheirClipOnce) {
  struct Case {
    StgRoutine* routine;
    u8 clip, byte_110, byte_100;
  } const cases[] = {
      {st07::Stg_start_anim_2, 2, 9, 12},
      {st07::Stg_start_anim_3, 3, 9, 0},
      {st07::Stg_start_animation_0_c, 0, 0, 0},
      {st07::Stg_start_animation_0_d, 0, 0, 0},
      {st07::Stg_start_animation_0_e, 0, 0, 0},
      {st07::Stg_start_animation_1_c, 1, 0, 0},
      {st07::Stg_start_animation_1_d, 1, 0, 0},
      {st07::Stg_start_animation_1_e, 1, 0, 0},
      {st07::Stg_start_animation_2_scheduled, 2, 0, 0},
      {st07::Stg_start_animation_2_scheduled_alt_slot2, 2, 0, 0},
      {st07::Stg_start_animation_2_scheduled_alt_slot7, 2, 0, 0},
      {st07::Stg_start_animation_3_scheduled, 3, 0, 0},
      {st07::Stg_start_animation_3_scheduled_alt_slot3, 3, 0, 0},
      {st07::Stg_start_animation_3_scheduled_alt_slot8, 3, 0, 0},
      {st07::Stg_start_animation_4_scheduled, 4, 0, 0},
      {st07::Stg_start_animation_4_scheduled_alt_slot4, 4, 0, 0},
      {st07::Stg_start_animation_4_scheduled_alt_slot9, 4, 0, 0},
      {st07::Stg_start_animation_5_scheduled, 5, 0, 0},
      {st07::Stg_start_animation_5_scheduled_alt_slot5, 5, 0, 0},
      {st07::Stg_start_animation_5_scheduled_alt_slot10, 5, 0, 0},
      {st07::Stg_start_animation_6_scheduled, 6, 0, 0},
      {st07::Stg_start_animation_6_scheduled_alt, 6, 0, 0},
  };
  for (const Case& c : cases) {
    const Ps1Address r = actor20();
    func_8002F9C4(r, 0);
    ps1_w8(r + 0x110, 0);
    ps1_w8(r + 0x100, 0);
    func_800322A8(r, 11, 7);
    c.routine(r);
    EXPECT_EQ(clip_of(r), c.clip);
    EXPECT_EQ(frame_of(r), 0u);
    EXPECT_EQ(head(r).step, 1u);
    EXPECT_EQ(ps1_r8(r + 0x110), c.byte_110);
    EXPECT_EQ(ps1_r8(r + 0x100), c.byte_100);
    func_800322A8(r, 11, 7);
    c.routine(r);
    EXPECT_EQ(clip_of(r), 11u) << "step 1: nothing";
    func_80031824(r);
    Pool_flush_pending_frees();
  }
}

// The transform props: set-up, scale by state, the spin, and the sway that
// swings +-192 with 5-frame holds and parks once x has passed 384.
TEST_F(Stage7Cast, TransformPropsSpinSwayAndPark) {
  kit_words(0x80106C08, {game_fn_addr(st07::St07_step_static_transform),
                         game_fn_addr(st07::Stg_step_swaying_transform),
                         game_fn_addr(st07::St07_step_spinning_transform)});
  ps1_w32(kStageModelEntryTableAddr, 0);
  model_row(0, 0, 0xE0);
  const Ps1Address p = Pool_take_classE0_object();
  ps1_w8(p, 1);
  st07::Stg_step_scaled_transform(p);
  EXPECT_EQ(ps1_r8(p), 7u);
  EXPECT_EQ(ps1_r32(p + 0x14), model_of(0, 0));
  EXPECT_EQ(ps1_r32(p + 0x0C), 0x0C000000u);
  EXPECT_EQ(ps1_r32(p + 0x40), 0x00808080u);
  // Turned 3/4 about y: the scale shows in the matrix's non-zero entries.
  auto m = [&] { return ps1_rec<GteMatrix>(p + 0x18); };
  EXPECT_EQ(m().m[1][1], 512);
  EXPECT_EQ(std::abs(m().m[0][2]), 512);
  EXPECT_EQ(m().m[0][0], 0);
  EXPECT_EQ(m().t[0], 0);
  head(p).state = 2;
  st07::Stg_step_scaled_transform(p);
  EXPECT_EQ(ps1_r16(p + 0x0C), 24u);
  EXPECT_EQ(ps1_r16(p + 0x0E), 3092u);
  EXPECT_NEAR(m().m[1][1], 256, 1) << "half size in the spinning state";
  // The sway from x 300: angle per frame, parked once x > 384.
  head(p).state = 1;
  head(p).step = 0;
  ps1_store<i16>(p + 0x38, 300);
  ps1_store<i16>(p + 0x3A, 10);
  std::vector<i16> angles;
  u32 frames = 0;
  while (head(p).state == 1 && frames < 100) {
    st07::Stg_step_scaled_transform(p);
    angles.push_back(ps1_load<i16>(p + 0x44));
    ++frames;
  }
  EXPECT_EQ(frames, 17u) << "x 300 + 5 a frame passes 384 on the 17th";
  EXPECT_EQ(ps1_load<i16>(p + 0x38), 385);
  EXPECT_EQ(ps1_load<i16>(p + 0x3A), 27);
  const std::vector<i16> want = {64, 128, 192, 192, 192, 192, 192, 192, 128, 64, 0, -64, -128, -192, -192, -192, -192};
  EXPECT_EQ(angles, want);
  st07::Stg_step_scaled_transform(p);
  EXPECT_EQ(ps1_load<i16>(p + 0x44), -192) << "parked: the static state";
}

// The smoke: an emitter made at a point (nothing when the pool is full)
// releases a puff every 30-37 frames; the puff rises and grows, sways about
// its emitter's x, brightens to grey 32 on its 32nd frame and asks for its
// release on its 64th.
TEST_F(Stage7Cast, SmokeEmitterReleasesPuffsThatRiseBrightenAndRelease) {
  kit_words(0x80106C24, {game_fn_addr(st07::Stg_init_effect_delay), game_fn_addr(st07::Stg_step_effect_emitter),
                         game_fn_addr(st07::St07_defer_record_48_free_4DF0)});
  kit_words(0x80106C30, {game_fn_addr(st07::Stg_init_bobbing_effect), game_fn_addr(st07::Stg_step_bobbing_effect),
                         game_fn_addr(st07::St07_defer_record_48_free_4CD4)});
  const Ps1Address e = st07::Stg_spawn_effect_0D(184, -110, 300);
  ASSERT_NE(e, 0u);
  EXPECT_EQ(ps1_r8(e), 1u);
  EXPECT_EQ(ps1_r8(e + 2), 13u);
  EXPECT_EQ(ps1_r8(e + 0x0C), 13u);
  EXPECT_EQ(ps1_r8(e + 6) & 0x20, 0x20u);
  EXPECT_EQ(ps1_load<i16>(e + 0x1E), -110);
  const u32 first = 30 + (rand_ahead() & 7);
  st07::St07_effect_0D_dispatch(e);
  EXPECT_EQ(ps1_r8(e + 0x0D), first);
  auto puffs = [&] {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address s = kEffectBank0.first + 72 * i;
      if (s != e && live(s) && ps1_r8(s + 2) == 13) out.push_back(s);
    }
    return out;
  };
  for (u32 f = 1; f < first; ++f) st07::St07_effect_0D_dispatch(e);
  EXPECT_TRUE(puffs().empty());
  st07::St07_effect_0D_dispatch(e);
  ASSERT_EQ(puffs().size(), 1u);
  const Ps1Address p = puffs()[0];
  EXPECT_EQ(ps1_r8(p + 3), 1u);
  EXPECT_EQ(ps1_r32(p + 0x28), e);
  EXPECT_EQ(ps1_load<i32>(p + 0x30), -110 << 16);
  EXPECT_EQ(ps1_r8(p + 6) & 0x20, 0x20u);
  // The puff's life through its own dispatch.
  std::vector<u32> greys;
  u32 release_at = 0;
  for (u32 f = 1; f <= 64; ++f) {
    st07::St07_effect_0D_dispatch(p);
    greys.push_back(ps1_r32(p + 0x18) & 0xFF);
    EXPECT_EQ(ps1_r32(p + 0x18) >> 8, 0x2E0000u + (greys.back() * 0x0101u));
    if (f == 1) {
      EXPECT_EQ(ps1_r32(p + 0x14), 0x3D48002Eu);
      EXPECT_EQ(ps1_r8(p) & 0x22, 0x22u);
      EXPECT_EQ(ps1_load<i32>(p + 0x38), 8 * 65536 + 6553);
      EXPECT_EQ(ps1_load<i32>(p + 0x30), (-110 << 16) - 9830) << "a negative y truncates toward zero";
    }
    if (release_at == 0 && head(p).mode == 2) release_at = f;
  }
  EXPECT_EQ(greys[0], 1u);
  EXPECT_EQ(greys[31], 32u) << "grey 32 on frame 32";
  EXPECT_EQ(greys[32], 31u);
  EXPECT_EQ(greys[63], 0u);
  EXPECT_EQ(release_at, 64u);
  EXPECT_EQ(ps1_load<i16>(p + 0x3C), 64 * 128);
  EXPECT_EQ(ps1_load<i16>(p + 0x26), (64 * 128) >> 8);
  EXPECT_EQ(ps1_load<i16>(p + 0x1E), (ps1_load<i32>(p + 0x30)) >> 16);
  const i16 phase = ps1_load<i16>(p + 0x3E);
  EXPECT_EQ(phase, 64 * 137);
  EXPECT_EQ(ps1_load<i16>(p + 0x1C), ((184 << 16) + 16 * rsin(phase)) >> 16);
  st07::St07_effect_0D_dispatch(p);
  Pool_flush_pending_frees();
  EXPECT_FALSE(live(p));
  // A positive y rounds the other way; a full pool makes no emitter.
  const Ps1Address q = st07::Stg_spawn_effect_0D(0, 50, 0);
  ps1_store<i32>(q + 0x30, 50 << 16);
  ps1_w8(q + 3, 1);
  st07::St07_effect_0D_dispatch(q);
  EXPECT_EQ(ps1_load<i32>(q + 0x30), (50 << 16) - 9831);
  fill_effect_pool(0);
  EXPECT_EQ(st07::Stg_spawn_effect_0D(1, 2, 3), 0u);
}

// The expanding and fading states: shown only in their cue, life counted
// down with its steps, freed once the life is spent (the free waits for the
// frame's end, so the spent frame still takes its step).
TEST_F(Stage7Cast, ExpandingAndFadingEffectsShowInTheirCueAndSpendTheirLife) {
  const Ps1Address x = effect(1, 0x11, 0, 0, 100, 0, 0x1C);
  ps1_w8(x + 0x0E, 16);
  ps1_store<i16>(x + 0x24, 10);
  std::vector<u8> bright;
  cue(1, 0, 0);
  for (u32 f = 0; f < 16; ++f) {
    st07::Stg_step_expanding_effect(x);
    bright.push_back(ps1_r8(x + 0x22));
  }
  EXPECT_EQ(ps1_r8(x) & 2, 2u);
  EXPECT_EQ(bright, (std::vector<u8>{0, 32, 32, 32, 32, 32, 64, 64, 64, 64, 64, 96, 96, 96, 96, 96}));
  // y: c / 3 + 1 for c = 16..1; size: c / 6 + 1.
  i32 dy = 0, ds = 0;
  for (i32 c = 16; c >= 1; --c) dy += c / 3 + 1, ds += c / 6 + 1;
  EXPECT_EQ(ps1_load<i16>(x + 0x1E), 100 - dy);
  EXPECT_EQ(ps1_load<i16>(x + 0x24), 10 + ds);
  cue(2, 0, 0);
  st07::Stg_step_expanding_effect(x);
  EXPECT_EQ(ps1_r8(x) & 2, 0u) << "hidden outside cue 1";
  // Life 0: freed at the frame's end, and that frame's step still runs (c = 0).
  EXPECT_EQ(ps1_r8(x + 0x0E), 0xFFu);
  EXPECT_EQ(ps1_load<i16>(x + 0x1E), 100 - dy - 1);
  EXPECT_EQ(ps1_load<i16>(x + 0x24), 10 + ds + 1);
  Pool_flush_pending_frees();
  EXPECT_FALSE(live(x)) << "life 0: freed";

  const Ps1Address d = effect(3, 0x11, 1, 0, 0, 0, 0x1C);
  ps1_w8(d + 0x0E, 20);
  ps1_w32(d + 0x18, 0x2E808080);
  cue(3, 0, 0);
  st07::Stg_step_fading_effect(d);
  EXPECT_EQ(ps1_r8(d) & 2, 0u) << "hidden on the row's first frame";
  cue(3, 0, 1);
  for (u32 f = 1; f < 20; ++f) st07::Stg_step_fading_effect(d);
  EXPECT_EQ(ps1_r8(d) & 2, 2u);
  EXPECT_EQ(ps1_r32(d + 0x18), 0x2E808080u - 20 * 0x020202u);
  EXPECT_EQ(ps1_load<i16>(d + 0x1E), -(4 + 16 * 2)) << "one a frame, two once the life is 16 or less";
  Pool_flush_pending_frees();
  EXPECT_TRUE(live(d));
  st07::Stg_step_fading_effect(d);
  EXPECT_EQ(ps1_r32(d + 0x18), 0x2E808080u - 21 * 0x020202u) << "the freeing frame still fades";
  EXPECT_EQ(ps1_r8(d + 0x0E), 0xFFu);
  EXPECT_EQ(ps1_load<i16>(d + 0x1E), -(4 + 17 * 2));
  Pool_flush_pending_frees();
  EXPECT_FALSE(live(d));
}

}  // namespace
