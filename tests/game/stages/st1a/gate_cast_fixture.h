// The main gate's scene characters and cast on stage 0x1A: a jointed model of
// one bone for the cast kinds (34 clips of 64 frames, frame n showing
// keyframe n, the last frame ending the clip) over a model
// set whose sections 0x04-0x13 carry one triangle and one quad row, a bank of
// byte scripts whose value after a restart names the entry (entry n shows
// cell n mod 12), and the running scene's sub-cue and frame written by hand.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "game/stages/st1a/st1a.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace gate_cast {

inline constexpr u32 kClips = 34, kClipFrames = 64;
inline constexpr Ps1Address kCastAnim = 0x801A0000;
inline constexpr Ps1Address kByteBank = 0x80150000, kDurationBank = 0x80154000;
inline constexpr u32 kBankEntries = 512, kScriptStride = 0x10;

// Section n's rows as laid; a shown section copied from the one above reads
// back as the cell's offset from that one's.
constexpr u16 base_uv(u32 section) { return static_cast<u16>(section << 8 | section); }
inline i32 cell_of_entry(u32 n) { return static_cast<i32>(n % 12); }

struct Atlas {
  u32 w, h, columns;
};
inline constexpr Atlas k62x58{62, 58, 4}, k45x60{45, 60, 5}, k42x51{42, 51, 6}, k51x55{51, 55, 5}, k42x64{42, 64, 6};

// Where a character keeps its face scripts, start frame and shadow flag,
// and the sections its faces show.
struct Faces {
  u32 script_a, script_b, start, shadow;
  u32 shown_a, shown_b;
};

class GateCastTest : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(0x1A);
    lay_banks();
    scene(0, 0);
  }

  // The cast model of `kinds` (class 0x20 and 0x40 rows): clip c's frame f
  // shows keyframe f.
  void lay_model(const std::vector<u8>& kinds) {
    KitStage s;
    std::vector<KitSection> sections(0x14);
    for (u32 n = 0x04; n <= 0x13; ++n) {
      const u16 b = base_uv(n);
      sections[n].tris = {KitTri{{b, b, b}, {0, 0, 0}}};
      sections[n].quads = {KitQuad{{b, b, b, b}, {0, 0, 0, 0}}};
    }
    mesh_ = kit_model_set_mesh(s, sections);
    std::vector<KitClip> clips(kClips);
    for (KitClip& c : clips) {
      for (u32 f = 0; f < kClipFrames; ++f)
        c.frames.push_back(KitFrame{c_u8(f), 1, 0, c_u8(f + 1 == kClipFrames ? 0xFF : 0)});
      c.poses.assign(kClipFrames, kit_pose({{0, 0, 0}}));
    }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}}, kCastAnim, {mesh_, 0, 0});
    std::vector<KitModelRow> rows;
    for (const u8 k : kinds)
      for (const u8 cls : {u8{0x20}, u8{0x40}})
        for (const u8 v : {u8{0}, u8{1}}) rows.push_back({cls, k, v, d});
    kit_model_table(kStageModelEntryTableAddr, rows);
    kit_model_table(kAreaModelEntryTableAddr, rows);
  }

  // Script n of the byte bank shows cell n mod 12 after a restart (entry 0
  // another cell) and then holds; duration script n shows it at once for
  // two frames, then cell (n + 1) mod 12 and ends.
  static void lay_banks() {
    for (u32 n = 0; n < kBankEntries; ++n) {
      const u8 c = c_u8(cell_of_entry(n));
      const u8 bytes[] = {c_u8((c + 7) % 12), c, 0x7E};
      kit_bytes(kByteBank + kScriptStride * n, bytes, 3);
      const u8 pairs[] = {c, 2, c_u8((c + 1) % 12), 0, 0x7E, 0};
      kit_bytes(kDurationBank + kScriptStride * n, pairs, 6);
    }
  }
  // A script table of `n` entries at `at`, entry k naming bank script k.
  static void table(Ps1Address at, u32 n, Ps1Address bank = kByteBank) {
    for (u32 k = 0; k < n; ++k) ps1_w32(at + 4 * k, bank + kScriptStride * k);
  }
  // The bank entry a script word names (-1: none of the bank's).
  static i32 entry_of(u32 word, Ps1Address bank = kByteBank) {
    if (word < bank || word >= bank + kScriptStride * kBankEntries) return -1;
    return static_cast<i32>((word - bank) / kScriptStride);
  }

  static void scene(u8 sub, u32 frame) {
    ps1_w8(kSceneWorkAddr + 0x09, sub);
    ps1_w32(kSceneWorkAddr + 0x10, frame);
  }

  // A cast record fresh from its pool (class 0x20 unless told).
  static Ps1Address cast(u8 kind, bool big = false, u8 subtype = 0) {
    const Ps1Address r = big ? Pool_take_class40_actor() : Pool_take_class20_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 1);
    ps1_w8(r + 2, kind);
    ps1_w8(r + 3, subtype);
    return r;
  }

  Ps1Address section(u32 n) const { return mesh_ + kModelSetSectionsAt + 20 * n; }
  u32 tri_word(u32 n) const { return ps1_r32(ps1_r32(section(n) + 4)); }
  // The cell a shown section shows, -1 while nothing was copied into it.
  i32 cell(u32 shown, const Atlas& a) const {
    const u32 word = tri_word(shown);
    if (word == base_uv(shown) * 0x10001u) return -1;
    const u32 d = word - base_uv(shown + 1) * 0x10001u;
    const u32 u = d & 0xFF, v = (d >> 8) & 0xFF;
    EXPECT_EQ(u % a.w, 0u) << "section " << shown;
    EXPECT_EQ(v % a.h, 0u) << "section " << shown;
    return static_cast<i32>(v / a.h * a.columns + u / a.w);
  }
  // Marks a shown section so that a later copy shows.
  void spoil(u32 shown) const { ps1_w32(ps1_r32(section(shown) + 4), 0xDEADBEEF); }
  bool spoiled(u32 shown) const { return tri_word(shown) == 0xDEADBEEF; }

  // What a frame changed on the record: mode, state, clip, start frame, the
  // face restarts (a face copied again, named by its script's bank entry),
  // yaw, x, z, shadow flag and joint parts, in that order. Call `watch_spoil`
  // before the frame.
  void watch_spoil(const Faces& f) const {
    if (f.shown_a) spoil(f.shown_a);
    if (f.shown_b) spoil(f.shown_b);
  }
  std::string watch(Ps1Address r, const Faces& f) {
    std::vector<std::string> out;
    const auto field = [&](const char* name, i32 now, u32 key) {
      auto it = seen_.find(key);
      if (it == seen_.end() || it->second != now) out.push_back(std::string(name) + " " + std::to_string(now));
      seen_[key] = now;
    };
    field("mode", ps1_r8(r + 8), 8);
    field("state", ps1_r8(r + 9), 9);
    field("clip", ps1_r8(r + 0xAC), 0xAC);
    if (f.start) field("from", ps1_load<i16>(r + f.start), f.start);
    if (f.shown_a && !spoiled(f.shown_a)) out.push_back("A " + std::to_string(entry_of(ps1_r32(r + f.script_a))));
    if (f.shown_b && !spoiled(f.shown_b)) out.push_back("B " + std::to_string(entry_of(ps1_r32(r + f.script_b))));
    field("yaw", ps1_load<i16>(r + 0x56), 0x56);
    if (watch_position) {
      field("x", ps1_load<i16>(r + 0x14), 0x14);
      field("z", ps1_load<i16>(r + 0x18), 0x18);
    }
    if (f.shadow) field("shadow", ps1_r8(r + f.shadow), f.shadow);
    for (u32 j = 0; j < 8; ++j) {
      const std::string name = "joint " + std::to_string(j);
      field(name.c_str(), ps1_r8(r + 0xF8 + 4 * j), 0x1000 + j);
    }
    std::string joined;
    for (const std::string& s : out) joined += (joined.empty() ? "" : ", ") + s;
    return joined;
  }
  void watch_reset() { seen_.clear(); }
  // Positions in the watch (off for walking characters, checked at the end).
  bool watch_position = true;

  static u8 clip(Ps1Address r) { return ps1_r8(r + 0xAC); }
  static u8 keyframe(Ps1Address r) { return ps1_r8(r + 0xA4); }

  Ps1Address mesh_ = 0;
  std::map<u32, i32> seen_;
};

}  // namespace gate_cast
