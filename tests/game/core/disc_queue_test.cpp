// The disc request queue: what each enqueue writes, the replacing enqueues,
// removal at the end of a request, and the stream tables behind stream ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/core.h"
#include "tests/game/kit/game_kit.h"

namespace {

struct Req {
  u32 type, w1, w2, w3;
  bool operator==(const Req&) const = default;
};

std::vector<Req> queued() {
  std::vector<Req> out;
  for (Ps1Address a = kDiscQueueAddr; a < ps1_r32(kDiscQueueWritePtr); a += 16) {
    const DiscRequest& r = ps1_rec<DiscRequest>(a);
    out.push_back({r.type, r.word1, r.word2, r.word3});
  }
  return out;
}

class DiscQueue : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    kit_words(kDiscQueueWritePtr, {kDiscQueueAddr});
    kit_words(kDiscQueueHeadPtr, {kDiscQueueAddr});
  }
};

TEST_F(DiscQueue, EachEnqueueWritesItsWordsInOrder) {
  EXPECT_EQ(Cd_is_busy(), 0);
  kit_words(DiscFileTable::kAddr + 12 * 9, {1234, 4096, 0xCAFEF00D});
  kit_words(kDiscQueueAddr + 16 * 2, {0xEE, 0xEE, 0xEE, 0x5555});  // an old request in slot 2
  Cd_enqueue_1(3, 0x80120000);
  Cd_enqueue_6(40);
  Cd_enqueue_4(5, 0x01000010);
  Cd_enqueue_2(0, 3, 77);
  Cd_enqueue_7_file(9);
  EXPECT_EQ(Cd_is_busy(), 1);
  const std::vector<Req> want = {{1, 3, 0x80120000, 0},
                                 {6, 40, 0, 0},
                                 {4, 5, 0x01000010, 0x5555},  // the slot's old end word stays
                                 {2, 0, 3, 77},
                                 {7, 0, 1234, 0}};
  EXPECT_EQ(queued(), want);
  EXPECT_EQ(ps1_r32(kDiscQueueAddr + 16 * 5), kDiscEnd);
}

TEST_F(DiscQueue, ReplacingEnqueuesDropOnlyWaitingRequestsOfTheirKind) {
  Cd_enqueue_7(100);        // the head: in progress, never removed
  Cd_enqueue_2(0, 1, 0);    // waiting stop
  Cd_enqueue_7(200);        // waiting seek
  Cd_enqueue_2(0, 2, 0);    // another sub-operation stays
  Cd_enqueue_6(8);
  Cd_enqueue_7(300);        // replaces the seek to 200
  Cd_enqueue_2(0, 1, 9);    // replaces the first stop
  const std::vector<Req> want = {{7, 0, 100, 0}, {2, 0, 2, 0}, {6, 8, 0, 0}, {7, 0, 300, 0}, {2, 0, 1, 9}};
  EXPECT_EQ(queued(), want);
  EXPECT_EQ(ps1_r32(kDiscQueueAddr + 16 * 5), kDiscEnd);
  EXPECT_EQ(ps1_r32(kDiscQueueAddr + 16 * 6), kDiscEnd);
}

std::vector<u32> g_head_at_checkpoint;
void on_checkpoint() { g_head_at_checkpoint.push_back(ps1_r32(kDiscQueueAddr + 4)); }

TEST_F(DiscQueue, FinishingRemovesTheHeadAfterTheCheckpoint) {
  g_head_at_checkpoint.clear();
  const PcHookFn old = pc_hooks_set_checkpoint(on_checkpoint);
  for (u32 i = 1; i <= 15; ++i) Cd_enqueue_6(i);
  kit_words(kCdStep, {4});
  kit_words(kCdState2, {2});
  for (u32 i = 1; i <= 15; ++i) {
    ASSERT_EQ(ps1_r32(kDiscQueueAddr + 4), i);
    Cd_request_finish();
    EXPECT_EQ(ps1_r32(kCdStep), 0u);
    EXPECT_EQ(ps1_r32(kCdState2), 0u);
    EXPECT_EQ(queued().size(), 15 - i);
  }
  pc_hooks_set_checkpoint(old);
  EXPECT_EQ(Cd_is_busy(), 0);
  EXPECT_EQ(g_head_at_checkpoint.size(), 15u);
  EXPECT_EQ(g_head_at_checkpoint.front(), 1u);  // the hook sees the request that ends
  EXPECT_EQ(g_head_at_checkpoint.back(), 15u);
  for (u32 s = 0; s < kDiscQueueSlots; ++s) EXPECT_EQ(ps1_r32(kDiscQueueAddr + 16 * s), kDiscEnd) << s;
}

TEST_F(DiscQueue, TheSixteenthRequestIsAFatalError) {
  for (u32 i = 0; i < 15; ++i) Cd_enqueue_6(i);
  EXPECT_DEATH(Cd_enqueue_1(1, 0x80100000), "Cd_enqueue_1: the disc request queue is full \\(15 requests wait\\)");
  kit_words(kDiscQueueWritePtr, {kDiscQueueAddr + 8});
  EXPECT_DEATH(Cd_enqueue_6(1), "write pointer 0x800A3A48 is not one of its slots");
}

// Stream tables: group g's file list and pair lists; pairs {start, end}.
void stream_tables(u32 group, Ps1Address files, Ps1Address entries) {
  kit_words(kXaGroupFileTable + 4 * group, {files});
  kit_words(kXaGroupEntryTable + 4 * group, {entries});
}

TEST_F(DiscQueue, StreamIdsReadTheGroupTables) {
  stream_tables(2, 0x80090000, 0x80090100);
  kit_words(0x80090000, {11, 12, 13});                // files 0..2 of group 2
  kit_words(0x80090100, {0x80090200, 0x80090210, 0x80090220});
  kit_words(0x80090220, {0x02000005, 40, 0x03000050, 90});  // file 2: pairs 0 and 1
  kit_words(DiscFileTable::kAddr + 12 * 13, {5000, 0x20000, 0});

  // Empty queue: the new request is the head, so its end word is recorded.
  Cd_enqueue_4_id(0x60020001);  // repeat, group 2, file 2, pair 1
  EXPECT_EQ(queued().back(), (Req{4, 13, 0x03000050, 90 | 0x40000000}));
  EXPECT_EQ(ps1_r32(kCdStreamId), 0x60020001u);
  EXPECT_EQ(ps1_r32(kCdStreamEndWord), 90u | 0x40000000u);
  // Behind it, the recorded end word stays the head's.
  Cd_enqueue_4_id(0x20020000);
  EXPECT_EQ(queued().back(), (Req{4, 13, 0x02000005, 40}));
  EXPECT_EQ(ps1_r32(kCdStreamId), 0x20020000u);
  EXPECT_EQ(ps1_r32(kCdStreamEndWord), 90u | 0x40000000u);

  // A seek by id takes the group from bits 28-31: with the repeat bit set,
  // group 6 reads the words after the four-entry tables.
  Cd_enqueue_7_id(0x20020001);
  EXPECT_EQ(queued().back(), (Req{7, 0, 5000 + 0x50, 0}));
  kit_words(kXaGroupFileTable + 4 * 6, {0x80090000});
  kit_words(kXaGroupEntryTable + 4 * 6, {0x80090100});
  Cd_enqueue_7_id(0x60020000);
  EXPECT_EQ(queued().back(), (Req{7, 0, 5005, 0}));
  EXPECT_EQ(queued().size(), 3u);  // the second seek replaced the first
}

TEST_F(DiscQueue, TablesFromTheDiscAreChecked) {
  EXPECT_DEATH(Cd_enqueue_4_id(0x10000000), "Cd_enqueue_4_id: stream id 0x10000000: the group's file list is missing \\(address 0\\)");
  EXPECT_DEATH(Cd_enqueue_7_file(0x20000000), "disc file 536870912: its entry of the disc file table lies outside");
}

}  // namespace
