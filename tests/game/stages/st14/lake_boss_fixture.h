// The lake ruin's boss on stage 0x14 as its fight lays it out: the overlay
// over open ground around the boss's home point, its mode, state and leap
// tables naming this build's rows, class-0x40 kind 23 with its frame routine
// and KindParamRecord (128 hit points, stun threshold 32, charge attack 0x21,
// spin attack 0x31, one drop row), the distance bands, the volume joints and
// sizes, the landing tables and a model whose clips end on known frames.
#pragma once
#include <string>
#include <vector>

#include "game/stage/objects/lifts.h"
#include "game/stages/st14/lake_ruin.h"
#include "game/stages/st14/st14.h"
#include "tests/game/kit/map_kit.h"
#include "tests/game/stage/enemies/foe_fixture.h"

class LakeBossTest : public FoeTest {
 public:
  // Clip lengths: 0 start, 1 walk (loops), 2 charge, 3 spin, 4 defeat,
  // 5 stagger, 6 crouch, 7 rise, 8 fall (loops), 9 landing.
  static constexpr u8 kClipFrames[10] = {10, 50, 45, 20, 12, 8, 6, 10, 10, 14};
  static constexpr i32 kHome[3] = {-256, -1, -5888};

  void SetUp() override {
    FoeTest::SetUp();
    stage(0x14);
    // Open ground over cells x -1,024..1,023, z -6,656..-4,609.
    ps1_rec<StageSubgridRow>(kStageSubgridTableAddr) = {62, 51, 4, 4, kKitAreaCells};
    KitMap(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData).terrain_all(0);
    ps1_w8(kScratchGridOriginX, 62);
    ps1_w8(kScratchGridOriginZ, 51);
    ps1_w8(kScratchGridEndX, 66);
    ps1_w8(kScratchGridEndZ, 55);
    using namespace st14;
    kit_words(kBossModes, {game_fn_addr(St14_boss_init_combat), game_fn_addr(St14_boss_step_combat),
                           game_fn_addr(St14_boss_finish_and_set_flag_50)});
    kit_words(kBossStates,
              {game_fn_addr(St14_boss_enter_state_1_F0F0), game_fn_addr(St14_boss_step_close_turn),
               game_fn_addr(St14_boss_step_charge), game_fn_addr(Stg_step_boss_turn_and_sound_cue),
               game_fn_addr(St14_boss_state_4_return_on_fA7), game_fn_addr(St14_boss_finish_defeat_clip),
               game_fn_addr(Stg_dispatch_state_c)});
    kit_words(0x80115E10, {game_fn_addr(St14_boss_start_jump), game_fn_addr(St14_boss_step_jump_to_clip_08),
                           game_fn_addr(St14_boss_step_landing_and_spawn_gate),
                           game_fn_addr(Stg_countdown_gate_step)});
    // Bands at 200, 400, ... 1,200 units.
    for (u32 i = 0; i < 6; ++i) ps1_w32(kBossBands + 4 * i, (200 * (i + 1)) * (200 * (i + 1)));
    kit_bytes(kBossVolumeJoints, std::vector<u8>{0, 1, 2, 3, 4, 0}.data(), 6);
    kit_words(kBossVolumeSizes, {100 | 60u << 16, 60 | 60u << 16, 60 | 0u << 16});
    kit_box(kBossProbe, -60, 60, -60, 60, -200, 0);
    // Landing: far distances by shake count, then the timers.
    kit_words(0x80115E20, {9000 | 8500u << 16, 8000 | 7500u << 16});
    kit_words(0x80115E28, {0 | 4u << 16, 3 | 2u << 16});
    class40_kind(kBossKind, game_fn_addr(St14_dispatch_boss_combat));
    kind_params(kBossKind, {{8, 2, 0x21, 0x31}}, kKindParamTable40);
    std::vector<Clip> clips;
    for (u8 c = 0; c < 10; ++c) clips.push_back(Clip{kClipFrames[c], {}, c == 1 || c == 8});
    foe_model(kBossKind, clips, 0, 0x40);
    classes_meet(2, 4);
    player_at(kHome[0], -1, kHome[2] + 1000, 0);
  }

  // The boss as its spawn leaves it, after the init frame.
  static Ps1Address boss() {
    st14::St14_spawn_scene_hud_actor();
    const Ps1Address r = st14::lake_boss();
    frame();
    return r;
  }
  // One object frame with the frame counter counted on.
  static void frame(void (*before_pairs)() = nullptr) {
    kit_object_frame(before_pairs);
    ps1_w16(kScratchFrameCounter, c_u16(ps1_r16(kScratchFrameCounter) + 1));
  }
  // The boss moved (both position forms) and its home distance as the
  // frame would find it.
  static void boss_at(Ps1Address r, i32 x, i32 z) { put(r, x, ps1_load<i16>(r + 0x16), z); }
  // Damage on volume i as the pair pass leaves it for the next frame.
  static void hit(Ps1Address r, u32 volume, u32 damage) {
    const Ps1Address w = r + st14::kBossVolumeHits + 8 * volume;
    ps1_w32(w, ps1_r32(w) | 0x02000000u | damage);
  }
  static u8 state(Ps1Address r) { return ps1_r8(r + 9); }
  static i16 h(Ps1Address r, u32 off) { return ps1_load<i16>(r + off); }
  // A frame with the boss put back on a point first (a test of its states,
  // not of where its walk takes it).
  static void frame_held_at(Ps1Address r, i32 x, i32 z) {
    boss_at(r, x, z);
    frame();
  }
  // Into the charge as the stalk goes there: its timer run out.
  static void charge(Ps1Address r) {
    ps1_store<i16>(r + st14::kBossChargeTimer, 1);
    frame();
  }
  // Frames until the state byte is `s` (at most `limit`); -1 when it never is.
  static int until_state(Ps1Address r, u8 s, int limit = 400) {
    for (int f = 1; f <= limit; ++f) {
      frame();
      if (state(r) == s) return f;
    }
    return -1;
  }
};
