// The entry lift, the title actor and the followers as a stage runs them:
// records stepped by the pool walk through the overlay's tables, their model
// rows bound from the stage's model table, over frames.
#include <string>
#include <vector>

#include "bind/st14.h"
#include "game/stages/st06/st06.h"
#include "game/stages/st0e/st0e.h"
#include "game/stages/st13/st13.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {
// Runs the entry lift, the title actor and the follower objects on emulated PS1 records and checks
// their fields frame by frame. The fixtures register host routines under code addresses, fill the
// stage's kind and model tables with them and place the records. Most tests then let the pool walk
// find each record's routine through those tables, while some call an init or step directly.
// Player and scene fields act as the inputs: where the player stands, whether he is idle, and
// which frame the scene's row is on.
KitCallLog g_actor_log;
}

namespace {

constexpr Ps1Address kLiftRoutine = 0x80030400, kIdle = 0x80030410, kRide = 0x80030420, kTitleRoutine = 0x80030430;
constexpr Ps1Address kLiftModes = 0x80179000, kTableE0 = 0x80179100, kTable40 = 0x80179200, kList9 = 0x80179300;
constexpr Ps1Address kModel = 0x80179400;
// Each kind is also an index: the routine must be entry 7 of the class-0xE0 table and entry 9 of
// the class-0x40 table, so a changed number needs its table changed too.
constexpr u8 kLiftKind = 7, kTitleKind = 9;

// Picks the lift's routine by the mode byte at offset 8: 0 is the set-up and 1 the step. A set-up
// that leaves the mode at 0 is therefore called again on the next frame.
void lift(Ps1Address rec) { stg::call({kLiftModes, 0}, ps1_r8(rec + 8), rec, "lift modes"); }
// Logs the height the lift has when its idle state runs, so one log line proves both the state
// chosen and the height given to it.
i32 idle(Ps1Address rec) {
  g_actor_log.add("idle y " + std::to_string(ps1_load<i16>(rec + 0x3A)));
  return 0;
}
i32 ride(Ps1Address) {
  g_actor_log.add("ride");
  return 0;
}
// The title actor's kind routine: set up once, then run.
void title(Ps1Address rec) {
  // The mode is moved on here and not by the stage's init, so the set-up takes a whole frame and
  // the first phase step comes on the next one.
  auto& h = ps1_rec<ObjectHeader>(rec);
  if (h.mode == 0) {
    st0e::Stg_title_controller_init(rec);
    h.mode = 1;
  } else {
    st0e::Stg_title_controller_run(rec);
  }
}

// One row of the stage's model table per kind (class 0xE0 rows name the
// draw part; jointed rows the joint table, poses and clips kit_anim laid out
// for `proto`).
void model_rows(std::initializer_list<std::tuple<u8, u8, Ps1Address>> rows) {
  ps1_w32(kStageModelEntryTableAddr, static_cast<u32>(rows.size()));
  Ps1Address at = kStageModelEntryTableAddr + 4;
  for (auto [cls, kind, proto] : rows) {
    // The key holds the class in the low byte and the kind above it, so class 0xE0 kind 7 gives
    // 0x07E0.
    const u32 words[4] = {static_cast<u32>(cls | kind << 8u), kModel, kModel + 0x100, proto ? ps1_r32(proto + 0x90) : 0};
    kit_bytes(at, words, 16);
    at += 16;
    if (proto == 0) continue;
    kit_bytes(kModel + 16, ps1_to_host(proto + 0xF8), 96);
    ps1_w32(kModel + 0x100, ps1_r32(proto + 0x9C));
    // Copies a fixed 21 clip pointers, so `proto` has to be built with at least 21 clips.
    for (u32 c = 0; c < 21; ++c) ps1_w32(kModel + 0x104 + 4 * c, ps1_r32(ps1_r32(proto + 0xA0) + 4 * c));
  }
}

class StageActors : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_actor_log = {};
    rows_.add(kLiftRoutine, &lift, "lift");
    rows_.add(kIdle, &idle, "idle");
    rows_.add(kRide, &ride, "ride");
    rows_.add(kTitleRoutine, &title, "title");
    rows_.install();
    kit_math_tables();
    Pool_reset_actor_pools(0);
    kit_sound_queue_reset();
  }
  KitRows rows_;
};

class EntryLift : public StageActors {
 protected:
  void SetUp() override {
    StageActors::SetUp();
    model_rows({{0xE0, kLiftKind, 0}});
    kit_words(kLiftModes, {game_fn_addr(&st0e::Stg_init_entry_object), game_fn_addr(&st0e::Stg_entry_object_step)});
    kit_stage_table(kScratchKindTableE0, kTableE0, {0, 0, 0, 0, 0, 0, 0, kLiftRoutine});
    KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData);
    for (u32 z = 0; z < 4; ++z)
      for (u32 x = 0; x < 4; ++x) map.terrain(x, z, 1);  // floor -129
  }
  // A lift at (256, -1000, 768) facing 1024, of `type`, in stage `stage`.
  Ps1Address place_lift(u32 stage, u32 area, u8 type, u8 facing = 0x40) {
    kit_stage(stage, area);
    const Ps1Address rec = kit_place(kPoolE0, 0, 1, kLiftKind);
    ps1_w8(rec + 5, type);
    ps1_w8(rec + 0x0F, facing);
    ps1_store<i16>(rec + 0x38, 256);
    ps1_store<i16>(rec + 0x3A, -1000);
    ps1_store<i16>(rec + 0x3C, 768);
    return rec;
  }
};

TEST_F(EntryLift, TheFirstEntryOnTheLiftHoldsThePlayerThenRidesHimIn) {
  const Ps1Address rec = place_lift(0x0E, 0, 0);
  // Indexed by state: 0 runs idle and 2 runs ride. Entry 1 is left empty, as no state 1 is
  // expected here.
  kit_words(0x80110630, {kIdle, 0, kRide});
  // The player gets the lift's own x and z, which is what makes this an entry on the lift; the
  // next test has him elsewhere and gets the idle start.
  ps1_store<i16>(kPlayerRecordAddr + 0x14, 256);
  ps1_store<i16>(kPlayerRecordAddr + 0x18, 768);
  ps1_w8(kPlayerRecordAddr + 0, 1);  // live, in play, still running: the hold waits
  ps1_w8(kPlayerRecordAddr + 8, 1);
  ps1_w8(kPlayerRecordAddr + 9, 2);
  kit_stage_frame();
  // Still held: the set-up runs again next frame.
  EXPECT_EQ(ps1_rec<ObjectHeader>(rec).mode, 0);
  EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x16), -1000);
  EXPECT_EQ(ps1_load<i32>(kPlayerRecordAddr + 0x42C), -1000 << 16);
  // 3072 is the lift's 1024 plus 2048, half of a 4096-unit turn.
  EXPECT_EQ(ps1_load<i16>(kPlayerRecordAddr + 0x442), 3072);
  EXPECT_EQ(g_actor_log.joined(), "");

  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD), 0x40) << "held: input off";
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x449), 255) << "held: no hits";

  ps1_w8(kPlayerRecordAddr + 9, 0);  // standing now: the hold is done
  kit_stage_frame();
  kit_stage_frame();
  // Two frames give two rides, so the set-up that succeeds already runs the state's routine in its
  // own frame and does not wait for the next.
  EXPECT_EQ(g_actor_log.joined(), "ride ride");
  const auto& h = ps1_rec<ObjectHeader>(rec);
  EXPECT_EQ(h.mode, 1);
  EXPECT_EQ(h.state, 2);
  EXPECT_EQ(ps1_load<i32>(rec + 0x2C), -129) << "the ground under the lift";
  // A single sound, although the set-up ran twice: the frame on which the hold was still waiting
  // queued none.
  EXPECT_EQ(kit_sound_queue_ids(), std::vector<i32>{374});
  EXPECT_EQ(ps1_load<i16>(kLiftFirstEntryDone), 1);
  EXPECT_EQ(ps1_r16(kPlayerRecordAddr + 8), 0x0103);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD) & 0x10, 0x10);
  EXPECT_EQ(ps1_r32(rec + 0x10), 0x801105ECu);
  EXPECT_EQ(ps1_r32(rec + 0x40), 0x2C808080u);
  EXPECT_EQ(ps1_r8(rec + 0x0D), 120);
  EXPECT_EQ(ps1_r32(rec + 0x14), kModel) << "the model row's draw part";
  EXPECT_EQ(ps1_load<i16>(rec + 0x18), 0) << "facing 1024: a quarter turn about y";
  EXPECT_EQ(ps1_load<i16>(rec + 0x20), 4096);

  // Any later entry: idle at the stage's height, no hold.
  g_actor_log = {};
  // Both marks of the hold are cleared first, so if the second entry held the player again it
  // would show.
  ps1_w8(kPlayerRecordAddr + 0xBD, 0);
  ps1_w8(kPlayerRecordAddr + 0x449, 0);
  const Ps1Address again = place_lift(0x0E, 0, 0);
  // The first-entry mark is now set, so the lift idles even though the player's x and z still
  // match it.
  st0e::Stg_init_entry_object(again);
  EXPECT_EQ(g_actor_log.joined(), "idle y -385");
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0xBD), 0);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr + 0x449), 0);
}

TEST_F(EntryLift, AnEntryElsewhereOrOfAnotherTypeStartsIdleAtTheStagesHeight) {
  struct Case {
    u32 stage, area;
    u8 type;
    i32 (*init)(Ps1Address);
    i16 y;
    // The expected first-entry mark. The type-0 lift of stage 0x0E sets it even with the player
    // elsewhere; the other two cases leave it at 0.
    i16 first_entry;
  };
  for (const Case& c : {Case{0x0E, 0, 0, &st0e::Stg_init_entry_object, -385, 1},  // the player elsewhere
                        Case{0x14, 0, 1, &st14::Stg_init_entry_object, -1, 0},
                        Case{0x13, 0, 3, &st13::Stg_init_entry_object, -1, 0}}) {
    SCOPED_TRACE(c.stage);
    // Cleared for each case, as a mark left by the first case would make the zeros expected of the
    // others fail.
    ps1_store<i16>(kLiftFirstEntryDone, 0);
    const Ps1Address rec = place_lift(c.stage, c.area, c.type);
    ps1_w32(0x80110630, kIdle), ps1_w32(0x8011550C, kIdle), ps1_w32(0x8011774C, kIdle);
    g_actor_log = {};
    c.init(rec);
    EXPECT_EQ(g_actor_log.joined(), "idle y " + std::to_string(c.y));
    EXPECT_EQ(ps1_r8(rec + 0x0E), 8);
    EXPECT_EQ(ps1_load<i16>(kLiftFirstEntryDone), c.first_entry);
  }
}

TEST_F(EntryLift, OtherAreasPutTheLiftAtItsRememberedHeight) {
  ps1_w32(0x8011774C, kIdle);
  // h196, h198 and h19a are three remembered heights, and a 0 means none. The expected byte 5
  // changes when a height is restored (2 to 0x11, 0x31 to 0x32, 1 to 2) and stays as placed when
  // there is none.
  struct Case {
    u8 type, sub_step, facing;
    i16 h196, h198, h19a;
    i16 y;
    u8 byte5;
    u32 row;
  };
  const Case cases[] = {
      {2, 0, 0, -700, -800, 0, -1000, 2, 0x80117708},      // type 2 without memory keeps its place
      {2, 0, 0, -700, -800, -600, -600, 0x11, 0x80117708},
      {0x31, 0, 1, -700, -800, -600, -700, 0x32, 0x80117714},
      {1, 4, 0, -700, -800, 0, -800, 2, 0x80117708},
      {1, 4, 0, -700, 0, 0, -1000, 1, 0x80117708},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 100 + c.sub_step);
    ps1_store<i16>(kLiftHeight, c.h196);
    ps1_store<i16>(kLiftHeightSubStep, c.h198);
    ps1_store<i16>(kLiftHeightType2, c.h19a);
    const Ps1Address rec = place_lift(0x13, 1, c.type, c.facing);
    ps1_w8(rec + 0x0D, c.sub_step);
    g_actor_log = {};
    st13::Stg_init_entry_object(rec);
    EXPECT_EQ(ps1_load<i16>(rec + 0x3A), c.y);
    EXPECT_EQ(ps1_r8(rec + 5), c.byte5);
    EXPECT_EQ(ps1_r32(rec + 0x10), c.row);
    EXPECT_EQ(ps1_load<i32>(rec + 0x2C), -1000) << "the placed height is kept";
    EXPECT_EQ(g_actor_log.joined(), "idle y " + std::to_string(c.y));
  }
}

class TitleActor : public StageActors {
 protected:
  void SetUp() override {
    StageActors::SetUp();
    kit_stage(0x0E, 0);
    // 21 clips of one held frame each; clip n's root offset is n.
    std::vector<KitClip> clips;
    for (i16 n = 0; n < 21; ++n) clips.push_back(KitClip{{KitFrame{0, 0}}, {kit_pose({{n, 0, 0}})}});
    // The prototype sits in the pool's second slot, because the actor itself is placed in the
    // first.
    const Ps1Address proto = kPool40.first + kPool40.size;
    kit_anim(proto, clips, {KitBone{}}, {});
    model_rows({{0x40, kTitleKind, proto}});
    kit_stage_table(kScratchKindTable40, kTable40, {0, 0, 0, 0, 0, 0, 0, 0, 0, kList9});
    kit_words(kList9, {kTitleRoutine});
    // Script k of A shows cell k and holds; B holds cell 1. The model's
    // sections 0x10-0x13 carry one texture row each.
    for (u32 k = 0; k < 9; ++k) {
      // Script pointers fill two tables of nine words; the second starts at 0x8011024C + 36 =
      // 0x80110270, right behind the first.
      ps1_w32(0x8011024C + 4 * k, 0x8017A000 + 0x10 * k);
      ps1_w32(0x80110270 + 4 * k, 0x8017A100 + 0x10 * k);
      // The low half is the cell and the high half its hold time, long enough that the cell does
      // not change within these tests.
      kit_words(0x8017A000 + 0x10 * k, {k | 0x3FFFu << 16});
      kit_words(0x8017A100 + 0x10 * k, {1 | 0x3FFFu << 16});
    }
    // Offset 112 is just past the 96 bytes that model_rows copied to kModel + 16, so this pointer
    // must be written without touching them.
    ps1_w32(kModel + 112, kModel + 0x400);
    for (u32 s = 0x10; s <= 0x13; ++s) kit_words(kModel + 0x400 + 20 + 20 * s, {1, kModel + 0x800 + 16 * s, 0, 0, 0});
    // Indexed by phase number, so entry 0 repeats the walk and keeps the others in line with
    // phases 1 to 5.
    kit_words(0x80110150, {game_fn_addr(&st0e::Stg_title_controller_phase_1_walk),
                           game_fn_addr(&st0e::Stg_title_controller_phase_1_walk),
                           game_fn_addr(&st0e::Stg_title_controller_phase_2_cue_row_1),
                           game_fn_addr(&st0e::Stg_title_controller_phase_3_cue_rows_2_to_4),
                           game_fn_addr(&st0e::Stg_title_controller_phase_4_start_row_5),
                           game_fn_addr(&st0e::Stg_title_controller_phase_5_sequences)});
    actor_ = kit_place(kPool40, 0, 1, kTitleKind);
  }
  u32 script() const { return ps1_r32(actor_ + 0x50C); }
  u32 script_b() const { return ps1_r32(actor_ + 0x510); }
  u8 clip() const { return ps1_r8(actor_ + 0xAC); }
  // Sets the row's frame counter before the pool walk, so a test can jump straight to the frames
  // it needs; the phases take their timing from this counter.
  void frame(u32 f) {
    ps1_w32(kSceneFramesInRecord, f);
    kit_stage_frame();
  }
  Ps1Address actor_ = 0;
};

TEST_F(TitleActor, ItWalksInThenPlaysEachPhasesClipAndScriptsOnItsCueFrames) {
  ps1_w8(actor_ + 9, 1);  // the walk
  frame(0);               // set-up
  EXPECT_EQ(script(), 0x8017A000u);
  EXPECT_EQ(script_b(), 0x8017A100u);
  EXPECT_EQ(ps1_r16(actor_ + 0x502), 0xFFFFu);
  EXPECT_EQ(ps1_r16(actor_ + 0x56), 3072);
  EXPECT_EQ(ps1_r8(actor_ + 0x10B), 0);
  EXPECT_EQ(ps1_r8(actor_ + 0x14F), 0xFF);
  EXPECT_EQ(ps1_r16(actor_ + 0x180 + 8 * 23 + 6), 0x4210);
  for (u32 f = 1; f <= 3; ++f) frame(f);
  // Frame 0 did the set-up alone, so three walking frames at 3 units each give 9.
  EXPECT_EQ(ps1_load<i16>(actor_ + 0x14), 9) << "3 units along x a frame";
  EXPECT_EQ(ps1_load<i16>(actor_ + 0x2C), 9) << "the walk saves its pose";
  EXPECT_EQ(clip(), 2);

  // Phase 3: only the exact frames 191, 201 and 205 re-arm the scripts.
  ps1_w16(actor_ + 9, 3);
  u32 armed = 0;
  std::vector<u32> changes;
  for (u32 f = 185; f <= 210; ++f) {
    frame(f);
    // `armed` starts at 0, so the script set on the first frame, 185, counts as a change as well.
    if (script() != armed) changes.push_back(f), armed = script();
    if (f == 185) {
      EXPECT_EQ(clip(), 17);
      EXPECT_EQ(ps1_r8(actor_ + 0x10B), 0xFF);
      EXPECT_EQ(ps1_r8(actor_ + 0x143), 0);
    }
    EXPECT_EQ(ps1_r8(actor_ + 0x14B), f < 205 ? 0xFF : 0);
  }
  EXPECT_EQ(changes, (std::vector<u32>{185, 191, 201, 205}));
  EXPECT_EQ(script(), 0x8017A040u);

  // Phase 5: scripts 8 at once, then 6, 7, 8 on its frames.
  ps1_w16(actor_ + 9, 5);
  std::vector<std::pair<u32, u32>> seq;
  for (u32 f = 0; f <= 170; ++f) {
    frame(f);
    // Turns the script's address back into its number, as scripts lie 0x10 apart: 0x8017A060 gives
    // 6.
    const u32 k = (script() - 0x8017A000) / 0x10;
    if (seq.empty() || seq.back().second != k) seq.emplace_back(f, k);
  }
  EXPECT_EQ(seq, (std::vector<std::pair<u32, u32>>{{0, 8}, {30, 6}, {70, 7}, {90, 8}, {124, 7}, {140, 8}, {160, 6}}));
  EXPECT_EQ(ps1_r16(actor_ + 0x56), 256);
  EXPECT_EQ(clip(), 20);
  // Cell 6 being the first of row 1 means six cells to a row. The low byte of each half is 0 for
  // column 0, while cell 1 below has 0x2A for column 1 and 0 for row 0.
  EXPECT_EQ(ps1_r32(kModel + 0x800 + 16 * 0x10), 0x33003300u) << "script 6 shows cell 6 (column 0, row 1)";
  EXPECT_EQ(ps1_r32(kModel + 0x800 + 16 * 0x12), 0x002A002Au) << "B shows cell 1";
}

class Followers : public StageActors {};

TEST_F(Followers, TheyTakeTheSlotZeroObjectsPlaceEveryFrameAndTheJitterShakesThem) {
  kit_stage(6, 0);
  model_rows({{0x60, 3, 0}});
  // Per-axis scales with 0x1000 as 1.0, so 0.5, 1 and 2. They land on the diagonal of a 3x3 matrix
  // of 16-bit values, which is why the checks step by 8 bytes.
  kit_words(0x8012B838, {0x800, 0x1000, 0x2000, 0});
  const Ps1Address lead = kit_place(kPool20, 0, 3, 1);
  // Offset 0x24 is the scene's slot 0, the object that the followers copy.
  ps1_w32(kSceneWorkAddr + 0x24, lead);
  auto move_lead = [&](i16 x) {
    ps1_store<i16>(lead + 0x14, x);
    ps1_store<i16>(lead + 0x18, -50);
    // The fixed-point x must move along with the whole-unit x, as the follower takes over both.
    ps1_store<i32>(lead + 0x1C, c_sll(x, 16));
  };
  move_lead(100);
  const Ps1Address f = kit_place(kPool60, 0, 1, 3);
  st06::Stg_follow_slot0_init(f);
  EXPECT_EQ(ps1_r8(f + 8), 1);
  EXPECT_EQ(ps1_r8(f) & 6, 6);
  EXPECT_EQ(ps1_r32(f + 0x88), kModel);
  EXPECT_EQ(ps1_load<i16>(f + 0x8C), 0x800);
  EXPECT_EQ(ps1_load<i16>(f + 0x8C + 8), 0x1000);
  EXPECT_EQ(ps1_load<i16>(f + 0x8C + 16), 0x2000);
  EXPECT_EQ(ps1_r32(f + 0xB4), 0x808080u);
  EXPECT_EQ(ps1_load<i16>(f + 0xAC), 100);
  // The jitter swings by 8, first up and then down: 200 + 8, 200 - 8, 216 + 8, 216 - 8. It touches
  // the x at 0xAC alone; the positions at 0x14 and 0x1C stay equal to the lead's.
  const i16 want[] = {208, 192, 224, 208};  // lead x 200, 200, 216, 216
  for (u32 i = 0; i < 4; ++i) {
    move_lead(i < 2 ? 200 : 216);
    st06::Stg_follow_slot0_jitter_step(f);
    EXPECT_EQ(ps1_load<i16>(f + 0xAC), want[i]);
    EXPECT_EQ(ps1_load<i16>(f + 0x14), i < 2 ? 200 : 216);
    EXPECT_EQ(ps1_load<i32>(f + 0x1C), c_sll(i < 2 ? 200 : 216, 16));
  }
  move_lead(300);
  st06::Stg_follow_slot0_step(f);
  // The plain step adds no offset, so the last jitter does not linger in this x.
  EXPECT_EQ(ps1_load<i16>(f + 0xAC), 300);
  EXPECT_EQ(ps1_load<i16>(f + 0x18), -50);
}

}  // namespace
