// Value scripts over a model's texture rows: a table of scripts stepped by
// the overlays' steppers (cells shown each frame and the rows' u, v words),
// the starters' per-overlay tables, the stage-07 block, the track restarts,
// and the player's texture-cell script pairs through to the cell records.
#include <string>
#include <vector>

#include "game/stages/st07/st07.h"
#include "game/stages/st0d/st0d.h"
#include "game/stages/st0e/st0e.h"
#include "game/stages/st13/st13.h"
#include "game/stages/st15/st15.h"
#include "game/stages/st17/st17.h"
#include "game/stages/st19/st19.h"
#include "game/stages/st1a/st1a.h"
#include "game/actors/actors.h"
#include "tests/game/kit/render_kit.h"

namespace {

// Runs texture scripts from console memory and checks which atlas cell they show. A starter takes
// a script's address from its overlay's table and puts it into a cursor block; each step then
// moves the block's two cursors and copies texture rows, offset by the cell, from a source section
// to the shown one. The model tests read the offset back from those rows through offset() and
// compare it with packed(), while the player tests look at two bytes of an actor record. Tables
// must be filled before a starter runs, and the starter must run before the first step.
constexpr Ps1Address kOwner = 0x80162000, kCursor = 0x80161000, kScriptA = 0x80160000, kScriptB = 0x80160400;

// Each shown section's source is the next one up; the sources' rows start
// from small u, v so that a cell's offset reads back whole.
constexpr u16 base_uv(u32 section) { return static_cast<u16>(section << 8 | (section - 0x0E)); }

class ValueScripts : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    lay_model();
  }
  // The model set over sections 0x0F-0x13, one triangle and one quad each.
  void lay_model() {
    KitStage s;
    // 0x14 entries make index 0x13 valid; the sections below 0x0F stay empty.
    std::vector<KitSection> sections(0x14);
    for (u32 n = 0x0F; n <= 0x13; ++n) {
      // Section 0x11, for example, gets 0x1103: v 0x11 and u 3. With values this small, the cells
      // below 20 add their offset without a carry from u into v.
      const u16 b = base_uv(n);
      sections[n].tris = {KitTri{{b, b, b}, {0, 0, 0}}};
      sections[n].quads = {KitQuad{{b, b, b, b}, {0, 0, 0, 0}}};
    }
    mesh_ = kit_model_set_mesh(s, sections);
    // The routines are given only the owner and reach the model set through its word at 0x88.
    ps1_w32(kOwner + 0x88, kit_model_set(s, {mesh_, 0, 0}));
  }
  // The section's triangle row as laid.
  bool as_laid(u32 n) const { return ps1_r32(ps1_r32(section(n) + 4)) == base_uv(n) * 0x10001u; }
  // Section headers are 20 bytes apart; the word at 4 leads to the triangle rows and the word at 8
  // to the quad rows.
  Ps1Address section(u32 n) const { return mesh_ + kModelSetSectionsAt + 20 * n; }
  // Both u, v words of the shown section's triangle and quad, as offsets
  // from its source's; the four must agree.
  u32 offset(u32 shown) const {
    const Ps1Address tri = ps1_r32(section(shown) + 4), quad = ps1_r32(section(shown) + 8);
    // Multiplying by 0x10001 puts the same u, v in both halves of the word, as two corners share
    // one word.
    const u32 src = base_uv(shown + 1) * 0x10001u;
    const u32 d = ps1_r32(tri) - src;
    // A triangle's third corner has a word to itself with an upper half of 0. The offset is added
    // to the whole word, so that half changes too, and only the lower half of the source is taken
    // off here.
    EXPECT_EQ(ps1_r32(tri + 4) - (src & 0xFFFF), d) << "section " << shown;
    EXPECT_EQ(ps1_r32(quad) - src, d);
    EXPECT_EQ(ps1_r32(quad + 4) - src, d);
    return d;
  }
  // Marks a shown section's rows so that a copy shows.
  void spoil(u32 shown) const {
    // The first word of each row is enough, since offset() and the checks for an uncopied row read
    // it.
    ps1_w32(ps1_r32(section(shown) + 4), 0xDEADBEEF);
    ps1_w32(ps1_r32(section(shown) + 8), 0xDEADBEEF);
  }
  Ps1Address mesh_ = 0;
};

// The packed offset of cell n: u, v, u, v bytes.
u32 packed(u32 n, u32 w, u32 h, u32 columns) {
  // Cell 7 of an atlas with 6 columns of 42 x 51 is column 1, row 1: u 42, v 51, packed
  // 0x332A332A.
  const u32 u = n % columns * w, v = n / columns * h;
  return v << 24 | u << 16 | v << 8 | u;
}

void byte_script(Ps1Address at, std::vector<u8> e) { kit_bytes(at, e.data(), static_cast<u32>(e.size())); }
void halfword_script(Ps1Address at, const std::vector<u16>& e) {
  for (std::size_t i = 0; i < e.size(); ++i) ps1_w16(at + 2 * static_cast<u32>(i), e[i]);
}

// Names the starter to use, and with it the entry width: St19 and St0e read halfwords, the other
// two bytes.
enum class Start { St0d, St1a, St19, St0e };
struct ModelCase {
  const char* what;
  Start start;
  i32 (*step)(Ps1Address, Ps1Address);
  std::vector<u16> a, b;  // entries (bytes for the byte forms)
  u32 w, h, columns, shown_a, shown_b;
  // The cell shown after each step. A step moves the cursor before it reads, so a script's entry 0
  // is not seen until a loop comes back to it. The length of cells_a sets the number of frames.
  std::vector<u32> cells_a, cells_b;  // per frame
};

TEST_F(ValueScripts, ScriptsShowTheirCellsFrameByFrameInEachForm) {
  const u32 R = 0x10, S = 0x12, R0 = 0x0F, S1 = 0x11;
  // In the first case A reads 4, 5 and then stays on 5 at the code 0x7E, while B reads 4, 5 and
  // returns to 3 at 0x7F. The 3F form holds at 0x3F instead, which leaves 0x7E free as a cell. In
  // halfword scripts 0x3FFF holds and 0x7FFF loops.
  const ModelCase cases[] = {
      {"7E: hold, and loop", Start::St0d, st0d::Stg_step_model_row_script_pair_7E, {3, 4, 5, 0x7E},
       {3, 4, 5, 0x7F}, 42, 51, 6, R, S, {4, 5, 5, 5, 5}, {4, 5, 3, 4, 5}},
      {"7E in 1a", Start::St1a, st1a::Stg_step_model_row_script_pair_7E, {8, 9, 0x7E}, {1, 0x7E},
       42, 51, 6, R, S, {9, 9, 9}, {1, 1, 1}},
      {"3F: 0x3F holds, 0x7E is a cell", Start::St0d, st0d::Stg_step_model_row_script_pair_3F,
       {2, 0x7E, 11, 0x3F}, {7, 0x7F}, 51, 55, 5, R, S, {0x7E, 11, 11, 11}, {7, 7, 7, 7}},
      {"2A_40: entry 0 again only by the loop", Start::St1a, st1a::Stg_step_model_row_script_pair_2A_40,
       {17, 10, 0x7F}, {5, 0x7E}, 42, 64, 6, R, S, {10, 17, 10, 17}, {5, 5, 5, 5}},
      {"rows 10-12: sections 0x0F and 0x11", Start::St1a, st1a::Stg_step_model_row_script_pair_rows_10_12,
       {0, 19, 0x7E}, {12, 13, 0x7F}, 51, 55, 5, R0, S1, {19, 19}, {13, 12}},
      {"halfword, started by the initialiser", Start::St19, st19::Stg_step_model_row_halfword_script_pair_2A_40,
       {1, 2, 0x7FFF}, {0x7E, 20, 0x3FFF}, 42, 64, 6, R, S, {2, 1, 2, 1}, {20, 20, 20, 20}},
      {"halfword rows 10-12", Start::St19, st19::Stg_step_model_row_halfword_script_pair_rows_10_12,
       {4, 0x3FFF}, {0, 3, 9, 0x7FFF}, 51, 55, 5, R0, S1, {4, 4, 4, 4}, {3, 9, 0, 3}},
      {"sequence pair", Start::St0e, st0e::Stg_step_model_row_sequence_pair, {6, 7, 0x3FFF}, {6, 0x7FFF},
       42, 51, 6, R, S, {7, 7}, {6, 6}},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh model for each case; rows written by the case before would fail the check for
    // untouched sections.
    lay_model();
    const bool halfwords = c.start == Start::St19 || c.start == Start::St0e;
    if (halfwords) {
      halfword_script(kScriptA, c.a);
      halfword_script(kScriptB, c.b);
    } else {
      byte_script(kScriptA, {c.a.begin(), c.a.end()});
      byte_script(kScriptB, {c.b.begin(), c.b.end()});
    }
    // Entry 2 of each overlay's tables names the scripts.
    switch (c.start) {
      case Start::St0d:
        // Table entries are 4 bytes, so entry 2 lies at offset 8.
        kit_words(0x8010D570 + 8, {kScriptA});
        kit_words(0x8010D5A8 + 8, {kScriptB});
        st0d::Stg_start_first_script_cursor(kOwner, kCursor, 2);
        st0d::Stg_start_second_script_cursor(kOwner, kCursor, 2);
        break;
      case Start::St1a:
        kit_words(0x801320F0 + 8, {kScriptA});
        kit_words(0x80132100 + 8, {kScriptB});
        st1a::Stg_start_first_script_cursor(kOwner, kCursor, 2);
        st1a::Stg_start_second_script_cursor(kOwner, kCursor, 2);
        break;
      case Start::St19:
        kit_words(0x80119AE0 + 8, {kScriptA});
        kit_words(0x80119B60 + 8, {kScriptB});
        // This initialiser starts both halves in one call, unlike the starters above that take one
        // half each.
        st19::Stg_init_script_pair_cursor(kOwner, kCursor, 2);
        break;
      case Start::St0e:
        kit_words(0x8011024C + 8, {kScriptA});
        kit_words(0x80110270 + 8, {kScriptB});
        st0e::Stg_init_script_pair_cursor(kOwner, kCursor, 2);
        break;
    }
    // The spoiled rows make sure that the offsets read below come from this case's own copies.
    spoil(c.shown_a);
    spoil(c.shown_b);
    for (std::size_t f = 0; f < c.cells_a.size(); ++f) {
      c.step(kOwner, kCursor);
      // Cells beyond the atlas's page keep the console's packing; the table
      // checks those by their value only.
      if (c.cells_a[f] < 20)
        EXPECT_EQ(offset(c.shown_a), packed(c.cells_a[f], c.w, c.h, c.columns)) << "A, frame " << f;
      EXPECT_EQ(offset(c.shown_b), packed(c.cells_b[f], c.w, c.h, c.columns)) << "B, frame " << f;
      // The halfword block begins with A's value, while the byte block keeps it at 0x0C, behind a
      // leading word and the two script addresses.
      const u32 value_a = halfwords ? ps1_r16(kCursor) : ps1_r8(kCursor + 0x0C);
      EXPECT_EQ(value_a, c.cells_a[f]);
    }
    for (u32 s = 0x0F; s <= 0x13; ++s)
      if (s != c.shown_a && s != c.shown_b) EXPECT_TRUE(as_laid(s)) << "section " << s << " untouched";
  }
}

TEST_F(ValueScripts, AStartCopiesEvenAnUnchangedCellThenOnlyChangesCopy) {
  byte_script(kScriptA, {0, 9, 9, 9, 4, 0x7E});
  kit_words(0x8010D570, {kScriptA});
  // Both halves run the same script, so any difference between them comes from their own cursors.
  kit_words(0x8010D5A8, {kScriptA});
  st0d::Stg_start_first_script_cursor(kOwner, kCursor, 0);
  st0d::Stg_start_second_script_cursor(kOwner, kCursor, 0);
  st0d::Stg_step_model_row_script_pair_7E(kOwner, kCursor);
  st0d::Stg_step_model_row_script_pair_7E(kOwner, kCursor);  // cell 9 again
  // The next step reads the third 9 in a row, so a copy would overwrite the mark.
  spoil(0x10);
  st0d::Stg_step_model_row_script_pair_7E(kOwner, kCursor);  // and again
  EXPECT_EQ(ps1_r32(ps1_r32(section(0x10) + 4)), 0xDEADBEEFu) << "an unchanged cell copies nothing";
  // A new start of A on the same script: its first step shows 9, as shown, and copies.
  st0d::Stg_start_first_script_cursor(kOwner, kCursor, 0);
  // 0x0D holds the value A copied last. 0xFF equals no cell of this script, so the next step sees
  // a change.
  EXPECT_EQ(ps1_r8(kCursor + 0x0D), 0xFF);
  st0d::Stg_step_model_row_script_pair_7E(kOwner, kCursor);
  EXPECT_EQ(offset(0x10), packed(9, 42, 51, 6)) << "the start's last value 0xFF forces the copy";
  EXPECT_EQ(ps1_r8(kCursor + 0x0D), 9);
  // B was not restarted: its fourth step reached the 4 and this fifth one meets 0x7E and stays
  // there, while A is back among the 9s.
  st0d::Stg_step_model_row_script_pair_7E(kOwner, kCursor);
  EXPECT_EQ(offset(0x12), packed(4, 42, 51, 6)) << "B went on by itself";
}

TEST_F(ValueScripts, EachOverlayStartsFromItsOwnTables) {
  byte_script(kScriptA, {0, 3, 0x7E});
  byte_script(kScriptB, {0, 8, 0x7E});
  kit_words(0x8010D570 + 4, {kScriptA});  // 0d, index 1
  kit_words(0x801320F0 + 4, {kScriptB});  // 1a, index 1
  st0d::Stg_start_first_script_cursor(kOwner, kCursor, 1);
  EXPECT_EQ(ps1_r32(kCursor + 4), kScriptA);
  // The second starter is not called here, so B's script address is set by hand to give the
  // stepper something to read for that half.
  kit_words(kCursor + 8, {kScriptA});
  st0d::Stg_step_model_row_script_pair_7E(kOwner, kCursor);
  EXPECT_EQ(offset(0x10), packed(3, 42, 51, 6));
  st1a::Stg_start_first_script_cursor(kOwner, kCursor, 1);
  EXPECT_EQ(ps1_r32(kCursor + 4), kScriptB);
  st1a::Stg_step_model_row_script_pair_7E(kOwner, kCursor);
  // The same block and section now show cell 8, column 2 of row 1, which can only come from the 1a
  // table.
  EXPECT_EQ(offset(0x10), packed(8, 42, 51, 6));
}

// The script addresses sit at 0 and 4 instead of 4 and 8, so the bytes after them lie four lower
// too: A's cursor is at 0x0A here, not at 0x0E.
TEST_F(ValueScripts, TheStage07BlockHasNoLeadingWord) {
  byte_script(kScriptA, {1, 2, 0x7E});
  byte_script(kScriptB, {1, 0x7F});
  // As the stage's reset leaves it: values 0, last values 0xFF, cursors 0.
  kit_words(kCursor, {kScriptA, kScriptB, 0x00FF0000, 0x0000FF00});
  for (int f = 0; f < 2; ++f) st07::Stg_step_byte_scripts(kOwner, kCursor);
  EXPECT_EQ(offset(0x10), packed(2, 42, 64, 6));
  EXPECT_EQ(offset(0x12), packed(1, 42, 64, 6));
  EXPECT_EQ(ps1_r8(kCursor + 0x0A), 1) << "cursor A held";
  EXPECT_EQ(ps1_r8(kCursor + 0x0D), 0) << "cursor B looped";
}

// QUIRK: the s8 cursor of a script with no code in its first 127 entries
// wraps to -128 and shows the byte 128 before the script.
TEST_F(ValueScripts, AByteScriptWithoutACodeWrapsItsCursorToTheBytesBeforeIt) {
  std::vector<u8> e(140);
  // The entries stay below 20, so none of them is a hold or loop code. Entry 128 exists and is 8,
  // which tells a cursor that ran on from one that wrapped to the 13 planted before the script.
  for (u32 i = 0; i < e.size(); ++i) e[i] = static_cast<u8>(i % 20);
  byte_script(kScriptA, e);
  byte_script(kScriptB, {0, 0x7E});
  ps1_w8(kScriptA - 128, 13);
  kit_words(0x801320F0, {kScriptA});
  kit_words(0x80132100, {kScriptB});
  st1a::Stg_start_first_script_cursor(kOwner, kCursor, 0);
  st1a::Stg_start_second_script_cursor(kOwner, kCursor, 0);
  // The cursor starts at 0 and moves once a step, so 127 steps bring it to the largest s8 value.
  for (int f = 0; f < 127; ++f) st1a::Stg_step_model_row_script_pair_2A_40(kOwner, kCursor);
  EXPECT_EQ(ps1_r8(kCursor + 0x0E), 127);
  st1a::Stg_step_model_row_script_pair_2A_40(kOwner, kCursor);
  EXPECT_EQ(static_cast<i8>(ps1_r8(kCursor + 0x0E)), -128);
  EXPECT_EQ(offset(0x10), packed(13, 42, 64, 6));
}

TEST_F(ValueScripts, TrackRestartsCopyTheCurrentCellEvenWhenUnchanged) {
  struct Case {
    u32 stage;
    i32 (*restart)(Ps1Address);
    Ps1Address track;
    u32 shown, w, h, columns;
  };
  const Case cases[] = {
      {0x07, st07::Stg_restart_track_0F_10, 0x80108C10, 0x0F, 51, 55, 5},
      {0x07, st07::Stg_restart_track_10_11, 0x80108C28, 0x10, 42, 64, 6},
      {0x07, st07::Stg_restart_track_11_12, 0x80108C18, 0x11, 51, 55, 5},
      {0x07, st07::Stg_restart_track_12_13, 0x80108C30, 0x12, 42, 64, 6},
      {0x15, st15::Stg_restart_track_0F_10, 0x801084F4, 0x0F, 51, 55, 5},
      {0x15, st15::Stg_restart_track_10_11, 0x8010850C, 0x10, 42, 64, 6},
      {0x15, st15::Stg_restart_track_11_12, 0x801084FC, 0x11, 51, 55, 5},
      {0x15, st15::Stg_restart_track_12_13, 0x80108514, 0x12, 42, 64, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stage) + " section " + std::to_string(c.shown));
    lay_model();
    kit_words(kScriptA, {0x00050007, 0x0003000B});  // cell 7 for 5 frames, cell 11 for 3
    // A track is the address of its current entry followed by a frame counter. It points at the
    // second entry, two frames in, so a restart has to show cell 11 and not go back to cell 7.
    kit_words(c.track, {kScriptA + 4, 2});
    // The second round restarts on a cell that is already shown; the rows are spoiled again, so a
    // skipped copy would be seen.
    for (int twice = 0; twice < 2; ++twice) {
      spoil(c.shown);
      ps1_w16(c.track + 4, 2);
      c.restart(kOwner);
      EXPECT_EQ(ps1_r16(c.track + 4), 0);
      EXPECT_EQ(offset(c.shown), packed(11, c.w, c.h, c.columns));
    }
  }
}

// The player's cell records as one triangle each whose base copy follows it.
void face_cells() {
  // Word n of the base copy, 68 bytes after the triangle, holds 0x3000 + n, so a result tells
  // which base word it was built from.
  for (const Ps1Address d : {kFaceCellsA, kFaceCellsB}) {
    const Ps1Address tris = d == kFaceCellsA ? 0x80171000 : 0x80172000;
    kit_words(d, {0x0001, tris, 0});
    for (u32 w = 0; w < 68 / 4; ++w) ps1_w32(tris + 68 + 4 * w, 0x3000 + w);
  }
}

TEST_F(ValueScripts, PlayerCellPairsWriteBothCellsEveryCall) {
  struct Case {
    const char* what;
    void (*select_a)(u32);
    void (*select_b)(u32);  // null: one selector for both halves
    void (*step)();
    Ps1Address block, table_a, table_b;
    // Tells the two block layouts apart: values from 0 and scripts from 8, or scripts from 0 and
    // values from 8.
    bool values_first;
    // What selecting A leaves in its last value byte: the cursor selects write 0xFF, the sequence
    // pairs 0.
    u8 last_after_select;
    Ps1Address target;
  };
  const Ps1Address other = 0x80163000;
  // Static, because the lambdas below become plain function pointers and so cannot capture a
  // local.
  static Ps1Address target;  // the record the two pair steppers are given
  const Case cases[] = {
      {"13 cursor selects", st13::Stg_script_cursor1_select, st13::Stg_script_cursor2_select,
       st13::Stg_script_cursors_advance, 0x80118D38, 0x801186E0, 0x801186F0, false, 0xFF, kPlayerRecordAddr},
      {"19 cursor selects", st19::Stg_script_cursor1_select, st19::Stg_script_cursor2_select,
       st19::Stg_script_cursors_advance, 0x8011F4CC, 0x801196B0, 0x801197A8, false, 0xFF, kPlayerRecordAddr},
      {"1a sequence pair", st1a::Stg_sequence_pair_select_first, st1a::Stg_sequence_pair_select_second,
       st1a::Stg_sequence_pair_step, 0x80139724, 0x801314EC, 0x8013154C, false, 0, kPlayerRecordAddr},
      {"1a 9700", st1a::Stg_sequence_pair_select_first_9700, st1a::Stg_sequence_pair_select_second_9700,
       st1a::Stg_sequence_pair_step_player, 0x80139700, 0x8012F74C, 0x8012F794, true, 0, kPlayerRecordAddr},
      {"1a 9714", st1a::Stg_sequence_pair_select_first_9714, st1a::Stg_sequence_pair_select_second_9714,
       st1a::Stg_sequence_pair_step_player_b, 0x80139714, 0x8012FF0C, 0x8012FF50, true, 0, kPlayerRecordAddr},
      {"17 2B88", st17::Stg_sequence_pair_select_first_2B88, st17::Stg_sequence_pair_select_second_2B88,
       st17::Stg_sequence_pair_step_player, 0x80122B88, 0x801226AC, 0x801226D0, true, 0, kPlayerRecordAddr},
      {"17 pair, another record", st17::Stg_select_script_pair, nullptr,
       [] { st17::Stg_script_pair_advance_player(target); }, 0x80122B68, 0x801219B0, 0x801219BC, true, 0, other},
      {"19 pair, the player", st19::Stg_select_script_pair, nullptr,
       [] { st19::Stg_script_pair_advance_player(target); }, 0x8011F4B8, 0x80118FCC, 0x80119034, true, 0, kPlayerRecordAddr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    target = c.target;
    // Each half has three bytes, the value, the last value and the cursor, so B's begin 3 after
    // A's. sa is where the two script addresses begin.
    const u32 a = c.values_first ? 0 : 8, b = a + 3, sa = c.values_first ? 8 : 0;
    byte_script(kScriptA, {1, 2, 3, 0x7E});
    byte_script(kScriptB, {10, 11, 0x7F});
    byte_script(kScriptB + 0x10, {20, 21, 22, 0x7E});
    kit_words(c.table_a + 4, {kScriptA});
    kit_words(c.table_b + 4, {kScriptB});
    // The 0x55 fill shows which bytes a select leaves alone.
    kit_bytes(c.block, std::vector<u8>(16, 0x55).data(), 16);
    c.select_a(1);
    if (c.select_b) {
      EXPECT_EQ(ps1_r8(c.block + b + 2), 0x55) << "half B untouched by A's select";
      EXPECT_EQ(ps1_r8(c.block + a + 1), c.last_after_select);
      c.select_b(1);
    }
    EXPECT_EQ(ps1_r32(c.block + sa), kScriptA);
    EXPECT_EQ(ps1_r32(c.block + sa + 4), kScriptB);
    // A holds on 3 from the second step, while B alternates between 11 and 10 as 0x7F sends it
    // back to entry 0.
    const u8 want[][2] = {{2, 11}, {3, 10}, {3, 11}, {3, 10}};
    for (const auto& w : want) {
      // From the third step A's cell no longer changes, so a 3 there proves that the byte was
      // written again.
      ps1_w16(target + 0x168, 0xEEEE);  // written every call, not only on a change
      c.step();
      EXPECT_EQ(ps1_r8(target + 0x168), w[0]);
      EXPECT_EQ(ps1_r8(target + 0x169), w[1]);
      EXPECT_EQ(ps1_r8(c.block + a + 1), w[0]) << "the last value follows";
    }
    if (c.select_b) {
      // A new script for A alone: B's cursor and script stay; both step.
      kit_words(c.table_a + 8, {kScriptB + 0x10});
      c.select_a(2);
      EXPECT_EQ(ps1_r32(c.block + sa + 4), kScriptB);
      // A's new script gives its entry 1, which is 21. B, left on entry 0 by the fourth step,
      // moves on to 11.
      c.step();
      EXPECT_EQ(ps1_r8(target + 0x168), 21);
      EXPECT_EQ(ps1_r8(target + 0x169), 11);
    }
  }
  // The low byte is A's 3 and the high byte B's 10, the last row of the wanted cells. The case
  // after it wrote to the player's record and left this one alone.
  EXPECT_EQ(ps1_r16(other + 0x168), 0x0A03) << "the 17 pair wrote the record it was given";
}

TEST_F(ValueScripts, ThePlayersUpdateTurnsTheCellsIntoTheCellRecordsOffsets) {
  face_cells();
  byte_script(kScriptA, {0, 7, 0x7E});
  byte_script(kScriptB, {0, 13, 0x7E});
  kit_words(0x801186E0, {kScriptA});
  kit_words(0x801186F0, {kScriptB});
  st13::Stg_script_cursor1_select(0);
  st13::Stg_script_cursor2_select(0);
  // One step is enough: both scripts move from entry 0 to entry 1, and cells 7 and 13 land in the
  // player's two bytes.
  st13::Stg_script_cursors_advance();
  // What the player's frame update does with the two bytes.
  Actor_texture_select_cells(kPlayerRecordAddr, ps1_r8(kPlayerRecordAddr + 0x168), ps1_r8(kPlayerRecordAddr + 0x169));
  // Offset 0x14 is word 5, whose base is 0x3005. Cell 7 adds u 42 and v 51, which is 0x332A, and
  // makes 0x632F.
  EXPECT_EQ(ps1_r32(0x80171000 + 0x14), 0x3005u + (51u << 8 | 42u)) << "cell 7: column 1, row 1";
  EXPECT_EQ(ps1_r32(0x80172000 + 0x14), 0x3005u + (102u << 8 | 42u)) << "cell 13: column 1, row 2";
}

}  // namespace
