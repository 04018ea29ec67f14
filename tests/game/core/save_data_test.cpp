/*
 * Tests the save image from records in emulated RAM to a card file and back. SetUp fills the
 * source records and the image's memory with random bytes, so a field that is not copied shows up
 * as a mismatch. A test then builds the image, which copies the records in, and seals it, which
 * writes the check words that the check later verifies; the build must come before the seal. The
 * round trip scrambles RAM before it reads the card back and restores. The last two tests cover
 * the starting states: an untouched slot list and the default best records.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "console/card/card_image.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "tests/game/kit/game_kit.h"

namespace {

constexpr Ps1Address kImg = kSaveImageAddr;
constexpr Ps1Address kPlayer = kPlayerRecordAddr;
constexpr Ps1Address kGsb = kGameStateBlockAddr;
constexpr u32 kStage = 9;
constexpr Ps1Address kChoiceBlock = 0x800BD3B8;  // the saved node choice block

// Returns a copy, so a snapshot taken here stays as it was when later calls overwrite the same
// RAM.
std::vector<u8> ram(Ps1Address at, u32 n) {
  const u8* p = ps1_ptr<u8>(at);
  return std::vector<u8>(p, p + n);
}

// Successive calls go on drawing from one generator, so refilling a range gives it other bytes and
// a stale value is very unlikely to pass for a restored one.
void fill_random(Ps1Address at, u32 n) {
  for (u32 i = 0; i < n; ++i) ps1_w8(at + i, static_cast<u8>(kit_rng()()));
}

// Where each saved field comes from: image offset, source, bytes.
struct Field {
  u32 offset;
  Ps1Address from;
  u32 bytes;
};
// Rows must not overlap each other or the 16-byte check records listed in the first test. For
// example, the row at 0x128 ends at 0x134, well before the record at 0x170, and the next row
// starts at 0x180. A field added to the image needs a row here, or the first test reports its
// bytes as written without a source.
const Field kFields[] = {
    {0x128, kGsb + 0x10, 12},  {0x180, kGsb + 0x0C, 4},     {0x184, kGsb + 0x1C, 12},
    {0x190, kGsb + 0x4C, 11},  {0x19C, kGsb + 0x58, 4},     {0x1C0, kPlayer + 0x14, 8},
    {0x1C8, kPlayer + 0x56, 2}, {0x1CC, kPlayer + 0x6E, 2}, {0x1CE, kPlayer + 0xB0, 2},
    {0x1D0, kGsb + 0x60, 4},   {0x1D4, kPlayer + 0x16A, 3}, {0x1D8, kPlayer + 0x170, 4},
    {0x1DC, kPlayer + 0x44C, 1}, {0x1DE, kPlayer + 0x44E, 2}, {0x1E0, kGsb + 0x64, 4},
    {0x200, kGsb + 0x7C, 2},   {0x204, kGsb + 0x78, 4},     {0x208, kPlayer + 0x450, 4},
    {0x20C, kPlayer + 0x454, 32}, {0x22C, kPlayer + 0x4F4, 256}, {0x380, kStoryFlagsAddr, 256},
    {0x480, kChoiceBlock, kNodeChoiceBytes}, {0x1280, kMapVisitBitsAddr, kMapVisitBytes},
    {0x1C80, kPlayer + 0x474, 128}, {0x1D00, kGsb + 0x28, 36}, {0x1D40, kBestRecordRows, 240},
};

class SaveData : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Boot data: title template, icon, digit codes; the game's live records.
    fill_random(kSaveTitleTemplate, kSaveTitleBytes);
    fill_random(kSaveIconPalette, 32);
    fill_random(kSaveIconPixels, 128);
    // Each digit gets its own code, 0x824F plus the digit, so the title test can tell which digit
    // was placed: 3 reads back as 0x8252.
    for (u32 d = 0; d < 10; ++d) ps1_w16(kTitleDigitCodes + 2 * d, static_cast<u16>(0x824F + d));
    fill_random(kGsb, 0x84);
    fill_random(kPlayer, 0x5F4);
    fill_random(kStoryFlagsAddr, 256);
    fill_random(kChoiceBlock, kNodeChoiceBytes);
    fill_random(kMapVisitBitsAddr, kMapVisitBytes);
    fill_random(kBestRecordRows, 240);
    fill_random(kPlayTimeGlyphs, 8);
    // Must follow the random fill of the game state block, since offset 0x50 lies inside its 0x84
    // bytes and would be overwritten.
    ps1_w8(kGsb + 0x50, kStage);
    ps1_w8(kStageChoiceSlotBytes + kStage, 0xFF);  // this stage keeps no node choices
    ps1_w8(kChosenSlot, 2);
    const u8 digits[6] = {1, 2, 3, 4, 5, 9};
    kit_bytes(kPlayTimeDigits, digits, 6);
    // Whatever the ring left in the image's unwritten gaps.
    fill_random(kImg, kSaveImageBytes);
  }
};

TEST_F(SaveData, BuildCopiesTheRecordsAndEachSealDrawsNewCheckWords) {
  // Taken before the build, because the build may fold a stage's node choices into this block; the
  // 0xFF slot byte from SetUp must prevent that.
  const std::vector<u8> choices = ram(kChoiceBlock, kNodeChoiceBytes);
  const std::vector<u8> before = ram(kImg, kSaveImageBytes);
  Save_image_build();
  // Bytes that no row names keep what the memory held.
  std::vector<bool> written(kSaveImageBytes, false);
  // The 0x109 bytes are 4 of magic, 64 of title, 28 of zeros, 32 of palette, 128 of icon, 1 stage
  // byte and 8 of time text: 265 in all.
  for (u32 i = 0; i < 0x109; ++i) written[i] = true;  // header, stage byte and play-time text
  for (const Field& f : kFields)
    for (u32 i = 0; i < f.bytes; ++i) written[f.offset + i] = true;
  const std::vector<u8> after = ram(kImg, kSaveImageBytes);
  for (u32 i = 0; i < kSaveImageBytes; ++i)
    if (!written[i]) EXPECT_EQ(after[i], before[i]) << std::hex << "+0x" << i;
  const SaveImage& img = ps1_rec<SaveImage>(kImg);
  EXPECT_EQ(img.magic, 0x01114353u);
  EXPECT_EQ(std::memcmp(img.palette, ps1_ptr<u8>(kSaveIconPalette), 32), 0);
  EXPECT_EQ(std::memcmp(img.icon, ps1_ptr<u8>(kSaveIconPixels), 128), 0);
  // The image memory was random before the build, so zeros here prove that the build clears this
  // stretch instead of skipping it.
  for (u32 i = 0; i < 28; ++i) EXPECT_EQ(ps1_r8(kImg + 0x44 + i), 0) << i;
  // Slot 3 and 12:34:59 in the title's digits, the rest the template's own.
  const u16 want[7][2] = {{0x20, 0x8252}, {0x24, 0x8250}, {0x26, 0x8251}, {0x2A, 0x8252},
                          {0x2C, 0x8253}, {0x30, 0x8254}, {0x32, 0x8258}};
  // The chosen slot is stored from 0 and shown from 1, so the 2 set in SetUp appears as digit 3,
  // code 0x8252. The six time digits follow in pairs, the final 9 as 0x8258.
  for (const auto& w : want) EXPECT_EQ(ps1_r16(kImg + 4 + w[0]), w[1]) << std::hex << w[0];
  // This compares all 64 bytes, digit positions included, so the build has to leave the digits in
  // the template in RAM as well as in the image.
  EXPECT_EQ(std::memcmp(img.title, ps1_ptr<u8>(kSaveTitleTemplate), 64), 0);
  EXPECT_EQ(img.slot_stage, kStage);
  EXPECT_EQ(std::memcmp(img.slot_time, ps1_ptr<u8>(kPlayTimeGlyphs), 8), 0);
  for (const Field& f : kFields)
    EXPECT_EQ(ram(kImg + f.offset, f.bytes), ram(f.from, f.bytes)) << std::hex << "+0x" << f.offset;
  EXPECT_EQ(ram(kChoiceBlock, kNodeChoiceBytes), choices);  // a stage without a slot folds nothing

  Save_image_seal();
  EXPECT_EQ(Save_image_check(), kSaveIntact);
  const std::vector<u8> first = ram(kImg, kSaveImageBytes);
  Save_image_build();
  Save_image_seal();
  EXPECT_EQ(Save_image_check(), kSaveIntact);
  const std::vector<u8> second = ram(kImg, kSaveImageBytes);
  // Start offsets of the 16-byte check records. Two seals of the same game may differ only inside
  // them.
  const u32 records[7] = {0x170, 0x1B0, 0x1F0, 0x370, 0x1D30, 0x1EE0, 0x1EF0};
  u32 differing = 0;
  for (u32 i = 0; i < kSaveImageBytes; ++i) {
    const bool in_record = std::any_of(std::begin(records), std::end(records),
                                       [&](u32 r) { return i >= r && i < r + 16; });
    if (!in_record) {
      EXPECT_EQ(first[i], second[i]) << std::hex << i;
    } else if (first[i] != second[i]) {
      ++differing;
    }
  }
  // The seven records hold 112 bytes, so more than 56, over half, must change between the seals.
  // The bound leaves room for bytes that happen to come out equal.
  EXPECT_GT(differing, 7 * 8u);  // seeds and words alike, in every record
}

TEST_F(SaveData, AnyChangedByteIsRefusedAndTheCheckChangesNothing) {
  Save_image_build();
  Save_image_seal();
  const std::vector<u8> sealed = ram(kImg, kSaveImageBytes);
  // Header, a gap inside a block, each block's edges, each check record and the final record.
  const u32 offsets[] = {0x000, 0x004, 0x140, 0x16F, 0x170, 0x17C, 0x180, 0x1AF, 0x1B3, 0x1C0, 0x1EF,
                         0x1F8, 0x200, 0x36F, 0x370, 0x380, 0x1000, 0x1D2F, 0x1D34, 0x1D40,
                         0x1EDF, 0x1EE8, 0x1EF0, 0x1EF7, 0x1EFB, 0x1EFF};
  for (u32 off : offsets) {
    // Tries the lowest and the highest bit of each byte. The second XOR with the same bit puts the
    // byte back, so every trial starts from the sealed image.
    for (u8 bit : {0x01, 0x80}) {
      ps1_w8(kImg + off, ps1_r8(kImg + off) ^ bit);
      EXPECT_EQ(Save_image_check(), kSaveDamaged) << std::hex << off << " bit " << int(bit);
      ps1_w8(kImg + off, ps1_r8(kImg + off) ^ bit);
    }
  }
  // Compared after all the trials, so a check that wrote to the image even once would show here.
  EXPECT_EQ(ram(kImg, kSaveImageBytes), sealed);
  EXPECT_EQ(Save_image_check(), kSaveIntact);
}

TEST_F(SaveData, AWrittenCardFileRestoresTheSameGame) {
  Save_image_build();
  Save_image_seal();
  auto card = std::make_unique<CardImage>();
  mcd_format(card.get());
  u32 first = 0;
  ASSERT_EQ(mcd_create(card.get(), "BASLUS-00000QOR2", 1, &first), MCD_OK);
  ASSERT_EQ(mcd_file_write(card.get(), first, 0, ps1_ptr<u8>(kImg), kSaveImageBytes), MCD_OK);

  // What the game had when it saved; then another game runs and the ring
  // reuses the image's memory.
  const std::vector<u8> gsb = ram(kGsb, 0x84), flags = ram(kStoryFlagsAddr, 256),
                        choices = ram(kChoiceBlock, kNodeChoiceBytes), best = ram(kBestRecordRows, 240);
  const Ps1Address player = kPlayer;
  const std::vector<u8> pos = ram(player + 0x14, 8);
  const u16 yaw = ps1_r16(player + 0x56);
  // Without this scrambling the comparisons below would pass even if nothing were restored,
  // because the old values would still be in place.
  fill_random(kGsb, 0x84);
  fill_random(kStoryFlagsAddr, 256);
  fill_random(kChoiceBlock, kNodeChoiceBytes);
  fill_random(kBestRecordRows, 240);
  fill_random(kImg, kSaveImageBytes);

  ASSERT_EQ(mcd_file_read(card.get(), first, 0, ps1_ptr<u8>(kImg), kSaveImageBytes), MCD_OK);
  ASSERT_EQ(Save_image_check(), kSaveIntact);
  Game_restore_saved_work();
  // The argument 1 keeps the loaded game's data, whereas the last test passes 0 to get the default
  // records. These calls need the image still in RAM and already checked.
  Sce_flag_init(1);
  Stage_choice_init(1);
  Score_records_init(1);

  const GameStateBlock& b = game_block();
  EXPECT_EQ(b.play_time, rec_load<u32>(gsb.data(), 0x0C));
  EXPECT_EQ(b.money, rec_load<u32>(gsb.data(), 0x1C));
  EXPECT_EQ(b.stage, static_cast<i8>(kStage));
  EXPECT_EQ(b.area, gsb[0x51]);
  EXPECT_EQ(b.chapter, gsb[0x53]);
  EXPECT_EQ(b.unk_54, gsb[0x54]);
  EXPECT_EQ(b.mode, gsb[0x5B]);
  EXPECT_EQ(b.stage_entry_count, rec_load<u16>(gsb.data(), 0x62));
  EXPECT_EQ(b.parked_stage, gsb[0x79]);
  EXPECT_EQ(ram(kGsb + 0x10, 12), std::vector<u8>(gsb.begin() + 0x10, gsb.begin() + 0x1C));
  EXPECT_EQ(ram(kGsb + 0x28, 36), std::vector<u8>(gsb.begin() + 0x28, gsb.begin() + 0x4C));
  const StageChangeRequest& r = stage_change_request();
  EXPECT_EQ(r.target_stage, kStage);
  // Position and heading come back through the stage change request, which is why the test looks
  // there and not in the player record.
  EXPECT_EQ(ram(kStageChangeRequestAddr + 0x08, 8), pos);
  EXPECT_EQ(static_cast<u16>(r.heading), yaw);
  EXPECT_EQ(ram(kStoryFlagsAddr, 256), flags);
  EXPECT_EQ(ram(kChoiceBlock, kNodeChoiceBytes), choices);
  EXPECT_EQ(ram(kBestRecordRows, 240), best);
}

TEST_F(SaveData, ASlotListResetShowsFiveEmptyPlacesWithTheirDigits) {
  // Sets up six line pointers, one more than there are slots. Places lie 0x20 apart and times 0x10
  // apart, so a 13-byte name or an 8-byte time cannot run into the next line.
  for (u32 i = 0; i < 6; ++i) {
    auto& lines = ps1_rec<SaveSlotLines>(kSaveSlotLinesAddr);
    lines.place[i] = 0x80120000 + 0x20 * i;
    lines.time[i] = 0x80121000 + 0x10 * i;
  }
  fill_random(kPlaceNameRows, 13 * 3);
  fill_random(kDefaultTimeText, 8);
  fill_random(kSaveSlotList, kSaveSlots * kSaveSlotBytes);
  const u8 glyphs[6] = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35};
  // The table is written from one byte before its named address, so slot 0 takes 0x31 and slot 4
  // takes 0x35. An index one too low would give 0x30.
  kit_bytes(kSlotDigitGlyphs - 1, glyphs, 6);
  Save_slots_init();
  for (u32 i = 0; i < kSaveSlots; ++i) {
    const Ps1Address slot = kSaveSlotList + kSaveSlotBytes * i;
    const Ps1Address place = 0x80120000 + 0x20 * i, time = 0x80121000 + 0x10 * i;
    EXPECT_EQ(ps1_r32(slot), kSaveHeaderMagic) << i;
    EXPECT_EQ(ram(slot + 4, 64), ram(kSaveTitleTemplate, 64)) << i;
    // A reset slot carries the saved status too, so that status alone does not show that a game is
    // there.
    EXPECT_EQ(ps1_r8(slot + kSlotStatusOffset), kSlotSaved) << i;
    EXPECT_EQ(ps1_r8(slot + kSlotStageOffset), 0) << i;
    EXPECT_EQ(ram(place, 13), ram(kPlaceNameRows, 13)) << i;
    EXPECT_EQ(ram(slot + kSlotTimeOffset, 8), ram(kDefaultTimeText, 8)) << i;
    EXPECT_EQ(ram(time, 8), ram(kDefaultTimeText, 8)) << i;
    // The slot's digit sits two bytes before its place name, outside the 13 bytes compared above.
    EXPECT_EQ(ps1_r8(place - 2), 0x31 + i) << i;
  }
  EXPECT_EQ(ps1_r8(0x80120000 + 0x20 * 5), 0);  // the confirmation line is not a slot
}

TEST_F(SaveData, ANewGameTakesTheThreeGroupsOfDefaultRecords) {
  for (u32 i = 0; i < 9; ++i) ps1_w32(kBestValuesA + 4 * i, 1000 + i);
  for (u32 i = 0; i < 3; ++i) ps1_w32(kBestValuesB + 4 * i, 2000 + i);
  for (u32 i = 0; i < 3; ++i) ps1_w32(kBestValuesC + 4 * i, 3000 + i);
  for (u32 i = 0; i < 9 * 8; ++i) ps1_w8(kBestHoldersA + i, static_cast<u8>(i));
  // Groups B and C share one holder table: B's three rows use its first 24 bytes and C's follow.
  for (u32 i = 0; i < 6 * 8; ++i) ps1_w8(kBestHoldersBC + i, static_cast<u8>(0x80 + i));
  Score_records_init(0);
  struct Row {
    u32 row, value;
    u8 first_holder;
  };
  // The first and last row of each group, to catch a wrong group boundary. Row 12 is the first of
  // C, so its holder starts 3 * 8 = 24 bytes into the shared table, at 0x80 + 24 = 0x98.
  const Row rows[] = {{0, 1000, 0x00}, {8, 1008, 64}, {9, 2000, 0x80}, {11, 2002, 0x90},
                      {12, 3000, 0x98}, {14, 3002, 0xA8}};
  for (const Row& w : rows) {
    const auto& r = ps1_rec<BestRecordRow>(kBestRecordRows + 16 * w.row);
    EXPECT_EQ(r.value, w.value) << w.row;
    for (u32 k = 0; k < 8; ++k) EXPECT_EQ(r.holder[k], static_cast<u8>(w.first_holder + k)) << w.row;
    // SetUp left random bytes in the rows, so a zero means that the call clears this field.
    EXPECT_EQ(r.extra, 0u) << w.row;
  }
}

}  // namespace
