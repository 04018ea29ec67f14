// Object pools: takes, deferred frees, the flush, the reset, pool-wide holds
// and frees, area-change shifts and ids.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/game/kit/actor_kit.h"

namespace {

// Drives the object pools through takes, frees, the flush and the pool-wide passes, and checks the
// occupancy and pending words against the flag byte of each record. A take sets the slot's
// occupancy bit and returns its record; a free clears the flag byte at once but only marks the
// slot pending, and the flush then makes it available again. Bit 31 stands for slot 0, so masks
// read from the top down. SetUp resets everything, players included, so each test begins with
// empty masks and with the id bytes written.
class Pools : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Pool_reset_actor_pools(1);
  }
};

// Lets one test body run over every pool. The pool pointer supplies the first address and record
// size from which the expected slot addresses are computed.
struct PoolCase {
  const char* name;
  const ObjectPool* pool;
  u32 slots;
  Ps1Address (*take)();
  void (*free)(Ps1Address);
};
// The effects row counts 64 slots over two 32-bit banks but names only the first. Its expected
// addresses run straight on, so the second bank must begin right behind the 32nd slot of the
// first.
const PoolCase kPoolCases[] = {
    {"0x10", &kPool10, 16, Pool_take_child_effect_slot, Pool_defer_child_effect_free},
    {"0x20", &kPool20, 16, Pool_take_class20_actor, func_80031824},
    {"0x40", &kPool40, 4, Pool_take_class40_actor, Pool_defer_class40_free},
    {"0x60", &kPool60, 32, func_80031518, func_800318D8},
    {"effects", &kEffectBank0, 64, func_80031618, func_80031988},
    {"0xC0", &kPoolC0, 16, Pool_take_classC0_object, func_800319F4},
    {"0xE0", &kPoolE0, 32, Pool_take_classE0_object, Pool_defer_classE0_free},
};

// A nonzero bank reads the second effect bank whatever row is passed; by default the row's own
// pool is read.
u32 occupancy(const PoolCase& c, u32 bank = 0) { return ps1_r32(bank ? kEffectBank1.occupancy : c.pool->occupancy); }

TEST_F(Pools, FillFreeAndFlushOverFrames) {
  for (const PoolCase& c : kPoolCases) {
    SCOPED_TRACE(c.name);
    std::vector<Ps1Address> got;
    for (u32 i = 0; i < c.slots; ++i) got.push_back(c.take());
    // Slots are handed out in address order with no gaps, so slot i lies i record sizes past the
    // first.
    for (u32 i = 0; i < c.slots; ++i) EXPECT_EQ(got[i], c.pool->first + i * c.pool->size);
    EXPECT_EQ(c.take(), 0u) << "full";
    EXPECT_EQ(occupancy(c) & pool_bit(0), pool_bit(0)) << "bit 31 is slot 0";
    if (c.slots == 4) {
      // Four slots use only the top four bits; the pool is full although the lower 28 bits are 0.
      EXPECT_EQ(occupancy(c), 0xF0000000u);
    }

    // Frame 1: free slots 1 and 3; they stay taken until the flush.
    ps1_w8(got[1], 0x03);
    // The slot was given flags 3 just before, so the zero read back below can only come from this
    // free.
    c.free(got[1]);
    c.free(got[3]);
    EXPECT_EQ(ps1_r8(got[1]), 0) << "flags cleared at once";
    EXPECT_EQ(c.take(), 0u) << "a freed slot never returns in the same frame";
    Pool_flush_pending_frees();
    // Frame 2: the lowest free slot first.
    EXPECT_EQ(c.take(), got[1]);
    EXPECT_EQ(c.take(), got[3]);
    EXPECT_EQ(c.take(), 0u);
  }
}

TEST_F(Pools, TakeClearsTheHeadAndCollisionBytesOnly) {
  struct Case {
    Ps1Address (*take)();
    const ObjectPool* pool;
    // Tells whether a take from this pool also clears the eight bytes 0x74-0x7B. The two pools
    // without it must leave those bytes as they were.
    bool collision;
  };
  for (const Case& c : {Case{Pool_take_class20_actor, &kPool20, true}, Case{func_80031518, &kPool60, true},
                        Case{Pool_take_classC0_object, &kPoolC0, false}, Case{func_80031618, &kEffectBank0, false}}) {
    SCOPED_TRACE(c.pool->cls);
    std::vector<u8> junk(c.pool->size);
    for (auto& b : junk) b = static_cast<u8>(kit_rng()());
    // The junk also covers the id byte that the reset wrote, so finding the junk id afterwards
    // shows that a take does not write it.
    kit_bytes(c.pool->first, junk.data(), junk.size());
    const Ps1Address r = c.take();
    ASSERT_EQ(r, c.pool->first);
    const u8* p = static_cast<const u8*>(ps1_to_host(r));
    EXPECT_EQ(p[0], junk[0]) << "flags are the creator's";
    EXPECT_EQ(p[1], junk[1]) << "the id never changes";
    // Bytes 2-0x13 are cleared, except that byte 6, the enable byte, is set to 3. Past that a new
    // record still holds what its last user left, so a creator must set each field it relies on.
    for (u32 i = 2; i < 0x14; ++i) EXPECT_EQ(p[i], i == 6 ? 3 : 0) << i;
    for (u32 i = 0x14; i < c.pool->size; ++i)
      EXPECT_EQ(p[i], c.collision && i >= 0x74 && i < 0x7C ? 0 : junk[i]) << i;
  }
}

TEST_F(Pools, EffectBanksFillInOrderAndFreeIntoTheirOwnMasks) {
  // Takes slots 0-30, which leaves slot 31 as the last one in bank 0. The next take after that has
  // to cross into bank 1.
  for (u32 i = 0; i < 31; ++i) func_80031618();
  Ps1Address last0 = func_80031618();
  EXPECT_EQ(last0, kEffectBank0.first + 31 * 72);
  EXPECT_EQ(ps1_r32(kEffectBank1.occupancy), 0u);
  Ps1Address first1 = func_80031618();
  EXPECT_EQ(first1, kEffectBank1.first) << "slot 32 once bank 0 is full";
  EXPECT_EQ(ps1_r32(kEffectBank1.occupancy), 0x80000000u);
  func_80031988(first1);
  func_80031988(last0);
  // Each free marks its own bank: slot 0 of bank 1 is bit 31, and slot 31 of bank 0 is bit 0.
  // After the flush, bank 0 is left with 0xFFFFFFFE, every slot but the last.
  EXPECT_EQ(ps1_r32(kEffectBank1.pending), 0x80000000u);
  EXPECT_EQ(ps1_r32(kEffectBank0.pending), 1u);
  Pool_flush_pending_frees();
  EXPECT_EQ(ps1_r32(kEffectBank0.occupancy), 0xFFFFFFFEu);
  EXPECT_EQ(ps1_r32(kEffectBank1.occupancy), 0u);
  EXPECT_EQ(ps1_r32(kEffectBank1.pending), 0u);
}

TEST_F(Pools, FreesOfUntakenOrFreedSlotsTouchOnlyTheFlags) {
  const Ps1Address a = Pool_take_class20_actor();
  ps1_w8(a, 3);
  func_80031824(a);
  // Freeing twice before the flush must leave the pending bit set, exactly as after the first
  // free.
  func_80031824(a);
  EXPECT_EQ(ps1_r32(kPool20.pending), 0x80000000u);
  const Ps1Address untaken = kPool20.first + 5 * kPool20.size;
  ps1_w8(untaken, 3);
  func_80031824(untaken);
  EXPECT_EQ(ps1_r8(untaken), 0);
  EXPECT_EQ(ps1_r32(kPool20.pending), 0x80000000u) << "no pending bit without the occupancy bit";
  EXPECT_EQ(ps1_r32(kPool20.occupancy), 0x80000000u);
}

TEST_F(Pools, TakeAtOneExactSlot) {
  // Valid slots are 0-31. Both neighbours of that range return 0 and leave the mask alone, as the
  // occupancy check below shows: only slot 5's bit is set.
  EXPECT_EQ(Pool_take_classE0_object_at(32), 0u);
  EXPECT_EQ(Pool_take_classE0_object_at(-1), 0u);
  EXPECT_EQ(Pool_take_classE0_object_at(5), kPoolE0.first + 5 * 80);
  EXPECT_EQ(Pool_take_classE0_object_at(5), 0u) << "taken, though others are free";
  EXPECT_EQ(ps1_r32(kPoolE0.occupancy), pool_bit(5));
  EXPECT_EQ(ps1_r8(kPoolE0.first + 5 * 80 + 6), 3);
}

TEST_F(Pools, ResetWritesIdsEmptiesMasksAndChargesEachWord) {
  kit_place(kPool60, 3, 3);
  ps1_w32(kPool10.pending, 0x1234);
  ps1_w32(kPlayerPresenceMaskAddr, 0xC0000000u);
  ps1_w32(kPlayerRecord1Addr + 0x40, 7);
  // There are 11 layers of 56 bytes, 616 in all, so this word at 612 shows whether the clear
  // reaches the very end.
  ps1_w32(kBackdropLayersAddr + 10 * 56 + 52, 9);  // last word of the last layer
  ps1_w32(0x8015BFFC, 9);
  ps1_w32(0x8015C000, 9);  // past the visible-model bits
  // Must come before the clock is read: the expected charge is rounded down to whole ticks, and a
  // remainder carried over from earlier work could add one more.
  pc_cpu_time_enable(1);  // no remainder from earlier charges
  const u64 before = pc_clock_now();
  Pool_reset_actor_pools(1);
  // Every word of the players, the pools, the layers and the model bits.
  const u32 words = (2 * 1524 + 16 * 268 + 16 * 960 + 4 * 1444 + 32 * 268 + 64 * 72 + 16 * 36 + 32 * 80 + 616 + 1024) / 4;
  // The sizes add up to 46,432 bytes, or 11,608 words. At 70 units a word that is 812,560 units,
  // which are then divided into ticks.
  EXPECT_EQ(pc_clock_now() - before, static_cast<u64>(words) * 70 / PC_CPU_UNITS_PER_TICK);
  EXPECT_EQ(ps1_r32(kPool60.occupancy), 0u);
  EXPECT_EQ(ps1_r32(kPool10.pending), 0u);
  EXPECT_EQ(ps1_r32(kPlayerPresenceMaskAddr), 0xC0000000u) << "the presence mask is not the reset's";
  EXPECT_EQ(ps1_r32(kPlayerRecord1Addr + 0x40), 0u);
  EXPECT_EQ(ps1_r32(kBackdropLayersAddr + 10 * 56 + 52), 0u);
  EXPECT_EQ(ps1_r32(0x8015BFFC), 0u);
  EXPECT_EQ(ps1_r32(0x8015C000), 9u);
  EXPECT_EQ(ps1_r8(kPool60.first + 3 * 268), 0);

  // Every id the reset writes names its own record, and its class.
  struct Ids {
    // Both ends are included. The range 0x80-0xBF covers both effect banks under one class.
    u32 first, last, cls;
  };
  for (const Ids& r : {Ids{0x00, 0x01, 0x00}, Ids{0x10, 0x1F, 0x10}, Ids{0x20, 0x2F, 0x20}, Ids{0x40, 0x43, 0x40},
                       Ids{0x60, 0x7F, 0x60}, Ids{0x80, 0xBF, 0x80}, Ids{0xC0, 0xCF, 0xC0}, Ids{0xE0, 0xFF, 0xE0}})
    for (u32 id = r.first; id <= r.last; ++id) {
      // A round trip: the id gives an address, and the record there must carry the same id in byte
      // 1. The three class lookups must then agree, whether they start from the id or from the
      // record.
      const Ps1Address rec = func_80036294(id);
      EXPECT_EQ(ps1_r8(rec + 1), id);
      EXPECT_EQ(Pool_class_of_id(id), r.cls) << id;
      EXPECT_EQ(Actor_get_id_class(rec), r.cls);
      EXPECT_EQ(Actor_get_id_class_b(rec), r.cls);
    }
  // The second bank starts at 0x80 + 32 = 0xA0, so 0xA7 is its slot 7.
  EXPECT_EQ(func_80036294(0xA7), kEffectBank1.first + 7 * 72);
  EXPECT_EQ(func_80036294(0x01), kPlayerRecord1Addr);
}

TEST_F(Pools, ResetWithoutPlayersKeepsThem) {
  ps1_w32(kPlayerRecordAddr + 0x14, 0x55);
  Pool_reset_actor_pools(0);
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0x14), 0x55u);
}

TEST_F(Pools, HoldOpsApplyInTheirOrder) {
  // Op bits 0x01 and 0x04 flip enable bits 0 and 1; 0x02 and 0x08 set them. The flip comes first:
  // enable 1 with op 3 goes 1, 0, 1, whereas setting first would end at 0. Higher enable bits
  // stay, as 0x23 to 0x22 and 0x40 to 0x43 show.
  struct Case {
    u8 enable;
    u32 op;
    u8 want;
  };
  for (const Case& c : {Case{0x23, 0x01, 0x22}, Case{0x22, 0x01, 0x23}, Case{0x03, 0x04, 0x01}, Case{0x00, 0x02, 0x01},
                        Case{0x00, 0x08, 0x02}, Case{0x01, 0x03, 0x01}, Case{0x02, 0x0C, 0x02}, Case{0x03, 0x05, 0x00},
                        Case{0x40, 0x0F, 0x43}}) {
    ps1_w8(kPool10.first + 6, c.enable);
    Pool_apply_hold_flags(kPool10.first, c.op);
    EXPECT_EQ(ps1_r8(kPool10.first + 6), c.want) << std::hex << +c.enable << " op " << c.op;
  }
}

TEST_F(Pools, PoolWideHoldVisitsTakenSlotsAndFlaggedClass60) {
  const Ps1Address a20 = kit_place(kPool20, 2, 3, 0, 3);
  const Ps1Address loose20 = kPool20.first + 4 * 960;  // flagged but not taken
  ps1_w8(loose20, 3);
  ps1_w8(loose20 + 6, 3);
  // This record is not taken either, but its flags are 2. Class 0x60 is chosen by its flags rather
  // than by the occupancy mask, so it must be visited where the loose class 0x20 record is not.
  const Ps1Address loose60 = kPool60.first + 7 * 268;
  ps1_w8(loose60, 2);
  ps1_w8(loose60 + 6, 3);
  const Ps1Address main_fx = kit_place(kEffectBank1, 0, 1, 0x90);
  // Kind 0x10 belongs to the stage effects and kind 0x90 does not; the selection below leaves out
  // only the former.
  const Ps1Address stage_fx = kit_place(kEffectBank0, 1, 1, 0x10);
  ps1_w8(kBackdropLayersAddr, 3);
  ps1_w8(kBackdropLayersAddr + 56, 0x04);  // neither bit: not visited
  // The mask covers all groups but the players, bit 0, and the stage effects. Op 0x01 flips enable
  // bit 0, so a visited record goes from 3 to 2.
  func_8002EE90(0x3FE & ~kSelectStageEffects, 0x01);
  EXPECT_EQ(ps1_r8(a20 + 6), 2);
  EXPECT_EQ(ps1_r8(loose20 + 6), 3);
  EXPECT_EQ(ps1_r8(loose60 + 6), 2);
  EXPECT_EQ(ps1_r8(main_fx + 6), 2);
  EXPECT_EQ(ps1_r8(stage_fx + 6), 3) << "stage effect kinds not selected";
  // For a layer the hold works on its first byte, not on byte 6 as in the pool records.
  EXPECT_EQ(ps1_r8(kBackdropLayersAddr), 2);
  EXPECT_EQ(ps1_r8(kBackdropLayersAddr + 56), 0x04);
}

TEST_F(Pools, PoolWideFreeDefersAndDropsPlayersAtOnce) {
  ps1_w32(kPlayerPresenceMaskAddr, 0xC0000000u);
  ps1_w8(kPlayerRecordAddr, 3);
  ps1_w8(kPlayerRecord1Addr, 3);
  // Selects the players alone; 0x80 asks for a free instead of a hold. Players have no pending
  // step: their presence bits are gone as soon as the call returns.
  func_8002EE90(0x001, 0x80);
  EXPECT_EQ(ps1_r8(kPlayerRecordAddr), 0);
  EXPECT_EQ(ps1_r8(kPlayerRecord1Addr), 0);
  EXPECT_EQ(ps1_r32(kPlayerPresenceMaskAddr), 0u);

  // A carrier freed with its rider: the rider loses its link.
  const Ps1Address carrier = kit_place(kPoolE0, 0, 3);
  const Ps1Address rider = kit_place(kPool20, 1, 3);
  ps1_rec<ActorRecord>(rider).carrier = carrier;
  ps1_rec<ActorRecord>(rider).carried = 1;
  const Ps1Address keep = kit_place(kPoolC0, 0, 3);
  const Ps1Address loose60 = kPool60.first + 2 * 268;
  ps1_w8(loose60, 1);
  ps1_w8(kBackdropLayersAddr + 56, 2);
  // These bits reach the carrier, the class 0x60 record and the layer. The rider and the class
  // 0xC0 record are not selected; the rider still changes, because freeing its carrier must cut
  // the link to it.
  func_8002EE90(0x100 | 0x010 | 0x200, 0x80);
  EXPECT_EQ(ps1_r8(carrier), 0);
  EXPECT_EQ(ps1_r32(kPoolE0.pending), pool_bit(0));
  EXPECT_EQ(ps1_rec<ActorRecord>(rider).carrier, 0u);
  EXPECT_EQ(ps1_rec<ActorRecord>(rider).carried, 0);
  EXPECT_EQ(ps1_r8(rider), 3) << "class 0x20 not selected";
  EXPECT_EQ(ps1_r8(keep), 3);
  EXPECT_EQ(ps1_r8(loose60), 0);
  // The loose record was never taken, so its flags are cleared but there is no slot to give back.
  EXPECT_EQ(ps1_r32(kPool60.pending), 0u);
  EXPECT_EQ(ps1_r8(kBackdropLayersAddr + 56), 0);
  // The area entry's free and flush empties everything.
  func_8002EE90(0x3FE, 0x80);
  Pool_flush_pending_frees();
  for (const PoolCase& c : kPoolCases) EXPECT_EQ(occupancy(c), 0u) << c.name;
}

TEST_F(Pools, AreaChangeFreesUnkeptAndMovesKeptByXAndZ) {
  // Enable bit 0x20 is what keeps a record over the change. The next class 0x20 record has 0x03
  // without that bit and is freed.
  const Ps1Address kept = kit_place(kPool20, 0, 3, 0, 0x23);
  auto& k = ps1_rec<ActorRecord>(kept);
  k.pos[0] = 10;
  k.pos[1] = 33;
  k.pos[2] = 20;
  k.pos_fx[0] = 10 << 16;
  k.pos_fx[2] = 20 << 16;
  k.prev_pos[0] = 9;
  k.prev_pos[2] = 19;
  k.prev_pos_fx[0] = 9 << 16;
  k.prev_pos_fx[2] = 19 << 16;
  const Ps1Address gone = kit_place(kPool20, 1, 3, 0, 0x03);
  const Ps1Address fx_b = kit_place(kEffectBank0, 0, 0x05, 0x81, 0x20);
  ps1_rec<EffectSlot>(fx_b).pos_b[0] = 1;
  ps1_rec<EffectSlot>(fx_b).pos_b[2] = 2;
  const Ps1Address prop_a = kit_place(kPoolE0, 0, 0x01, 0, 0x20);
  ps1_rec<PropRecord>(prop_a).pos_a[0] = -32768;
  const Ps1Address ctl = kit_place(kPoolC0, 0, 1, 0, 0x20);
  ps1_rec<ControlRecord>(ctl).pos[2] = 5;
  const Ps1Address stage_fx = kit_place(kEffectBank0, 1, 1, 0x10, 0);

  // Three 16-bit values, low half first: 0x0064 is 100, 0x0007 is 7, and 0xFFCE is -50. The kept
  // record's z therefore goes from 20 to -30.
  kit_words(0x80010000, {0x00070064u, 0x0000FFCEu});  // (100, 7, -50)
  Pool_free_or_shift(0x1FE & ~kSelectStageEffects, 0x80010000);
  EXPECT_EQ(k.pos[0], 110);
  EXPECT_EQ(k.pos[1], 33) << "y is never applied";
  EXPECT_EQ(k.pos[2], -30);
  // The fixed-point copies and the previous positions move by the same amount as the position, so
  // the shift does not show up as movement: x still differs from its previous value by 1.
  EXPECT_EQ(k.pos_fx[0], 110 << 16);
  EXPECT_EQ(k.pos_fx[2], -30 * 65536);
  EXPECT_EQ(k.prev_pos[0], 109);
  EXPECT_EQ(k.prev_pos[2], -31);
  EXPECT_EQ(k.prev_pos_fx[2], -31 * 65536);
  EXPECT_EQ(k.flags, 3);
  EXPECT_EQ(ps1_r8(gone), 0);
  EXPECT_EQ(ps1_r32(kPool20.pending), pool_bit(1));
  EXPECT_EQ(ps1_rec<EffectSlot>(fx_b).pos_b[0], 101);
  EXPECT_EQ(ps1_rec<EffectSlot>(fx_b).pos_b[2], -48);
  EXPECT_EQ(ps1_rec<PropRecord>(prop_a).pos_a[0], -32668) << "16-bit wrap";
  EXPECT_EQ(ps1_rec<ControlRecord>(ctl).pos[2], -45);
  EXPECT_EQ(ps1_r8(stage_fx), 1) << "stage effects not selected";

  // With no offset nothing moves, everything unkept goes.
  Pool_free_or_shift(0x1FE, 0);
  EXPECT_EQ(k.pos[0], 110);
  EXPECT_EQ(ps1_r8(stage_fx), 0);
  // Only slot 1 is pending: the effect in slot 0 has the keep bit and survives both calls.
  EXPECT_EQ(ps1_r32(kEffectBank0.pending), pool_bit(1));
}

TEST_F(Pools, FreeBelowEntryAreaByModelAddress) {
  const Ps1Address low = kit_place(kPool40, 0, 3);
  // The limit lies between this address and the next record's: a model at 0x8018FFFF is freed, one
  // at 0x80190000 stays.
  ps1_rec<BigActorRecord>(low).model = 0x8018FFFF;
  const Ps1Address high = kit_place(kPool40, 1, 3);
  ps1_rec<BigActorRecord>(high).model = 0x80190000;
  const Ps1Address none = kit_place(kPool10, 0, 3);
  const Ps1Address fx = kit_place(kEffectBank1, 3, 1);
  ps1_rec<EffectSlot>(fx).model = 0x80180000;
  const Ps1Address prop = kit_place(kPoolE0, 2, 1);
  ps1_rec<PropRecord>(prop).model = 0x801A0000;
  const Ps1Address ctl = kit_place(kPoolC0, 0, 1);
  Pool_free_below_entry_area();
  EXPECT_EQ(ps1_r8(low), 0);
  EXPECT_EQ(ps1_r8(high), 3);
  EXPECT_EQ(ps1_r8(none), 0) << "a null model counts as below";
  EXPECT_EQ(ps1_r8(fx), 0);
  EXPECT_EQ(ps1_r32(kEffectBank1.pending), pool_bit(3));
  EXPECT_EQ(ps1_r8(prop), 1);
  EXPECT_EQ(ps1_r8(ctl), 1) << "class 0xC0 is not visited";
}

TEST_F(Pools, CarryLinksDropOnlyForTheCarrierInTakenRecords) {
  const Ps1Address carrier = 0x800BF118;
  // Only the second player's bit is set. Both players get the same link below, so the first one
  // shows that absent records are passed over.
  ps1_w32(kPlayerPresenceMaskAddr, 0x40000000u);
  for (Ps1Address p : {kPlayerRecordAddr, kPlayerRecord1Addr}) {
    ps1_w32(p + 0xC0, carrier);
    ps1_w8(p + 0x76, 1);
  }
  // Slot 31 is the last of the pool and uses bit 0, so the walk has to reach the end of the mask.
  const Ps1Address r60 = kit_place(kPool60, 31, 1);
  ps1_rec<ObjectRecord>(r60).carrier = carrier;
  ps1_rec<ObjectRecord>(r60).carried = 1;
  const Ps1Address other = kit_place(kPool40, 3, 1);
  // A link to a different carrier, 80 bytes further on, must survive: the whole address is
  // compared.
  ps1_rec<BigActorRecord>(other).carrier = carrier + 80;
  ps1_rec<BigActorRecord>(other).carried = 1;
  const Ps1Address untaken = kPool20.first;
  ps1_rec<ActorRecord>(untaken).carrier = carrier;
  Contact_clear_carry_links(carrier);
  EXPECT_EQ(ps1_r32(kPlayerRecordAddr + 0xC0), carrier) << "player 0 not present";
  EXPECT_EQ(ps1_r32(kPlayerRecord1Addr + 0xC0), 0u);
  EXPECT_EQ(ps1_r8(kPlayerRecord1Addr + 0x76), 0);
  EXPECT_EQ(ps1_rec<ObjectRecord>(r60).carrier, 0u);
  EXPECT_EQ(ps1_rec<ObjectRecord>(r60).carried, 0);
  EXPECT_EQ(ps1_rec<BigActorRecord>(other).carried, 1);
  EXPECT_EQ(ps1_rec<ActorRecord>(untaken).carrier, carrier);
}

TEST_F(Pools, ShotRoomCountsLiveShotsAgainstTheLimitTable) {
  auto& pl = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  // Limits: level row r, weapon column w = r + 1.
  for (u32 r = 0; r < 4; ++r)
    for (u32 w = 0; w < 16; ++w) ps1_w8(kShotLimitTableAddr + 16 * r + w, c_u8(r + 1));
  // Takes real slots and fills in only flags and kind. The calls in this test take 10 of the
  // pool's 16 slots, so none comes back as 0.
  auto shots = [](u8 kind, u32 n, u8 flags = 1) {
    for (u32 i = 0; i < n; ++i) {
      const Ps1Address s = Pool_take_child_effect_slot();
      ps1_w8(s, flags);
      ps1_w8(s + 2, kind);
    }
  };
  pl.special_weapon = 4;
  // Level 1 selects row 1, whose limit is 2. One live 0x84 shot leaves room; a second one fills
  // it.
  pl.weapons[4].levels[3] = 1;  // rate level: limit 2
  shots(0x84, 1);
  shots(0x85, 3);
  shots(0x84, 2, 2);  // not live
  shots(0x94, 2);     // not a shot kind
  EXPECT_EQ(Actor_test_pool_room(), 1);
  // Counters are kept per kind: 0x84 counts at index 4 and 0x85 at index 5. The three 0x85 shots
  // do not use up weapon 4's room.
  EXPECT_EQ(ps1_r8(kShotKindCountersAddr + 4), 1);
  EXPECT_EQ(ps1_r8(kShotKindCountersAddr + 5), 3);
  shots(0x84, 1);
  EXPECT_EQ(Actor_test_pool_room(), 0);
  EXPECT_EQ(ps1_r8(kShotKindCountersAddr + 4), 2) << "counters start again each call";
  pl.weapons[4].levels[3] = 9;  // above 3 counts as 3: limit 4
  EXPECT_EQ(Actor_test_pool_room(), 1);
  // Weapon 6 reads its special level.
  pl.special_weapon = 6;
  pl.weapons[6].levels[3] = 3;
  // Level index 3 would give a limit of 4 here, but index 4 holds 0 and gives 1, so a single 0x86
  // shot fills the room. Raising index 4 to 1 lifts the limit to 2.
  pl.weapons[6].levels[4] = 0;
  shots(0x86, 1);
  EXPECT_EQ(Actor_test_pool_room(), 0);
  pl.weapons[6].levels[4] = 1;
  EXPECT_EQ(Actor_test_pool_room(), 1);
}

using PoolsDeath = Pools;

TEST_F(PoolsDeath, IdsOutsideThePoolsAreFatal) {
  // The first and last id of each gap between the classes, so a range that is one too wide at
  // either end is caught.
  for (u32 id : {0x02u, 0x0Fu, 0x30u, 0x3Fu, 0x44u, 0x5Fu, 0xD0u, 0xDFu})
    EXPECT_DEATH(func_80036294(id), "func_80036294: id 0x\\w+ names no record") << id;
  EXPECT_DEATH(func_80036294(0x30), "id 0x30 names no record");
}

// No operation reports an error: a free given a pointer inside a record, into
// another pool or past the effect banks clears the byte it names and marks no
// slot pending.
TEST_F(Pools, AFreeOffThePoolsRecordsClearsOnlyTheByteItNames) {
  struct Case {
    void (*free)(Ps1Address);
    Ps1Address at;
    const ObjectPool* pool;
  } cases[] = {
      {func_80031824, kPool20.first + 4, &kPool20},
      {func_800318D8, kPool20.first, &kPool60},
      {func_80031988, kEffectBank1.end(), &kEffectBank1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.at);
    // With every slot marked taken, an untaken slot cannot be the reason that nothing becomes
    // pending; it has to be the address.
    ps1_w32(c.pool->occupancy, 0xFFFFFFFFu);
    ps1_w32(c.pool->pending, 0);
    ps1_w8(c.at, 0xAB);
    c.free(c.at);
    EXPECT_EQ(ps1_r8(c.at), 0);
    EXPECT_EQ(ps1_r32(c.pool->pending), 0u);
  }
}

}  // namespace
