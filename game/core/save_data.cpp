/*
 * Turns the live game into a sealed save image and tells whether an image read back is intact.
 * Building copies the live records into the image; sealing then writes a seed and three check
 * words after each of six blocks, and a final record over those, so the image must not change
 * afterwards. Checking recomputes the words from the stored seeds through the same helpers, and a
 * separate test holds table-indexing fields to their limits. The rest sets up the slot list and
 * best records and keeps a spare copy of a loaded image.
 */
#include "game/core/save_data.h"

#include <cstring>

#include "console/gte/geom.h"
#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

// Block copies move 32 bytes at a time, as the console's copy loop did.
void copy_blocks(Ps1Address to, Ps1Address from, u32 blocks, u32 block_bytes = 32) {
  // memory_copy_bytes takes the source first, the reverse of this helper's own argument order.
  memory_copy_bytes(from, to, blocks * block_bytes);
}

constexpr Ps1Address kImage = kSaveImageAddr;
constexpr Ps1Address kBlock = kGameStateBlockAddr;
constexpr Ps1Address kPlayer = kPlayerRecordAddr;

// The six checked blocks; each is followed by its check record.
struct CheckedBlock {
  u32 begin, end;  // byte offsets in the image, end exclusive
  u32 mask;
};
// Each block begins 16 bytes after the previous end, which leaves room for the check record: 0x170
// + 0x10 = 0x180. The records themselves are outside the summed ranges.
constexpr CheckedBlock kBlocks[6] = {
    {0x000, 0x170, 0x5A3C96E1}, {0x180, 0x1B0, 0xC3A5F00F}, {0x1C0, 0x1F0, 0x69E1D22B},
    {0x200, 0x370, 0x8E7B14C5}, {0x380, 0x1D30, 0x3FD0A967}, {0x1D40, 0x1EE0, 0xB4185E73},
};
// Directly after the sixth record (0x1EE0 + 0x10); its four words end at 0x1F00, the size of the
// image.
constexpr u32 kFinalOffset = 0x1EF0;
constexpr u32 kFinalMask = 0x2D7F61A9;

u32 swap_halves(u32 w) { return (w << 16) | (w >> 16); }

struct Sums {
  u32 swapped = 0, even = 0, odd = 0;
};

Sums block_sums(const CheckedBlock& b, u32 seed) {
  Sums s;
  for (u32 off = b.begin; off < b.end; off += 4) {
    // Counted from the start of the image, not of the block: the second block starts at index
    // 0x180 / 4 = 96. Mixing it with the seed ties a word to its place in the even and odd sums;
    // the swapped sum uses neither.
    const u32 index = off / 4;
    const u32 w = ps1_r32(kImage + off);
    s.swapped += swap_halves(w);
    const u32 mixed = w ^ (seed + index);
    if (index & 1)
      s.odd += mixed;
    else
      s.even += mixed;
  }
  return s;
}

// The arrangement of seed and sums turns with the block number.
void check_words(u32 block, u32 seed, u32 out[3]) {
  const Sums s = block_sums(kBlocks[block], seed);
  const u32 masked = (seed ^ kBlocks[block].mask);
  // Blocks 0 and 3 share the first arrangement, 1 and 4 the second, 2 and 5 the third. Sealing and
  // checking both come through here, so a change makes images sealed earlier fail the check.
  switch (block % 3) {
    case 0:
      out[0] = s.swapped + seed;
      out[1] = s.even - seed;
      out[2] = s.odd + masked;
      break;
    case 1:
      out[0] = s.odd - seed;
      out[1] = s.swapped + masked;
      out[2] = s.even + seed;
      break;
    default:
      out[0] = s.even + masked;
      out[1] = s.odd + seed;
      out[2] = s.swapped - seed;
      break;
  }
}

u32 record_at(u32 block) { return kImage + kBlocks[block].end; }

void final_words(u32 out[4]) {
  u32 seed[6], w[6][3];
  // Reads the records from the image rather than the block data, so all six must be in place
  // before this is called.
  for (u32 b = 0; b < 6; ++b) {
    seed[b] = ps1_r32(record_at(b));
    for (u32 k = 0; k < 3; ++k) w[b][k] = ps1_r32(record_at(b) + 4 + 4 * k);
  }
  out[0] = (seed[0] ^ (w[0][1] + w[0][2])) + (seed[1] ^ (w[1][1] + w[1][2])) + (seed[2] ^ (w[2][1] + w[2][2]));
  out[1] = (seed[3] ^ (w[3][0] + w[3][2])) + (seed[4] ^ (w[4][0] + w[4][2])) + (seed[5] ^ (w[5][0] + w[5][2]));
  out[2] = (seed[1] ^ (w[1][0] + w[1][1])) + (seed[3] ^ (w[3][0] + w[3][1])) + (seed[5] ^ (w[5][0] + w[5][1]));
  // Joins the three words above, so a change in one of them carries into the fourth as well.
  out[3] = ((out[0] ^ out[1]) + swap_halves(out[2])) ^ kFinalMask;
}

}  // namespace

void Save_header_build(Ps1Address destination, Ps1Address title) {
  ps1_w32(destination, kSaveHeaderMagic);
  memory_copy_bytes(title, destination + 0x04, kSaveTitleBytes);
  // Clears 0x44 to 0x5F, the gap between the end of the title and the palette.
  for (u32 i = 0; i < 28; ++i) ps1_w8(destination + 0x44 + i, 0);
  memory_copy_bytes(kSaveIconPalette, destination + 0x60, 32);
  memory_copy_bytes(kSaveIconPixels, destination + 0x80, 128);
}
PC_R4_FN(Save_header_build, PLACEHOLDER)

void Save_encode_title_glyphs() {
  auto code = [](u32 value) { return ps1_r16(kTitleDigitCodes + 2 * value); };
  ps1_w16(kSaveTitleTemplate + 0x20, code(static_cast<u32>(ps1_r8(kChosenSlot)) + 1));
  // Three pairs of two-byte digits; the glyphs at 0x28 and 0x2E between the pairs stay as the
  // template has them.
  constexpr u32 kDigitAt[6] = {0x24, 0x26, 0x2A, 0x2C, 0x30, 0x32};
  for (u32 i = 0; i < 6; ++i) ps1_w16(kSaveTitleTemplate + kDigitAt[i], code(ps1_r8(kPlayTimeDigits + i)));
}
PC_R4_FN(Save_encode_title_glyphs, PLACEHOLDER)

void Save_image_build() {
  // Comes first because the header copies the title template that this call fills in.
  Save_encode_title_glyphs();
  Save_header_build(kImage, kSaveTitleTemplate);
  ps1_w8(kImage + 0x100, ps1_r8(kBlock + 0x50));
  memory_copy_bytes(kPlayTimeGlyphs, kImage + 0x101, kTimeTextBytes);
  // Must run before the copies below: it folds the tiles into the choice bits and, in stages 5 and
  // 6, updates counters in the state block at +0x28 to +0x34 and at +0x66 and +0x67.
  Stage_idx_save_choices();

  // Pad bytes between the fields are not written here but still count in the block sums, so they
  // too must stay unchanged once sealed.
  memory_copy_bytes(kBlock + 0x10, kImage + 0x128, 8);
  memory_copy_bytes(kBlock + 0x18, kImage + 0x130, 4);
  ps1_w32(kImage + 0x180, ps1_r32(kBlock + 0x0C));
  ps1_w32(kImage + 0x184, ps1_r32(kBlock + 0x1C));
  ps1_w32(kImage + 0x188, ps1_r32(kBlock + 0x20));
  ps1_w32(kImage + 0x18C, ps1_r32(kBlock + 0x24));
  memory_copy_bytes(kBlock + 0x4C, kImage + 0x190, 8);
  memory_copy_bytes(kBlock + 0x54, kImage + 0x198, 2);
  ps1_w8(kImage + 0x19A, ps1_r8(kBlock + 0x56));
  memory_copy_bytes(kBlock + 0x58, kImage + 0x19C, 4);
  memory_copy_bytes(kPlayer + 0x14, kImage + 0x1C0, 8);
  ps1_w16(kImage + 0x1C8, ps1_r16(kPlayer + 0x56));
  ps1_w16(kImage + 0x1CC, ps1_r16(kPlayer + 0x6E));
  ps1_w16(kImage + 0x1CE, ps1_r16(kPlayer + 0xB0));
  memory_copy_bytes(kBlock + 0x60, kImage + 0x1D0, 4);
  memory_copy_bytes(kPlayer + 0x16A, kImage + 0x1D4, 2);
  ps1_w8(kImage + 0x1D6, ps1_r8(kPlayer + 0x16C));
  memory_copy_bytes(kPlayer + 0x170, kImage + 0x1D8, 4);
  ps1_w8(kImage + 0x1DC, ps1_r8(kPlayer + 0x44C));
  ps1_w16(kImage + 0x1DE, ps1_r16(kPlayer + 0x44E));
  memory_copy_bytes(kBlock + 0x64, kImage + 0x1E0, 4);
  memory_copy_bytes(kBlock + 0x7C, kImage + 0x200, 2);
  memory_copy_bytes(kBlock + 0x78, kImage + 0x204, 4);
  ps1_w32(kImage + 0x208, ps1_r32(kPlayer + 0x450));
  memory_copy_bytes(kBlock + 0x28, kImage + 0x1D00, 16);
  memory_copy_bytes(kBlock + 0x38, kImage + 0x1D10, 8);
  memory_copy_bytes(kBlock + 0x40, kImage + 0x1D18, 8);
  memory_copy_bytes(kBlock + 0x48, kImage + 0x1D20, 4);

  copy_blocks(kImage + 0x20C, kPlayer + 0x454, 1);
  copy_blocks(kImage + 0x1C80, kPlayer + 0x474, 4);
  copy_blocks(kImage + 0x22C, kPlayer + 0x4F4, 8);
  copy_blocks(kImage + 0x380, kStoryFlagsAddr, 8);
  // 112 blocks of 32 bytes are the 3,584 bytes of the choice block, which starts one word before
  // the slots.
  copy_blocks(kImage + 0x480, kSavedChoiceBlockAddr, 112);
  copy_blocks(kImage + 0x1280, kMapVisitBitsAddr, 80);
  copy_blocks(kImage + 0x1D40, kBestRecordRows, kBestRecordRowCount, 16);
}
PC_R4_FN(Save_image_build, PLACEHOLDER)

void Save_image_seal() {
  u32 seed[6];
  for (u32 b = 0; b < 6; ++b) {
    // Separate statements fix the order of the two random calls, which a single expression would
    // leave open.
    const u32 high = static_cast<u32>(psyq_rand());
    const u32 low = static_cast<u32>(psyq_rand());
    seed[b] = (high << 16) | (low & 0xFFFF);
  }
  for (u32 b = 0; b < 6; ++b) {
    u32 w[3];
    check_words(b, seed[b], w);
    // Writing the record leaves the sums alone, since it lies past the block's exclusive end.
    ps1_w32(record_at(b), seed[b]);
    for (u32 k = 0; k < 3; ++k) ps1_w32(record_at(b) + 4 + 4 * k, w[k]);
  }
  u32 f[4];
  // Needs the records the loop above has just written.
  final_words(f);
  for (u32 k = 0; k < 4; ++k) ps1_w32(kImage + kFinalOffset + 4 * k, f[k]);
}
PC_R4_FN(Save_image_seal, PLACEHOLDER)

i32 Save_image_check() {
  for (u32 b = 0; b < 6; ++b) {
    u32 w[3];
    // The stored seed stands in for the random one used when sealing, so an unchanged block gives
    // the same three words.
    check_words(b, ps1_r32(record_at(b)), w);
    for (u32 k = 0; k < 3; ++k)
      if (ps1_r32(record_at(b) + 4 + 4 * k) != w[k]) return kSaveDamaged;
  }
  u32 f[4];
  final_words(f);
  for (u32 k = 0; k < 4; ++k)
    if (ps1_r32(kImage + kFinalOffset + 4 * k) != f[k]) return kSaveDamaged;
  return kSaveIntact;
}
PC_R4_FN(Save_image_check, PLACEHOLDER)

void Save_slots_init() {
  const SaveSlotLines& lines = ps1_rec<SaveSlotLines>(kSaveSlotLinesAddr);
  for (u32 i = 0; i < kSaveSlots; ++i) {
    const Ps1Address slot = kSaveSlotList + kSaveSlotBytes * i;
    Save_header_build(slot, kSaveTitleTemplate);
    ps1_w8(slot + kSlotStatusOffset, kSlotSaved);
    ps1_w8(slot + kSlotStageOffset, 0);
    const Ps1Address place = lines.place[i];
    const Ps1Address time = lines.time[i];
    // Copies the first row, the name for stage number 0, to match the stage byte just written.
    memory_copy_bytes(kPlaceNameRows, place, kPlaceNameBytes);
    memory_copy_bytes(kDefaultTimeText, slot + kSlotTimeOffset, kTimeTextBytes);
    memory_copy_bytes(kDefaultTimeText, time, kTimeTextBytes);
    // The slot's digit glyph sits two bytes before its place text.
    ps1_w8(place - 2, ps1_r8(kSlotDigitGlyphs + i));
  }
}
PC_R4_FN(Save_slots_init, PLACEHOLDER)

void Score_records_init(i32 continue_game) {
  if (continue_game != 0) {
    // Reads the image, so it must still hold the loaded save at this point.
    copy_blocks(kBestRecordRows, kImage + 0x1D40, kBestRecordRowCount, 16);
    return;
  }
  for (u32 r = 0; r < kBestRecordRowCount; ++r) {
    auto& row = ps1_rec<BestRecordRow>(kBestRecordRows + 16 * r);
    Ps1Address value, holder;
    if (r < 9) {
      value = kBestValuesA + 4 * r;
      holder = kBestHoldersA + 8 * r;
    } else if (r < 12) {
      value = kBestValuesB + 4 * (r - 9);
      holder = kBestHoldersBC + 8 * (r - 9);
    } else {
      // Values of rows 12-14 have their own table, but the holders run on from row 9: row 13 takes
      // value 1 of the third table and holder 4 of the shared one.
      value = kBestValuesC + 4 * (r - 12);
      holder = kBestHoldersBC + 8 * (r - 9);
    }
    row.value = ps1_r32(value);
    for (u32 k = 0; k < 8; ++k) row.holder[k] = ps1_r8(holder + k);
    row.extra = 0;
  }
}
PC_R4_FN(Score_records_init, PLACEHOLDER)

u32 best_record_insert(Ps1Address first, u32 value, bool higher_first) {
  u32 place = 0;
  for (; place < kBestTableRows; ++place) {
    const u32 held = ps1_r32(first + 16 * place);
    // With lower values first and rows of 30, 40 and 50, a new 40 stops at place 1; the old 40
    // moves to the last row and the 50 drops out.
    if (higher_first ? value >= held : value <= held) break;
  }
  if (place == kBestTableRows) return place;
  // Works from the bottom up so that no row is overwritten before it has been moved; 12 bytes
  // cover the value and the holder.
  for (u32 k = kBestTableRows - 1; k > place; --k) memory_copy_bytes(first + 16 * (k - 1), first + 16 * k, 12);
  ps1_w32(first + 16 * place, value);
  return place;
}

// MENDED: the console restored these bytes unchecked; each indexes a table of
// the boot executable, and a crafted save past its end read other data as
// routines and rows. Each limit is its table's size up to the next table.
namespace {
constexpr u32 kStageRows = (kStageAreaTable - kStageEntryTable) / 4;
constexpr u32 kPadLayouts = (kSpecialWeaponRoutineTable - kPadLayoutTableAddr) / 32;
constexpr u32 kSpecialWeapons = (kNormalWeaponRoutineTable - kSpecialWeaponRoutineTable) / 4;
constexpr u32 kNormalWeapons = (kKickRoutineTable - kNormalWeaponRoutineTable) / 4;
constexpr u32 kPartRows = (kBestValuesA - kVarnockPartStats) / 8;  // part ids from 1, 0 empty
constexpr u32 kImageBestRecords = 0x1D40, kTrialTopLevel = 3;
// Armour indexes no table: above 4 a hit's damage d - d x armour / 4 turns
// negative and heals.
constexpr u32 kArmourFull = 4;
// The chapter becomes the sub-area, and every stage's lock-state rows hold 12.
constexpr u32 kChapterRows = 12;
// Level bytes +0..+3 of a weapon slot pick rows of its 8-row WeaponLevelTable.
constexpr u32 kLevelRows = 8, kLevelColumns = 4, kSlotsById = 16;
// Ties the limits to the table addresses: if an address changes a count, the build stops here.
static_assert(kStageRows == 31 && kPadLayouts == 2 && kSpecialWeapons == 14 && kNormalWeapons == 2 &&
              kPartRows == 32);
}  // namespace

bool Save_image_fields_valid() {
  const SaveImage& s = ps1_rec<SaveImage>(kImage);
  // block_4c is the state block from +0x4C, so entry 4 is the byte at +0x50 that also goes into
  // slot_stage.
  const u8 stage = s.block_4c[4], area = s.block_4c[5];
  // The area is a signed byte; the executable gives no per-stage count of areas.
  if (stage >= kStageRows || area >= 0x80) return false;
  if (s.block_54[0] >= kPadLayouts) return false;
  // Special weapon and selected slot, arm weapon and its copy (+0x170..+0x173).
  if (s.weapons[0] >= kSpecialWeapons || s.weapons[2] >= kSpecialWeapons) return false;
  if (s.weapons[1] >= kNormalWeapons || s.weapons[3] >= kNormalWeapons) return false;
  if (s.armour > kArmourFull) return false;
  // Ids run from 1 to 32 with 0 for empty, so 32 itself passes, unlike the zero-based indexes
  // above.
  for (u32 i = 0; i < 3; ++i)  // the fourth equipped byte is never read
    if (ps1_r8(kImage + 0x208 + i) > kPartRows) return false;
  for (u8 id : s.owned_parts)
    if (id > kPartRows) return false;
  // Each trial's level (the +12 word of its table's first row) picks one of
  // its game's four level rows.
  for (u32 t = 0; t < kBestRecordRowCount / kBestTableRows; ++t)
    if (ps1_r32(kImage + kImageBestRecords + 48 * t + 12) > kTrialTopLevel) return false;
  if (s.block_4c[7] >= kChapterRows) return false;
  for (u32 w = 0; w < kSlotsById; ++w)
    for (u32 c = 0; c < kLevelColumns; ++c)
      if (s.weapon_slots[8 * w + c] >= kLevelRows) return false;
  // Each glyph takes two bytes with the low byte first, hence the offsets 0, 2 and 4.
  for (const BestRecordRow& row : s.best) {
    // Text command 0xCC copies the low byte of the three holder glyphs into a
    // message, where a command byte would run.
    for (u32 k = 0; k < 6; k += 2)
      if (row.holder[k] >= kFirstCommand) return false;
  }
  return true;
}

void Save_image_keep_loaded() {
  std::memcpy(ps1_to_host(kKeptLoadedImage), ps1_to_host(kImage), kSaveImageBytes);
  ps1_w32(kKeptLoadedHeld, 1);
}

void Save_image_recall_loaded() {
  // With nothing held the image stays as it is; clearing the word at the end makes a second recall
  // do nothing.
  if (ps1_r32(kKeptLoadedHeld) == 0) return;
  std::memcpy(ps1_to_host(kImage), ps1_to_host(kKeptLoadedImage), kSaveImageBytes);
  ps1_w32(kKeptLoadedHeld, 0);
}

// One run covers the held word, the kept image and the 16-byte check after it: 0x10 + 0x1F00 +
// 0x10 = 7,968 bytes.
void Save_kept_clear() { std::memset(ps1_to_host(kKeptLoadedHeld), 0, kKeptSealedCheck + 16 - kKeptLoadedHeld); }
