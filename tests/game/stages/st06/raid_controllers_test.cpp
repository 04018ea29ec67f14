// The city hall raid's controllers: the linked-slot controller's spawns,
// placement, selection and the machines' requests, the cue controller's tile
// progress, plumes and cue flags, the plume quads, the texture-row scroller,
// the bobbing target and the path prop.
#include <cmath>

#include "game/stages/st06/raid.h"
#include "tests/game/stages/st06/city_hall_fixture.h"

namespace city_hall {
namespace {

using namespace st06;

// Starts from a living player (life 10) and no scene running, the state in which the cue rules are
// free to act; tests that need a dead player or a running scene write those two over it and put
// them back.
class RaidControllers : public CityHallTest {
 protected:
  void SetUp() override {
    CityHallTest::SetUp();
    kit_sine_table();
    player().life = 10;
    ps1_w8(kSceneWorkAddr, 0);
  }
  // Only the live byte and kind 19 are written. A test that wants the running step writes mode 2
  // to +8 itself, which skips the spawning and placing done in modes 0 and 1.
  static Ps1Address controller() {
    const Ps1Address c = Pool_take_classE0_object();
    ps1_w8(c, 1);
    ps1_w8(c + 2, 19);
    return c;
  }
  // A record of `kind` in linked slot s, live.
  static Ps1Address in_slot(u32 s, u8 kind) {
    // Table word and mask bit go together: slot 3 puts the record at table + 12 and adds bit 3 (8)
    // to the mask. The bit is ORed in, so records put in earlier stay live until a test clears the
    // mask.
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r, 1);
    ps1_w8(r + 2, kind);
    ps1_w32(kLinkedSlotTable + 4 * s, r);
    ps1_w16(kLinkedLiveMask, c_u16(ps1_r16(kLinkedLiveMask) | (1 << s)));
    return r;
  }
  static u16 mflags(Ps1Address m) { return ps1_r16(m + kMachineFlags); }
  static u8 blink_mode() { return ps1_rec<HudRow>(hud_row_addr(kHudLife)).mode; }
};

TEST_F(RaidControllers, SpawnsTheSevenSlotsHoldsThemThroughTheSceneAndPlacesThem) {
  for (u32 s = 0; s < 7; ++s) {
    // The checks below show where the row's bytes land: byte 1 is the kind, byte 2 goes to +4,
    // bytes 4-7 to +0x0C, and the halfwords at 8, 10 and 14 are x, y (0xFFF0, so -16) and the yaw
    // at +0x56.
    const u8 row[16] = {1, c_u8(s < 3 ? 35 : 32), c_u8(10 + s), c_u8(s & 1), 4, 5, 6, 7,
                        c_u8(100 + s), 0, 0xF0, 0xFF, 50, 0, 0x00, 0x04};
    kit_bytes(kLinkedSpawnRows + 16 * s, row, 16);
    // Every byte checked later differs from the spawn row's, so a record that placement missed
    // would show: slot 5 must go from x 105 to 205 and from yaw 0x400 to 0x800.
    const u8 place[12] = {c_u8(0x20 + s), 2, 3, 4, c_u8(200 + s), 0, 0x10, 0xFF, 60, 0, 0x00, 0x08};
    kit_bytes(kLinkedPlaceRows + 12 * s, place, 12);
  }
  ps1_w32(kLinkedSlotTable + 4 * 6, 0x80123456);  // a stale word of an earlier raid
  // Six records are left for seven rows, so slot 6 gets none. Its stale word must then be zeroed,
  // or later steps would follow an address that belongs to nothing in this raid.
  fill_pool20(6);
  const Ps1Address c = controller();
  St06_init_city_hall_linked_slots(c);
  EXPECT_EQ(ps1_r8(c + 9), 1);
  for (u32 s = 0; s < 6; ++s) {
    const Ps1Address rec = ps1_r32(kLinkedSlotTable + 4 * s);
    ASSERT_NE(rec, 0u) << "slot " << s;
    EXPECT_EQ(ps1_r8(rec + 2), s < 3 ? 35 : 32);
    EXPECT_EQ(ps1_r8(rec + 4), 10 + s);
    // Read as little-endian bytes this is 0x14, 5, 6, 7: the row's first spawn byte 4 comes back
    // with 0x10 added, and the other three are as in the row.
    EXPECT_EQ(ps1_r32(rec + 0x0C), 0x07060514u) << "drop-in start";
    EXPECT_EQ(h16(rec + 0x14), 100 + static_cast<i32>(s));
    EXPECT_EQ(ps1_r32(rec + 0x20), 0xFFF00000u);
    EXPECT_EQ(ps1_r16(rec + 0x56), 0x400);
    // Slot 5 alone is linked at the spawn, to the record in slot 1. Placement takes the link away
    // again, as the check on r5 shows.
    EXPECT_EQ(ps1_r32(rec + kLinkPartner), s == 5 ? ps1_r32(kLinkedSlotTable + 4) : 0u);
  }
  EXPECT_EQ(ps1_r32(kLinkedSlotTable + 4 * 6), 0u) << "the slot the full pool skipped names no record";

  St06_init_city_hall_linked_slots(c);
  EXPECT_EQ(ps1_r8(c + 9), 1) << "held until a scene starts";
  // The wait needs a scene to start and then to end. With no scene yet the state stays 1, while
  // one runs the mode stays 0, and the first call after it moves to mode 1 with the state back at
  // 0.
  ps1_w8(kSceneWorkAddr, 1);
  St06_init_city_hall_linked_slots(c);
  St06_init_city_hall_linked_slots(c);
  EXPECT_EQ(ps1_r8(c + 8), 0);
  ps1_w8(kSceneWorkAddr, 0);
  St06_init_city_hall_linked_slots(c);
  EXPECT_EQ(ps1_r8(c + 8), 1);
  EXPECT_EQ(ps1_r8(c + 9), 0);

  // A count left over from before, so that the 0 checked below is a real reset.
  ps1_w8(kLinkedEndedCount, 5);
  St06_place_city_hall_linked_slots(c);
  // 0x3F is slots 0-5; slot 6 would have added 0x40.
  EXPECT_EQ(ps1_r16(kLinkedLiveMask), 0x3F) << "the empty slot stays out of the live mask";
  EXPECT_EQ(ps1_r8(kLinkedEndedCount), 0);
  const Ps1Address r5 = ps1_r32(kLinkedSlotTable + 20);
  EXPECT_EQ(ps1_r32(r5 + 0x0C), 0x04030225u);
  EXPECT_EQ(h16(r5 + 0x14), 205);
  EXPECT_EQ(ps1_r16(r5 + 0x56), 0x800);
  EXPECT_EQ(ps1_r32(r5 + kLinkPartner), 0u);
  EXPECT_EQ(ps1_r8(c + 8), 2);
  Stg_step_city_hall_linked_slots(c);  // slot 6 is never read
}

// Which machines travel and which watch the player, by their motion, their
// distances and the linked actors alive.
TEST_F(RaidControllers, SelectionByMachineStatesAndLinkedActors) {
  struct Case {
    const char* what;
    u32 moving;               // bits of slots 0-2
    u32 dist[3];
    // Written as one halfword at +8, so the low byte is the mode and the high byte the state:
    // 0x0201 is mode 1 state 2, and 4 is mode 4 state 0.
    std::vector<u16> linked;  // mode/state words of live linked actors
    u8 ended;
    u8 selection;
    bool blink;
  };
  // Being in motion does not by itself keep a machine selected. With slot 0 moving and one linked
  // actor counted, distances 0, 100, 400 give the two farthest, 0b110. A second counted actor
  // holds the moving one and adds one standing machine; a third leaves the moving one alone.
  const Case cases[] = {
      {"three standing: the two farthest travel", 0, {300, 100, 200}, {}, 0, 0b101, true},
      {"tie of slots 0 and 1 drops slot 1", 0, {100, 100, 50}, {}, 0, 0b011, true},
      {"slot 2 at the smaller's value joins", 0, {100, 200, 100}, {}, 0, 0b110, true},
      {"one moving, two linked: the farthest standing joins", 0b001, {0, 100, 100}, {1, 1}, 0, 0b011, true},
      {"a tie of slots 0 and 1 goes to slot 1", 0b100, {100, 100, 0}, {1, 1}, 0, 0b110, true},
      {"slot 2 joins only when strictly farther", 0b001, {0, 100, 101}, {1, 0x0201}, 0, 0b101, true},
      {"a linked actor in mode 4 state 0 is not counted", 0b001, {0, 100, 400}, {1, 4}, 0, 0b110, true},
      {"two moving keep the count at two", 0b011, {0, 0, 400}, {1, 1, 1}, 0, 0b101, true},
      {"one moving, three linked: the moving one only", 0b001, {0, 100, 400}, {1, 1, 1}, 0, 0b001, true},
      {"three moving", 0b111, {0, 0, 0}, {}, 0, 0b111, false},
      {"more than 17 ended: selected, yet nobody travels", 0, {300, 100, 200}, {}, 18, 0b101, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // in_slot only adds bits, so without this the slots of the case before would still count as
    // live.
    ps1_w16(kLinkedLiveMask, 0);
    ps1_w8(kLinkedEndedCount, k.ended);
    std::vector<Ps1Address> taken_now;
    Ps1Address m[3];
    for (u32 s = 0; s < 3; ++s) {
      m[s] = in_slot(s, kMachineKind);
      taken_now.push_back(m[s]);
      // The whole flag word is written, so the travel and seen bits checked below can only come
      // from the step.
      ps1_w16(m[s] + kMachineFlags, (k.moving >> s & 1) ? kMachineMoving : 0);
      ps1_w32(m[s] + kMachineDistance, k.dist[s]);
    }
    for (u32 i = 0; i < k.linked.size(); ++i) {
      const Ps1Address a = in_slot(3 + i, kLinkedActorKind);
      taken_now.push_back(a);
      ps1_w16(a + 8, k.linked[i]);
    }
    const Ps1Address c = controller();
    ps1_w8(c + 8, 2);
    Stg_step_city_hall_linked_slots(c);
    EXPECT_EQ(ps1_r8(c + kControllerSelection), k.selection);
    for (u32 s = 0; s < 3; ++s) {
      // Selection and travel part ways above 17 ended: with 18 the controller still stores 0b101,
      // but no machine gets the travel flag and all three are set to watch the player.
      const bool travel = (k.selection >> s & 1) != 0 && k.ended <= 17;
      EXPECT_EQ((mflags(m[s]) & kMachineTravel) != 0, travel) << "slot " << s;
      EXPECT_EQ((mflags(m[s]) & kMachineSeen) != 0, !travel) << "slot " << s;
    }
    // The three-moving case follows one that leaves the mode at 2, so the step has to put it back
    // to 0 itself and not merely leave it alone.
    EXPECT_EQ(blink_mode(), k.blink ? 2 : 0);
    for (const Ps1Address r : taken_now) func_80031824(r);
    // The frees are only queued until the flush; without it the records of the cases would pile up
    // in the pools.
    Pool_defer_classE0_free(c);
    Pool_flush_pending_frees();
  }
}

// One controller and one machine go through the whole sequence, so the order of the parts matters:
// each starts from the slots, links and counters the part before it left.
TEST_F(RaidControllers, MachineRequestsAttachDetachDestroyedAndFinished) {
  const Ps1Address c = controller();
  ps1_w8(c + 8, 2);
  const Ps1Address m = in_slot(0, kMachineKind);
  ps1_w16(m + 0x14, 300);
  ps1_w32(m + 0x1C, 300u << 16);
  ps1_w16(m + 0x56, 1234);
  // Not 0, so that the 0 checked at the actor's +0x54 shows that this angle is not taken from the
  // machine, while the yaw 1234 at +0x56 is.
  ps1_w16(m + 0x54, 5);
  // The subtype of the attached actor: stops 2-5 with a random low pair not 0, while 1573 is clear.
  struct Pick {
    u8 stop;
    u16 random;
    bool tiles_c;
    u8 subtype;
  };
  // Random 6 has low pair 2 and gives subtype 1; random 4 has low pair 0 and gives 0. Stops 1 and
  // 6 lie just outside the range. The pick that sets the flag must come last, since nothing clears
  // it again.
  for (const Pick p : {Pick{3, 1, false, 1}, Pick{5, 6, false, 1}, Pick{1, 1, false, 0}, Pick{6, 3, false, 0},
                       Pick{2, 4, false, 0}, Pick{3, 1, true, 0}}) {
    SCOPED_TRACE(testing::Message() << "stop " << int(p.stop) << " random " << p.random);
    // Keeps the count at 1 after each round. Six rounds would otherwise pass through three ended
    // with no carrier destroyed, and set the flag that must still be clear after the loop.
    ps1_w8(kLinkedEndedCount, 0);
    if (p.tiles_c) func_8001DA8C(kFlagTilesC);
    ps1_w8(m + kMachineStop, p.stop);
    ps1_w16(m + kMachineRandom, p.random);
    ps1_w8(m + kMachineRequests, kRequestAttach);
    Stg_step_city_hall_linked_slots(c);
    EXPECT_EQ(ps1_r8(m + kMachineRequests), 0);
    // Table + 12 is slot 3, the first one open to linked actors. Each round frees it again, so
    // every attach lands there.
    const Ps1Address a = ps1_r32(kLinkedSlotTable + 12);
    ASSERT_EQ(ps1_r32(m + kLinkPartner), a);
    EXPECT_EQ(ps1_r8(a + 3), p.subtype);
    EXPECT_EQ(ps1_r8(a + 2), kLinkedActorKind);
    EXPECT_EQ(ps1_r32(a + 0x0C), 0x01000002u);
    EXPECT_EQ(ps1_r32(a + kLinkPartner), m);
    EXPECT_EQ(h16(a + 0x14), 300);
    EXPECT_EQ(ps1_r16(a + 0x56), 1234);
    EXPECT_EQ(ps1_r16(a + 0x54), 0);
    // It ends: freed, counted, unlinked.
    ps1_w8(a + 0x0C, 3);
    // The attach left 2 in the actor's byte +0x0C. Both the 3 written here and the 1 used further
    // down make the controller end it.
    Stg_step_city_hall_linked_slots(c);
    EXPECT_EQ(ps1_r8(a), 0);
    EXPECT_EQ(ps1_r32(m + kLinkPartner), 0u);
    EXPECT_EQ(ps1_r16(kLinkedLiveMask), 1);
    EXPECT_EQ(ps1_r8(kLinkedEndedCount), 1);
    Pool_flush_pending_frees();
  }
  EXPECT_FALSE(flag(kFlagLinkedEnded));

  // Slots 3-6 all in use: the attach gets nothing, the request is cleared.
  for (u32 s = 3; s < 7; ++s) in_slot(s, kLinkedActorKind);
  // The occupancy word is compared because a record taken before the search for a slot would leak
  // without showing in the table.
  const u32 used = ps1_r32(kPool20.occupancy);
  ps1_w8(m + kMachineRequests, kRequestAttach);
  Stg_step_city_hall_linked_slots(c);
  EXPECT_EQ(ps1_r8(m + kMachineRequests), 0);
  EXPECT_EQ(ps1_r32(kPool20.occupancy), used);
  EXPECT_EQ(ps1_r32(m + kLinkPartner), 0u);

  // A detach and a destroyed signal in one frame: released, and still counted.
  const Ps1Address a = ps1_r32(kLinkedSlotTable + 12);
  ps1_w32(m + kLinkPartner, a);
  ps1_w32(a + kLinkPartner, m);
  // The detach is acted on first: the actor gets state 1 and loses its link, so the destroyed
  // signal no longer reaches it as state 2, yet the destroyed count still goes up.
  ps1_w8(m + kMachineRequests, kRequestDetach | kRequestDestroyed);
  Stg_step_city_hall_linked_slots(c);
  EXPECT_EQ(ps1_r8(a + 9), 1);
  EXPECT_EQ(ps1_r32(a + kLinkPartner), 0u);
  EXPECT_EQ(ps1_r32(m + kLinkPartner), 0u);
  EXPECT_EQ(ps1_r8(kLinkedDestroyedCount), 1);
  // Destroyed while carrying: the carried actor hears of it.
  ps1_w32(m + kLinkPartner, a);
  ps1_w32(a + kLinkPartner, m);
  ps1_w8(m + kMachineRequests, kRequestDestroyed);
  Stg_step_city_hall_linked_slots(c);
  EXPECT_EQ(ps1_r8(a + 9), 2);
  EXPECT_EQ(ps1_r8(kLinkedDestroyedCount), 2);
  EXPECT_EQ(ps1_r8(m + kMachineRequests), 0);

  // Three ended with at most two carriers destroyed: flag 1575, tested
  // every frame at exactly three.
  ps1_w8(kLinkedEndedCount, 3);
  ps1_w8(kLinkedDestroyedCount, 3);
  Stg_step_city_hall_linked_slots(c);
  EXPECT_FALSE(flag(kFlagLinkedEnded)) << "three carriers destroyed";
  ps1_w8(kLinkedEndedCount, 4);
  ps1_w8(kLinkedDestroyedCount, 2);
  Stg_step_city_hall_linked_slots(c);
  EXPECT_FALSE(flag(kFlagLinkedEnded)) << "four ended";
  ps1_w8(kLinkedEndedCount, 2);
  ps1_w8(a + 0x0C, 1);
  // Two had ended and this step ends a third, so the flag in the same frame shows that the count
  // is raised before it is compared with three.
  Stg_step_city_hall_linked_slots(c);
  EXPECT_TRUE(flag(kFlagLinkedEnded));
  EXPECT_EQ(ps1_r32(m + kLinkPartner), 0u) << "the partner's link goes with the ended actor";

  // The machine finishes: out of the mask, not freed; the last slots go and the mode moves on.
  ps1_w8(m + kMachineRequests, kRequestFinished);
  // Slot 3 is already empty, so these three and the finished machine are the last bits of the
  // mask. The mode moves to 3 in the step that clears it.
  for (u32 s = 4; s < 7; ++s) ps1_w8(ps1_r32(kLinkedSlotTable + 4 * s) + 0x0C, 1);
  Stg_step_city_hall_linked_slots(c);
  EXPECT_EQ(ps1_r16(kLinkedLiveMask), 0);
  EXPECT_EQ(ps1_r8(m), 0);
  // The machine's live byte is 0 but its pool slot stays taken, unlike the linked actors, which
  // the controller frees.
  EXPECT_TRUE(taken(kPool20, m));
  EXPECT_EQ(ps1_r8(c + 8), 3);

  // The end: music up, a mix fade, flag 1576 300 frames on.
  EXPECT_EQ(ps1_r8(c + 9), 0);
  St06_wait_music_10_then_set_flag_628(c);
  EXPECT_EQ(h16(kCdVolumeLevel), 127);
  // The call above and these 299 make 300 with the flag still clear; the 301st sets it, 300 frames
  // after the first.
  for (u32 f = 1; f < 300; ++f) St06_wait_music_10_then_set_flag_628(c);
  EXPECT_FALSE(flag(kFlagSlotsGone));
  St06_wait_music_10_then_set_flag_628(c);
  EXPECT_TRUE(flag(kFlagSlotsGone));
  EXPECT_EQ(ps1_r8(c), 0);
}

// Seven tiles at the centres of cells (i % 4, i / 4) of the kit's area map.
class RaidCues : public RaidControllers {
 protected:
  void SetUp() override {
    RaidControllers::SetUp();
    KitMap map(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData + 0x1000);
    for (u32 i = 0; i < 7; ++i) {
      map.tile_cell(i % 4, i / 4, 2 + i, 0, {{0, 512, 0, 512, {{-40, 0, 0x02, 0}}}}, 187);
      // One point is x, y, z and a spare halfword. Tile 5 lies in cell (1, 1), so its point is
      // (768, -20, 768), with -20 inside the tile's height from -40 to 0.
      const i16 pt[4] = {c_s16(static_cast<i32>(512 * (i % 4) + 256)), -20, c_s16(static_cast<i32>(512 * (i / 4) + 256)), 0};
      for (u32 a = 0; a < 4; ++a) ps1_store<i16>(kRaidTilePoints + 8 * i + 2 * a, pt[a]);
    }
  }
  static void hp(u32 i, u16 v) { tile_at(2 + i).attribute = v; }
  static u32 lit() {
    u32 m = 0;
    for (u32 k = 0; k < 6; ++k) {
      const Ps1Address p = ps1_r32(kPlumeSlots + 4 * k);
      // A slot can hold 0 when the effect bank was full, so the address is tested before the
      // record is read.
      if (p && ps1_r8(p + kPlumeEnable) == 1) m |= 1u << k;
    }
    return m;
  }
};

TEST_F(RaidCues, SetUpTakesItsRecordsAndPlumesAndSkipsWhatAFullBankLeavesOut) {
  // Room for four of the six plumes. The stale words put in all the slots make sure that the last
  // two are zeroed and not just left.
  fill_effect_pool(4);
  for (u32 k = 0; k < 6; ++k) ps1_w32(kPlumeSlots + 4 * k, 0x80123456);
  const Ps1Address c = Pool_take_classC0_object();
  St06_init_city_hall_map_slots(c);
  EXPECT_EQ(ps1_r8(c + 8), 1);
  const Ps1Address e = ps1_r32(c + kCueControllerChild);
  ASSERT_NE(e, 0u);
  EXPECT_EQ(ps1_r8(e + 2), 19);
  EXPECT_EQ(ps1_r8(e), 1);
  u32 kind15 = 0;
  // No slot table names the kind 15 record, so the pool itself is searched; bit 0 of the first
  // byte tells live records from free ones.
  for (u32 i = 0; i < kPool60.slots; ++i) {
    const Ps1Address o = kPool60.first + kPool60.size * i;
    if ((ps1_r8(o) & 1) && ps1_r8(o + 2) == 15) ++kind15;
  }
  EXPECT_EQ(kind15, 1u);
  for (u32 k = 0; k < 4; ++k) {
    const Ps1Address p = ps1_r32(kPlumeSlots + 4 * k);
    ASSERT_NE(p, 0u);
    EXPECT_EQ(ps1_r8(p + 2), 12);
    EXPECT_EQ(ps1_r8(p + kPlumeColumn), k);
    EXPECT_EQ(ps1_r8(p + 9), c_u8(6 - 2 * static_cast<i32>(k)));
  }
  EXPECT_EQ(ps1_r32(kPlumeSlots + 16), 0u) << "a plume the full bank could not give names no slot";
  EXPECT_EQ(ps1_r32(kPlumeSlots + 20), 0u);
  EXPECT_EQ(ps1_r32(kRaidTileHp), 187u);
  // 0 is low enough to light all six, so the update does reach the two empty slots.
  St06_update_raid_progress_effects(0);  // lights four, skips the two it has not
  EXPECT_EQ(lit(), 0b1111u);
  St06_release_raid_progress_effects(c);
  EXPECT_EQ(ps1_r8(c), 0);
  EXPECT_EQ(ps1_r8(ps1_r32(kPlumeSlots)), 0);
}

TEST_F(RaidCues, RaidAlreadyDoneReleasesAtOnce) {
  func_8001DA8C(kFlagRaidDone);
  // Compared before and after, to show that nothing was taken, not even for a moment that ends in
  // a free still pending.
  const u32 effects = ps1_r32(kEffectBank0.occupancy);
  const Ps1Address c = Pool_take_classC0_object();
  St06_init_city_hall_map_slots(c);
  EXPECT_EQ(ps1_r8(c + 8), 2);
  EXPECT_EQ(ps1_r32(kPoolE0.occupancy), 0u);
  EXPECT_EQ(ps1_r32(kEffectBank0.occupancy), effects);
}

// The progress value is the lowest hit points among the tiles that lost some
// this frame: a plume lights on the frame of the crossing only.
TEST_F(RaidCues, PlumesLightOnTheFrameOfTheCrossingDamage) {
  const Ps1Address c = Pool_take_classC0_object();
  St06_init_city_hall_map_slots(c);
  struct Frame {
    std::vector<std::pair<u32, u16>> hits;
    i32 value;
    u32 lit;
  };
  // 156 lights nothing and 155 lights the first plume. At 10 five light, the first among them
  // again, so the update goes by the value of the frame and not by what was lit before. Two hits
  // in one frame give the lower: 156 and 170 make 156.
  const Frame frames[] = {
      {{}, 187, 0},
      {{{0, 160}}, 160, 0},
      {{{1, 156}, {2, 170}}, 156, 0},
      {{{3, 155}}, 155, 0b1},
      {{}, 187, 0},                  // held at 155, nothing new
      {{{4, 10}, {5, 120}}, 10, 0b11111},
      {{{0, 0}}, 0, 0b111111},
  };
  for (const Frame& f : frames) {
    // Put out before each frame, so lit() shows what this frame's update lit and nothing older.
    for (u32 k = 0; k < 6; ++k)
      if (const Ps1Address p = ps1_r32(kPlumeSlots + 4 * k)) ps1_w8(p + kPlumeEnable, 0);
    for (auto [i, v] : f.hits) hp(i, v);
    // Sampling also remembers the hit points it saw: the frame without hits gives 187 again
    // although a tile stands at 155. A second call in the same frame would lose the hit.
    const i32 value = St06_sample_raid_tile_progress();
    EXPECT_EQ(value, f.value);
    St06_update_raid_progress_effects(value);
    EXPECT_EQ(lit(), f.lit) << "value " << value;
  }
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(ps1_r16(ps1_r32(kPlumeSlots + 4 * k) + kPlumeAltHeight), 1);
}

TEST_F(RaidCues, CueFlagsComeOneAtATimeWhileNoSceneRuns) {
  const Ps1Address c = Pool_take_classC0_object();
  St06_init_city_hall_map_slots(c);
  auto frame = [&] { Stg_step_raid_progress_cues(c); };
  auto cues = [] {
    std::vector<u32> out;
    for (u32 f = 1569; f <= 1577; ++f)
      if (Sce_flag_test(f)) out.push_back(f);
    return out;
  };
  // Each try needs a new, lower value, because a loss counts only in the frame it is seen. The
  // falls to 120 and 110 are used up while the scene or the dead player holds the cue back.
  hp(0, 120);
  ps1_w8(kSceneWorkAddr, 1);
  frame();
  EXPECT_TRUE(cues().empty()) << "no cue while a scene runs";
  ps1_w8(kSceneWorkAddr, 0);
  hp(0, 110);
  player().life = -1;
  frame();
  EXPECT_TRUE(cues().empty()) << "no cue while the player is dead";
  player().life = 10;
  hp(0, 100);
  frame();
  EXPECT_EQ(cues(), (std::vector<u32>{1569, 1571}));
  EXPECT_EQ(player().no_hit, 1);
  // 1569 comes with each of the cues tested here. It is cleared by hand so that the next frame can
  // be seen setting it again, or not.
  Sce_flag_clear(1569);
  // Flag 1575 and a fall to 62 in one frame: the first rule wins.
  func_8001DA8C(kFlagLinkedEnded);
  // 60 would bring 1572, but the rule for flag 1575 takes the frame and sets 1570. The fall is not
  // kept for later: it takes the new hit to 50 to bring 1572.
  hp(1, 60);
  frame();
  EXPECT_EQ(cues(), (std::vector<u32>{1569, 1570, 1571, 1575}));
  Sce_flag_clear(1569);
  frame();
  EXPECT_EQ(cues(), (std::vector<u32>{1570, 1571, 1575})) << "the 62 crossing was a frame ago";
  hp(1, 50);
  frame();
  EXPECT_EQ(cues(), (std::vector<u32>{1569, 1570, 1571, 1572, 1575}));
  Sce_flag_clear(1569);
  hp(2, 0);
  frame();
  EXPECT_EQ(cues(), (std::vector<u32>{1569, 1570, 1571, 1572, 1573, 1575, 1577})) << "cue 1573 also sets 1577";
  Sce_flag_clear(1569);
  func_8001DA8C(kFlagSlotsGone);
  frame();
  EXPECT_TRUE(flag(kFlagRaidOver));
  EXPECT_EQ(ps1_r8(c + 9), 1);
  // State 1: a value of 0 sets 1577; flag 1600 ends the controller.
  Sce_flag_clear(kFlagTilesDown);
  hp(3, 0);
  frame();
  EXPECT_TRUE(flag(kFlagTilesDown));
  func_8001DA8C(kFlagRaidDone);
  frame();
  EXPECT_EQ(ps1_r8(c + 8), 2);
}

// Plume quads: the shade split by the counter and phase, the colour and size
// words, the particles rising and starting again.
TEST_F(RaidCues, PlumeQuadsRiseAndShadeByCounterAndPhase) {
  const i16 base[4] = {1000, -100, 1200, 0};
  // Column 2 in every table: bases are 8 bytes a column, heights 2, and the particles 16 of 8
  // bytes, 128 a column.
  for (u32 a = 0; a < 4; ++a) ps1_store<i16>(kPlumeBases + 8 * 2 + 2 * a, base[a]);
  ps1_store<i16>(kPlumeHeights + 4, -700);
  const Ps1Address e = func_80031618();
  ps1_w8(e, 1);
  ps1_w8(e + kPlumeColumn, 2);
  Stg_init_jittered_quad_effect(e);
  EXPECT_EQ(ps1_r8(e + kPlumeSelector), 0) << "nothing before it is lit";
  ps1_w8(e + kPlumeEnable, 1);
  Stg_init_jittered_quad_effect(e);
  EXPECT_EQ(ps1_r8(e + kPlumeSelector), 1);
  const Ps1Address q = kPlumeParticles + 128 * 2;
  for (u32 i = 0; i < 16; ++i) {
    // Up is negative y. The particles start 40 apart, from -100 for the first to -700 for the
    // last.
    EXPECT_EQ(h16(q + 8 * i + 2), -100 - 40 * static_cast<i32>(i));
    EXPECT_LE(h16(q + 8 * i), 1000);
    EXPECT_GT(h16(q + 8 * i), 1000 - 128);
  }
  struct Case {
    u8 counter, phase;
    i32 shade0, shade15;  // shades of particles 0 and 15
    i32 restart;          // the particle that starts again (-1 none)
  };
  // The shade is (particle + counter / 32 + 8 * phase) mod 16: at counter 100, phase 0, particle
  // 15 has 15 + 3 = 18, so 2. The particle at shade 15 starts again on the last of 32 counts:
  // particle 12 at counter 127, since 12 + 3 = 15.
  for (const Case k : {Case{5, 0, 0, 15, -1}, Case{31, 0, 0, 15, 15}, Case{100, 0, 3, 2, -1},
                       Case{127, 0, 3, 2, 12}, Case{40, 1, 9, 8, -1}, Case{255, 1, 15, 14, 0}}) {
    SCOPED_TRACE(testing::Message() << "counter " << int(k.counter) << " phase " << int(k.phase));
    take_queued_prims();
    ps1_w8(e + kPlumeCounter, k.counter);
    ps1_w8(e + kPlumePhase, k.phase);
    // With the alternative height on, the restart goes to the column's entry in the height table,
    // -700, and not to the base's -100.
    ps1_w16(e + kPlumeAltHeight, k.restart == 0 ? 1 : 0);
    std::vector<i16> y(16);
    for (u32 i = 0; i < 16; ++i) y[i] = h16(q + 8 * i + 2);
    Stg_step_jittered_quad_effect(e);
    const auto prims = take_queued_prims();
    ASSERT_EQ(prims.size(), 16u);
    const i32 fine = k.counter & 31;
    for (u32 i : {0u, 15u}) {
      const i32 n = i == 0 ? k.shade0 : k.shade15;
      const Ps1Address p = prims[i];
      // Each shade takes 4 off every colour byte and the fine count up to 3 more. Shade 15 at fine
      // 31 takes 63 from 0x40 and leaves 1, so no byte borrows from the next. At counter 127
      // particle 0 has loss 15 and size 319; the next shade goes on with 16 and 320.
      EXPECT_EQ(ps1_r32(p + 4), 0x2E404040u - static_cast<u32>(fine >> 3) * 0x010101u - static_cast<u32>(n) * 0x040404u);
      EXPECT_EQ(ps1_r32(p + 0x18), static_cast<u32>(n * 16 + (fine >> 1) + 256));
    }
    EXPECT_EQ(ps1_r32(prims[0] + 0x0C), 0x3D48001Fu);
    EXPECT_EQ(ps1_r32(prims[0] + 0x14), 0x004E003Fu);
    for (u32 i = 0; i < 16; ++i) {
      if (static_cast<i32>(i) == k.restart) {
        EXPECT_EQ(h16(q + 8 * i + 2), k.restart == 0 ? -700 : -100) << "particle " << i << " starts again";
      } else {
        EXPECT_LE(h16(q + 8 * i + 2), y[i]) << "particle " << i << " rises";
        EXPECT_GE(h16(q + 8 * i + 2), y[i] - 7);
      }
    }
    EXPECT_EQ(ps1_r8(e + kPlumeCounter), c_u8(k.counter + 1));
    // The phase flips as the counter wraps from 255 to 0, so a full round of the sixteen shades
    // takes 512 frames.
    EXPECT_EQ(ps1_r8(e + kPlumePhase), k.counter == 255 ? (k.phase ^ 1) : k.phase);
  }
}

TEST_F(RaidControllers, TextureRowsScrollTheirUBytesThroughThirtyTwoValues) {
  // A model set whose sections 0 and 1 name the row tables through pair 2.
  constexpr Ps1Address kModel = 0x80170000, kRows0 = 0x80171000, kRows1 = 0x80172000;
  for (u32 s = 0; s < 2; ++s) {
    const Ps1Address list = 0x80170100 + 0x40 * s;
    ps1_w32(kModel + 4 * (s + 6), list);
    ps1_w32(list, 0);
    // The list's first word is skipped, then pair 2 starts 16 bytes on, at 8 bytes a pair.
    ps1_w32(list + 4 + 16, s == 0 ? kRows0 : kRows1);
  }
  for (u32 r = 0; r < 8; ++r)
    for (u32 c = 0; c < 4; ++c) {
      // Only the even bytes are set and checked: four pairs to a row of 8 bytes. Starting at 158
      // puts the turn-back on the third step.
      ps1_w8(kRows0 + 8 * r + 2 * c, c_u8(static_cast<i32>(158 + c)));
      ps1_w8(kRows1 + 8 * r + 2 * c, c_u8(static_cast<i32>(128 + c)));
    }
  const Ps1Address r = Pool_take_classC0_object();
  ps1_w32(r + 0x1C, kModel);
  ps1_w8(r + 8, 1);
  St06_step_texture_u_scroll(r);
  EXPECT_EQ(ps1_r8(kRows0), 159);
  EXPECT_EQ(ps1_r8(kRows0 + 8 * 7 + 6), 162);
  EXPECT_EQ(ps1_r8(kRows1 + 8 * 3 + 6), 132);
  EXPECT_EQ(ps1_r8(kRows1 + 8 * 4 + 6), 131) << "section 1 scrolls four rows";
  St06_step_texture_u_scroll(r);
  St06_step_texture_u_scroll(r);
  // 158 goes to 159, 160, then 129, which makes 32 values from 129 to 160. The first byte decides
  // for both sections: the last one of section 1 is at 133 and still goes back 31, to 102.
  EXPECT_EQ(ps1_r8(kRows0), 129) << "from 160 every row goes back 31";
  EXPECT_EQ(ps1_r8(kRows0 + 8 * 5 + 2), 130);
  EXPECT_EQ(ps1_r8(kRows1 + 6), 102) << "by the choice made in section 0";
}

TEST_F(RaidControllers, PathPropFollowsItsLegsAndIsFreedAtARowWithoutYawStep) {
  // Row 0 ends at z 600 (heading 2048), row 1 turns by -128 to heading 1024
  // and ends at x 200, row 2 has no yaw step.
  const i16 rows[6] = {0, 600, -128, 200, 0, 0};
  for (u32 i = 0; i < 6; ++i) ps1_store<i16>(kPathRows + 2 * i, rows[i]);
  model_row(4, 8, 0x60);
  const Ps1Address p = func_80031518();
  ps1_w8(p, 1);
  ps1_w8(p + 2, 29);
  set_speed(p, 256);
  place_record(p, 500, -1, 500, 2048);
  // The first call only sets the record up: it becomes kind 41 in mode 1 with two more flag bits,
  // and the walk starts with the next call.
  Stg_step_city_hall_kind29_path(p);
  EXPECT_EQ(ps1_r8(p + 2), 41);
  EXPECT_EQ(ps1_r8(p + 8), 1);
  EXPECT_EQ(ps1_r8(p) & 6, 6);
  std::vector<std::string> legs;
  i32 last_yaw = -1;
  for (u32 f = 0; f < 200 && ps1_r8(p) != 0; ++f) {
    Stg_step_city_hall_kind29_path(p);
    const i32 yaw = ps1_r16(p + 0x56);
    // The turn goes from 2048 to 1024 in steps of 128, so the headings between are passed over and
    // one entry is kept for each straight leg.
    if (yaw != last_yaw && (yaw == 1024 || yaw == 2048))
      legs.push_back(std::to_string(yaw) + "@" + std::to_string(h16(p + 0x14)) + "," + std::to_string(h16(p + 0x18)));
    last_yaw = yaw;
    EXPECT_EQ(h16(p + 0xAC), h16(p + 0x14));
  }
  EXPECT_EQ(ps1_r8(p), 0) << "freed where row 1 ends";
  EXPECT_EQ(legs.size(), 2u);
  // The freed record still holds its last position, so the end of the path can be read from it: z
  // past row 0's end and x down to row 1's.
  EXPECT_GE(h16(p + 0x18), 600);
  EXPECT_LE(h16(p + 0x14), 200);
  EXPECT_EQ(ps1_r8(p + 0x0C), 1);
}

TEST_F(RaidControllers, BobbingTargetIgnoresHitsWhileWaitingThenDiesCirclingAndSmoking) {
  // The table is indexed by the mode at +8: 0 waits for the scene to end, 1 flies the course, 2
  // circles.
  ps1_w32(kBobbingModes, game_fn_addr(Stg_wait_city_hall_bobbing_path));
  ps1_w32(kBobbingModes + 4, game_fn_addr(Stg_step_city_hall_bobbing_path));
  ps1_w32(kBobbingModes + 8, game_fn_addr(St06_step_bobbing_circle_path));
  kit_words(kBobbingScale, {4096, 4096, 4096, 0});
  for (u32 i = 0; i < 36; ++i) ps1_w16(kBobbingBanks + 2 * i, c_u16(static_cast<i32>(10 * i)));
  model_row(0, 0, 0x60);
  const Ps1Address t = func_80031518();
  ps1_w8(t, 1);
  ps1_w8(kSceneWorkAddr, 1);
  auto frame = [&](u32 hit = 0) {
    // Written anew each frame, so a hit lasts for one frame and a call without an argument clears
    // it.
    ps1_w32(t + 0xDC, hit);
    St06_step_bobbing_path_actor_and_register_near(t);
  };
  frame();
  EXPECT_EQ(h16(t + 0x14), 2160);
  EXPECT_EQ(ps1_r32(t + 0xD4), 384u);
  frame(0x08000100);
  EXPECT_EQ(ps1_r32(t + 0xD4), 384u) << "no damage while it waits";
  EXPECT_EQ(ps1_r8(t + 8), 0);
  ps1_w8(kSceneWorkAddr, 0);
  frame();
  EXPECT_EQ(ps1_r8(t + 8), 1);
  frame(0x00000100);
  EXPECT_EQ(ps1_r32(t + 0xD4), 384u) << "no attacker bits";
  // The low half is the damage, 0x100 = 256, and the high bits name the attacker, without which
  // the hit is dropped. 384 - 256 leaves 128 at +0xD4, and +0xD8 keeps the value from before.
  frame(0x08000100);
  EXPECT_EQ(ps1_r32(t + 0xD4), 128u);
  EXPECT_EQ(ps1_r32(t + 0xD8), 384u);
  EXPECT_EQ(ps1_r32(t + 0xB4), 0xFFFFFFu) << "white for the frame of the hit";
  // 0x80 is 128, just what is left, so this hit brings the points to zero and starts the death.
  frame(0x10000080);
  EXPECT_EQ(ps1_r8(t + 0x0A), 1) << "bursting";
  EXPECT_EQ(ps1_r16(t + 0xCC) & 1, 0);
  const u32 before = ps1_r32(t + 0xD4);
  frame(0x08000080);
  EXPECT_EQ(ps1_r32(t + 0xD4), before) << "dead: no more damage";
  // Bursts every fifth frame, then smoke every frame; it banks from the table.
  for (u32 f = 0; f < 25; ++f) frame();
  EXPECT_EQ(ps1_r8(t + 0x0A), 2);
  EXPECT_NE(ps1_r16(t + 0x58), 0);
  u32 bursts = 0, smoke = 0;
  for (u32 i = 0; i < kEffectSlots; ++i) {
    // Effect slots run over two banks of 32 records of 72 bytes, so slot 33 is the second record
    // of bank 1.
    const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
    if (ps1_r8(e) == 5 && ps1_r8(e + 2) == 0x80 && ps1_r8(e + 3) == 0x41) ++bursts;
    if (ps1_r8(e) == 1 && ps1_r8(e + 2) == 11 && ps1_r8(e + 3) == 3) ++smoke;
  }
  EXPECT_EQ(bursts, 5u) << "a burst every fifth frame of 21";
  EXPECT_EQ(smoke, 6u) << "then smoke every frame";
  // It flies its course to the circle for good.
  for (u32 f = 0; f < 1400 && ps1_r8(t + 8) != 2; ++f) frame();
  EXPECT_EQ(ps1_r8(t + 8), 2);
  for (u32 f = 0; f < 100; ++f) frame();
  EXPECT_EQ(ps1_r8(t + 8), 2);
  // The circle's centre is x 0, z 4096, so z is taken relative to that before the distance is
  // compared with the radius 2816.
  const i32 x = h16(t + 0x14), z = h16(t + 0x18) - 4096;
  EXPECT_NEAR(std::sqrt(double(x) * x + double(z) * z), 2816.0, 8.0) << "on the circle round z 4096";
  EXPECT_LE(std::abs(h16(t + 0x16) + 3072), 16) << "bobbing round y -3072";
}

}  // namespace
}  // namespace city_hall
