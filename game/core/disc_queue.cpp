/*
 * Keeps a fixed queue of disc requests in console RAM and works it off one request at a time. The
 * enqueue functions fill the slot at the write pointer, and Cd_supervise, which has to be called
 * over and over, handles errors, watches the end of a playing stream and then calls the handler
 * for the head's type. Handlers are step machines: they keep their place in kCdStep and return
 * whenever the drive is not ready. Drive callbacks answer through the idle, read status and error
 * bytes, and Cd_request_finish closes the queue up so that the next request starts at step 0.
 * Cd_loader_init must run before anything is queued, because it sets the write pointer and marks
 * each slot as an end.
 */
#include "game/core/disc_queue.h"

#include <cstdio>
#include <cstring>

#include "game/core/core.h"
#include "game/core/data_pack.h"
#include "game/core/disc_queue_internal.h"
#include "game/core/sound_driver.h"

namespace {

constexpr u32 kSlotBytes = sizeof(DiscRequest);
constexpr Ps1Address kLastSlot = kDiscQueueAddr + (kDiscQueueSlots - 1) * kSlotBytes;

u32& write_ptr() { return ps1_rec<u32>(kDiscQueueWritePtr); }
DiscRequest& slot_at(Ps1Address a) { return ps1_rec<DiscRequest>(a); }

// Moves the requests from the slot after `at` up one slot, up to and with the
// type-0 end mark, so the queue stays closed and ended.
void close_gap(Ps1Address at) {
  // With requests A, B, C and `at` on A, B lands in slot 0, C in slot 1 and the end mark in slot
  // 2, where the copying stops. Slot 3 already held an end mark, so everything from the new write
  // pointer on still reads as the end.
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
  // The bound is read again on each pass because a removal lowers it. After a removal `a` stays
  // put, since the next request has just moved into that slot. On an empty queue the loop does not
  // run.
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
  // A pointer inside the queue but off a slot boundary would make the new request straddle two
  // others, so the remainder is checked too.
  if (w < kDiscQueueAddr || w > kLastSlot || (w - kDiscQueueAddr) % kSlotBytes != 0)
    ps1_fatal("%s: the disc request queue's write pointer 0x%08X is not one of its slots", who, w);
  // Only the type is written here. The three words keep the slot's old contents until the caller
  // fills them, and no new end mark is needed because the slots behind already hold one.
  DiscRequest& r = slot_at(w);
  r.type = type;
  write_ptr() = w + kSlotBytes;
  return r;
}

// A word of a table the disc supplies, read through a checked record view.
u32 table_word(const char* who, u32 id, Ps1Address table, u32 index, const char* what) {
  // Zero has to be tested before the index is added: with index 3, a missing table would otherwise
  // turn into the address 12.
  if (table == 0) ps1_fatal("%s: stream id 0x%08X: the %s is missing (address 0)", who, id, what);
  const Ps1Address a = table + 4 * index;
  if (!ps1_is_ram_segment(a)) ps1_fatal("%s: stream id 0x%08X: entry %u of the %s at 0x%08X is outside console RAM", who, id, index, what, table);
  return ps1_rec<u32>(a);
}

// Bits 0-23 of both words are sector offsets from the file's first sector. Bits 24-28 of the start
// word carry the channel that Cd_state_read_range puts into the drive's filter.
struct StreamPair {
  u32 file;
  u32 start_word;
  u32 end_word;
};

// The file and the pair a stream id names: group from `group`, file number
// in bits 16-27, pair number in bits 0-15.
StreamPair stream_pair(const char* who, u32 id, u32 group) {
  // For id 0x50020003 the file number is 2 and the pair number is 3. File number 2 indexes both
  // the group's file list and its pair lists, and pair 3 is words 6 and 7 of the chosen list.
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
  // The sum is made in 64 bits so that a huge file number cannot wrap around to an address that
  // passes the range check.
  const u64 a = u64{kAddr} + u64{number} * sizeof(DiscFileEntry);
  if (a + sizeof(DiscFileEntry) > PS1_KSEG0 + PS1_RAM_SIZE)
    ps1_fatal("disc file %u: its entry of the disc file table lies outside console RAM", number);
  return ps1_rec<DiscFileEntry>(static_cast<Ps1Address>(a));
}

void Cd_enqueue_1(u32 file, Ps1Address destination) {
  // The read takes place later, in steps run by Cd_supervise, so the destination must stay
  // reserved until the request has finished.
  DiscRequest& r = append("Cd_enqueue_1", kDiscFileRead);
  r.word1 = file;
  r.word2 = destination;
}
PC_R4_FN(Cd_enqueue_1, PLACEHOLDER)

void Cd_enqueue_2(u32 a, u32 sub, u32 value) {
  // At most one control request with sub 1 waits behind the head: a new one replaces those still
  // waiting. Other subs pile up in order.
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
  // The mask keeps bits 28 and 29 only, because bit 30 is the repeat flag. Id 0x50020003 therefore
  // means group 1 with repeat on.
  const StreamPair p = stream_pair("Cd_enqueue_4_id", stream_id, (stream_id >> 28) & 3);
  DiscRequest& r = append("Cd_enqueue_4_id", kDiscXaStream);
  r.word1 = p.file;
  r.word2 = p.start_word;
  // The repeat flag travels in bit 30 of the end word. Cd_state_read_range masks the end with
  // 0xFFFFFF, so the flag does not move the end sector.
  r.word3 = p.end_word | (stream_id & 0x40000000u);
  // Cd_supervise queues this id again when a repeating stream reaches its end.
  ps1_w32(kCdStreamId, stream_id);
  // QUIRK: the repeat word is the head request's, which is this one only when
  // the queue was empty.
  ps1_w32(kCdStreamEndWord, slot_at(kDiscQueueAddr).word3);
}
PC_R4_FN(Cd_enqueue_4_id, PLACEHOLDER)

void Cd_enqueue_6(u32 pack) { append("Cd_enqueue_6", kDiscDataPack).word1 = pack; }
PC_R4_FN(Cd_enqueue_6, PLACEHOLDER)

void Cd_enqueue_7(u32 sector) {
  // Only the newest waiting seek is kept, since an older one would move the head to a place that
  // is left again at once. A seek already at the head runs to its end.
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
  // The start word's upper byte is masked off because it holds the channel, not a part of the
  // sector.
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
  // A finished request clears the count, so kRestartLimit applies to failures in a row and not to
  // a whole session.
  cd_word(kCdRestartCount) = 0;
  pc_hook_checkpoint();
  close_gap(kDiscQueueAddr);
  // The next request's handler must find step 0, or it would skip the wait for the drive.
  // kCdState2 is cleared with it so that the next file read tests its check word again.
  ps1_w32(kCdStep, 0);
  ps1_w32(kCdState2, 0);
  // This needs a request at the head: on an empty queue the write pointer would drop below the
  // first slot, and the next append would stop the run.
  write_ptr() -= kSlotBytes;
}
PC_R4_FN(Cd_request_finish, PLACEHOLDER)

// ---- supervisor ----

namespace {

// MENDED: the console repeated library calls and restarted a failing request
// without end, so a damaged disc hung the game in silence. These bounds are
// far above what a sound disc needs; past them the run stops with the request
// and the disc position named.
constexpr u32 kRetryLimit = 1000;
// The count is raised before it is compared, so 16 failures each lead to a restart and the next
// one stops the run.
constexpr u32 kRestartLimit = 16;

CdPosition& start_pos() { return ps1_rec<CdPosition>(kCdStartPos); }

const char* type_name(u32 type) {
  switch (type) {
    case kDiscEnd: return "none";
    case kDiscFileRead: return "file read";
    case kDiscControl: return "control";
    case kDiscXaStream: return "XA stream";
    case kDiscDataPack: return "data pack";
    case kDiscSeek: return "seek";
    default: return "unknown";
  }
}

// `call` must return nonzero once the library takes the command. The tries follow one another
// without a yield, and failure does not return to the caller.
template <class Call>
void repeat_until_accepted(const char* what, u8 command, Call call) {
  for (u32 n = 0; n < kRetryLimit; ++n)
    if (call() != 0) return;
  ps1_fatal("%s 0x%02X was not accepted in %u tries; %s", what, command, kRetryLimit, cd_request_where());
}

// All the steps run within one call. The last value sent is 1, not 0.
void ramp_down() {
  for (i32 v = 127; v >= 1; --v) Cd_set_mix_volume(v);
}

SoundMixWork& mixer() { return ps1_rec<SoundMixWork>(kSoundMixWorkAddr); }

}  // namespace

void cd_set_start_position(u32 sector) {
  // The bound is 449849. Sector 0 lies at 00:02:00, so the 150 sectors of the first two seconds
  // are taken off the absolute position 99:59:74.
  if (sector > 99 * 4500 + 59 * 75 + 74 - 150)
    ps1_fatal("disc sector %u lies outside 00:00:00..99:59:74; %s", sector, cd_request_where());
  CdIntToPos(static_cast<int>(sector), &start_pos());
}

// The library bounds the busy polls itself (a fatal error past a million).
void cd_wait_until_idle(u8* result) {
  // CdSync in mode 1 polls without blocking and gives 0 only while a command is in progress, so a
  // command that ended in an error ends this wait as well.
  while (CdSync(1, result) == 0) {
  }
}

DiscRequest& cd_head() { return slot_at(kDiscQueueAddr); }

const char* cd_request_where() {
  // The buffer is static, so the returned text holds only until the next call.
  static char text[256];
  const DiscRequest& h = cd_head();
  const CdPosition& p = start_pos();
  std::snprintf(text, sizeof text,
                "the %s request at the head of the disc queue (type %u, words %u 0x%08X 0x%08X) read from %02X:%02X:%02X "
                "and expected sector %u next",
                type_name(h.type), h.type, h.word1, h.word2, h.word3, p.minute, p.second, p.sector,
                cd_word(kCdExpectedSector));
  return text;
}

// Step 0 sends the pause once and step 1 waits for Cd_sync_cb to set the idle byte. If the drive
// is already idle, the first call returns true. The caller must then set step 2 itself, or it
// would be let through again.
bool cd_wait_for_drive() {
  u32& step = cd_word(kCdStep);
  if (step == 0) {
    if (!cd_byte(kCdIdle)) Cd_pause_drive();
    step = 1;
  }
  return step == 1 && cd_byte(kCdIdle) != 0;
}

// The result is 1 whenever this returns, because a command that is not accepted ends in a fatal
// error. Acceptance is not completion: the command may still be running, and callers learn of its
// end through the sync callback.
i32 Cd_control_retry(u8 command, const u8* param, u8* result) {
  cd_wait_until_idle(result);
  repeat_until_accepted("CdControl", command, [&] { return CdControl(command, param, result); });
  return 1;
}
PC_R4_FN(Cd_control_retry, PLACEHOLDER)

i32 Cd_control_b_retry(u8 command, const u8* param, u8* result) {
  // Unlike Cd_control_retry, this goes through the blocking library call, so the reply bytes in
  // `result` can be read straight after it, as Cd_supervise does.
  cd_wait_until_idle(result);
  repeat_until_accepted("CdControlB", command, [&] { return CdControlB(command, param, result); });
  return 1;
}
PC_R4_FN(Cd_control_b_retry, PLACEHOLDER)

void Cd_loader_init() {
  cd_word(kCdRestartCount) = 0;
  for (u32 n = 0;; ++n) {
    if (CdInit() != 0) break;
    if (n + 1 == kRetryLimit) ps1_fatal("Cd_loader_init: CdInit failed %u times", kRetryLimit);
  }
  cd_byte(kCdLevelSaved) = 0;
  cd_word(kDataPackWriteIndex) = 0;
  cd_byte(kCdReadStatus) = 0;
  cd_byte(kCdModeByte) = 0;
  // Any value but 2 makes the next XA request send its position and read commands.
  cd_byte(kCdLastOp) = 7;
  cd_wait_until_idle(cd_result());
  Cd_control_b_retry(CdlSetmode, &cd_byte(kCdModeByte), cd_result());
  cd_byte(kCdIdle) = 1;
  // Each slot has to be an end mark from the start, since append does not write one behind the
  // request it adds.
  for (u32 s = 0; s < kDiscQueueSlots; ++s) slot_at(kDiscQueueAddr + s * kSlotBytes).type = kDiscEnd;
  write_ptr() = kDiscQueueAddr;
  cd_word(kDiscQueueHeadPtr) = kDiscQueueAddr;
  cd_byte(kCdDriveState) = 0;
  cd_word(kCdWaitCounter) = 0;
  cd_word(kCdState2) = 0;
  cd_word(kCdStep) = 0;
}
PC_R4_FN(Cd_loader_init, PLACEHOLDER)

void Cd_supervise() {
  // The failed request stays at the head. With the step back at 0 and the idle byte cleared, its
  // handler pauses the drive and begins again from the start.
  if (const u8 errors = cd_byte(kCdErrorBits)) {
    // The count lives with the rest of the game's state in console RAM, so a
    // state put back brings its own.
    if (++cd_word(kCdRestartCount) > kRestartLimit)
      ps1_fatal("the disc request failed %u times in a row (error bits 0x%02X at the last try): %s", kRestartLimit,
                errors, cd_request_where());
    cd_byte(kCdIdle) = 0;
    // Zero here makes Cd_set_mode send any mode other than 0 again after the reset, instead of
    // taking it as already set.
    cd_byte(kCdModeByte) = 0;
    cd_byte(kCdErrorBits) = 0;
    cd_word(kCdState2) = 0;
    cd_word(kCdStep) = 0;
    // Both callbacks go before the reset so that a late answer to the old command cannot change
    // the state just cleared.
    CdReadyCallback(nullptr);
    CdSyncCallback(nullptr);
    repeat_until_accepted("CdReset", 0, [] { return CdReset(0); });
  }
  // Cd_state_read_range sets drive state 2. Its request leaves the queue as soon as the stream
  // plays, so the stream's end has to be watched for here.
  if (cd_byte(kCdDriveState) == 2) {
    Cd_control_b_retry(CdlGetstat, nullptr, cd_result());
    const u8 status = cd_result()[0];
    cd_byte(kCdStatusByte) = status;
    if (status & PC_CD_STAT_READ) {
      Cd_control_b_retry(CdlGetlocP, nullptr, cd_result());
      // Bytes 5 to 7 of the GetlocP reply are the absolute minute, second and sector in BCD, which
      // CdPosToInt turns into the same numbering as kCdStreamEnd.
      CdPosition at{cd_result()[5], cd_result()[6], cd_result()[7], 0};
      const u32 sector = static_cast<u32>(CdPosToInt(&at));
      if (sector >= cd_word(kCdStreamEnd)) {
        if (cd_word(kCdStreamEndWord) & 0x40000000u)
          Cd_enqueue_4_id(cd_word(kCdStreamId));
        else
          Cd_pause_drive();
      }
    }
  }
  // The head is read after the stream check, so a repeat queued above on an empty queue starts in
  // this same call. An empty queue has the end mark at its head and runs the table's entry for
  // that type.
  game_table_fn<void()>(kDiscTypeTable, cd_head().type, "disc request type table")();
}
PC_R4_FN(Cd_supervise, PLACEHOLDER)

void Cd_set_mode(u8 mode) {
  // The counter is cleared even when the mode stays the same, because the handlers' step 2 waits
  // until it is 0.
  cd_word(kCdWaitCounter) = 0;
  u8& current = cd_byte(kCdModeByte);
  if (mode == current) return;
  // A speed change needs two frames before the drive reads steadily.
  if ((mode ^ current) & PC_CD_MODE_SPEED) cd_word(kCdWaitCounter) = 2;
  current = mode;
  Cd_control_b_retry(CdlSetmode, &current, cd_result());
}
PC_R4_FN(Cd_set_mode, PLACEHOLDER)

void Cd_set_mix_volume(i32 v) {
  SoundMixWork& m = mixer();
  const u8 b = c_u8(v);
  // Entries 0 and 2 send each disc channel to its own side, entries 1 and 3 to the opposite side.
  // With the mono flag set all four are equal, so both speakers play both channels.
  const u8 cross = (m.cd_control & kSoundCdMono) ? b : 0;
  m.cd_mix[0] = b;
  m.cd_mix[1] = cross;
  m.cd_mix[2] = b;
  m.cd_mix[3] = cross;
  CdMix(m.cd_mix);
}
PC_R4_FN(Cd_set_mix_volume, PLACEHOLDER)

void Cd_pause_drive() {
  // Returns before the drive has stopped: Cd_sync_cb sets the idle byte later, and it is installed
  // before the command so that the answer is not missed. The drive state is left at 0, so a caller
  // that wants another value must write it after this call, as fade_pause and Cd_state_read_range
  // do.
  ramp_down();
  cd_byte(kCdErrorBits) = 0;
  mixer().cd_control |= kSoundCdHeld;
  CdReadyCallback(nullptr);
  CdSyncCallback(Cd_sync_cb);
  Cd_control_retry(CdlPause, nullptr, cd_result());
  cd_byte(kCdDriveState) = 0;
  cd_byte(kCdStatusByte) = 0;
}
PC_R4_FN(Cd_pause_drive, PLACEHOLDER)

void Cd_pause_plain() {
  // Pauses without the volume ramp and leaves the held flag, drive state and status byte as they
  // are.
  cd_byte(kCdErrorBits) = 0;
  CdReadyCallback(nullptr);
  CdSyncCallback(Cd_sync_cb);
  Cd_control_retry(CdlPause, nullptr, cd_result());
}
PC_R4_FN(Cd_pause_plain, PLACEHOLDER)

void Cd_sync_cb(u8 status, u8*) {
  // The callback takes itself out first, so it answers for one command only.
  CdSyncCallback(nullptr);
  if (status == CdlComplete) {
    cd_byte(kCdIdle) = 1;
    cd_byte(kCdReadStatus) = 0;
  } else {
    // The error bit makes the next Cd_supervise restart the request. Read status 0x80 differs from
    // 0, so a file read is not taken for finished in the meantime.
    cd_byte(kCdErrorBits) |= kCdErrCommand;
    cd_byte(kCdReadStatus) = 0x80;
  }
}
PC_R4_FN(Cd_sync_cb, PLACEHOLDER)

void Cd_sync_cb_advance(u8, u8*) {
  // Carries Cd_state_seek from step 2 to step 3. The step is raised, not set, so it must already
  // be 2 when the seek completes.
  CdSyncCallback(nullptr);
  cd_word(kCdStep) += 1;
}
PC_R4_FN(Cd_sync_cb_advance, PLACEHOLDER)

void Cd_state_nop() {}
PC_R4_FN(Cd_state_nop, PLACEHOLDER)

void Cd_dispatch_nop() {}
PC_R4_FN(Cd_dispatch_nop, PLACEHOLDER)

// ---- file reads ----

void Cd_state_read_buffer() {
  u32& step = cd_word(kCdStep);
  if (step <= 1) {
    if (!cd_wait_for_drive()) return;
    Cd_set_mode(kCdModeData);
    step = 2;
    return;
  }
  u32& wait = cd_word(kCdWaitCounter);
  if (step == 2) {
    if (wait != 0) {
      --wait;
      return;
    }
    const DiscRequest& r = cd_head();
    // The read is done when the read status falls to 0, which happens only after the closing pause
    // completes. That can already be so when this call returns, hence the test a few lines below.
    Cd_read_buffer_start(r.word1, r.word2);
    step = 3;
    cd_byte(kCdDriveState) = 0;
    wait = 1;
    if (cd_byte(kCdReadStatus) == 0) Cd_request_finish();
    return;
  }
  if (step == 3) {
    // Counts the calls since the last sector, as Cd_ready_cb_buffer sets the counter back to 0 for
    // each one. A long file therefore does not time out while data keeps coming.
    if (++wait == kCdNoProgressFrames)
      cd_byte(kCdErrorBits) |= kCdErrNoProgress;
    else if (cd_byte(kCdReadStatus) == 0)
      Cd_request_finish();
  }
}
PC_R4_FN(Cd_state_read_buffer, PLACEHOLDER)

void Cd_read_buffer_start(u32 file, Ps1Address destination) {
  const DiscFileEntry& f = DiscFileTable::file(file);
  // MENDED: the file's size comes from the disc; the whole destination must lie in console RAM.
  if (destination == 0 || !ps1_is_ram_segment(destination))
    ps1_fatal("disc file %u: destination 0x%08X is not in console RAM", file, destination);
  char what[64];
  std::snprintf(what, sizeof what, "disc file %u (%u bytes)", file, f.size);
  ps1_check_span(what, ps1_to_host(destination), f.size);
  // Everything the ready callback uses (expected sector, destination, bytes left) must be in place
  // before ReadN, since sectors can arrive as soon as that command is taken.
  cd_byte(kCdReadStatus) = 1;
  cd_byte(kCdLastOp) = 7;
  cd_word(kCdExpectedSector) = f.first_sector;
  cd_byte(kCdErrorBits) = 0;
  cd_word(kCdWaitCounter) = 0;
  cd_byte(kCdIdle) = 0;
  cd_set_start_position(f.first_sector);
  cd_word(kCdDestination) = destination;
  cd_word(kCdBytesLeft) = f.size;
  CdReadyCallback(Cd_ready_cb_buffer);
  Cd_control_b_retry(CdlSetloc, reinterpret_cast<const u8*>(&start_pos()), cd_result());
  Cd_control_b_retry(CdlReadN, nullptr, cd_result());
}
PC_R4_FN(Cd_read_buffer_start, PLACEHOLDER)

namespace {

void buffer_read_fails(u8 bit) {
  cd_byte(kCdErrorBits) |= bit;
  cd_byte(kCdReadStatus) = 0x80;
  CdReadyCallback(nullptr);
}

// The read status stays 1 until Cd_sync_cb sees the pause complete, so the request does not finish
// while the drive is still running.
void buffer_read_ends() {
  CdSyncCallback(Cd_sync_cb);
  Cd_control_retry(CdlPause, nullptr, cd_result());
  CdReadyCallback(nullptr);
}

}  // namespace

void Cd_ready_cb_buffer(u8 status, u8*) {
  cd_word(kCdWaitCounter) = 0;
  if (status != CdlDataReady) return buffer_read_fails(kCdErrDrive);
  u8* slot = ps1_ptr<u8>(kDataPackRingAddr);
  // Sizes are in words: these 12 bytes are the sector's header and subheader, and the next
  // CdGetSector goes on with the 2048 data bytes. The header begins with the sector's own
  // position.
  CdGetSector(slot, 3);
  const i32 at = CdPosToInt(reinterpret_cast<const CdPosition*>(slot));
  // A skipped or repeated sector shows up here. Without this test its data would land at the wrong
  // place in the destination.
  if (static_cast<u32>(at) != cd_word(kCdExpectedSector)) return buffer_read_fails(kCdErrSequence);
  cd_word(kCdExpectedSector) = static_cast<u32>(at) + 1;
  i32& left = reinterpret_cast<i32&>(cd_word(kCdBytesLeft));
  u32& dest = cd_word(kCdDestination);
  if (left >= 2048) {
    CdGetSector(ps1_to_host(dest), 512);
    // Only a file of at least one whole sector is checked against its check
    // word; the disc's own short files rely on that.
    if (cd_word(kCdState2) == 0) {
      // The file's first word is compared once: kCdState2 then stays 1 until the request finishes
      // or is restarted.
      if (ps1_r32(dest) != DiscFileTable::file(cd_head().word1).check_word) return buffer_read_fails(kCdErrCheckWord);
      cd_word(kCdState2) = 1;
    }
    left -= 2048;
    // A file of 4096 bytes ends here after its second sector. One of 5000 bytes has 904 left after
    // two sectors and ends in the byte copy below.
    if (left == 0) {
      CdReadyCallback(nullptr);
      CdSyncCallback(Cd_sync_cb);
      Cd_control_retry(CdlPause, nullptr, cd_result());
    } else {
      dest += 2048;
    }
    return;
  }
  // The last part goes through the ring buffer, because a whole sector written to the destination
  // would run past the file's end. A file of 0 bytes copies nothing and ends the same way.
  CdGetSector(slot, 512);
  for (; left > 0; --left, ++dest) ps1_w8(dest, *slot++);
  buffer_read_ends();
}
PC_R4_FN(Cd_ready_cb_buffer, PLACEHOLDER)

// ---- control requests ----

void Cd_state_dispatch() { game_table_fn<void()>(kDiscControlTable, cd_head().word2, "disc control table")(); }
PC_R4_FN(Cd_state_dispatch, PLACEHOLDER)

namespace {

// The last operation is recorded only once the drive is idle. Cd_state_read_range looks at it:
// after a 2 it sends no filter, position or read command.
void fade_pause(u8 last_op) {
  u32& step = cd_word(kCdStep);
  if (step == 0) {
    ramp_down();
    mixer().cd_control |= kSoundCdHeld;
    Cd_pause_drive();
    step = 1;
    cd_byte(kCdDriveState) = 1;
  }
  // This is not an else branch, so a pause that completes inside the call above finishes the
  // request at once.
  if (step == 1 && cd_byte(kCdIdle)) {
    cd_byte(kCdLastOp) = last_op;
    Cd_request_finish();
  }
}

}  // namespace

void Cd_fade_pause_for_reseek() { fade_pause(1); }
PC_R4_FN(Cd_fade_pause_for_reseek, PLACEHOLDER)

void Cd_fade_pause_without_reseek() { fade_pause(2); }
PC_R4_FN(Cd_fade_pause_without_reseek, PLACEHOLDER)

void Cd_toggle_saved_audio_level() {
  ramp_down();
  SoundMixWork& m = mixer();
  m.cd_control |= kSoundCdHeld;
  // Calls work in pairs: with a setting of 100, the first saves 100 and sets 0, the second puts
  // 100 back. The casts keep the bits, so a negative setting survives as well.
  if (!cd_byte(kCdLevelSaved)) {
    ps1_w16(kCdSavedLevel, static_cast<u16>(m.cd_setting));
    m.cd_setting = 0;
    cd_byte(kCdLevelSaved) = 1;
  } else {
    m.cd_setting = static_cast<i16>(ps1_r16(kCdSavedLevel));
    cd_byte(kCdLevelSaved) = 0;
  }
  Cd_request_finish();
}
PC_R4_FN(Cd_toggle_saved_audio_level, PLACEHOLDER)

// ---- XA streams ----

void Cd_state_read_range() {
  u32& step = cd_word(kCdStep);
  u32& wait = cd_word(kCdWaitCounter);
  if (step <= 1) {
    if (step == 0) {
      if (!cd_byte(kCdIdle)) Cd_pause_drive();
      step = 1;
      // Written after the pause, which sets the drive state to 0. From here on Cd_supervise
      // refreshes the status byte on each call, and step 3 relies on that.
      cd_byte(kCdDriveState) = 2;
    }
    if (!cd_byte(kCdIdle)) return;
    mixer().cd_level = 127;
    Cd_set_mode(kCdModeXa);
    step = 2;
    return;
  }
  if (step == 2) {
    if (wait != 0) {
      --wait;
      return;
    }
    cd_byte(kCdReadStatus) = 0;
    cd_byte(kCdIdle) = 0;
    cd_byte(kCdErrorBits) = 0;
    if (cd_byte(kCdLastOp) != 2) {
      const DiscRequest& r = cd_head();
      const u32 first = DiscFileTable::file(r.word1).first_sector;
      const u32 start = first + (r.word2 & 0xFFFFFF);
      cd_word(kCdStreamEnd) = first + (r.word3 & 0xFFFFFF);
      // A start word of 0x05000100 gives channel 5 and a start 256 sectors into the file. The
      // filter's first byte is the XA file number, fixed at 1.
      const u8 filter[2] = {1, static_cast<u8>((r.word2 >> 24) & 0x1F)};
      Cd_control_b_retry(CdlSetfilter, filter, cd_result());
      cd_set_start_position(start);
      Cd_control_b_retry(CdlSetloc, reinterpret_cast<const u8*>(&start_pos()), cd_result());
      Cd_control_b_retry(CdlReadS, nullptr, cd_result());
      cd_byte(kCdStatusByte) = cd_result()[0];
      wait = 0;
    }
    step = 3;
  }
  if (step == 3) {
    if (cd_byte(kCdStatusByte) & PC_CD_STAT_READ) {
      for (i32 v = 0; v <= 126; ++v) Cd_set_mix_volume(v);
      mixer().cd_control &= static_cast<u16>(~kSoundCdHeld);
      cd_byte(kCdLastOp) = 0;
      // The request ends when the stream starts, not when it stops, so Cd_is_busy can return 0
      // while it plays and other requests may follow.
      Cd_request_finish();
    } else if (++wait > 149) {
      // Raised on the 150th waiting call. Cd_supervise then resets the drive and starts the stream
      // afresh.
      cd_byte(kCdErrorBits) |= kCdErrStreamStart;
    }
  }
}
PC_R4_FN(Cd_state_read_range, PLACEHOLDER)

// ---- seeks ----

void Cd_state_seek() {
  // Step 3 is not set here: Cd_sync_cb_advance moves on from step 2 when the seek completes. Until
  // then each call counts toward the no-progress limit.
  u32& step = cd_word(kCdStep);
  if (step <= 1) {
    if (!cd_wait_for_drive()) return;
    CdSyncCallback(Cd_sync_cb_advance);
    cd_byte(kCdDriveState) = 0;
    // MENDED: step and counter are set before the SeekP. A near seek completes
    // inside the call here, and its callback's step must not be overwritten
    // (the console's interrupt always came after the call returned).
    step = 2;
    cd_word(kCdWaitCounter) = 1;
    cd_set_start_position(cd_head().word2);
    Cd_control_retry(CdlSeekP, reinterpret_cast<const u8*>(&start_pos()), cd_result());
    return;
  }
  if (step == 2) {
    if (++cd_word(kCdWaitCounter) == kCdNoProgressFrames) cd_byte(kCdErrorBits) |= kCdErrNoProgress;
    return;
  }
  if (step == 3) Cd_request_finish();
}
PC_R4_FN(Cd_state_seek, PLACEHOLDER)
