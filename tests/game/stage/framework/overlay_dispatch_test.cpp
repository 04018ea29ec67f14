// Overlay loads and dispatch: each overlay's installer publishes its own
// tables, each trampoline copy reads its own overlay's table, and only the
// loaded overlay's rows answer in the stage window.
#include <string>

#include "bind/shl_04.h"
#include "game/stages/st06/st06.h"
#include "game/stages/st09/st09.h"
#include "game/stages/st0e/st0e.h"
#include "game/stages/st11/st11.h"
#include "game/stages/st16/st16.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

KitCallLog g_log;
// Logs the record's step (+0x0A) and mode (+0x08) as they are during the call, which shows whether
// a dispatcher changes them before or after its routine. The 77 lets a test check that the
// dispatcher hands the return value back.
i32 kit_routine(Ps1Address r) {
  g_log.add("routine " + std::to_string(ps1_r8(r + 0x0A)) + "/" + std::to_string(ps1_r8(r + 0x08)));
  return 77;
}
constexpr u32 kRoutine = 0x80030010;
constexpr Ps1Address kRec = 0x8009F108;  // class-0x20 slot 0

}  // namespace

class OverlayDispatch : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_log = {};
    rows_.add(kRoutine, &kit_routine, "kit_routine");
    rows_.install();
  }
  KitRows rows_;
};

TEST_F(OverlayDispatch, InstallerThroughTheStageTablePublishesTheOverlaysTables) {
  struct Case {
    u32 stage;
    void (*installer)();
    u32 class20, classE0;
    bool clears;
  };
  for (const Case& c : {Case{0x09, &st09::Stg_install_kind_handlers, 0x8011CCBC, 0x8011CEF0, false},
                        Case{0x0E, &st0e::Stg_install_kind_handlers, 0x8010F508, 0x8010F7D0, false},
                        Case{0x16, &st16::Stg_install_object_tables, 0x801033D0, 0x801034C0, true}}) {
    SCOPED_TRACE(c.stage);
    kit_stage(c.stage, 0);
    // The installer is called through the table rather than directly, so the test also covers
    // turning its address back into a host function.
    ps1_w32(kStageInstallTable + 4 * c.stage, game_fn_addr(c.installer));
    // A non-zero value, written again in each pass, so that an installer that clears the field can
    // be told from one that leaves it alone.
    ps1_rec<PlayerRecord>(kPlayerRecordAddr).special_weapon = 5;
    game_table_fn<void()>(kStageInstallTable, c.stage, "stage install table")();
    EXPECT_EQ(ps1_r32(kScratchKindTable20), c.class20);
    EXPECT_EQ(ps1_r32(kScratchKindTableE0), c.classE0);
    EXPECT_EQ(ps1_rec<PlayerRecord>(kPlayerRecordAddr).special_weapon, c.clears ? 0 : 5);
  }
  // The overlay rows lie in the stage window by the placeholder rule.
  const u32 a = game_fn_addr(&st09::Stg_install_kind_handlers);
  // Placeholder addresses have 2 in their low two bits. MIPS instructions are word-aligned, so
  // such an address cannot be that of a real routine.
  EXPECT_TRUE(a >= PC_R4_STAGE_WINDOW && a < PC_R4_SUPPORT_WINDOW && (a & 3) == 2) << std::hex << a;
}

TEST_F(OverlayDispatch, EachCopyReadsItsOwnOverlaysTableByItsByte) {
  struct Case {
    u32 stage;
    StgRoutine* fn;
    Ps1Address table;
    u32 byte, value;
  };
  // Each row gives the record byte that the copy uses as its index and the value put there. In the
  // first, 3 in byte 0x0A must lead to the word at 0x8011E060 + 4 * 3 = 0x8011E06C.
  const Case cases[] = {
      {0x09, &st09::Stg_dispatch_state, 0x8011E060, 0x0A, 3},
      {0x0E, &st0e::Stg_dispatch_state, 0x8011035C, 0x0A, 5},
      {0x09, &st09::Stg_dispatch_f04, 0x8011DD64, 0x04, 2},
      {0x0E, &st0e::Stg_dispatch_subtype, 0x80110604, 0x03, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // With the rest of the record zero, a copy that read the wrong byte would look up entry 0
    // instead of the one filled in below.
    std::memset(ps1_to_host(kRec), 0, 960);
    g_log = {};
    kit_stage(c.stage, 0);
    ps1_w8(kRec + c.byte, c_u8(c.value));
    ps1_w32(c.table + 4 * c.value, kRoutine);
    // Reached the way the walkers reach it: its address through the table.
    const u32 at = game_fn_addr(c.fn);
    EXPECT_EQ(game_fn<StgRoutine>(at, "kind routine")(kRec), 77);
    EXPECT_EQ(g_log.calls.size(), 1u);
    // Removes the entry so that it cannot answer for a later case.
    ps1_w32(c.table + 4 * c.value, 0);
  }
  // The shot overlays' copy indexes the mode byte.
  g_log = {};
  std::memset(ps1_to_host(kRec), 0, 960);
  kit_shot_overlay(4);
  ps1_w8(kRec + 0x08, 1);
  // Mode 1 selects the table's second word. The log's "0/1" confirms that the step byte was 0, so
  // it cannot have been the index.
  ps1_w32(0x800D8C44 + 4, kRoutine);
  EXPECT_EQ(game_fn<StgRoutine>(game_fn_addr(&shl_04::Stg_dispatch_state), "shot routine")(kRec), 77);
  EXPECT_EQ(g_log.joined(), "routine 0/1");
}

TEST_F(OverlayDispatch, AnotherOverlaysRowDoesNotAnswerInTheWindow) {
  kit_stage(0x09, 0);
  // Stage overlays share one address window, so an address there has meaning only together with
  // the loaded overlay. The same number is refused under stage 0x09 and resolves once 0x0E is
  // loaded.
  const u32 st0e_row = game_fn_addr(&st0e::Stg_dispatch_state);
  EXPECT_DEATH(pc_ps1_fn(st0e_row), "not a function entry of overlay st09");
  kit_stage(0x0E, 0);
  EXPECT_EQ(pc_ps1_fn(st0e_row), reinterpret_cast<PcHostFn>(&st0e::Stg_dispatch_state));
  // Nothing loaded: the window's first word is 0.
  ps1_w32(PC_R4_STAGE_WINDOW, 0);
  EXPECT_DEATH(pc_ps1_fn(st0e_row), "which has nothing loaded");
}

TEST_F(OverlayDispatch, AZeroEntryOrAStrayIndexStopsNamingTheTable) {
  kit_stage(0x09, 0);
  // Entry 200 lies at 0x8011E060 + 4 * 200 = 0x8011E380. All three checks use it: first with the
  // word as the stage load left it, then with a junk value, then with another overlay's routine.
  ps1_w8(kRec + 0x0A, 200);  // unbounded: reads a word past the stage's table
  EXPECT_DEATH(st09::Stg_dispatch_state(kRec), "stage dispatch table");
  ps1_w32(0x8011E060 + 4 * 200, 0x12345678);
  // The message has two parts, one from the dispatcher and one from the address lookup; the \\s+
  // spans the break between them.
  EXPECT_DEATH(st09::Stg_dispatch_state(kRec),
               "stage dispatch table 0x8011E060 entry 200 holds 0x12345678, no routine of the loaded tables\\s+"
               "ps1: pc_ps1_fn: R4: 0x12345678 is not a function entry");
  // A row of another overlay is no row of the loaded one.
  ps1_w32(0x8011E060 + 4 * 200, game_fn_addr(&st0e::Stg_dispatch_state));
  // The pattern leaves the address itself open and pins the entry number and the name of the
  // loaded overlay.
  EXPECT_DEATH(st09::Stg_dispatch_state(kRec),
               "entry 200 holds 0x\\w+, no routine of the loaded tables\\s+"
               "ps1: pc_ps1_fn: R4: 0x\\w+ is not a function entry of overlay st09");
}

TEST_F(OverlayDispatch, FrameUpdateHoldsTheClipOnTheFirstFrameAndQueuesTheShadowWhenDrawn) {
  kit_stage(0x06, 0);
  auto& h = ps1_rec<ObjectHeader>(kRec);
  // The bit of value 2 means drawn: flags 3 queues a shadow here, while flags 1 further down does
  // not.
  h.flags = 3;
  h.mode = 2;
  // Mode 2 selects the third word of the table, 8 bytes in.
  ps1_w32(0x8012544C + 8, kRoutine);
  ps1_w16(kRec + 0x14, 111);
  // The clip's one frame lasts 3 ticks, so the countdown at +0xA5 reads 3 while held and 2 after
  // its first step.
  kit_anim(kRec, {KitClip{{KitFrame{0, 3}}, {kit_pose({})}}}, {KitBone{}}, {});
  func_800322A8(kRec, 0, 0);
  st06::Stg_state_dispatch_frame_update_a(kRec);
  // The log shows step 0 although the step is 1 afterwards, so the routine runs before the update
  // moves the step on.
  EXPECT_EQ(g_log.joined(), "routine 0/2");
  EXPECT_EQ(kit_shadows(), "111,32767,0 48/512/0 32767") << "the shadow under a drawn record (no map: ground at 32767)";
  EXPECT_EQ(h.step, 1);
  EXPECT_EQ(ps1_r16(kRec + 0x2C), 111);  // previous pose saved first
  EXPECT_EQ(ps1_r8(kRec + 0xA5), 3u) << "the clip is held on the first frame";
  g_log = {};
  h.flags = 1;
  st06::Stg_state_dispatch_frame_update_a(kRec);
  EXPECT_EQ(g_log.joined(), "routine 1/2");
  EXPECT_EQ(ps1_r8(kRec + 0xA5), 2u) << "then stepped";
  // The count of 1 is left from the first frame; a second shadow would have made it 2.
  EXPECT_EQ(ps1_r32(kShadowCountAddr), 1u) << "no shadow when not drawn";
}

TEST_F(OverlayDispatch, RiseStepPitchesUpUntil192ThenHandsOverToTheWalk) {
  kit_stage(0x09, 0);
  // Each rise call adds 32: 128, 160, 192. The call that reaches 192 also sets the step to 1, and
  // from then on the pitch stays put.
  ps1_w16(kRec + 0x54, 128);
  st09::Stg_dispatch_zero_or_other_state_b(kRec);
  EXPECT_EQ(ps1_r16(kRec + 0x54), 160);
  EXPECT_EQ(ps1_r8(kRec + 0x0A), 0);
  st09::Stg_dispatch_zero_or_other_state_b(kRec);
  EXPECT_EQ(ps1_r8(kRec + 0x0A), 1);
  // Step 1: the leaper's walk, which counts its walking frames down.
  ps1_w16(kRec + 0xCE, 5);
  st09::Stg_dispatch_zero_or_other_state_b(kRec);
  EXPECT_EQ(ps1_r16(kRec + 0xCE), 4);
  EXPECT_EQ(ps1_r16(kRec + 0x54), 192);
}

TEST_F(OverlayDispatch, ContactCopyOffersTheRecordAfterItsRoutineOrRunsTheStagesStepInstead) {
  struct Case {
    u32 stage;
    StgRoutine* fn;
    Ps1Address table;
    const char* log;
    bool queued;  // offered to the contact pass as a hit target
    bool mouth;   // the stage's step ran: the mouth flap set joint 1's part
  };
  for (const Case& c : {Case{0x11, &st11::Stg_dispatch_and_queue_contact, 0x8010A490, "routine 0/3", true, false},
                        Case{0x06, &st06::Stg_dispatch_and_queue_contact, 0x80125480, "routine 0/3", false, true}}) {
    SCOPED_TRACE(c.stage);
    g_log = {};
    kit_stage(c.stage, 0);
    // Empties the queues so that the write pointer starts at the head of the target list in both
    // cases.
    Hit_queues_reset();
    ps1_w8(kRec, 1);
    ps1_w8(kRec + 0x08, 3);
    // Mode 3 selects the word 12 bytes into the table.
    ps1_w32(c.table + 12, kRoutine);
    ps1_w8(kRec + 0xFC, 0);
    c.fn(kRec);
    EXPECT_EQ(g_log.joined(), c.log);
    EXPECT_EQ(ps1_r8(kRec + 0xFC), c.mouth ? 11 : 0);
    // A queued record takes one 4-byte address in the list, so the write pointer moves by 4;
    // otherwise it stays at the start.
    EXPECT_EQ(ps1_r32(kHitTargetWriteAddr), kHitTargetListAddr + (c.queued ? 4 : 0));
    if (c.queued) EXPECT_EQ(ps1_r32(kHitTargetListAddr), kRec);
  }
}
