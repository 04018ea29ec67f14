#include "game/core/disc_queue.h"

#include "game/core/core.h"

namespace {

constexpr u32 kSlotBytes = sizeof(DiscRequest);
constexpr Ps1Address kLastSlot = kDiscQueueAddr + (kDiscQueueSlots - 1) * kSlotBytes;

u32& write_ptr() { return ps1_rec<u32>(kDiscQueueWritePtr); }
DiscRequest& slot_at(Ps1Address a) { return ps1_rec<DiscRequest>(a); }

// Moves the requests from the slot after `at` up one slot, up to and with the
// type-0 end mark, so the queue stays closed and ended.
void close_gap(Ps1Address at) {
  for (Ps1Address a = at; a < kLastSlot; a += kSlotBytes) {
    DiscRequest& to = slot_at(a);
    to = slot_at(a + kSlotBytes);
    if (to.type == kDiscEnd) return;
  }
  // The last slot is always the end mark (append keeps it free).
  slot_at(kLastSlot).type = kDiscEnd;
}

// Takes every waiting request (not the head, which is in progress) that
// `match` names out of the queue.
template <class Match>
void remove_waiting(Match match) {
  for (Ps1Address a = kDiscQueueAddr + kSlotBytes; a < write_ptr();) {
    if (match(slot_at(a))) {
      close_gap(a);
      write_ptr() -= kSlotBytes;
    } else {
      a += kSlotBytes;
    }
  }
}

// The slot at the write pointer, which then moves on.
DiscRequest& append(const char* who, u32 type) {
  const u32 w = write_ptr();
  // MENDED: the console did not check the bound; a 16th request overwrote the
  // end mark and the queue walk then ran past the queue's 256 bytes.
  if (w == kLastSlot)
    ps1_fatal("%s: the disc request queue is full (%u requests wait); a type-%u request would overwrite its end mark",
              who, kDiscQueueSlots - 1, type);
  if (w < kDiscQueueAddr || w > kLastSlot || (w - kDiscQueueAddr) % kSlotBytes != 0)
    ps1_fatal("%s: the disc request queue's write pointer 0x%08X is not one of its slots", who, w);
  DiscRequest& r = slot_at(w);
  r.type = type;
  write_ptr() = w + kSlotBytes;
  return r;
}

// A word of a table the disc supplies, read through a checked record view.
u32 table_word(const char* who, u32 id, Ps1Address table, u32 index, const char* what) {
  if (table == 0) ps1_fatal("%s: stream id 0x%08X: the %s is missing (address 0)", who, id, what);
  const Ps1Address a = table + 4 * index;
  if (!ps1_is_ram_segment(a)) ps1_fatal("%s: stream id 0x%08X: entry %u of the %s at 0x%08X is outside console RAM", who, id, index, what, table);
  return ps1_rec<u32>(a);
}

struct StreamPair {
  u32 file;
  u32 start_word;
  u32 end_word;
};

// The file and the pair a stream id names: group from `group`, file number
// in bits 16-27, pair number in bits 0-15.
StreamPair stream_pair(const char* who, u32 id, u32 group) {
  const u32 file_no = (id >> 16) & 0xFFF;
  const u32 pair_no = id & 0xFFFF;
  const u32 files = table_word(who, id, kXaGroupFileTable, group, "group file table");
  const u32 file = table_word(who, id, files, file_no, "group's file list");
  const u32 entries = table_word(who, id, kXaGroupEntryTable, group, "group entry table");
  const u32 pairs = table_word(who, id, entries, file_no, "group's pair lists");
  return StreamPair{file, table_word(who, id, pairs, 2 * pair_no, "pair list"),
                    table_word(who, id, pairs, 2 * pair_no + 1, "pair list")};
}

}  // namespace

DiscFileEntry& DiscFileTable::file(u32 number) {
  const u64 a = u64{kAddr} + u64{number} * sizeof(DiscFileEntry);
  if (a + sizeof(DiscFileEntry) > PS1_KSEG0 + PS1_RAM_SIZE)
    ps1_fatal("disc file %u: its entry of the disc file table lies outside console RAM", number);
  return ps1_rec<DiscFileEntry>(static_cast<Ps1Address>(a));
}

void Cd_enqueue_1(u32 file, Ps1Address destination) {
  DiscRequest& r = append("Cd_enqueue_1", kDiscFileRead);
  r.word1 = file;
  r.word2 = destination;
}
PC_R4_FN(Cd_enqueue_1, PLACEHOLDER)

void Cd_enqueue_2(u32 a, u32 sub, u32 value) {
  if (sub == 1) remove_waiting([](const DiscRequest& r) { return r.type == kDiscControl && r.word2 == 1; });
  DiscRequest& r = append("Cd_enqueue_2", kDiscControl);
  r.word1 = a;
  r.word2 = sub;
  r.word3 = value;
}
PC_R4_FN(Cd_enqueue_2, PLACEHOLDER)

void Cd_enqueue_4(u32 file, u32 start_word) {
  // QUIRK: word 3 (the end) keeps whatever the slot held before.
  DiscRequest& r = append("Cd_enqueue_4", kDiscXaStream);
  r.word1 = file;
  r.word2 = start_word;
}
PC_R4_FN(Cd_enqueue_4, PLACEHOLDER)

void Cd_enqueue_4_id(u32 stream_id) {
  const StreamPair p = stream_pair("Cd_enqueue_4_id", stream_id, (stream_id >> 28) & 3);
  DiscRequest& r = append("Cd_enqueue_4_id", kDiscXaStream);
  r.word1 = p.file;
  r.word2 = p.start_word;
  r.word3 = p.end_word | (stream_id & 0x40000000u);
  ps1_w32(kCdStreamId, stream_id);
  // QUIRK: the repeat word is the head request's, which is this one only when
  // the queue was empty.
  ps1_w32(kCdStreamEndWord, slot_at(kDiscQueueAddr).word3);
}
PC_R4_FN(Cd_enqueue_4_id, PLACEHOLDER)

void Cd_enqueue_6(u32 pack) { append("Cd_enqueue_6", kDiscDataPack).word1 = pack; }
PC_R4_FN(Cd_enqueue_6, PLACEHOLDER)

void Cd_enqueue_7(u32 sector) {
  remove_waiting([](const DiscRequest& r) { return r.type == kDiscSeek; });
  append("Cd_enqueue_7", kDiscSeek).word2 = sector;
}
PC_R4_FN(Cd_enqueue_7, PLACEHOLDER)

void Cd_enqueue_7_file(u32 file) { Cd_enqueue_7(DiscFileTable::file(file).first_sector); }
PC_R4_FN(Cd_enqueue_7_file, PLACEHOLDER)

void Cd_enqueue_7_id(u32 stream_id) {
  // QUIRK: the group is bits 28-31, so the repeat bit 30 makes groups 4-7,
  // whose table words are the ones after the 4-entry tables, as on the console.
  const StreamPair p = stream_pair("Cd_enqueue_7_id", stream_id, stream_id >> 28);
  Cd_enqueue_7(DiscFileTable::file(p.file).first_sector + (p.start_word & 0xFFFFFF));
}
PC_R4_FN(Cd_enqueue_7_id, PLACEHOLDER)

i32 Cd_is_busy() { return write_ptr() != kDiscQueueAddr ? 1 : 0; }
PC_R4_FN(Cd_is_busy, PLACEHOLDER)

i32 Cd_is_reading() { return ps1_r8(kCdStatusByte) & PC_CD_STAT_READ; }
PC_R4_FN(Cd_is_reading, PLACEHOLDER)

void Cd_wait_idle() {
  while (Cd_is_busy()) Thread_yield_with_value(1);
}
PC_R4_FN(Cd_wait_idle, PLACEHOLDER)

void Cd_yield_until_idle() {
  while (Cd_is_busy()) Thread_yield_with_value(1);
}
PC_R4_FN(Cd_yield_until_idle, PLACEHOLDER)

void Cd_request_finish() {
  pc_hook_checkpoint();
  close_gap(kDiscQueueAddr);
  ps1_w32(kCdStep, 0);
  ps1_w32(kCdState2, 0);
  write_ptr() -= kSlotBytes;
}
PC_R4_FN(Cd_request_finish, PLACEHOLDER)
