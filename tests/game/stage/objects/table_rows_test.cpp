// The row accessors, reached by their console addresses as the stage code's
// callers reach them: which bytes each one moves, and nothing around them.
#include <string>
#include <vector>

#include "game/stage/objects/objects.h"
#include "tests/game/kit/game_kit.h"

namespace {

constexpr Ps1Address kTable = 0x80140000, kBuffer = 0x80141000;
constexpr u32 kSpan = 64;

class TableRows : public GameTest {};

// Byte i of the table holds i, the buffer 0xE0 + i; a row of 16 bytes.
void lay() {
  for (u32 i = 0; i < kSpan; ++i) {
    ps1_w8(kTable + i, static_cast<u8>(i));
    ps1_w8(kBuffer + i, static_cast<u8>(0xE0 + i));
  }
}
std::vector<u8> bytes(Ps1Address a) { return std::vector<u8>(ps1_ptr<u8>(a), ps1_ptr<u8>(a) + kSpan); }

TEST_F(TableRows, EachAccessorMovesItsPartOfTheRow) {
  using Copy = void(Ps1Address, Ps1Address, i32);
  using Set = void(Ps1Address, i32, Ps1Address);
  struct Case {
    const char* name;
    Ps1Address fn;
    bool copies;  // table -> buffer, else buffer -> table
    u32 row_size, skip, size;
  } const cases[] = {
      {"copy row8", 0x8002DD1C, true, 8, 0, 8},
      {"set row8", 0x8002DE04, false, 8, 0, 8},
      {"copy row16 first word", 0x8002DD68, true, 16, 0, 4},
      {"copy row16 last words", 0x8002DDA0, true, 16, 4, 12},
      {"set row16 first word", 0x8002DE20, false, 16, 0, 4},
      {"set row16 last words", 0x8002DE34, false, 16, 4, 12},
  };
  for (const Case& c : cases) {
    for (i32 n : {0, 2}) {
      SCOPED_TRACE(std::string(c.name) + " row " + std::to_string(n));
      lay();
      std::vector<u8> table = bytes(kTable), buffer = bytes(kBuffer);
      const u32 at = c.row_size * static_cast<u32>(n) + c.skip;
      // The buffer side of a 16-byte accessor is the part alone (its first
      // byte is the buffer's), the table side the part in its row.
      if (c.copies) {
        for (u32 i = 0; i < c.size; ++i) buffer[i] = table[at + i];
        game_fn<Copy>(c.fn, c.name)(kBuffer, kTable, n);
      } else {
        for (u32 i = 0; i < c.size; ++i) table[at + i] = buffer[i];
        game_fn<Set>(c.fn, c.name)(kTable, n, kBuffer);
      }
      EXPECT_EQ(bytes(kTable), table);
      EXPECT_EQ(bytes(kBuffer), buffer);
    }
  }
}

// Tables and buffers are console addresses: a KSEG1 table is the same RAM,
// an address outside RAM and the scratchpad stops the program.
TEST_F(TableRows, TablesAreConsoleAddresses) {
  lay();
  Table_copy_row8(0x1F800100, kTable | 0x20000000u, 1);
  EXPECT_EQ(ps1_r32(0x1F800100), 0x0B0A0908u);
  EXPECT_EQ(ps1_r32(0x1F800104), 0x0F0E0D0Cu);
  Table_set_row16_last_words(kTable | 0x20000000u, 1, 0x1F800100);
  EXPECT_EQ(ps1_r32(kTable + 20), 0x0B0A0908u);
  EXPECT_DEATH(Table_set_row8(kTable & 0x00FFFFFFu, 0, kBuffer), "ps1_to_host: address 0x00140000");
}

}  // namespace
