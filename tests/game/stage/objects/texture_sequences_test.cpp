// The five-animator texture set in each overlay that links it (the set's
// spawn, each form's u bytes over its frames) and stage 08's two-track
// animation, over model slots whose pair entries name their texture rows.
#include <string>
#include <vector>

#include "game/actors/actors.h"
#include "game/stage/objects/objects.h"
#include "game/stages/st02/st02.h"
#include "game/stages/st08/st08.h"
#include "game/stages/st17/st17.h"
#include "game/stages/st1e/st1e.h"
#include "tests/game/kit/game_kit.h"
#include "tests/game/kit/stage_kit.h"

namespace {

// Model slot m: list 0's pair entry e names texture row table rows_of(m, e),
// two rows of four corners {u 0x55, v 0x70 + corner}.
Ps1Address slot_of(u32 m) { return 0x80140000 + 0x2000 * m; }
Ps1Address rows_of(u32 m, u32 e) { return slot_of(m) + 0x400 + 0x20 * e; }
void lay_slot(u32 m) {
  const Ps1Address s = slot_of(m), list = s + 0x100;
  ps1_w32(s + 0x18, list & 0xFFFFFF);
  ps1_w32(list, 0);
  for (u32 e = 0; e < 8; ++e) {
    ps1_w32(list + 4 + 8 * e, rows_of(m, e) & 0xFFFFFF);
    for (u32 c = 0; c < 8; ++c) {
      ps1_w8(rows_of(m, e) + 2 * c, 0x55);
      ps1_w8(rows_of(m, e) + 2 * c + 1, static_cast<u8>(0x70 + c));
    }
  }
}
std::vector<u8> row(u32 m, u32 e, u32 n) {
  const u8* p = ps1_ptr<u8>(rows_of(m, e) + 8 * n);
  return {p, p + 8};
}
std::vector<u8> us(u32 m, u32 e) {
  const std::vector<u8> r = row(m, e, 0);
  return {r[0], r[2], r[4], r[6]};
}

struct SetOverlay {
  u32 stage;
  stg::TextureSet k;
  i32 (*update)(Ps1Address);
  std::vector<i32 (*)(Ps1Address)> forms;
};
const SetOverlay kSetOverlays[] = {
    {0x02,
     {0x80107E24, {0x80107E4C, 0x80107E68, 0x80107E74, 0x80107E88}, 0x80107EA0},
     st02::Stg_texture_update,
     {st02::Stg_texture_cycle_pair4, st02::Stg_texture_sequence_pair4, st02::Stg_texture_sequence_pair5,
      st02::Stg_texture_sequence_pair6, st02::Stg_texture_sequence_pair7}},
    {0x17,
     {0x8011C590, {0x8011C5B8, 0x8011C5D4, 0x8011C5E0, 0x8011C5F4}, 0x8011C60C},
     st17::Stg_texture_update,
     {st17::Stg_texture_cycle_pair4, st17::Stg_texture_sequence_pair4, st17::Stg_texture_sequence_pair5,
      st17::Stg_texture_sequence_pair6, st17::Stg_texture_sequence_pair7}},
    {0x1E,
     {0x80105BB8, {0x80105BE0, 0x80105BFC, 0x80105C08, 0x80105C1C}, 0x80105C34},
     st1e::Stg_texture_update,
     {st1e::Stg_texture_cycle_pair4, st1e::Stg_texture_sequence_pair4, st1e::Stg_texture_sequence_pair5,
      st1e::Stg_texture_sequence_pair6, st1e::Stg_texture_sequence_pair7}},
};

class TextureSequences : public GameTest {
 protected:
  // The overlay loaded; its ten keys 0x70000 + i, key i naming model slot i
  // (24-bit values), and its form table.
  void load(const SetOverlay& o) {
    SetUp();
    kit_stage(o.stage, 0);
    Pool_reset_actor_pools(1);
    for (u32 i = 0; i < 10; ++i) {
      ps1_w32(o.k.keys + 4 * i, 0x70000 + i);
      kit_words(kKeyTableAddr + 8 * i, {0x70000 + i, slot_of(i) & 0xFFFFFF});
      lay_slot(i);
    }
    for (u32 f = 0; f < 5; ++f) ps1_w32(o.k.forms + 4 * f, game_fn_addr(o.forms[f]));
  }
  static Ps1Address set_record(u8 enable) {
    const Ps1Address r = Pool_take_classC0_object();
    ps1_w8(r, 1);
    ps1_w8(r + 2, kKindTextureSet);
    ps1_w8(r + 6, enable);
    return r;
  }
  // An animator of form f on model slot m, as the set leaves it.
  static Ps1Address animator(u8 f, u32 m) {
    const Ps1Address r = Pool_take_classC0_object();
    auto& a = ps1_rec<TextureSetRecord>(r);
    a.flags = 1;
    a.kind = kKindTextureSet;
    a.form = f;
    a.animator = 1;
    a.model = slot_of(m) & 0xFFFFFF;
    return r;
  }
};

// Stage 02 binds the first five keys, the others the second five; each
// animator inherits the set's bit 5; a full pool leaves the last ones out.
TEST_F(TextureSequences, TheSetBecomesFiveAnimators) {
  for (const SetOverlay& o : kSetOverlays) {
    for (u8 kept : {u8{0}, u8{0x20}}) {
      SCOPED_TRACE(std::to_string(o.stage) + " enable bit " + std::to_string(kept));
      load(o);
      const Ps1Address set = set_record(3 | kept);
      for (u32 i = 0; i < 12; ++i) Pool_take_classC0_object();  // three records left
      o.update(set);
      EXPECT_EQ(ps1_r8(set), 0) << "freed at frame end";
      EXPECT_NE(ps1_r32(kPoolC0.pending) & pool_bit(0), 0u);
      const u32 first = o.stage == 2 ? 0 : 5;
      for (u32 i = 0; i < 3; ++i) {
        const auto& a = ps1_rec<TextureSetRecord>(kPoolC0.first + kPoolC0.size * (13 + i));
        EXPECT_EQ(a.flags, 1);
        EXPECT_EQ(a.kind, kKindTextureSet);
        EXPECT_EQ(a.form, i);
        EXPECT_EQ(a.animator, 1);
        EXPECT_EQ(a.model, slot_of(first + i) & 0xFFFFFF);
        EXPECT_EQ(a.enable, 3 | kept);
      }
      EXPECT_EQ(Pool_take_classC0_object(), 0u) << "forms 3 and 4 found no record";
    }
  }
}

// Each form's corners by frame: the cycle's four cells every 8 frames; the
// sequences' cells with their own durations and step counts (tables 2 and 3
// reading the cells of table 1); the atlas form's two rows, byte by byte.
TEST_F(TextureSequences, EachFormRewritesItsModelsRow) {
  for (const SetOverlay& o : kSetOverlays) {
    SCOPED_TRACE(o.stage);
    load(o);
    std::vector<u8> t1, t2(10, 1), t3(18, 1), t4;
    for (u8 s = 0; s < 14; ++s) t1.insert(t1.end(), {static_cast<u8>(s + 1), 1});
    t1[1] = 2;  // step 0 of table 1 lasts two frames
    for (u8 c : {0, 5, 24, 1, 2, 3, 4, 6, 7, 8, 9, 10}) t4.insert(t4.end(), {c, 1});
    kit_bytes(o.k.seq[0], t1.data(), t1.size());
    kit_bytes(o.k.seq[1], t2.data(), t2.size());
    kit_bytes(o.k.seq[2], t3.data(), t3.size());
    kit_bytes(o.k.seq[3], t4.data(), t4.size());
    Ps1Address r[5];
    for (u8 f = 0; f < 5; ++f) r[f] = animator(f, f);
    std::vector<std::vector<u8>> cycle, seq1, seq2, seq3;
    std::vector<std::vector<u8>> atlas0, atlas1;
    for (u32 frame = 1; frame <= 33; ++frame) {
      for (Ps1Address a : r) o.update(a);
      if (frame == 7 || frame == 8 || frame == 31 || frame == 32) cycle.push_back(us(0, 4));
      if (frame <= 3) seq1.push_back(us(1, 4));
      if (frame <= 6) seq2.push_back(us(2, 5));
      if (frame >= 8 && frame <= 10) seq3.push_back(us(3, 6));
      if (frame <= 2) {
        atlas0.push_back(row(4, 7, 0));
        atlas1.push_back(row(4, 7, 1));
      }
    }
    using V = std::vector<std::vector<u8>>;
    EXPECT_EQ(cycle, (V{{6, 1, 61, 63}, {70, 65, 125, 127}, {198, 193, 253, 255}, {6, 1, 61, 63}}));
    EXPECT_EQ(seq1, (V{{49, 94, 49, 94}, {97, 142, 97, 142}, {145, 190, 145, 190}}));
    // Table 2's five steps, cells 2 3 4 5 then 1 again.
    EXPECT_EQ(seq2, (V{{142, 142, 97, 97}, {190, 190, 145, 145}, {238, 238, 193, 193}, {30, 30, 241, 241},
                       {94, 94, 49, 49}, {142, 142, 97, 97}}));
    // Table 3's nine: step 8 (cell 9: 432 in a byte) then back to cell 1.
    EXPECT_EQ(seq3, (V{{176, 223, 176, 223}, {48, 95, 48, 95}, {96, 143, 96, 143}}));
    EXPECT_EQ(row(0, 4, 0)[1], 0x70) << "v bytes kept";
    EXPECT_EQ(row(0, 4, 1), row(0, 5, 1)) << "row 1 untouched";
    // Cell 5: column 5 (+200 on u); cell 24: row 4 (+160 on v, 0x67 wrapping to 0x07 alone).
    EXPECT_EQ(atlas0, (V{{0xEB, 0x54, 0xEE, 0x67, 0xCC, 0x54, 0xC9, 0x67}, {0x23, 0xF4, 0x26, 0x07, 0x04, 0xF4, 0x01, 0x07}}));
    EXPECT_EQ(atlas1, (V{{0xE8, 0x41, 0xEB, 0x54, 0xCF, 0x41, 0xCC, 0x54}, {0x20, 0xE1, 0x23, 0xF4, 0x07, 0xE1, 0x04, 0xF4}}));
  }
}

// QUIRK kept: the frame count is signed, the duration unsigned: a duration of
// 0 comes round after 256 frames, one of 128 or more holds its step for good.
TEST_F(TextureSequences, DurationsCompareASignedCount) {
  const SetOverlay& o = kSetOverlays[1];
  load(o);
  const std::vector<u8> t1 = {1, 1, 2, 0, 3, 128, 4, 1};
  kit_bytes(o.k.seq[0], t1.data(), t1.size());
  const Ps1Address r = animator(1, 1);
  std::vector<u8> cells;
  for (u32 frame = 1; frame <= 1 + 256 + 400; ++frame) {
    o.update(r);
    if (frame == 1 || frame == 256 || frame == 257 || frame == 657) cells.push_back(c_u8((us(1, 4)[0] - 1) / 48));
  }
  EXPECT_EQ(cells, (std::vector<u8>{2, 2, 3, 3}));
}

// MENDED: an animator whose key was not found frees itself on its first frame.
TEST_F(TextureSequences, AnAnimatorWithoutItsModelFreesItself) {
  for (const SetOverlay& o : kSetOverlays) {
    SCOPED_TRACE(o.stage);
    load(o);
    const Ps1Address r = animator(3, 0);
    ps1_w32(r + 0x1C, 0);
    const std::vector<u8> before(ps1_ptr<u8>(0x80000000), ps1_ptr<u8>(0x80000100));
    o.update(r);
    EXPECT_EQ(ps1_r8(r), 0);
    EXPECT_NE(ps1_r32(kPoolC0.pending), 0u);
    EXPECT_EQ(std::vector<u8>(ps1_ptr<u8>(0x80000000), ps1_ptr<u8>(0x80000100)), before);
  }
}

// --- stage 08's two tracks ---

constexpr Ps1Address kTracks = 0x80118484, kUBases = 0x801184F8, kVBases = 0x80118500;

class TwoTrack : public TextureSequences {};

// Entry 0's cell is never written at the start; a duration of 0 lasts 256
// frames; a track of entry 0 alone rewrites its cell each time it runs out.
TEST_F(TwoTrack, TracksRewriteTheirRowsWhenTheirEntriesRunOut) {
  kit_stage(0x08, 0);
  Pool_reset_actor_pools(1);
  kit_words(kKeyTableAddr, {kTwoTrackKey, slot_of(2) & 0xFFFFFF});
  lay_slot(2);
  const std::vector<u8> t0 = {1, 2, 2, 1, 6, 0, 0xFF, 0}, t1 = {3, 1, 0xFF, 9};
  kit_bytes(kTracks, t0.data(), t0.size());
  kit_bytes(kTracks + 58, t1.data(), t1.size());
  kit_bytes(kUBases, std::vector<u8>{0x10, 0x20, 0x30, 0x40, 0x80, 0x90, 0xA0, 0xB0}.data(), 8);
  kit_bytes(kVBases, std::vector<u8>{1, 2, 3, 4, 0xF0, 0xF1, 0xF2, 0xF3}.data(), 8);
  const Ps1Address r = Pool_take_classC0_object();
  ps1_w8(r, 1);
  st08::Stg_two_tile_anim_init(r);
  const auto& t = ps1_rec<TwoTrackRecord>(r);
  EXPECT_EQ(t.mode, 1);
  EXPECT_EQ(t.model, slot_of(2) & 0xFFFFFF);
  EXPECT_EQ((std::vector<u8>{t.entry[0], t.entry[1], t.left[0], t.left[1]}), (std::vector<u8>{0, 0, 2, 1}));
  const std::vector<u8> own = row(2, 5, 0);
  using V = std::vector<u8>;
  std::vector<V> rows0, rows1;
  for (u32 frame = 1; frame <= 259; ++frame) {
    st08::Stg_tile_anim_step(r);
    if (frame <= 3 || frame >= 258) {
      rows0.push_back(row(2, 5, 0));
      rows1.push_back(row(2, 5, 1));
    }
    ps1_w8(rows_of(2, 5) + 8, 0x55);  // track 1 writes its row again
  }
  // Cell 3: u + 192; cell 2: u + 128; cell 6: u + 384 and v + 48 in bytes; cell 1 again after 256 frames.
  const V c3 = {0x40, 0xF0, 0x50, 0xF1, 0x60, 0xF2, 0x70, 0xF3}, c2 = {0x90, 1, 0xA0, 2, 0xB0, 3, 0xC0, 4},
          c6 = {0x90, 49, 0xA0, 50, 0xB0, 51, 0xC0, 52}, c1 = {0x50, 1, 0x60, 2, 0x70, 3, 0x80, 4};
  EXPECT_EQ(rows0, (std::vector<V>{own, c2, c6, c6, c1}));
  EXPECT_EQ(rows1, (std::vector<V>{c3, c3, c3, c3, c3}));
}

// QUIRK kept: a track without its end code runs on through the stage data;
// its entry is a byte, so entry 255 is followed by entry 0.
TEST_F(TwoTrack, AnEntryPast255WrapsToEntry0) {
  kit_stage(0x08, 0);
  Pool_reset_actor_pools(1);
  kit_words(kKeyTableAddr, {kTwoTrackKey, slot_of(2) & 0xFFFFFF});
  lay_slot(2);
  kit_bytes(kTracks, std::vector<u8>{1, 1}.data(), 2);
  kit_bytes(kTracks + 58, std::vector<u8>{3, 9}.data(), 2);
  kit_bytes(kUBases, std::vector<u8>{0, 0, 0, 0}.data(), 4);
  kit_bytes(kVBases, std::vector<u8>{0, 0, 0, 0}.data(), 4);
  const Ps1Address r = Pool_take_classC0_object();
  st08::Stg_two_tile_anim_init(r);
  ps1_w8(r + 0x14, 255);
  st08::Stg_tile_anim_step(r);
  EXPECT_EQ(ps1_r8(r + 0x14), 0);
  EXPECT_EQ(row(2, 5, 0), (std::vector<u8>{64, 0, 64, 0, 64, 0, 64, 0}));
}

TEST_F(TwoTrack, WithoutItsModelTheRecordFreesItself) {
  kit_stage(0x08, 0);
  Pool_reset_actor_pools(1);
  kit_words(kKeyTableAddr, {0x30200, slot_of(2) & 0xFFFFFF});
  const Ps1Address r = Pool_take_classC0_object();
  ps1_w8(r, 1);
  st08::Stg_two_tile_anim_init(r);
  EXPECT_EQ(ps1_r8(r), 0);
  EXPECT_EQ(ps1_r8(r + 8), 0);
  EXPECT_NE(ps1_r32(kPoolC0.pending), 0u);
}

}  // namespace
