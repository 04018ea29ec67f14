// The stage disc on stage 0x10's overlay: a town area. Its area 0 holds,
// besides the player's row, townspeople and objects of the overlay's own
// families, their tables at the overlay's addresses as its stage data lays
// them; the disc's foe model serves as every one's model and the fixed
// message bank holds their messages.
#pragma once
#include <iterator>
#include <vector>

#include "bind/st10.h"
#include "game/stage/objects/containers.h"
#include "game/stage/objects/event_objects.h"
#include "game/stage/town/leash.h"
#include "game/stages/st10/st10.h"
#include "tests/game/core/stage_disc.h"
#include "tests/game/kit/text_kit.h"
#include "tests/game/stage/town/town_fixture.h"

namespace town_disc {

inline constexpr u32 kStage = 0x10;
// Free overlay space for the area's lists, the card screen's texts and the
// containers' row texts.
inline constexpr Ps1Address kLists = 0x80118000, kCardTexts = 0x8011C000, kRowTexts = 0x8011E000;
// The overlay's kind tables (class 0x20: routine lists; class 0xE0: frame routines).
inline constexpr Ps1Address kKinds20 = 0x8010F048, kKindsE0 = 0x8010F2F0;
// Its families' blocks.
inline constexpr Ps1Address kVillagerBlock = 0x80113EC8, kLeashModes = 0x801146E8, kAwardBlock = 0x8011494C,
                            kEventBlock = 0x80114914;

inline stage_disc::Overlay overlay_10() {
  return {kStage,     game_fn_addr(st10::Stg_install_kind_handlers), game_fn_addr(st10::Stg_entry_setup),
          0x8010F394, 0x8010F754, 0x8010F58C, 0x8010F76C, 0x8010F8F4, 0x8010F85C, 0, kKinds20, 0, kLists, 0, {}, {}};
}

// The town's kinds. Class 0x20: three villagers of kinds the kind rules
// leave at their defaults (standing clip 0, walking 1, action 8), the walker
// and the flying creature; class 0xE0: the lidded box and the event object.
inline constexpr u8 kStander = 5, kPacer = 6, kWanderer = 7, kWalker = 52, kFlyer = 36;
inline constexpr u8 kBox = 5, kEvent = 9;

// Where they stand: the player continues at stage_disc::kEnterX, kEnterZ
// facing +z, the follow camera behind him, and they stand 580 ahead of him
// (+x to the screen's right): the standing villager far on his left, the box, the
// pacer (a leg of 48 frames toward him, then a turn to heading 0x800 and a
// gesture), the event object, the flyer; the wanderer further ahead in a box
// 320 wide and deep; the walker 280 ahead of him, walking at him.
struct Spot {
  u8 cls, kind, subtype;
  i16 x, z;
  u8 yaw_16;
  u8 spawn[4];
};
inline constexpr Spot kStanderAt{0x20, kStander, 0, 880, 1860, 0, {1, 0x00, 0, 0}};
inline constexpr Spot kPacerAt{0x20, kPacer, 0, 1180, 1860, 0, {2, 0x01, 6, 0x88}};
inline constexpr Spot kWandererAt{0x20, kWanderer, 0, 1130, 2300, 0, {3, 0x03, 20, 20}};
inline constexpr Spot kWalkerAt{0x20, kWalker, 0, 1280, 1560, 0, {4, 0, 2, 0}};
inline constexpr Spot kFlyerAt{0x20, kFlyer, 0, 1530, 1860, 0, {0, 0, 0, 0}};
// The box holds 300 (content 0x81, value 0x2C): container id 4, flag 1028.
inline constexpr Spot kBoxAt{0xE0, kBox, 0, 1030, 1860, 0, {4, 0x81, 0x2C, 0}};
inline constexpr u32 kBoxFlag = 1024 + 4, kBoxMoney = 300;
inline constexpr Spot kEventAt{0xE0, kEvent, 3, 1380, 1860, 0, {0, 1, 0, 0}};
// With the puffs: an effect slot of the area's rows, the overlay's puff
// kind (0x0B) as a continuous emitter (type 2, switched on) on the ground
// between the player and the walker's start.
inline constexpr u8 kPuffKind = 0x0B;
inline constexpr Ps1Address kEffectKinds = 0x8010F2AC, kPuffRoutines = 0x80114A60;
inline constexpr Spot kPuffAt{0x80, kPuffKind, 2, 1330, 1500, 0, {0, 0, 0, 1}};

// The texts: the containers' row messages (rows 0-2 name texts 100, 103
// and 106, each the plain text, the item text and the money text, whose
// command 0xC8 pays the price to the money), the event objects' texts, and
// the fixed bank's messages 0-15 (the townspeople's, by number). A text
// opens window 0, marks a story flag of its own (what a save shows of the
// texts that ran), shows a glyph and closes three frames later; a question
// closed so is answered with its first answer.
inline constexpr u32 kRowText[3] = {100, 103, 106};
inline constexpr u32 kEventTexts[] = {202, 203, 204, 205, 206, 207, 208, 220};
inline constexpr u32 kRowMark = 1600, kEventMark = 1610, kFixedMark = 1620;  // + row x 3 + text, + index, + number
inline std::vector<u8> window_text(u32 mark, u8 glyph, i32 cmd = -1) {
  std::vector<u8> t = {0x8C, 16, 0, 20, 0, 10, 4, 0x9A, c_u8(mark), c_u8(mark >> 8), glyph};
  if (cmd >= 0) t.push_back(c_u8(cmd));
  for (u8 c : {0x84, 3, 0}) t.push_back(c);
  return t;
}
inline void lay_texts() {
  Ps1Address at = kRowTexts;
  const auto call_text = [&at](u32 entry, const std::vector<u8>& t) {
    kit_text(t, at);
    ps1_w32(kTextCallTable + 4 * entry, at);
    at += 0x20;
  };
  for (u32 row = 0; row < 3; ++row) {
    ps1_w16(kMessageRowTable + 2 * row, c_u16(kRowText[row]));
    call_text(kRowText[row], window_text(kRowMark + 3 * row, 1));
    call_text(kRowText[row] + 1, window_text(kRowMark + 3 * row + 1, 2, 0xC7));
    call_text(kRowText[row] + 2, window_text(kRowMark + 3 * row + 2, 3, 0xC8));
  }
  for (u32 i = 0; i < std::size(kEventTexts); ++i) call_text(kEventTexts[i], window_text(kEventMark + i, c_u8(4 + i)));
  for (u32 n = 0; n < 16; ++n) {
    ps1_w16(kFixedBankAddr + 2 * n, c_u16(0x40 + 0x20 * n));
    kit_text(window_text(kFixedMark + n, c_u8(8 + n)), kFixedBankAddr + 0x40 + 0x20 * n);
  }
}
inline constexpr Ps1Address kBankEnd = kFixedBankAddr + 0x40 + 0x20 * 16;

inline void lay_puffs() {
  ps1_w32(kEffectKinds + 4 * kPuffKind, game_fn_addr(&st10::Stg_puff_fx_step));
  kit_words(kPuffRoutines, {game_fn_addr(&st10::Stg_puff_emit_short), game_fn_addr(&st10::Stg_puff_emit_long),
                            game_fn_addr(&st10::Stg_puff_emit_continuous), game_fn_addr(&st10::Stg_puff_emit_burst),
                            game_fn_addr(&st10::Stg_puff_particle_short), game_fn_addr(&st10::Stg_puff_particle_long),
                            game_fn_addr(&st10::Stg_puff_particle_fast), game_fn_addr(&st10::Stg_puff_particle_burst)});
}

inline bool with_puffs = false;  // what the next build lays

inline void lay_town(KitStage& data, const stage_disc::Overlay& o, Ps1Address rows) {
  // The class-0x20 kinds' routine lists, their frame routines first.
  const Ps1Address lists = o.lists + 0x600;
  const auto list20 = [&](u8 kind, StgRoutine* run) {
    ps1_w32(kKinds20 + 4 * kind, lists + 4 * kind);
    ps1_w32(lists + 4 * kind, game_fn_addr(run));
  };
  for (u8 k : {kStander, kPacer, kWanderer}) list20(k, &st10::Stg_near_actor_run);
  list20(kWalker, &st10::Stg_walker_run);
  list20(kFlyer, &st10::Stg_leash_obj_run);
  ps1_w32(kKindsE0 + 4 * kBox, game_fn_addr(&st10::Stg_award_a_run));
  ps1_w32(kKindsE0 + 4 * kEvent, game_fn_addr(&st10::Stg_step_and_queue_near_entry));

  // The villagers' block: every table of times 30 frames, picks 0 (walk on).
  TownTest::villager_block(kStage, 30);
  // The walker's block.
  for (const WalkerOverlay& w : kWalkerOverlays)
    if (w.stage == kStage) {
      for (u32 m = 0; m < 8; ++m) ps1_w32(w.modes + 4 * m, w.rows[m] ? game_fn_addr(w.rows[m]) : 0);
      TownTest::reach_box(w.reach());
      kit_words(w.probe(), {0x0014FFECu, 0x0014FFECu, 0x0000FF9Cu});
      kit_words(w.scales(), {0x01800200u, 0x01D70280u});
    }
  // The flyer's mode table and bob table.
  kit_words(kLeashModes, {game_fn_addr(&st10::Stg_leash_obj_init), game_fn_addr(&st10::Stg_leash_obj_wander),
                          game_fn_addr(&st10::Stg_leash_obj_release), game_fn_addr(&st10::Stg_leash_obj_return_home)});
  const i16 bob[8] = {0, 3, 6, 3, 0, -3, -6, -3};
  for (u32 i = 0; i < 8; ++i) ps1_store<i16>(kLeashModes + 0x10 + 2 * i, bob[i]);
  // The containers' block: the lidded box's tables, the ReachBoxes, its lid's wobble.
  const stg::Award award{kAwardBlock};
  kit_words(award.a_modes(), {game_fn_addr(&st10::Stg_award_a_init), game_fn_addr(&st10::Stg_award_a_update),
                              game_fn_addr(&st10::Stg_award_a_end)});
  kit_words(award.a_subtypes(), {game_fn_addr(&st10::Stg_award_a_state_run), game_fn_addr(&st10::Stg_award_a_part_pose),
                                 game_fn_addr(&st10::Stg_award_a_part_move)});
  kit_words(award.a_states(), {game_fn_addr(&st10::Stg_award_a_wait), game_fn_addr(&st10::Stg_award_a_give),
                               game_fn_addr(&st10::Stg_award_a_turn)});
  kit_words(award.b_modes(), {game_fn_addr(&st10::Stg_award_b_init), game_fn_addr(&st10::Stg_award_b_wait),
                              game_fn_addr(&st10::Stg_award_b_give), game_fn_addr(&st10::Stg_award_b_end)});
  for (Ps1Address box : {award.a_reach(), award.b_reach()}) TownTest::reach_box(box);
  const i16 wobble[8] = {64, -64, 128, -128, 32, -32, 8, 256};
  for (u32 i = 0; i < 8; ++i) ps1_store<i16>(award.wobble() + 2 * i, wobble[i]);
  // The event object's block: its modes, the paid heal for every event, the ReachBox, its sparkles.
  const stg::EventBlock event{kEventBlock};
  kit_words(event.modes(), {game_fn_addr(&st10::Stg_event_object_init), game_fn_addr(&st10::Stg_event_object_wait_trigger),
                            game_fn_addr(&st10::Stg_event_object_run)});
  for (u32 i = 0; i < 4; ++i) ps1_w32(event.states() + 4 * i, game_fn_addr(&st10::Stg_paid_heal_event_step));
  TownTest::reach_box(event.reach());
  for (u32 i = 0; i < 4; ++i) kit_words(event.sparkles() + 4 * i, {0x7FFF0000u | (10 * (i + 1))});

  // Every one drawn with the foe's model.
  ModelEntryRow model = stage_disc::lay_foe_model(data);
  u32 n = ps1_r32(kStageModelEntryTableAddr);
  const auto row = [&](u8 cls, u8 kind, u8 variant) {
    model.cls = cls;
    model.kind = kind;
    model.variant = variant;
    ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * n++) = model;
  };
  for (u8 k : {kStander, kPacer, kWanderer, kWalker, kFlyer}) row(0x20, k, 0);
  // The objects' own model set: the foe's quad at the size the foe draws
  // it (they draw at their model's size). The first word of both
  // models is their solid shape: one group 80 wide and deep, a block 100 high.
  const Ps1Address groups = o.lists + 0xA00, parts = groups + 0x20;
  ps1_rec<MapPartGroup>(groups) = {-40, 40, -40, 40, parts, 1};
  ps1_rec<MapPart>(parts) = {-100, 0, 0x02, 0};
  ps1_w32(model.model, groups);
  KitSection body;
  body.verts = {{-50, -120, 0}, {50, -120, 0}, {-50, 0, 0}, {50, 0, 0}};
  body.quads = {KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {0, 1, 2, 3}},
                KitQuad{{0x0000, 0x001F, 0x1F00, 0x1F1F}, {1, 0, 3, 2}}};
  body.tex_word = (stage_disc::kFoeRow << 6) << 16 | kTileTexturePage;
  const Ps1Address mesh = kit_model_set_mesh(data, {body});
  const Ps1Address set = kit_model_set(data, {mesh, mesh, mesh});
  ps1_w32(set, groups);
  model = ModelEntryRow{0xE0, 0, 0, 0, set, 0, 0};
  for (u8 v = 0; v < 3; ++v) row(0xE0, kBox, v);
  for (u8 v = 0; v < 8; ++v) row(0xE0, kEvent, v);
  ps1_w32(kStageModelEntryTableAddr, n);

  // The spawn rows.
  std::vector<Spot> spots = {kBoxAt, kEventAt, kStanderAt, kPacerAt, kWandererAt, kWalkerAt, kFlyerAt};
  if (with_puffs) {
    lay_puffs();
    spots.push_back(kPuffAt);
  }
  for (const Spot& s : spots) {
    AreaSpawnRow& r = ps1_rec<AreaSpawnRow>(rows);
    r = AreaSpawnRow{};
    r.flags = 1;
    r.pool_class = s.cls;
    r.kind = s.kind;
    r.subtype = s.subtype;
    r.yaw_16 = s.yaw_16;
    r.parameter = static_cast<i32>(s.spawn[0] | s.spawn[1] << 8 | s.spawn[2] << 16 | u32{s.spawn[3]} << 24);
    r.x = s.x;
    r.y = -1;
    r.z = s.z;
    rows += sizeof(AreaSpawnRow);
  }
  ps1_w8(rows, 0xFF);
  lay_texts();
}

// The town disc, with the puffs or without. Cleared RAM first (what stage_disc::build says).
inline stage_disc::Stage build(bool puffs = false) {
  with_puffs = puffs;
  stage_disc::Layout layout;
  layout.overlay = overlay_10;
  layout.area0 = lay_town;
  layout.area_first = kFixedBankAddr;
  layout.area_end = kBankEnd;
  return stage_disc::build(layout);
}

}  // namespace town_disc
