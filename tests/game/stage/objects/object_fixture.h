// The stage the object tests play on: the render kit's frame (view, world
// table, primitive area, soft GPU), stage 0 loaded over the stage kit's area
// map (open ground at y -1, a wall cell at (3, 0), a 40-unit slab at
// (0, 3)), the boot executable's main effect table and the kinds' mode and
// state tables laid with this build's routines, the model entry table, the
// math tables, empty sphere and sound queues and a fresh random sequence.
#pragma once
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/objects/objects.h"
#include "tests/game/kit/effect_kit.h"
#include "tests/game/kit/player_kit.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/kit/stage_kit.h"

class ObjectTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    kit_math_tables();
    Pool_reset_actor_pools(1);  // the records' ids
    Nearobj_state_clear();
    kit_stage(0, 0);
    kit_area_map(0);
    ps1_w32(kStageModelEntryTableAddr, 0);
    kit_main_effect_tables();
    kit_take_sounds();
    scratch<u16>(kScratchFarLimit) = 4000;
    ps1_w32(kDrawRoutineTableAddr, game_fn_addr(Model_draw_billboard));
    player_at(1800, -1, 1800);
    psyq_srand(1);  // the draws of a fresh run, whatever ran before
    calls_at_seed() = psyq_rand_calls();
  }

 public:
  // The console address the kit gives the model of an effect kind's variant.
  static constexpr Ps1Address model_of(u32 kind, u32 variant) {
    return 0x80170000 + 0x200 * (kind & 0x0F) + 0x20 * variant;
  }
  // A model entry row of class 0x80 (or `cls`) for that kind and variant,
  // appended to the stage model table (or `table`, such as the area's).
  static void model_row(u32 kind, u32 variant, u8 cls = 0x80, Ps1Address table = kStageModelEntryTableAddr) {
    const u32 n = ps1_r32(table);
    ps1_rec<ModelEntryRow>(table + 4 + 16 * n) =
        ModelEntryRow{cls, c_u8(kind), c_u8(variant), 0, model_of(kind, variant), 0, 0};
    ps1_w32(table, n + 1);
  }

  // An effect slot taken as a spawner takes it: flags, kind, subtype and the
  // position at `at` (+0x38 for the model kinds, +0x1C for the sprites).
  static Ps1Address effect(u8 flags, u8 kind, u8 subtype, i16 x, i16 y, i16 z, u32 at = 0x38) {
    const Ps1Address s = func_80031618();
    EXPECT_NE(s, 0u);
    ps1_w8(s, flags);
    ps1_w8(s + 2, kind);
    ps1_w8(s + 3, subtype);
    ps1_store<i16>(s + at, x);
    ps1_store<i16>(s + at + 2, y);
    ps1_store<i16>(s + at + 4, z);
    return s;
  }
  // Takes every free effect slot but `leave`.
  static void fill_effect_pool(u32 leave) {
    u32 free = 0;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const ObjectPool& b = i < 32 ? kEffectBank0 : kEffectBank1;
      if (!(ps1_r32(b.occupancy) & pool_bit(i % 32))) ++free;
    }
    for (u32 i = leave; i < free; ++i) ps1_w8(func_80031618(), 1);
  }

  // One frame of the main effect kinds: the pool step, then the frame's frees.
  static void frame() {
    Effect_step_main_pool();
    Pool_flush_pending_frees();
  }
  static bool live(Ps1Address s) { return (ps1_r8(s) & 1) != 0; }

  // A stage kind table, through its scratchpad word, whose entry for `kind`
  // runs `row` (classes 0x20 and 0x40: by kind to a list, then by slot 0).
  static void stage_kind(Ps1Address word, u32 kind, u32 row) {
    const Ps1Address at = kKitKindTables + 0x200 * ((word - kScratchKindTable20) / 4);
    ps1_w32(word, at);
    if (word == kScratchKindTable20 || word == kScratchKindTable40) {
      ps1_w32(at + 4 * kind, at + 0x100);
      ps1_w32(at + 0x100, row);
    } else {
      ps1_w32(at + 4 * kind, row);
    }
  }
  // One frame of the stage pools and the stage effect kinds, then the frame's frees.
  static void stage_frame() {
    Effect_step_stage_pool();
    kit_stage_frame();
  }
  // Whether a record still holds its pool slot (a free returns it at the frame's end).
  static bool taken(const ObjectPool& p, Ps1Address r) {
    return (ps1_r32(p.occupancy) & pool_bit((r - p.first) / p.size)) != 0;
  }
  static constexpr Ps1Address kKitKindTables = 0x801D0000;  // stage data past the overlays' own
  // Stage `stage`'s overlay in its window with a stage effect table naming
  // the rows `kinds` gives by kind (every other kind 0).
  static constexpr Ps1Address kStageEffectTable = 0x801CF000;
  static void stage_effects(u32 stage, std::initializer_list<std::pair<u32, Ps1Address>> kinds) {
    kit_stage(stage, 0);
    for (u32 k = 0; k < 0x80; ++k) ps1_w32(kStageEffectTable + 4 * k, 0);
    for (const auto& [kind, row] : kinds) ps1_w32(kStageEffectTable + 4 * kind, row);
    ps1_w32(kScratchKindTableEffects, kStageEffectTable);
  }

  // The effect primitives queued since the last call, in order; the queue is
  // emptied as the frame's drawing leaves it.
  static std::vector<Ps1Address> take_queued_prims() {
    std::vector<Ps1Address> out;
    for (u32 i = 0; i < ps1_r32(kEffectSpriteCountAddr); ++i) out.push_back(ps1_r32(kEffectSpriteQueueAddr + 4 * i));
    ps1_w32(kEffectSpriteCountAddr, 0);
    return out;
  }

  // The k-th draw of psyq_rand from now (0 the next) and the draws made
  // since a psyq_rand_calls() reading.
  static u32 rand_ahead(u32 k = 0) {
    u32 x = 1;
    for (u32 i = 0; i <= psyq_rand_calls() - calls_at_seed() + k; ++i) x = x * 1103515245u + 12345u;
    return (x >> 16) & 0x7FFF;
  }
  static u32 draws_since(u32 calls) { return psyq_rand_calls() - calls; }
  static u32& calls_at_seed() {
    static u32 c = 0;
    return c;
  }

  // The near-object spheres queued this frame as "class/radius value group".
  static std::vector<std::string> spheres() {
    std::vector<std::string> out;
    for (u32 i = 0; i < ps1_r32(kNearObjectCountAddr); ++i) {
      const auto& e = ps1_rec<NearObjectEntry>(kNearObjectQueueAddr + 12 * i);
      char b[64];
      std::snprintf(b, sizeof b, "%04X/%d %08X g%u", e.flags & 0xE000u, (e.flags & 0x1FF) * 4,
                    ps1_r32(kNearObjectValuesAddr + 4 * i), e.link >> 24);
      out.push_back(b);
    }
    return out;
  }

  // The message windows closed as the system set-up leaves them, the game in
  // play and no camera move running: what a scripted object's holds wait on.
  static void text_windows() {
    for (u32 n = 0; n < kMessageWindowCount; ++n) {
      message_window(n).number = static_cast<i16>(n);
      message_window(n).message = kMessageBare;
      ps1_w32(kMessageWindowBitsAddr + 4 * n, TextStatus::open_bit(n));
    }
    ps1_w32(kDiscQueueWritePtr, kDiscQueueAddr);
    game_block().state = kStatePlay;
    ps1_rec<CameraRecord>(kCameraRecordAddr).move_count = -1;
  }
  // Texts `entries` of the TextAddressTable, each a short text of its own
  // (glyph = its index in the list) at kTableTexts + 0x40 x that index.
  static constexpr Ps1Address kTableTexts = 0x80158000;
  static void table_texts(std::initializer_list<u32> entries) {
    u8 i = 0;
    for (const u32 m : entries) {
      const Ps1Address at = kTableTexts + 0x40 * i;
      const u8 text[] = {0x8C, 16, 0, 20, 0, 10, 4, i, 0x84, 3, 0};
      kit_bytes(at, text, sizeof text);
      ps1_w32(kTextCallTable + 4 * m, at);
      ++i;
    }
  }
  // The player stepped as in play: his mode and action tables and the body
  // clips `clips`, standing at (x, y, z) facing `yaw`, life `life` of 100.
  static void stepped_player(const std::vector<KitPlayerClip>& clips, i32 x, i32 y, i32 z, i32 yaw, i16 life) {
    kit_player_action_tables();
    kit_player_clips(clips);
    PlayerRecord& p = kit_player(x, y, z);
    p.flags = 3;
    p.angle[1] = c_s16(yaw);
    p.life = life;
    p.max_life = 100;
  }

  // The player (id 0) standing at a point.
  static void player_at(i32 x, i32 y, i32 z) {
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.flags = 3;
    const i32 v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
      p.pos[a] = c_s16(v[a]);
      p.pos_fx[a] = c_sll(v[a], 16);
    }
  }
};
