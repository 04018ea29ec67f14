// Stage 0x00, the opening ruin, laid for its own actors, scenes and prompt
// objects: the object kit's stage with jointed models for the class-0x20
// kinds the tests use (one four-frame clip that loops, for every clip a
// routine starts) and the overlay's routine tables written with this build's
// rows.
#pragma once
#include <algorithm>
#include <vector>

#include "game/stages/st00/st00.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

class RuinTest : public ObjectTest {
 protected:
  // A model for each class-0x20 kind: `clips` clips of four frames that loop.
  static void actor_models(std::initializer_list<u8> kinds, u32 clips = 1) {
    std::vector<KitClip> c(clips);
    for (KitClip& k : c) {
      for (u8 f = 0; f < 4; ++f) k.frames.push_back(KitFrame{f, 1, 0, c_u8(f < 3 ? 0 : 0x80)});
      k.poses.assign(4, kit_pose({{0, 0, 0}}));
    }
    const KitAnimData d = kit_anim_data(c, {KitBone{}}, {{0, 0, 0}});
    std::vector<KitModelRow> rows;
    for (const u8 kind : kinds) rows.push_back({0x20, kind, 0, d});
    kit_model_table(kStageModelEntryTableAddr, rows);
  }
  // A routine table of the overlay's data: this build's rows in order.
  static void table(Ps1Address at, std::initializer_list<StgRoutine*> rows) {
    u32 i = 0;
    for (StgRoutine* r : rows) ps1_w32(at + 4 * i++, game_fn_addr(r));
  }
  // A class-0x20 record of `kind` taken from its pool, live.
  static Ps1Address actor(u8 kind, u8 subtype = 0) {
    const Ps1Address r = Pool_take_class20_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 1);
    ps1_w8(r + 2, kind);
    ps1_w8(r + 3, subtype);
    return r;
  }
  // Every free effect slot taken; how many were free.
  static u32 fill_effects() {
    u32 n = 0;
    while (const Ps1Address s = func_80031618()) {
      ps1_w8(s, 1);
      ps1_w8(s + 2, 0x7F);
      ++n;
    }
    return n;
  }
  // Live effect slots of `kind` (and `subtype` unless negative).
  static u32 effects_of(u8 kind, i32 subtype = -1) {
    u32 n = 0;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address a = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + (i % 32) * kEffectBank0.size;
      if ((ps1_r8(a) & 1) && ps1_r8(a + 2) == kind && (subtype < 0 || ps1_r8(a + 3) == subtype)) ++n;
    }
    return n;
  }
  static i32 s32_at(Ps1Address a) { return ps1_load<i32>(a); }
  static i16 s16_at(Ps1Address a) { return ps1_load<i16>(a); }
};
