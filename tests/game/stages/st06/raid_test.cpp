// The city hall raid as a whole, by scripted frames through the scene kit:
// the raid handler's class-0xC0 record of kind 8 (the cue controller) makes
// the linked-slot controller and the plumes; seven breakable tiles of the
// kit's map lose hit points, plumes light and draw; the cue flags come one
// at a time, each turning into scene 16 with the variant the branch scene
// picks; the linked-slot controller answers the machines and raises flags
// 1575 and 1576. The hover machines and the actors they carry are stand-ins
// whose state bytes the script writes as the machines lay them out.
#include "game/stages/st06/raid.h"
#include "tests/game/stages/st06/city_hall_fixture.h"

namespace city_hall {
namespace {

using namespace st06;

constexpr Ps1Address kLongSceneRow = 0x80008130;
constexpr Ps1Address kVariantCues = 0x80164000, kVariantCamera = 0x80163F00;
constexpr u8 kIntroKind = 0x30;

// Scene 15, the raid's opening: five frames long.
i32 opening_scene(Ps1Address w) {
  const u32 n = ps1_r32(w + 0x0C) + 1;
  ps1_w32(w + 0x0C, n);
  if (n == 1) g_scenes.add(std::to_string(ps1_r8(w + 1)));
  if (n >= 5) ps1_w8(w, 0);
  return 0;
}

class Raid : public CityHallTest {
 protected:
  void SetUp() override {
    CityHallTest::SetUp();
    rows_.reset();
    rows_ = std::make_unique<KitRows>();
    rows_->add(kKitIdleActorRow, kit_idle_actor, "idle_actor");
    rows_->add(kSceneStandIn, scene_stand_in, "scene_stand_in");
    rows_->add(kSceneActorRow, scene_actor, "scene_actor");
    rows_->add(kCueSceneRow, cue_scene, "cue_scene");
    rows_->add(kLongSceneRow, opening_scene, "opening_scene");
    rows_->install();
    kit_math_tables();
    game_block().skip_any_scene = 1;
    player().life = 20;
    // The raid's records: the cue controller, the linked-slot controller
    // and its mode tables; the class-0x60 kind 15 and the slots' stand-ins idle.
    ps1_w32(kKitKindTables + 0x800 + 4 * 8, game_fn_addr(St06_dispatch_raid_progress_cues));
    ps1_w32(kScratchKindTableE0, kKitKindTables + 0xC00);
    for (u32 k = 0; k < 0x40; ++k) ps1_w32(kKitKindTables + 0xC00 + 4 * k, kKitIdleActorRow);
    ps1_w32(kKitKindTables + 0xC00 + 4 * 19, game_fn_addr(St06_dispatch_city_hall_linked_slots));
    ps1_w32(kScratchKindTable60, kKitKindTables + 0xD00);
    for (u32 k = 0; k < 0x80; ++k) ps1_w32(kKitKindTables + 0xD00 + 4 * k, kKitIdleActorRow);
    kit_words(kLinkedSlotModes, {game_fn_addr(St06_init_city_hall_linked_slots),
                                 game_fn_addr(St06_place_city_hall_linked_slots),
                                 game_fn_addr(Stg_step_city_hall_linked_slots),
                                 game_fn_addr(St06_wait_music_10_then_set_flag_628)});
    kit_words(kRaidCueModes + 4 * 6, {game_fn_addr(St06_init_city_hall_map_slots),
                                      game_fn_addr(Stg_step_raid_progress_cues),
                                      game_fn_addr(St06_release_raid_progress_effects)});
    // The stage's fog as a disc's environment gives it.
    for (const Ps1Address e : {kStageEnvironmentAddr, kCurrentEnvironmentAddr, kLiveEnvironmentAddr})
      ps1_rec<StageEnvironment>(e).fog_near = 1000;
    // Plumes: stage effect kind 12 through the dispatcher's two tables.
    for (u32 k = 0; k < 0x80; ++k) ps1_w32(kStageEffectTable + 4 * k, 0);
    ps1_w32(kStageEffectTable + 4 * 12, game_fn_addr(Stg_jittered_quad_fx_step));
    ps1_w32(kScratchKindTableEffects, kStageEffectTable);
    ps1_w32(0x8012B94C, game_fn_addr(Stg_init_jittered_quad_effect));
    ps1_w32(0x8012B950, game_fn_addr(Stg_step_jittered_quad_effect));
    for (u32 k = 0; k < 6; ++k) {
      const i16 base[4] = {c_s16(-150 + 300 * static_cast<i32>(k)), 200, -1500, 0};
      for (u32 a = 0; a < 4; ++a) ps1_store<i16>(kPlumeBases + 8 * k + 2 * a, base[a]);
      ps1_store<i16>(kPlumeHeights + 2 * k, 100);
    }
    // The seven slots: machines (kind 35) in 0-2, linked actors (32) in 3-6,
    // placed 400 apart along x, the machines at z 3000, 1000 and 2000.
    for (u32 s = 0; s < 7; ++s) {
      const i16 z = s < 3 ? std::array<i16, 3>{3000, 1000, 2000}[s] : 500;
      const u8 row[16] = {1, c_u8(s < 3 ? kMachineKind : kLinkedActorKind), 0, 0, 0, 0, 0, 0,
                          c_u8(400 * s & 0xFF), c_u8(400 * s >> 8), 0xFF, 0xFF, c_u8(z & 0xFF), c_u8(z >> 8), 0, 0};
      kit_bytes(kLinkedSpawnRows + 16 * s, row, 16);
      const u8 place[12] = {0, 0, 0, 0, row[8], row[9], 0xFF, 0xFF, row[12], row[13], 0, 0};
      kit_bytes(kLinkedPlaceRows + 12 * s, place, 12);
    }
    // Seven breakable tiles of 187 hit points, one a cell.
    KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData + 0x1000);
    for (u32 i = 0; i < 7; ++i) {
      map.tile_cell(i % 4, i / 4, 2 + i, 0, {{0, 512, 0, 512, {{-40, 0, 0x02, 0}}}}, 187);
      // A tile that breaks as a record: its hit points go to 0.
      ps1_w32(0x80000000u | tile_at(2 + i).part_list, 0x80000000u);
      const i16 pt[4] = {c_s16(static_cast<i32>(512 * (i % 4) + 256)), -20, c_s16(static_cast<i32>(512 * (i / 4) + 256)), 0};
      for (u32 a = 0; a < 4; ++a) ps1_store<i16>(kRaidTilePoints + 8 * i + 2 * a, pt[a]);
    }
    // The branch scene: its step table, the variants' scripts and streams.
    KitScenePlay::scene(15, kLongSceneRow);
    KitScenePlay::scene(16, game_fn_addr(Stg_dispatch_f04_b));
    kit_words(0x80123490,
              {game_fn_addr(St06_select_city_hall_scene_branch), game_fn_addr(St06_step_load_variant_scene_script),
               game_fn_addr(St06_step_skippable_cutscene), game_fn_addr(St06_finish_city_hall_initial_scene),
               game_fn_addr(St06_setup_city_hall_scene_script), game_fn_addr(St06_step_city_hall_scene_script),
               game_fn_addr(St06_finish_city_hall_scene)});
    KitScenePlay::camera_script(kVariantCamera);
    const u32 idle = game_fn_addr(St06_step_city_hall_actor_cue_00_idle);
    for (u32 v = 0; v < 5; ++v) {
      ps1_w32(0x801238CC + 4 * v, kVariantCamera);
      ps1_w32(0x801238E0 + 4 * v, kVariantCues + 0x100 * v);
      ps1_w32(0x801238F4 + 4 * v, 0x20000020 + v);
      KitScenePlay::cues(kVariantCues + 0x100 * v, {{1, 0, 4, idle}, {0xFF, 0xFF, -1, idle}});
    }
    // The raid scene's flyer, a class-0x40 record in slot 0.
    spawn_record(0x801234AC, 0, kIntroKind);
    ps1_w8(0x801234AC + 3, 0x40);
    ps1_w32(kScratchKindTable40, ps1_r32(kScratchKindTable20));
    kit_words(kXaGroupFileTable, {0, 0, 0x80090080});
    kit_words(kXaGroupEntryTable, {0, 0, 0x80090180});
    kit_words(0x80090080, {50});
    kit_words(0x80090180, {0x80090200});
    for (u32 i = 0; i < 0x60; ++i) ps1_w32(0x80090200 + 4 * i, 100 + i);
    ps1_w8(kCdStatusByte, PC_CD_STAT_READ);  // every stream reads at once
    // The raid handler is area 0's row handler.
    area_rows(0, 0, game_fn_addr(Stg_city_hall_step_raid_scenes), game_fn_addr(Stg_flag_1FF_set));
    set_flags({511});
    player_at(600, -1, 0);
    kit_ = std::make_unique<KitScenePlay>(6, game_fn_addr(Stg_area_handler_run));
    kit_->fade_frames = 2;
    kit_->serve_mix_fades = true;
    kit_->each_frame = [] { Effect_step_stage_pool(); };
  }
  void TearDown() override {
    kit_.reset();
    CityHallTest::TearDown();
  }
  static Ps1Address cue_controller() {
    for (u32 i = 0; i < kPoolC0.slots; ++i) {
      const Ps1Address r = kPoolC0.first + kPoolC0.size * i;
      if ((ps1_r8(r) & 1) && ps1_r8(r + 2) == 8) return r;
    }
    return 0;
  }
  static Ps1Address linked_controller() {
    const Ps1Address c = cue_controller();
    return c ? ps1_r32(c + kCueControllerChild) : 0;
  }
  static Ps1Address slot_record(u32 s) { return ps1_r32(kLinkedSlotTable + 4 * s); }
  static u32 lit() {
    u32 m = 0;
    for (u32 k = 0; k < 6; ++k)
      if (const Ps1Address p = ps1_r32(kPlumeSlots + 4 * k); p && ps1_r8(p + kPlumeEnable) == 1) m |= 1u << k;
    return m;
  }
  // Damage to tile i through the tile index, as a shot's hit gives it.
  static void hit_tile(u32 i, i32 damage) { Stage_idx_damage(static_cast<i32>(2 + i), damage); }
  // Plays until scene 16 has come and gone: the variant it played.
  i32 branch_scene() {
    const u32 start = kit_->play_until([] { return ps1_r8(kSceneWorkAddr) != 0 && ps1_r8(kSceneWorkAddr + 1) == 16; }, 10);
    EXPECT_LE(start, 10u) << "scene 16 started";
    i32 variant = -1;
    kit_->play_until(
        [&] {
          if (ps1_r8(kSceneWorkAddr + 4) >= 1) variant = ps1_r8(kSceneWorkAddr + 0x0B);
          return ps1_r8(kSceneWorkAddr) == 0;
        },
        40);
    EXPECT_FALSE(flag(kFlagRaidCue)) << "the scene clears the cue-pending flag";
    return variant;
  }
  // The queued plume quads through the soft GPU over a grey screen: a white
  // 4-bit texture at the quads' page and palette, so what shows is their
  // blend and where they land.
  static void plume_picture() {
    constexpr u16 kGrey = 0x4210;  // 16 in each channel
    for (u32 y = 0; y < 256; ++y)
      for (u32 x = 896; x < 960; ++x) vram[y * PC_VRAM_WIDTH + x] = 0x1111;
    vram[245 * PC_VRAM_WIDTH + 128] = 0;
    vram[245 * PC_VRAM_WIDTH + 129] = 0xFFFF;
    const u32 flush = 0x01000000u;  // the palette cache reads the new palette
    gpu_soft_gp0(&flush, 1);
    for (u32 y = 0; y < 240; ++y)
      for (u32 x = 0; x < 320; ++x) vram[y * PC_VRAM_WIDTH + x] = kGrey;
    ClearOTagR(ps1_ptr<u32>(kKitWorldOt), static_cast<i32>(kWorldOtEntries));
    Effect_draw_queued_sprites();
    kit_draw_world();
    // Subtracted: no channel rises above the grey anywhere.
    u32 brighter = 0;
    for (i32 y = 0; y < 240; ++y)
      for (i32 x = 0; x < 320; ++x) {
        const u16 p = kit_pixel(x, y);
        if ((p & 31) > 16 || ((p >> 5) & 31) > 16 || ((p >> 10) & 31) > 16) ++brighter;
      }
    EXPECT_EQ(brighter, 0u);
    // Rising from their bases (screen row ~186; the quads reach ~40 rows
    // lower): dense in the middle, thinning at the top.
    const auto row_sum = [](i32 y) {
      u32 sum = 0;
      for (i32 x = 0; x < 320; ++x) sum += kit_pixel(x, y) & 31;
      return sum;
    };
    EXPECT_EQ(row_sum(236), 16u * 320) << "below the plumes";
    EXPECT_EQ(row_sum(120), 0u) << "their dense middle";
    EXPECT_GT(row_sum(0), 320u) << "their thin tops";
    EXPECT_LT(row_sum(0), 16u * 320);
    if (::testing::Test::HasFailure()) kit_save_picture("raid_plumes");
  }
  std::unique_ptr<KitScenePlay> kit_;
};

TEST_F(Raid, CuesPlumesTilesAndLinkedSlotsFromTheOpeningToTheEnd) {
  // The opening: scene 15, the controllers and plumes, the seven slots held
  // through the scene, then placed.
  kit_->play(1);
  kit_->play(1);
  EXPECT_EQ(g_scenes.calls, std::vector<std::string>{"15"});
  const Ps1Address cue = cue_controller();
  ASSERT_NE(cue, 0u);
  const Ps1Address lc = linked_controller();
  ASSERT_NE(lc, 0u);
  EXPECT_EQ(ps1_r8(lc + 2), 19);
  EXPECT_EQ(ps1_r8(lc + 9), 2) << "holding its slots through the scene";
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(ps1_r8(ps1_r32(kPlumeSlots + 4 * k) + 2), 12);
  kit_->play_until([&] { return ps1_r8(lc + 8) == 2; }, 20);
  EXPECT_EQ(ps1_r16(kLinkedLiveMask), 0x7F);
  for (u32 s = 0; s < 7; ++s) EXPECT_EQ(ps1_r8(slot_record(s) + 2), s < 3 ? kMachineKind : kLinkedActorKind);

  // Selection with four linked actors alive: only moving machines travel.
  const Ps1Address m0 = slot_record(0), m1 = slot_record(1), m2 = slot_record(2);
  ps1_w16(m2 + kMachineFlags, kMachineMoving);
  kit_->play(1);
  EXPECT_EQ(ps1_r8(lc + kControllerSelection), 0b100);
  EXPECT_TRUE(ps1_r16(m2 + kMachineFlags) & kMachineTravel);
  EXPECT_TRUE(ps1_r16(m0 + kMachineFlags) & kMachineSeen);

  // Three linked actors end: flag 1575, cue 1570, scene 16 in variant 0.
  for (u32 s = 3; s < 6; ++s) ps1_w8(slot_record(s) + 0x0C, 1);
  kit_->play(1);
  EXPECT_EQ(ps1_r8(kLinkedEndedCount), 3);
  EXPECT_TRUE(flag(kFlagLinkedEnded));
  // One linked actor left, no machine moving now: the farthest two travel
  // (machine 0 at z 3000 and machine 2 at z 2000; the player at z 0).
  ps1_w16(m2 + kMachineFlags, 0);
  kit_->play(1);
  EXPECT_TRUE(flag(kFlagThreeEnded));
  EXPECT_EQ(branch_scene(), 0);
  EXPECT_TRUE(flag(1578));
  kit_->play(1);
  EXPECT_EQ(ps1_r8(lc + kControllerSelection), 0b101);
  EXPECT_EQ(ps1_r16(m1 + kMachineFlags) & (kMachineSeen | kMachineTravel), kMachineSeen) << "the nearest watches";

  // The tiles fall to 125, 62 and 0: a plume lights on each crossing frame
  // and each cue is its own scene 16.
  struct Fall {
    u32 tile;
    i32 damage;
    u32 cue;
    i32 variant;
    u32 lit;
  };
  for (const Fall f : {Fall{0, 62, kFlagTilesA, 1, 0b1}, Fall{3, 125, kFlagTilesB, 2, 0b111},
                       Fall{5, 187, kFlagTilesC, 3, 0b111111}}) {
    SCOPED_TRACE(f.cue);
    const u32 before = lit();
    hit_tile(f.tile, f.damage);
    kit_->play(1);
    EXPECT_EQ(lit(), before | f.lit);
    EXPECT_TRUE(flag(f.cue));
    EXPECT_EQ(branch_scene(), f.variant);
  }
  EXPECT_TRUE(flag(kFlagTilesDown)) << "cue 1573 also sets 1577";
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(ps1_r16(ps1_r32(kPlumeSlots + 4 * k) + kPlumeAltHeight), 1);

  // The plumes' quads of one frame: sixteen a column, subtractive, above
  // their bases and rising.
  ps1_w32(kEffectSpriteCountAddr, 0);
  kit_->play(1);
  ASSERT_EQ(ps1_r32(kEffectSpriteCountAddr), 96u);
  for (u32 i = 0; i < 96; ++i) {
    const Ps1Address q = ps1_r32(kEffectSpriteQueueAddr + 4 * i);
    EXPECT_EQ(ps1_r32(q + 0x14), 0x004E003Fu);
    EXPECT_LE(h16(q + 0x0A), 200) << "quad " << i;
    EXPECT_GE(h16(q + 0x0A), 200 - 40 * 16 - 400) << "quad " << i;
  }
  plume_picture();

  // The machines' requests: machine 1 attaches an actor into slot 3 (the
  // first free), drops it, then is destroyed with nothing aboard.
  ps1_w8(m1 + kMachineRequests, kRequestAttach);
  kit_->play(1);
  const Ps1Address carried = ps1_r32(m1 + kLinkPartner);
  ASSERT_NE(carried, 0u);
  EXPECT_EQ(slot_record(3), carried);
  EXPECT_EQ(ps1_r32(carried + kLinkPartner), m1);
  ps1_w8(m1 + kMachineRequests, kRequestDetach | kRequestDestroyed);
  kit_->play(1);
  EXPECT_EQ(ps1_r8(carried + 9), 1) << "released";
  EXPECT_EQ(ps1_r8(kLinkedDestroyedCount), 1);
  // Everything ends: the machines finish, the linked actors end; 300 frames
  // later flag 1576, cue 1574 and the raid scene's last variant.
  for (u32 s = 0; s < 7; ++s)
    if (ps1_r16(kLinkedLiveMask) >> s & 1) ps1_w8(slot_record(s) + 0x0C, 1);
  kit_->play(1);
  EXPECT_EQ(ps1_r16(kLinkedLiveMask), 0);
  EXPECT_EQ(ps1_r8(lc + 8), 3);
  kit_->play_until([] { return flag(kFlagSlotsGone); }, 310);
  EXPECT_EQ(ps1_r8(lc), 0) << "the linked-slot controller freed";
  EXPECT_EQ(branch_scene(), 4);
  EXPECT_TRUE(flag(kFlagRaidOver));
  EXPECT_EQ(ps1_r8(cue + 9), 1);

  // Flag 1600: the cue controller fades the music and frees itself and its
  // plumes; the raid handler moves on to scenes 17 and 19.
  const Ps1Address plume0 = ps1_r32(kPlumeSlots);
  kit_->set_flag(kit_->frame_number() + 1, kFlagRaidDone);
  kit_->play(4);
  EXPECT_EQ(ps1_r8(cue), 0);
  EXPECT_EQ(ps1_r8(plume0), 0);
  EXPECT_FALSE(kit_->mix_fades.empty());
  EXPECT_EQ(g_scenes.calls, (std::vector<std::string>{"15", "17", "19"}));
}

}  // namespace
}  // namespace city_hall
