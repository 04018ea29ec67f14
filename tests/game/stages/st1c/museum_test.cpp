// The museum: the collection band from the donated relics, the galleries it
// peoples, the relics on display, and the receptionist's introduction and
// one-relic-a-talk donation.
#include <gtest/gtest.h>

#include <vector>

#include "game/stages/st1c/museum.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/card_kit.h"
#include "tests/game/kit/scene_kit.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

class Museum : public ObjectTest {
 protected:
  static constexpr Ps1Address kSpawnRows = 0x80118000;
  static constexpr u32 kListKindBase = 0x40;

  void SetUp() override {
    ObjectTest::SetUp();
    kit_stage(0x1C, 0, 0);
    kit_area_map(0);
    game_block().state = kStatePlay;
    // Band b's entry list puts kind 0x40 + b into slot 1, its upper list kind 0x48 + b.
    for (u32 b = 0; b < 4; ++b) {
      list(st1c::kEntryGalleryLists + 8 * b, kListKindBase + b, 1);
      list(st1c::kUpperGalleryLists + 8 * b, kListKindBase + 8 + b, 2);
    }
    for (u32 i = 0; i < st1c::kRelicCount; ++i) {
      const i16 row[4] = {c_s16(100 * static_cast<i32>(i)), -40, 700, c_s16(512 * static_cast<i32>(i))};
      for (u32 k = 0; k < 4; ++k) ps1_w16(st1c::kRelicDisplayRows + 8 * i + 2 * k, static_cast<u16>(row[k]));
      ps1_w8(st1c::kRelicSubtypes + i, c_u8(static_cast<i32>(i)));
    }
    kit_words(st1c::kReceptionistStates, {game_fn_addr(st1c::Museum_wait_receptionist_talk),
                                          game_fn_addr(st1c::Museum_step_receptionist_intro),
                                          game_fn_addr(st1c::Museum_step_relic_donation)});
  }
  // A list of one record of `kind` into `slot`; an entry list also puts a
  // kind-0x10 record (freed at once when released) into slot 0.
  static void list(Ps1Address pair, u32 kind, u32 slot) {
    const Ps1Address rows = kSpawnRows + 0x40 * ((pair - st1c::kEntryGalleryLists) / 8);
    const bool entry = slot == 1;
    ps1_rec<SpawnListPair>(pair) = {entry ? 2u : 1u, rows};
    u32 i = 0;
    for (const auto& [k, sl] : entry ? std::vector<std::pair<u32, u32>>{{0x10, 0}, {kind, slot}}
                                     : std::vector<std::pair<u32, u32>>{{kind, slot}}) {
      auto& r = ps1_rec<SceneSpawnRecord>(rows + 20 * i++);
      r = {};
      r.slot = c_u8(static_cast<i32>(sl));
      r.kind = c_u8(static_cast<i32>(k));
      r.pool_class = 0x20;
      r.x = 300;
      r.y = -1;
      r.z = 300;
    }
  }
  static void relic_values(std::vector<u8> v) {
    for (u32 i = 0; i < v.size(); ++i) ps1_w8(st1c::kRelicValues + i, v[i]);
  }
  static void donated(std::initializer_list<u32> relics) {
    for (const u32 i : relics) func_8001DA8C(st1c::kFlagDonated + i);
  }
  static std::vector<u32> kinds_live() {
    std::vector<u32> out;
    for (u32 i = 0; i < kPool20.slots; ++i) {
      const Ps1Address r = kPool20.first + kPool20.size * i;
      if (ps1_r8(r) != 0) out.push_back(ps1_r8(r + 2));
    }
    return out;
  }
  static bool flag(u32 n) { return Sce_flag_test(n) != 0; }
  static PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }

  // 16 clips of 4 frames as the model of kind 0 of class 0x20 and of the
  // relic displays' subtypes 2 and 5.
  static void models() {
    std::vector<KitClip> clips(16);
    for (KitClip& c : clips) {
      for (u8 f = 0; f < 4; ++f) c.frames.push_back(KitFrame{f, 1, 0, c_u8(f < 3 ? 0 : 0x80)});
      c.poses = {kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}}), kit_pose({{0, 0, 0}})};
    }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}});
    kit_model_table(kStageModelEntryTableAddr,
                    {{0x20, 0, 0, d}, {0xE0, st1c::kRelicDisplayKind, 2, d}, {0xE0, st1c::kRelicDisplayKind, 5, d}});
  }
  // The receptionist at (300, -1, 300), through its init mode.
  static Ps1Address receptionist() {
    models();
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 1);
    ps1_w16(r + 0x14, 300);
    ps1_w16(r + 0x16, static_cast<u16>(-1));
    ps1_w16(r + 0x18, 300);
    st1c::Museum_init_receptionist(r);
    return r;
  }
  struct Talk {
    std::vector<u32> messages;  // requested, in order
    u32 frames = 0;
  };
  // The player selects the receptionist; frames run (message request,
  // receptionist, camera) until it waits again. `answer` is the choice the
  // text engine leaves once the message is shown.
  static Talk talk(Ps1Address r, u32 answer = 0) {
    Talk t;
    ps1_w32(kPlayerRecordAddr + 0x184, r);
    for (; t.frames < 400; ++t.frames) {
      Player_step_request();
      st1c::Museum_step_receptionist_run(r);
      if (player_message_request().pending == 1 && player_message_request().state == 0 &&
          (t.messages.empty() || t.messages.back() != player_message_request().message)) {
        t.messages.push_back(player_message_request().message);
        kit_text_answer(answer);
      }
      Camera_scene_step();
      if (t.frames > 0 && ps1_r8(r + 9) == 0 && ps1_r8(r + 0x0A) == 0 && ps1_r32(kPlayerRecordAddr + 0x184) == 0) break;
      if (ps1_r8(r + 9) != 0) ps1_w32(kPlayerRecordAddr + 0x184, 0);
    }
    return t;
  }
};

TEST_F(Museum, BandFollowsTheDonatedRelicsValues) {
  struct Case {
    std::vector<u8> values;
    std::initializer_list<u32> donated;
    i32 band;
  } cases[] = {
      {{9, 30}, {0}, 0},          {{5, 5, 200}, {0, 1}, 1},     {{24}, {0}, 1},
      {{20, 5}, {0, 1}, 2},       {{40, 5, 1}, {0, 1}, 2},      {{40, 6, 99}, {0, 1}, 3},
      {{99, 9}, {1}, 0},          {{}, {}, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    relic_values(c.values);
    donated(c.donated);
    EXPECT_EQ(st1c::St1c_scene_flag_score_band(), c.band) << c.values.size() << " values, first "
                                                          << (c.values.empty() ? 0 : c.values[0]);
  }
}

TEST_F(Museum, FirstHeldRelicIsTheLowestIndex) {
  EXPECT_EQ(st1c::St1c_first_set_flag_index_54B(), 255);
  func_8001DA8C(st1c::kFlagHeld + 7);
  EXPECT_EQ(st1c::St1c_first_set_flag_index_54B(), 7);
  func_8001DA8C(st1c::kFlagHeld + 3);
  EXPECT_EQ(st1c::St1c_first_set_flag_index_54B(), 3);
}

TEST_F(Museum, EntryGalleryPeopleByBandAndTheSlotZeroRelease) {
  for (const i32 sub_area : {0, 7, 8}) {
    SetUp();
    kit_stage(0x1C, 0, sub_area);
    relic_values({30});
    donated({0});
    st1c::Museum_setup_entry_gallery(kAreaWorkAddr);
    Pool_flush_pending_frees();
    const bool released = sub_area < 8;
    const std::vector<u32> want =
        released ? std::vector<u32>{kListKindBase + 2} : std::vector<u32>{0x10, kListKindBase + 2};
    EXPECT_EQ(kinds_live(), want) << sub_area;
    EXPECT_EQ(ps1_r8(kAreaOneShotWord), 1);
    st1c::Museum_setup_entry_gallery(kAreaWorkAddr);
    EXPECT_EQ(kinds_live().size(), released ? 1u : 2u) << "once";
  }
}

TEST_F(Museum, UpperGalleryShowsEachDonatedRelicWhileThePoolHasRoom) {
  relic_values({1, 1, 1, 1, 1, 1, 1, 1});
  donated({1, 5, 6});
  // Leave two class-0xE0 records free: the third display is skipped.
  std::vector<Ps1Address> taken;
  while (const Ps1Address r = Pool_take_classE0_object()) taken.push_back(r);
  for (u32 i = 0; i < 2; ++i) {
    ps1_w8(taken.back(), 0);
    Pool_defer_classE0_free(taken.back());
    taken.pop_back();
  }
  Pool_flush_pending_frees();
  for (const Ps1Address r : taken) ps1_w8(r, 0x80);  // taken, not stepped
  st1c::Museum_setup_upper_gallery(kAreaWorkAddr);
  EXPECT_EQ(kinds_live(), std::vector<u32>{kListKindBase + 8 + 0});
  EXPECT_EQ(ps1_r8(kAreaOneShotWord), 255);
  std::vector<u32> shown;
  for (u32 i = 0; i < kPoolE0.slots; ++i) {
    const Ps1Address r = kPoolE0.first + kPoolE0.size * i;
    if ((ps1_r8(r) & 1) && ps1_r8(r + 2) == st1c::kRelicDisplayKind) shown.push_back(ps1_r8(r + 0x0C));
  }
  EXPECT_EQ(shown, (std::vector<u32>{1, 5}));
}

TEST_F(Museum, RelicDisplayTakesItsRowAndAnswersTheSelection) {
  models();
  for (const u32 relic : {2u, 5u}) {
    const Ps1Address r = Pool_take_classE0_object();
    ps1_w8(r, 1);
    ps1_w8(r + 2, st1c::kRelicDisplayKind);
    ps1_w8(r + 0x0C, c_u8(static_cast<i32>(relic)));
    st1c::Museum_step_relic_display(r);
    EXPECT_EQ(ps1_r8(r) & 7, 7);
    EXPECT_EQ(ps1_r8(r + 3), relic);
    EXPECT_EQ(ps1_r32(r + 0x40), relic == 5 ? 0x2808080u : 0x808080u);
    EXPECT_EQ(static_cast<i16>(ps1_r16(r + 0x38)), 100 * static_cast<i32>(relic));
    EXPECT_EQ(static_cast<i16>(ps1_r16(r + 0x3A)), -40);
    EXPECT_EQ(ps1_r8(r + 8), 1);
    // Yaw 512 a relic, scaled by an eighth: relic 2 is turned a quarter.
    const auto& m = ps1_rec<GteMatrix>(r + 0x18);
    if (relic == 2) {
      EXPECT_EQ(m.m[0][0], 0);
      EXPECT_EQ(std::abs(m.m[0][2]), 512);
      EXPECT_EQ(m.m[1][1], 512);
    }
    EXPECT_EQ(player_message_request().pending, 0);
    ps1_w32(kPlayerRecordAddr + 0x184, r);
    st1c::Museum_step_relic_display(r);
    EXPECT_EQ(player_message_request().pending, 1);
    EXPECT_EQ(player_message_request().message, 60 + relic);
    ps1_w32(kPlayerRecordAddr + 0x184, 0);
    Player_clear_request();
  }
}

TEST_F(Museum, ReceptionistIntroducesFirstThenTakesOneRelicATalk) {
  KitScenePlay kit(0x1C, 0);  // fade tables, the player standing, camera following
  ps1_w16(kFadeStepTable + 2 * 25, static_cast<u16>(-10));
  ps1_w16(kLightLevelAddr, 128);
  const Ps1Address r = receptionist();
  EXPECT_EQ(ps1_r8(r + 8), 1);
  for (const u32 i : {6u, 2u}) func_8001DA8C(st1c::kFlagHeld + i);

  // The first talk is the introduction, relics or not.
  Talk t = talk(r);
  EXPECT_EQ(t.messages, (std::vector<u32>{1}));
  EXPECT_TRUE(flag(st1c::kFlagIntroGiven));
  EXPECT_TRUE(flag(st1c::kFlagHeld + 2));
  EXPECT_EQ(player().control_flags & 0x40, 0);
  EXPECT_EQ(player().flags & 2, 2) << "shown again";

  // The second offers the lowest held relic; the first answer takes it.
  t = talk(r, 0);
  EXPECT_EQ(t.messages, (std::vector<u32>{3 + 2}));
  EXPECT_TRUE(flag(st1c::kFlagDonated + 2));
  EXPECT_FALSE(flag(st1c::kFlagHeld + 2));
  EXPECT_TRUE(flag(st1c::kFlagHeld + 6)) << "one relic a talk";
  EXPECT_EQ(static_cast<i16>(ps1_r16(kLightLevelAddr)), 118);

  // Declined: the relic stays held, nothing darkens.
  t = talk(r, 1);
  EXPECT_EQ(t.messages, (std::vector<u32>{3 + 6}));
  EXPECT_FALSE(flag(st1c::kFlagDonated + 6));
  EXPECT_TRUE(flag(st1c::kFlagHeld + 6));
  EXPECT_EQ(static_cast<i16>(ps1_r16(kLightLevelAddr)), 118);

  // Nothing held: message 2.
  Sce_flag_clear(st1c::kFlagHeld + 6);
  t = talk(r, 0);
  EXPECT_EQ(t.messages, (std::vector<u32>{2}));
  EXPECT_EQ(player().control_flags & 0x40, 0);
}

TEST_F(Museum, DeclinedFirstOfferStillMarksTheIntroduction) {
  KitScenePlay kit(0x1C, 0);
  const Ps1Address r = receptionist();
  func_8001DA8C(st1c::kFlagHeld + 0);
  // The donation state itself, entered with flag 64 still clear: its end
  // sets the flag whatever the answer.
  ps1_w8(r + 9, 2);
  const Talk t = talk(r, 2);
  EXPECT_EQ(t.messages, (std::vector<u32>{3}));
  EXPECT_TRUE(flag(st1c::kFlagHeld + 0));
  EXPECT_TRUE(flag(st1c::kFlagIntroGiven));
}

}  // namespace
