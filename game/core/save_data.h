// The save file: one card block holding a game in progress, built from the
// live records, sealed with the game's own check words and checked after a
// card read; plus the slot list the card screens show and the best records.
#pragma once
#include "game/core/gamecode.h"

// The image shares RAM with the disc request ring: it is only valid between a
// build and the card write, or a card read and the restore.
inline constexpr Ps1Address kSaveImageAddr = 0x800B5DB0;
inline constexpr u32 kSaveImageBytes = 7936;
inline constexpr u32 kSaveHeaderBytes = 256;
inline constexpr u32 kSaveHeaderMagic = 0x01114353;  // "SC", icon flag 0x11, one block
inline constexpr u32 kSaveTitleBytes = 64;

inline constexpr Ps1Address kSaveTitleTemplate = 0x8008FA64;  // 64 bytes, Shift-JIS
inline constexpr Ps1Address kSaveIconPalette = 0x8008FA3C;    // 16 colours
inline constexpr Ps1Address kSaveIconPixels = 0x8008F9BC;     // 16 x 16, 4 bits
inline constexpr Ps1Address kTitleDigitCodes = 0x80098124;    // ten u16 Shift-JIS digits
inline constexpr Ps1Address kChosenSlot = 0x80098A04;         // u8, 0-4
inline constexpr Ps1Address kMapVisitBitsAddr = 0x800BC9B8;   // 2560 bytes
inline constexpr u32 kMapVisitBytes = 2560;

// The slot list: the first 384 bytes of each slot's save file.
inline constexpr Ps1Address kSaveSlotList = 0x800BAF38;
inline constexpr u32 kSaveSlots = 5, kSaveSlotBytes = 384;
inline constexpr u32 kSlotStageOffset = 0x100, kSlotTimeOffset = 0x101, kSlotStatusOffset = 0x109;
enum SaveSlotStatus : u8 { kSlotSaved = 0, kSlotEmpty = 1, kSlotEmptyCardFull = 2, kSlotDamaged = 3 };
inline constexpr Ps1Address kSaveSlotLinesAddr = 0x8008D168;
inline constexpr Ps1Address kPlaceNameRows = 0x8008CE94;   // 13 glyph bytes per stage number
inline constexpr u32 kPlaceNameRowCount = 31;  // one per stage number, as the stage tables
inline constexpr u32 kPlaceNameBytes = 13, kTimeTextBytes = 8;
inline constexpr Ps1Address kEmptyFullLabel = 0x80097FAC;
inline constexpr Ps1Address kDamagedLabel = 0x80097FC0;
inline constexpr Ps1Address kDefaultTimeText = 0x80097FFC;
inline constexpr Ps1Address kSlotDigitGlyphs = 0x8008D029;  // slots 1-5

// Default best records: three groups of rows.
inline constexpr Ps1Address kBestValuesA = 0x8008FF64, kBestHoldersA = 0x8008D034;  // rows 0-8
inline constexpr Ps1Address kBestValuesB = 0x8009813C, kBestValuesC = 0x80098148;  // rows 9-11, 12-14
inline constexpr Ps1Address kBestHoldersBC = 0x8008D07C;                           // six entries

struct SaveTitleTemplate {
  /* 0x00 */ u8 glyphs[64];  // the slot digit at +0x20, the time digits from +0x24
};
QOR_SIZE(SaveTitleTemplate, kSaveTitleBytes);

struct SaveSlotList {
  /* 0x000 */ u8 slots[kSaveSlots][kSaveSlotBytes];
};
QOR_SIZE(SaveSlotList, kSaveSlots * kSaveSlotBytes);

// Text addresses of the slots' lines; entry 5 is the confirmation line.
struct SaveSlotLines {
  /* 0x00 */ u32 place[6];
  /* 0x18 */ u8 pad_18[4];
  /* 0x1C */ u32 time[6];
};
QOR_AT(SaveSlotLines, time, 0x1C);
QOR_SIZE(SaveSlotLines, 0x34);

struct BestRecordRow {
  /* 0x0 */ u32 value;
  /* 0x4 */ u8 holder[8];
  /* 0xC */ u32 extra;  // cleared at a new game
};
QOR_AT(BestRecordRow, value, 0x0);
QOR_AT(BestRecordRow, holder, 0x4);
QOR_AT(BestRecordRow, extra, 0xC);
QOR_SIZE(BestRecordRow, 16);

// The best records of the game's trials: five tables of three rows, best
// first. Tables 0-2 are downtown's trials, 3 uptown's score game (the only
// one where a higher value is better), 4 uptown's timed trial; the first
// row's +12 word is that game's level (0-3).
struct BestRecordTable {
  /* 0x00 */ BestRecordRow rows[15];
};
QOR_AT(BestRecordTable, rows, 0x00);
QOR_SIZE(BestRecordTable, 240);
inline constexpr Ps1Address kBestRecordTableAddr = 0x800C1B94;
inline constexpr u32 kBestTableRows = 3;
inline constexpr u32 kBestTableScoreGame = 3, kBestTableUptownTrial = 4;
inline constexpr Ps1Address best_record_row(u32 table, u32 k) { return kBestRecordTableAddr + 48 * table + 16 * k; }

// Ranks a value into the three rows from `first`: the place 0-2, or 3 when it
// ranks below all three (nothing changes). Equal values rank ahead. The rows
// below the place move down by value and name (the +12 words stay); the row
// at the place takes the value and keeps its old name for the name entry.
u32 best_record_insert(Ps1Address first, u32 value, bool higher_first);

struct SaveCheckRecord {
  /* 0x0 */ u32 seed;
  /* 0x4 */ u32 words[3];
};
QOR_SIZE(SaveCheckRecord, 16);

struct SaveImage {
  /* 0x0000 */ u32 magic;
  /* 0x0004 */ u8 title[64];
  /* 0x0044 */ u8 pad_0044[28];
  /* 0x0060 */ u16 palette[16];
  /* 0x0080 */ u8 icon[128];
  /* 0x0100 */ u8 slot_stage;
  /* 0x0101 */ u8 slot_time[8];
  /* 0x0109 */ u8 pad_0109[0x1F];
  /* 0x0128 */ u8 block_10[8];
  /* 0x0130 */ u8 block_18[4];
  /* 0x0134 */ u8 pad_0134[0x3C];
  /* 0x0170 */ SaveCheckRecord check1;
  /* 0x0180 */ u32 play_time;
  /* 0x0184 */ u32 money;
  /* 0x0188 */ u32 spent[2];
  /* 0x0190 */ u8 block_4c[8];
  /* 0x0198 */ u8 block_54[2];
  /* 0x019A */ u8 block_56;
  /* 0x019B */ u8 pad_019b;
  /* 0x019C */ u8 block_58[4];
  /* 0x01A0 */ u8 pad_01a0[0x10];
  /* 0x01B0 */ SaveCheckRecord check2;
  /* 0x01C0 */ u8 position[8];
  /* 0x01C8 */ u16 yaw;
  /* 0x01CA */ u8 pad_01ca[2];
  /* 0x01CC */ u16 life;
  /* 0x01CE */ u16 life_max;
  /* 0x01D0 */ u8 block_60[4];
  /* 0x01D4 */ u8 headgear_size[2];
  /* 0x01D6 */ u8 armour;
  /* 0x01D7 */ u8 pad_01d7;
  /* 0x01D8 */ u8 weapons[4];
  /* 0x01DC */ u8 player_44c;
  /* 0x01DD */ u8 pad_01dd;
  /* 0x01DE */ u16 player_44e;
  /* 0x01E0 */ u8 block_64[4];
  /* 0x01E4 */ u8 pad_01e4[0xC];
  /* 0x01F0 */ SaveCheckRecord check3;
  /* 0x0200 */ u8 block_7c[2];
  /* 0x0202 */ u8 pad_0202[2];
  /* 0x0204 */ u8 block_78[4];
  /* 0x0208 */ u32 equipped_parts;
  /* 0x020C */ u8 owned_parts[32];
  /* 0x022C */ u8 weapon_slots[256];
  /* 0x032C */ u8 pad_032c[0x44];
  /* 0x0370 */ SaveCheckRecord check4;
  /* 0x0380 */ u8 story_flags[256];
  /* 0x0480 */ u8 node_choices[3584];
  /* 0x1280 */ u8 map_visits[2560];
  /* 0x1C80 */ u8 player_474[128];
  /* 0x1D00 */ u8 block_28[16];
  /* 0x1D10 */ u8 block_38[8];
  /* 0x1D18 */ u8 block_40[8];
  /* 0x1D20 */ u8 block_48[4];
  /* 0x1D24 */ u8 pad_1d24[0xC];
  /* 0x1D30 */ SaveCheckRecord check5;
  /* 0x1D40 */ BestRecordRow best[15];
  /* 0x1E30 */ u8 pad_1e30[0xB0];
  /* 0x1EE0 */ SaveCheckRecord check6;
  /* 0x1EF0 */ u32 final_check[4];
};
QOR_AT(SaveImage, title, 0x0004);
QOR_AT(SaveImage, palette, 0x0060);
QOR_AT(SaveImage, icon, 0x0080);
QOR_AT(SaveImage, slot_stage, 0x0100);
QOR_AT(SaveImage, slot_time, 0x0101);
QOR_AT(SaveImage, block_10, 0x0128);
QOR_AT(SaveImage, check1, 0x0170);
QOR_AT(SaveImage, play_time, 0x0180);
QOR_AT(SaveImage, block_4c, 0x0190);
QOR_AT(SaveImage, block_58, 0x019C);
QOR_AT(SaveImage, check2, 0x01B0);
QOR_AT(SaveImage, position, 0x01C0);
QOR_AT(SaveImage, life_max, 0x01CE);
QOR_AT(SaveImage, armour, 0x01D6);
QOR_AT(SaveImage, weapons, 0x01D8);
QOR_AT(SaveImage, player_44e, 0x01DE);
QOR_AT(SaveImage, block_64, 0x01E0);
QOR_AT(SaveImage, check3, 0x01F0);
QOR_AT(SaveImage, block_78, 0x0204);
QOR_AT(SaveImage, equipped_parts, 0x0208);
QOR_AT(SaveImage, owned_parts, 0x020C);
QOR_AT(SaveImage, weapon_slots, 0x022C);
QOR_AT(SaveImage, check4, 0x0370);
QOR_AT(SaveImage, story_flags, 0x0380);
QOR_AT(SaveImage, node_choices, 0x0480);
QOR_AT(SaveImage, map_visits, 0x1280);
QOR_AT(SaveImage, player_474, 0x1C80);
QOR_AT(SaveImage, block_28, 0x1D00);
QOR_AT(SaveImage, block_48, 0x1D20);
QOR_AT(SaveImage, check5, 0x1D30);
QOR_AT(SaveImage, best, 0x1D40);
QOR_AT(SaveImage, check6, 0x1EE0);
QOR_AT(SaveImage, final_check, 0x1EF0);
QOR_SIZE(SaveImage, kSaveImageBytes);

inline constexpr i32 kSaveIntact = 0, kSaveDamaged = 3;

void Save_image_build();
void Save_image_seal();
i32 Save_image_check();
void Save_header_build(Ps1Address destination, Ps1Address title);
void Save_encode_title_glyphs();
void Save_slots_init();
void Score_records_init(i32 continue_game);

// Whether the loaded image's fields that index tables are inside them.
bool Save_image_fields_valid();
// The loaded image is kept until the continue restores it, so a disc read
// through the ring in between cannot change it: in console RAM below the
// game's locals (host code never uses that stack space), with a word that
// says it is held. The card screen's work reset clears it.
inline constexpr Ps1Address kKeptLoadedHeld = kGameKeptAddr;           // u32: 1 while an image is kept
inline constexpr Ps1Address kKeptLoadedImage = kGameKeptAddr + 0x10;   // kSaveImageBytes
inline constexpr Ps1Address kKeptSealedCheck = kKeptLoadedImage + 0x1F00;  // 16 bytes: a save's final check record
static_assert(kKeptSealedCheck + 16 <= kGameKeptEnd);
void Save_image_keep_loaded();
void Save_image_recall_loaded();
void Save_kept_clear();
