// Tile scripts over a model slot's texture rows and the tile event around a
// held player, in each overlay that links them, through their state tables.
#include <cstring>
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/stage/objects/objects.h"
#include "game/stages/st03/st03.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st1b/st1b.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

constexpr Ps1Address kSlot = 0x80150000, kStates = 0x80170000, kScriptData = 0x80171000;
constexpr u32 kModelKey = 0x20100;

struct Overlay {
  u32 stage;
  stg::TileScript k;
  i32 (*dispatch)(Ps1Address);
  i32 (*init)(Ps1Address);
  i32 (*step)(Ps1Address);
  i32 (*wait)(Ps1Address);
  i32 (*event)(Ps1Address);
};
const Overlay kOverlays[] = {
    {0x03, {0x8011C804, 0x8011C810, 0x8011C8C0, 0x8011C8E4, 0x8011C910}, st03::Stg_variant_state_dispatch,
     st03::Stg_tile_script_init, st03::Stg_tile_script_step, st03::Stg_tile_script_wait_flag_60D,
     st03::Stg_tile_script_event_run},
    {0x13, {0x801189DC, 0x801189E8, 0x80118A98, 0x80118ABC, 0x80118AE8}, st13::Stg_variant_state_dispatch,
     st13::Stg_tile_script_init, st13::Stg_tile_script_step, st13::Stg_tile_script_wait_flag_60D,
     st13::Stg_tile_script_event_run},
    {0x1B, {0x80113BF0, 0x80113BFC, 0x80113CAC, 0x80113CD0, 0x80113CFC}, st1b::Stg_variant_state_dispatch,
     st1b::Stg_tile_script_init, st1b::Stg_tile_script_step, st1b::Stg_tile_script_wait_flag_60D,
     st1b::Stg_tile_script_event_run},
};

// Pair entry e of the model slot's list 0 names texture row table row_table(e).
Ps1Address row_table(u32 e) { return kSlot + 0x4000 + 0x100 * e; }
// The frame shown in pair entry e's row 0: frame-table row n is eight bytes
// 0x10 + n; 0x55 is the model's own.
i32 shown(u32 e) {
  const u8 b = ps1_r8(row_table(e));
  for (u32 i = 1; i < 8; ++i)
    if (ps1_r8(row_table(e) + i) != b) return -100;
  return b == 0x55 ? 99 : b - 0x10;
}

class TileScripts : public GameTest {
 protected:
  const Overlay* o = nullptr;

  // The overlay loaded with the model under kModelKey (a 24-bit key-table
  // value), its frame table, and subtypes 0-2 all keyed to the model; subtype
  // s reads pair entry s + 1 and runs `modes` (its state table).
  void load(const Overlay& ov, const std::vector<i32 (*)(Ps1Address)>& modes, bool keyed = true) {
    SetUp();
    o = &ov;
    kit_stage(ov.stage, 0);
    Pool_reset_actor_pools(1);
    kit_words(kKeyTableAddr, {kModelKey, keyed ? (kSlot & 0xFFFFFF) : 0});
    ps1_w32(kSlot + 0x18, (kSlot + 0x1000) & 0xFFFFFF);
    ps1_w32(kSlot + 0x1000, 0);
    for (u32 e = 0; e < 6; ++e) {
      ps1_w32(kSlot + 0x1000 + 4 + 8 * e, row_table(e) & 0xFFFFFF);
      for (u32 i = 0; i < 16; ++i) ps1_w8(row_table(e) + i, 0x55);
    }
    for (u32 n = 0; n < 20; ++n)
      for (u32 i = 0; i < 8; ++i) ps1_w8(ov.k.frames + 8 * n + i, static_cast<u8>(0x10 + n));
    for (u32 m = 0; m < modes.size(); ++m) ps1_w32(kStates + 4 * m, game_fn_addr(modes[m]));
    for (u32 s = 0; s < 3; ++s) {
      ps1_w32(ov.k.keys + 4 * s, kModelKey);
      ps1_w32(ov.k.states + 4 * s, kStates);
      ps1_w8(ov.k.pairs + s, static_cast<u8>(s + 1));
    }
  }
  // Script n as {control, frame} pairs.
  void script(u32 n, const std::vector<u8>& bytes) {
    const Ps1Address at = kScriptData + 0x40 * n;
    kit_bytes(at, bytes.data(), bytes.size());
    ps1_w32(o->k.scripts + 4 * n, at);
  }
  Ps1Address record(u8 subtype) {
    const Ps1Address r = Pool_take_classC0_object();
    ps1_w8(r, 1);
    ps1_w8(r + 3, subtype);
    return r;
  }
};

TEST_F(TileScripts, InitStartsTheSubtypesScriptOrFreesWithoutItsModel) {
  for (const Overlay& ov : kOverlays) {
    SCOPED_TRACE(ov.stage);
    load(ov, {ov.init});
    for (u32 n = 0; n < 4; ++n) script(n, {static_cast<u8>(10 + n), 0});
    const i8 wanted[3] = {0, 1, 3};
    for (u8 s = 0; s < 3; ++s) {
      const Ps1Address r = record(s);
      ps1_w8(r + 0x0D, 7);
      ov.dispatch(r);
      const auto& t = ps1_rec<TileScriptRecord>(r);
      EXPECT_EQ(t.script, wanted[s]) << "subtype " << int(s);
      EXPECT_EQ(t.position, 0);
      EXPECT_EQ(t.counter, 10 + wanted[s]);
      EXPECT_EQ(t.mode, 1);
      EXPECT_EQ(t.model, kSlot & 0xFFFFFF) << "the key table's value as it stands";
    }
    load(ov, {ov.init}, false);
    const Ps1Address r = record(1);
    ov.dispatch(r);
    EXPECT_EQ(ps1_r8(r), 0);
    EXPECT_EQ(ps1_r8(r + 8), 0);
    EXPECT_NE(ps1_r32(kPoolC0.pending), 0u) << "freed at frame end";
  }
}

// Every entry lasts the first entry's control byte; the row is written every
// frame; a loop goes back to the first entry, a stop leaves the last frame.
TEST_F(TileScripts, ScriptsPlayTheirFramesIntoTheModelsRow) {
  for (const Overlay& ov : kOverlays) {
    SCOPED_TRACE(ov.stage);
    load(ov, {ov.init, ov.step});
    script(1, {3, 2, 9, 5, 0x77, 0xFF, 0xFF, 0});  // subtype 1: entry 2 shows row -1
    script(3, {2, 1, 1, 3, 0, 7});                 // subtype 2: stops at its third entry
    const Ps1Address loops = record(1), stops = record(2);
    ov.dispatch(loops);
    ov.dispatch(stops);
    std::vector<i32> a, b;
    for (u32 f = 0; f < 11; ++f) {
      for (u32 i = 0; i < 8; ++i) {  // written again on the next frame
        ps1_w8(row_table(2) + i, 0x55);
        ps1_w8(row_table(3) + i, 0x55);
      }
      ov.dispatch(loops);
      ov.dispatch(stops);
      // Frame 0xFF is row -1: the eight bytes before the frame table.
      const bool before = std::memcmp(ps1_ptr<u8>(row_table(2)), ps1_ptr<u8>(ov.k.frames - 8), 8) == 0;
      a.push_back(before ? -1 : shown(2));
      b.push_back(shown(3));
    }
    EXPECT_EQ(a, (std::vector<i32>{2, 2, 5, 5, 5, -1, -1, -1, 2, 2, 2}));
    EXPECT_EQ(b, (std::vector<i32>{1, 3, 3, 99, 99, 99, 99, 99, 99, 99, 99}));
    EXPECT_EQ(ps1_r8(row_table(2) + 8), 0x55) << "row 0 only";
    EXPECT_EQ(ps1_rec<TileScriptRecord>(stops).position, 2);
  }
}

// QUIRK kept: a script without its end code runs on through the stage data;
// its position is a signed byte, so entry 128 is read 256 bytes before it.
TEST_F(TileScripts, APositionPastEntry127WrapsToEntryMinus128) {
  const Overlay& ov = kOverlays[2];
  load(ov, {ov.init, ov.step});
  script(1, {1, 2});
  kit_bytes(kScriptData + 0x40 - 256, std::vector<u8>{9, 6}.data(), 2);
  const Ps1Address r = record(1);
  ov.dispatch(r);
  ps1_w8(r + 0x0D, 127);
  ps1_w8(kScriptData + 0x40 + 254, 1);  // entry 127
  ov.dispatch(r);
  EXPECT_EQ(ps1_rec<TileScriptRecord>(r).position, -128);
  EXPECT_EQ(shown(2), 6);
}

// What the text engine and the player leave: window 0 open, the request served.
void close_window() { ps1_w32(kTextStatusWord, 0); }
void open_window() { ps1_w32(kTextStatusWord, TextStatus::kAnyOpen | TextStatus::open_bit(0)); }

struct Story {
  bool blocked = false, need_a = true, need_b = true;
  i32 node_a = 3, node_b = 3;
};
void lay_story(const Story& s) {
  ps1_w8(kStageChoiceSlotBytes + kTileEventChoiceStage, 2);
  for (u32 f : {kFlagTileEventBlocked, kFlagTileEventNeedA, kFlagTileEventNeedB}) Sce_flag_clear(f);
  if (s.blocked) func_8001DA8C(kFlagTileEventBlocked);
  if (s.need_a) func_8001DA8C(kFlagTileEventNeedA);
  if (s.need_b) func_8001DA8C(kFlagTileEventNeedB);
  Stage_choice_set(kTileEventChoiceStage, kTileEventNodes[0], s.node_a);
  Stage_choice_set(kTileEventChoiceStage, kTileEventNodes[1], s.node_b);
}

// The event: wait for flag 1549, hold the player, play to the fifth entry,
// post the message, wait for its window, play script 2, hand the player back
// and wait again.
TEST_F(TileScripts, EventHoldsThePlayerAroundItsMessage) {
  for (const Overlay& ov : kOverlays) {
    SCOPED_TRACE(ov.stage);
    load(ov, {ov.init, ov.wait, ov.event});
    ps1_w8(kGameStateBlockAddr, kStatePlay);
    lay_story({});
    script(1, {1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 0xFF, 0});
    script(2, {2, 6, 1, 7, 1, 8, 1, 9, 1, 10, 0, 0});
    PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.flags = 3;
    p.mode = 1;
    p.state = 5;  // busy: not idle yet
    const Ps1Address r = record(1);
    const auto& t = ps1_rec<TileScriptRecord>(r);
    ov.dispatch(r);
    ov.dispatch(r);
    EXPECT_EQ(t.mode, 1) << "waits for the flag";
    func_8001DA8C(kFlagTileEvent);
    ov.dispatch(r);
    EXPECT_EQ(t.mode, 2);
    ov.dispatch(r);
    EXPECT_EQ(t.event_step, 0) << "the player is busy";
    EXPECT_NE(p.control_flags & 0x40, 0) << "held";
    p.state = 0;
    kit_words(kPlayerRecordAddr + 0x0C, {0x12345678});
    ov.dispatch(r);
    EXPECT_EQ(t.event_step, 1);
    EXPECT_EQ(p.scripted_clip, 0x30);
    EXPECT_EQ(p.mode, 3);
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x0C), 0u);
    std::vector<i32> frames;
    for (u32 f = 0; f < 4; ++f) {
      ov.dispatch(r);
      frames.push_back(shown(2));
    }
    EXPECT_EQ(frames, (std::vector<i32>{2, 3, 4, 5}));
    EXPECT_EQ(t.event_step, 2);
    ov.dispatch(r);
    const PlayerMessageRequest& q = player_message_request();
    EXPECT_EQ(q.pending, 1);
    EXPECT_EQ(q.window, 0);
    EXPECT_EQ(q.options, 2);
    EXPECT_EQ(q.message, ov.stage == 0x13 ? 34 : 1);
    EXPECT_EQ(t.event_step, 3);
    open_window();
    ov.dispatch(r);
    ov.dispatch(r);
    EXPECT_EQ(t.event_step, 3) << "window 0 open";
    close_window();
    ov.dispatch(r);
    EXPECT_EQ(t.event_step, 4);
    EXPECT_EQ(t.script, 2);
    frames.clear();
    for (u32 f = 0; f < 8; ++f) {
      ov.dispatch(r);
      frames.push_back(shown(2));
    }
    EXPECT_EQ(frames, (std::vector<i32>{6, 7, 7, 8, 8, 9, 9, 10}));
    EXPECT_EQ(t.event_step, 5);
    p.control_flags = 0x40;
    ov.dispatch(r);
    EXPECT_EQ(t.mode, 1);
    EXPECT_EQ(t.script, 1);
    EXPECT_EQ(t.position, 0);
    EXPECT_EQ(t.counter, 1);
    EXPECT_EQ(Sce_flag_test(kFlagTileEvent), 0);
    EXPECT_EQ(p.flags, 3);
    EXPECT_EQ(p.control_flags, 0x40) << "a held player in mode 3 keeps its control byte";
    EXPECT_EQ(p.no_hit, 0);
    ov.dispatch(r);
    EXPECT_EQ(t.mode, 1) << "waits again";
    // Once more with the player gone: the event seen, its flags byte gets bit 1.
    p.flags = 0;
    func_8001DA8C(kFlagTileEvent);
    for (u32 f = 0; f < 1 + 1 + 4 + 1 + 1 + 8; ++f) ov.dispatch(r);
    EXPECT_EQ(player_message_request().message, ov.stage == 0x13 ? 34 : 2);
    EXPECT_EQ(t.event_step, 5);
    ov.dispatch(r);
    EXPECT_EQ(p.flags, 2);
    EXPECT_EQ(t.mode, 1);
  }
}

// QUIRK kept: a script that loops (or stops) before its fifth entry keeps the
// event in its playing step and the player held.
TEST_F(TileScripts, EventScriptShorterThanFiveEntriesHoldsThePlayer) {
  const Overlay& ov = kOverlays[0];
  const std::vector<u8> scripts[] = {{1, 1, 1, 2, 1, 3, 1, 4, 0xFF, 0}, {1, 1, 1, 2, 1, 3, 0, 0}};
  for (const std::vector<u8>& bytes : scripts) {
    SCOPED_TRACE(bytes.size());
    load(ov, {ov.init, ov.wait, ov.event});
    script(1, bytes);
    PlayerRecord& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.flags = 3;
    p.mode = 1;
    const Ps1Address r = record(1);
    ov.dispatch(r);
    func_8001DA8C(kFlagTileEvent);
    for (u32 f = 0; f < 40; ++f) ov.dispatch(r);
    EXPECT_EQ(ps1_rec<TileScriptRecord>(r).event_step, 1);
    EXPECT_EQ(p.mode, 3);
    EXPECT_NE(p.control_flags & 0x40, 0);
  }
}

// The message: 34 unless every condition holds (each failing once), then 1
// with the first time's flags, then 2; in stage 0x13 always 34.
TEST_F(TileScripts, EventMessageFollowsTheStory) {
  struct Case {
    const char* what;
    Story story;
    u8 message;
  } const cases[] = {
      {"all hold", {}, 1},
      {"flag 532 set", {.blocked = true}, 34},
      {"flag 82 clear", {.need_a = false}, 34},
      {"flag 1314 clear", {.need_b = false}, 34},
      {"node 252 not chosen", {.node_a = 2}, 34},
      {"node 288 not chosen", {.node_b = 1}, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    kit_stage(0x03, 0);
    ps1_w8(kGameStateBlockAddr, kStatePlay);
    ps1_w8(0x800C1B88, 0x5A);
    lay_story(c.story);
    stg::Stg_tile_event_post_request();
    EXPECT_EQ(player_message_request().message, c.message);
    const bool first = c.message == 1;
    for (u32 f : kFlagsTileEventFirst) EXPECT_EQ(Sce_flag_test(f), first ? 1 : 0) << f;
    EXPECT_EQ(ps1_r8(0x800C1B88), first ? 0 : 0x5A);
    if (first) {
      ps1_w8(0x800C1B88, 0x5A);
      Sce_flag_clear(2021);
      stg::Stg_tile_event_post_request();
      EXPECT_EQ(player_message_request().message, 2);
      EXPECT_EQ(Sce_flag_test(2021), 0);
      EXPECT_EQ(ps1_r8(0x800C1B88), 0x5A);
    }
  }
  SetUp();
  kit_stage(0x13, 0);
  ps1_w8(kGameStateBlockAddr, kStatePlay);
  lay_story({});
  stg::Stg_tile_event_post_request();
  EXPECT_EQ(player_message_request().message, 34);
  EXPECT_EQ(Sce_flag_test(kFlagTileEventSeen), 0);
}

}  // namespace
