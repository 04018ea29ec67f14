#include "game/core/data_pack.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/sound/sndlib.h"
#include "game/core/core.h"
#include "game/core/disc_queue_internal.h"
#include "game/core/sound_driver.h"

namespace {

constexpr u32 kSector = DataPack::kSectorBytes;
constexpr u32 kTile = 32;
constexpr u32 kHeaderPixelBytes = sizeof(DataPackChunkHeader::pixels);
// Palettes below this x go to the staging bank: type 1's palettes, the small images.
constexpr i32 kPaletteStagingLimit = 320, kImageStagingLimit = 256;

// Chunk states (the second state word): 0 header, then by type.
constexpr u32 kStHeader = 0, kStRaw = 1, kStTiles1 = 2, kStTiles3 = 4, kStBank = 6, kStSeq = 8, kStSep = 9;

// Where in the pack placing is, for the messages of malformed chunks only.
u32 g_chunk = 0;
u32 g_sector = 0;

u8* ring_buffer(u32 i) { return ps1_ptr<DataPackRing>(kDataPackRingAddr)->buffer[i]; }
u8& full_flag(u32 i) { return cd_byte(kDataPackFullFlags + i); }
ChunkWork& work() { return ps1_rec<ChunkWork>(kChunkWorkAddr); }
VramRect& pack_rect() { return ps1_rec<VramRect>(kPackImageRect); }
SoundBankSlot& bank_slot(i32 n) { return ps1_rec<SoundBankSlot>(kSoundBankSlotAddr + 8 * static_cast<u32>(n)); }
SequenceDataSlot& seq_slot(i32 n) { return ps1_rec<SequenceDataSlot>(kSequenceDataSlotAddr + 8 * static_cast<u32>(n)); }

// MENDED: a malformed chunk stops the run here, naming the pack, the chunk
// and the field; the console wrapped counters, looped over tiles for ever,
// dropped the rest of the pack or wrote wherever the disc said.
[[noreturn]] __attribute__((format(printf, 1, 2))) void bad_chunk(const char* format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  ps1_fatal("data pack %u, chunk %u (sector %u of the pack): %s", cd_head().word1, g_chunk, g_sector - 1, text);
}

// The one way a chunk's destination from the disc reaches console RAM.
u8* pack_dest(const char* field, Ps1Address a, u64 bytes) {
  if (!ps1_is_ram_segment(a)) bad_chunk("%s 0x%08X is not in console RAM", field, a);
  u8* p = static_cast<u8*>(ps1_to_host(a));
  if (bytes > PS1_RAM_SIZE - static_cast<u64>(p - ps1ram))
    bad_chunk("%s: %llu bytes at 0x%08X run past the end of console RAM", field,
              static_cast<unsigned long long>(bytes), a);
  return p;
}

void check_slot(const char* field, i32 slot) {
  if (slot < 0 || slot > 4) bad_chunk("%s %d is not 0-4", field, slot);
}

void load_image(i32 x, i32 y, i32 w, i32 h, const void* pixels) {
  VramRect& r = pack_rect();
  r = VramRect{c_s16(x), c_s16(y), c_s16(w), c_s16(h)};
  LoadImage(&r, pixels);
}

// A palette or small image from the header into the staging bank: one run of
// width x height colours (rounded down to 16) from its place on; the row's
// bit marks it for the next flush.
// QUIRK: a run past column 255 (a type-1 palette at x 256-319, or a wide
// image) goes on into the next row, whose bit is not set.
void stage_colours(const char* what, i32 x, i32 y, i32 w, i32 h, const u8* pixels) {
  const i32 row = (y & ~0x100) - 240 + ((y & 0x100) ? 16 : 0);
  if (row < 0 || row >= static_cast<i32>(kClutRows))
    bad_chunk("%s y %d is not in the palette rows 240-255 or 496-511", what, y);
  const i64 n = static_cast<i64>(w) * h;
  if (n < 0 || n * 2 > kHeaderPixelBytes)
    bad_chunk("%s of %d x %d colours does not fit the header's %u bytes of pixels", what, w, h, kHeaderPixelBytes);
  const i64 count = n & ~i64{15};
  const i64 at = static_cast<i64>(row) * kClutColumns + x;
  if (at < 0 || at + count > static_cast<i64>(kClutRows * kClutColumns))
    bad_chunk("%s at x %d, y %d: %lld colours run outside the staging bank", what, x, y, static_cast<long long>(count));
  std::memcpy(&ps1_rec<ClutStagingBank>(kClutStagingAddr).colour[0][0] + at, pixels, static_cast<std::size_t>(count) * 2);
  cd_word(kClutRowMask) |= 1u << row;
}

void copy_bytes(u32 dest, const u8* src, i32 n) {
  for (i32 i = 0; i < n; ++i) {
    ps1_w8(dest + static_cast<u32>(i), src[i]);
    pc_hook_cpu_copy_byte();
  }
}

void copy_sector(u32 dest, const u8* src) {
  std::memcpy(ps1_to_host(dest), src, kSector);
  pc_hook_cpu_sector_copy();
}

// State 0: a header. Returns false at the end of the pack.
bool place_header(const DataPackChunkHeader& h) {
  ++g_chunk;
  ps1_w32(kDataPackChunkType, static_cast<u32>(h.type));
  u32& state = cd_word(kCdState2);
  if (h.type == DataPack::kEnd) {
    cd_word(kCdStep) = 4;
    return false;
  }
  ChunkWork& c = work();
  c.bytes_left = static_cast<i32>(h.bytes);
  c.sectors_left = h.sectors;
  switch (h.type) {
    case kChunkRaw: {
      if (h.sectors < 2) bad_chunk("raw bytes: sector count %u leaves no payload sector (2 or more)", h.sectors);
      const u64 payload = u64{h.sectors - 1} * kSector;
      pack_dest("raw bytes: destination", static_cast<u32>(h.f[0]), h.bytes < payload ? h.bytes : payload);
      c.sectors_left -= 1;
      c.w[0] = h.f[0];
      state = kStRaw;
      return true;
    }
    case kChunkTiledWithPalette: {
      if (h.f[6] < static_cast<i32>(kTile) || h.f[7] < static_cast<i32>(kTile))
        bad_chunk("tiled image: width %d or height %d is below one 32-pixel tile", h.f[6], h.f[7]);
      std::memcpy(c.w, h.f, sizeof c.w);
      c.tile_column = c.tile_row = 0;
      if (h.f[0] != -1) {
        if (h.f[0] >= kPaletteStagingLimit)
          load_image(h.f[0], h.f[1], h.f[2], h.f[3], h.pixels);
        else
          stage_colours("palette", h.f[0], h.f[1], h.f[2], h.f[3], h.pixels);
      }
      pack_rect().w = kTile;
      pack_rect().h = kTile;
      c.sectors_left -= 1;
      state = kStTiles1;
      return true;
    }
    case kChunkTiled:
      if (h.f[2] <= 0 || h.f[3] <= 0) bad_chunk("tiled image: %d tile columns, %d tile rows", h.f[2], h.f[3]);
      std::memcpy(c.w, h.f, 4 * sizeof c.w[0]);
      pack_rect().w = kTile;
      pack_rect().h = kTile;
      c.tile_column = c.tile_row = 0;
      state = kStTiles3;
      return true;
    case kChunkImage:
    case kChunkImage9:
    case kChunkImage64:
      if (h.f[0] < kImageStagingLimit)
        stage_colours("small image", h.f[0], h.f[1], h.f[2], h.f[3], h.pixels);
      else if (h.type == kChunkImage64)
        load_image(h.f[0], h.f[1], 64, c_div(c_mul(h.f[2], h.f[3]), 64), h.pixels);
      else
        load_image(h.f[0], h.f[1], h.f[2], h.f[3], h.pixels);
      return true;  // the header is the whole chunk
    case kChunkBank: {
      const i32 slot = h.f[0];
      check_slot("sound bank: slot", slot);
      if (h.f[3] <= 0 || h.f[3] > static_cast<i32>(kSoundBankHeaderBytes) || h.f[3] % 4 != 0)
        bad_chunk("sound bank: VAB header size %d (1 to %u bytes, a multiple of 4)", h.f[3], kSoundBankHeaderBytes);
      if (h.sectors < 2) bad_chunk("sound bank: sector count %u leaves no payload sector (2 or more)", h.sectors);
      c.w[0] = slot;
      c.w[1] = h.f[1];
      c.w[2] = h.f[2];
      c.w[3] = h.f[3];
      c.w[4] = static_cast<i32>(kSoundBankHeaderAddr + static_cast<u32>(slot) * kSoundBankHeaderBytes);
      SoundBankSlot& s = bank_slot(slot);
      i32 load = 1;
      if (slot == 4) {
        // The shared bank stays loaded while its id is unchanged, unless the
        // area's music is about to change.
        load = s.bank_id != static_cast<u32>(h.f[1]);
        if (ps1_r32(kSoundStatusWord) & kSoundStatusMusicChange) {
          Sound_stop_used_slots();
          load = 1;
        }
      }
      c.w[5] = load;
      if (load) {
        s.bank_id = c_u8(h.f[1]);
        s.sound_address = static_cast<u32>(h.f[2]);
        if (s.vab_id != -1) SsVabClose(s.vab_id);
      }
      c.sectors_left -= 1;
      state = kStBank;
      return true;
    }
    case kChunkSeq:
    case kChunkSep: {
      const i32 slot = h.f[0];
      check_slot("sequence data: slot", slot);
      const u32 dest = kSequenceDataBase + static_cast<u32>(h.type == kChunkSeq ? h.f[2] : h.f[3]);
      SequenceDataSlot& s = seq_slot(slot);
      s.address = dest;
      c.w[0] = static_cast<i32>(dest);
      c.w[1] = 0;
      if (s.data_id != static_cast<u32>(h.f[1])) {
        pack_dest("sequence data: destination", dest, h.bytes);
        s.data_id = c_u8(h.f[1]);
        if (h.type == kChunkSep) s.sequences = c_u8(h.f[2]);
        c.w[1] = 1;
      }
      state = h.type == kChunkSeq ? kStSeq : kStSep;
      return true;
    }
    default:
      // MENDED: the console went on in state type + 1, which drops every later
      // sector, so the pack never ended and was read again for ever.
      bad_chunk("chunk type %d has no placement", h.type);
  }
}

void place_raw(const u8* buf) {
  ChunkWork& c = work();
  u32& dest = reinterpret_cast<u32&>(c.w[0]);
  if (c.bytes_left >= static_cast<i32>(kSector)) {
    copy_sector(dest, buf);
    c.bytes_left -= kSector;
    dest += kSector;
  } else {
    copy_bytes(dest, buf, c.bytes_left);
    dest += static_cast<u32>(c.bytes_left > 0 ? c.bytes_left : 0);
    if (c.bytes_left > 0) c.bytes_left = 0;
  }
  if (--c.sectors_left == 0) cd_word(kCdState2) = kStHeader;
}

void place_tile(const u8* buf, i32 x, i32 y, u32 columns, u32 rows) {
  ChunkWork& c = work();
  VramRect& r = pack_rect();
  r.x = c_s16(c_add(x, static_cast<i32>(kTile * c.tile_column)));
  r.y = c_s16(c_add(y, static_cast<i32>(kTile * c.tile_row)));
  LoadImage(&r, buf);
  if (++c.tile_column == columns) {
    c.tile_column = 0;
    if (++c.tile_row == rows) cd_word(kCdState2) = kStHeader;
  }
}

void place_bank(u8* buf) {
  ChunkWork& c = work();
  const i32 slot = c.w[0];
  if (!c.w[5]) {
    if (--c.sectors_left == 0) cd_word(kCdState2) = kStHeader;
    return;
  }
  i32& header_left = c.w[3];
  u32& header_dest = reinterpret_cast<u32&>(c.w[4]);
  if (header_left > 2047) {
    copy_sector(header_dest, buf);
    header_left -= kSector;
    header_dest += kSector;
    return;
  }
  SoundBankSlot& s = bank_slot(slot);
  const Ps1Address header = kSoundBankHeaderAddr + static_cast<u32>(slot) * kSoundBankHeaderBytes;
  if (header_left > 0) {
    std::memcpy(ps1_to_host(header_dest), buf, static_cast<std::size_t>(header_left / 4) * 4);
    header_left = 0;
    s.vab_id = SsVabOpenHeadSticky(ps1_ptr<u8>(header), static_cast<i16>(slot), static_cast<u32>(c.w[2]));
    // MENDED: a refused header ended the chunk as if the bank were complete.
    if (s.vab_id == -1) bad_chunk("sound bank: SsVabOpenHeadSticky refused the VAB header of slot %d", slot);
    return;
  }
  const i16 r = SsVabTransBodyPartly(buf, kSector, s.vab_id);
  // MENDED: a refused body piece never ended the chunk, so the rest of the
  // pack went to the body and the pack restarted for ever.
  if (r == -1) bad_chunk("sound bank: SsVabTransBodyPartly refused a body piece of VAB %d", s.vab_id);
  if (r == s.vab_id) cd_word(kCdState2) = kStHeader;
  SsVabTransCompleted(1);
  pc_hook_cpu_vab_body();
}

void place_sequence(const u8* buf) {
  ChunkWork& c = work();
  u32& dest = reinterpret_cast<u32&>(c.w[0]);
  if (c.bytes_left >= static_cast<i32>(kSector)) {
    if (c.w[1]) copy_sector(dest, buf);
    dest += kSector;
    c.bytes_left -= kSector;
    return;
  }
  if (c.w[1]) copy_bytes(dest, buf, c.bytes_left);
  cd_word(kCdState2) = kStHeader;
}

// Places every sector that has arrived, in ring order.
void place_ring() {
  u32& ri = cd_word(kDataPackReadIndex);
  while (full_flag(ri)) {
    u8* buf = ring_buffer(ri);
    ++g_sector;
    const ChunkWork& c = work();
    switch (cd_word(kCdState2)) {
      case kStHeader:
        if (!place_header(*reinterpret_cast<const DataPackChunkHeader*>(buf))) return;  // stays full
        break;
      case kStRaw:
        place_raw(buf);
        break;
      case kStTiles1:
        place_tile(buf, c.w[4], c.w[5], static_cast<u32>(c.w[6]) / kTile, static_cast<u32>(c.w[7]) / kTile);
        break;
      case kStTiles3:
        place_tile(buf, c.w[0], c.w[1], static_cast<u32>(c.w[2]), static_cast<u32>(c.w[3]));
        break;
      case kStBank:
        place_bank(buf);
        break;
      case kStSeq:
      case kStSep:
        place_sequence(buf);
        break;
      default:
        break;  // the buffer is dropped
    }
    full_flag(ri) = 0;
    ri = ri + 1 == kDataPackRingSlots ? 0 : ri + 1;
  }
}

// The drive stops: no more sectors are taken, and the Pause's completion
// marks the drive idle.
void ring_stop(u8 bit) {
  cd_byte(kCdErrorBits) |= bit;
  cd_byte(kCdReadStatus) = 0x80;
  CdReadyCallback(nullptr);
  CdSyncCallback(Cd_sync_cb);
  Cd_control_retry(CdlPause, nullptr, cd_result());
}

}  // namespace

void Cd_state_read_chunks() {
  u32& step = cd_word(kCdStep);
  u32& wait = cd_word(kCdWaitCounter);
  if (step <= 1) {
    if (!cd_wait_for_drive()) return;
    Cd_set_mode(kCdModeData);
    step = 2;
  }
  if (step == 2) {
    if (wait != 0) {
      --wait;
      return;
    }
    Cd_ring_read_start(cd_head().word1);
    step = 3;
    cd_byte(kCdDriveState) = 0;
    cd_word(kDataPackReadIndex) = 0;
    wait = 1;
    place_ring();
    return;
  }
  if (step == 3) {
    // Every delivered sector clears the counter: this counts frames since the last one.
    if (++wait == kCdNoProgressFrames) {
      cd_byte(kCdErrorBits) |= kCdErrNoProgress;
      return;
    }
    place_ring();
    return;
  }
  if (step == 4) Cd_request_finish();
}
PC_R4_FN(Cd_state_read_chunks, PLACEHOLDER)

// A pack's first word is a chunk type, so packs are never tested against the
// file table's check word; the disc's own pack entries rely on that.
void Cd_ring_read_start(u32 file) {
  const DiscFileEntry& f = DiscFileTable::file(file);
  for (u32 i = 0; i < kDataPackRingSlots; ++i) full_flag(i) = 0;
  g_chunk = 0;
  g_sector = 0;
  cd_byte(kCdReadStatus) = 1;
  cd_byte(kCdLastOp) = 7;
  cd_word(kCdExpectedSector) = f.first_sector;
  cd_byte(kCdErrorBits) = 0;
  cd_word(kCdWaitCounter) = 0;
  cd_byte(kCdIdle) = 0;
  cd_word(kDataPackWriteIndex) = 0;
  cd_set_start_position(f.first_sector);
  cd_word(kCdBytesLeft) = f.size;
  CdReadyCallback(Cd_ready_cb_ring);
  Cd_control_b_retry(CdlReadN, ps1_ptr<u8>(kCdStartPos), cd_result());
}
PC_R4_FN(Cd_ring_read_start, PLACEHOLDER)

void Cd_ready_cb_ring(u8 status, u8*) {
  cd_word(kCdWaitCounter) = 0;
  if (status != CdlDataReady) return ring_stop(kCdErrDrive);
  u32& wi = cd_word(kDataPackWriteIndex);
  if (full_flag(wi)) return ring_stop(kCdErrRingFull);
  u8* buf = ring_buffer(wi);
  CdGetSector(buf, 3);
  const i32 at = CdPosToInt(reinterpret_cast<const CdPosition*>(buf));
  if (static_cast<u32>(at) != cd_word(kCdExpectedSector)) return ring_stop(kCdErrSequence);
  cd_word(kCdExpectedSector) += 1;
  CdGetSector(buf, 512);
  full_flag(wi) = 1;
  wi = wi + 1 == kDataPackRingSlots ? 0 : wi + 1;
  i32& left = reinterpret_cast<i32&>(cd_word(kCdBytesLeft));
  left = c_sub(left, static_cast<i32>(kSector));
  if (left > 0) return;
  CdReadyCallback(nullptr);
  Cd_control_retry(CdlPause, nullptr, cd_result());
  CdSyncCallback(Cd_sync_cb);
}
PC_R4_FN(Cd_ready_cb_ring, PLACEHOLDER)

namespace {

void copy_marked_rows() {
  u32& mask = cd_word(kClutRowMask);
  ClutStagingBank& from = ps1_rec<ClutStagingBank>(kClutStagingAddr);
  ClutLiveBank& to = ps1_rec<ClutLiveBank>(kClutLiveAddr);
  for (u32 row = 0; row < kClutRows; ++row)
    if (mask & (1u << row)) std::memcpy(to.colour[row], from.colour[row], sizeof to.colour[row]);
  mask = 0;
}

}  // namespace

void Cd_flush_marked_image_pages() { copy_marked_rows(); }
PC_R4_FN(Cd_flush_marked_image_pages, PLACEHOLDER)

void Cd_copy_marked_image_pages() { copy_marked_rows(); }
PC_R4_FN(Cd_copy_marked_image_pages, PLACEHOLDER)

void Stage_image_upload() {
  ClutLiveBank& live = ps1_rec<ClutLiveBank>(kClutLiveAddr);
  LoadImage(ps1_ptr<VramRect>(kClutUploadRectLow), live.colour[0]);
  LoadImage(ps1_ptr<VramRect>(kClutUploadRectHigh), live.colour[16]);
}
PC_R4_FN(Stage_image_upload, PLACEHOLDER)

void Stage_image_set_stp_bits() {
  ClutLiveBank& live = ps1_rec<ClutLiveBank>(kClutLiveAddr);
  for (auto& row : live.colour)
    for (u16& c : row) {
      pc_hook_cpu_mask_halfword(c != 0 ? 1 : 0);
      c = (c == 0 || c == 0x8000) ? 0 : static_cast<u16>(c | 0x8000);
    }
}
PC_R4_FN(Stage_image_set_stp_bits, PLACEHOLDER)
