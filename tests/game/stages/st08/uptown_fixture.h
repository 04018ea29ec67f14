// Uptown as its trial meets it: stage 0x08's overlay over the stage kit's
// area map, the trial controller (class 0xE0, kind 0x33), the trial objects
// (class 0x60, kind 0x26) and an arena obstacle (class 0xE0, kind 0x34) run
// by this build's rows through the overlay's mode tables, their models, the
// level and spawn rows a test lays, the best records cleared, the sequence
// slots silent and the scene-playback kit.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/stages/st08/uptown.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

class UptownTest : public ObjectTest {
 protected:
  static constexpr u8 kControllerKind = 0x33, kObjectKind = 0x26, kObstacleKind = 0x34;
  static constexpr Ps1Address kLevelRows = 0x8011422C, kSpawnRows = 0x80114374;
  static constexpr Ps1Address kEntries = 0x80119000;  // 0x40 bytes a level
  static constexpr Ps1Address kResultByte = 0x80118598;
  static constexpr Ps1Address kTrialLevel = kBestRecordTableAddr + 48 * 4 + 12;

  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(8, 0);
    kit_area_map(0);
    stage_kind(kScratchKindTableE0, kControllerKind, game_fn_addr(st08::St08_dispatch_timed_trial));
    stage_kind(kScratchKindTableE0, kObstacleKind, game_fn_addr(st08::Stg_run_state_clear_f48));
    stage_kind(kScratchKindTable60, kObjectKind, game_fn_addr(st08::St08_run_trial_thrown_object));
    kit_words(0x80114394, {game_fn_addr(st08::Stg_step_trial_start), game_fn_addr(st08::Stg_step_timed_trial),
                           game_fn_addr(st08::St08_step_trial_exit_request)});
    kit_words(0x801140F4,
              {game_fn_addr(st08::St08_init_trial_thrown_object), game_fn_addr(st08::Stg_step_trial_thrown_object)});
    kit_words(0x801143A0, {game_fn_addr(st08::St08_init_y_turned_model_object),
                           game_fn_addr(st08::St08_step_contact_object_drop_selection)});
    for (u32 v = 0; v < 8; ++v) model_row(kObjectKind, v, 0x60);
    model_row(kObstacleKind, 0, 0xE0);
    for (u32 b = 0; b < sizeof(BestRecordTable); ++b) ps1_w8(kBestRecordTableAddr + b, 0);
    for (u32 s = 0; s < 4; ++s) {
      ps1_store<i16>(kSequenceSlotAddr + 8 * s, -1);
      ps1_w8(kSequenceSlotAddr + 8 * s + 2, 0xFF);
    }
    game_block().state = kStatePlay;
    // Every area's opening only marks the area set up; its rows do nothing.
    for (u32 a = 0; a < 8; ++a) {
      ps1_w32(0x80113110 + 4 * a, game_fn_addr(st08::Stg_flag_1FF_set));
      ps1_w32(kAreaRows + 4 * a, game_fn_addr(st08::Stg_area_step_mark_done));
    }
    for (u32 s = 0; s < 16; ++s) ps1_w32(0x801130D0 + 4 * s, kAreaRows);
    xa_stream(0x2001000E);
  }
  static constexpr Ps1Address kAreaRows = 0x80119800;

  // The disc file tables' words of XA stream `id`: file 9, pair (id, id + 1).
  static void xa_stream(u32 id) {
    const u32 group = (id >> 28) & 3, file = (id >> 16) & 0xFFF, pair = id & 0xFFFF;
    constexpr Ps1Address kFiles = 0x8011A000, kEntries = 0x8011A100, kPairs = 0x8011A200;
    ps1_w32(kXaGroupFileTable + 4 * group, kFiles);
    ps1_w32(kFiles + 4 * file, 9);
    ps1_w32(kXaGroupEntryTable + 4 * group, kEntries);
    ps1_w32(kEntries + 4 * file, kPairs);
    kit_words(kPairs + 8 * pair, {id, id + 1});
  }

  // Level rows: reward and limit by level.
  static void levels(std::initializer_list<std::pair<u32, u32>> rows) {
    u32 l = 0;
    for (const auto& [reward, limit] : rows) kit_words(kLevelRows + 8 * l++, {reward, limit});
  }
  struct Entry {
    i16 x, z;
    u8 type, size;
  };
  // The object list of a level.
  static void entries(u32 level, std::initializer_list<Entry> list) {
    const Ps1Address at = kEntries + 0x40 * level;
    Ps1Address a = at;
    for (const Entry& e : list) {
      ps1_store<i16>(a, e.x);
      ps1_store<i16>(a + 2, e.z);
      ps1_w8(a + 4, e.type);
      ps1_w8(a + 5, e.size);
      a += 6;
    }
    ps1_w32(kSpawnRows + 8 * level, at);
    ps1_w8(kSpawnRows + 8 * level + 4, c_u8(static_cast<i32>(list.size())));
  }
  static Ps1Address controller() {
    const Ps1Address r = Pool_take_classE0_object();
    auto& h = ps1_rec<ObjectHeader>(r);
    h.flags = 1;
    h.kind = kControllerKind;
    return r;
  }
  // The live trial objects in pool order.
  static std::vector<Ps1Address> objects() {
    std::vector<Ps1Address> out;
    for (u32 s = 0; s < kPool60.slots; ++s) {
      const Ps1Address r = kPool60.first + kPool60.size * s;
      if (ps1_r8(r) != 0 && ps1_r8(r + 2) == kObjectKind) out.push_back(r);
    }
    return out;
  }
  static i32 h(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
  static u32 level() { return ps1_r32(kTrialLevel); }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
};
