// The air battle's scene characters and flyers on stage 0x17: a jointed
// model of one bone for the cast kind (14 clips of 64 frames whose keyframe
// byte counts 0-39 and then stays, the last frame ending the clip) over a
// model set whose sections 0x0F-0x13 carry one triangle and one quad row, the
// face-script tables filled from a bank of scripts whose first value after a
// restart names the entry (entry n shows cell n mod 20), and the running
// scene's cue, sub-cue and frame count written by hand frame by frame.
#pragma once
#include <string>
#include <vector>

#include "game/stages/st17/air_battle.h"
#include "game/stages/st17/scene_cast.h"
#include "tests/game/kit/render_kit.h"
#include "tests/game/stage/enemies/foe_fixture.h"

namespace scene_cast {

inline constexpr u8 kCastKind = 0x30;
inline constexpr u32 kClips = 14, kClipFrames = 64, kKeyframes = 40;
inline constexpr Ps1Address kCastAnim = 0x801A0000;
inline constexpr Ps1Address kByteBank = 0x80150000, kHalfBank = 0x80151000, kDurationBank = 0x80152000;
inline constexpr u32 kBankEntries = 32, kScriptStride = 0x20;

// Section n's rows as laid; a shown section copied from the one above reads
// back as the cell's offset from that one's.
constexpr u16 base_uv(u32 section) { return static_cast<u16>(section << 8 | (section - 0x0E)); }

inline i32 cell_of_entry(u32 n) { return static_cast<i32>(n % 20); }

struct Atlas {
  u32 w, h, columns, shown_a, shown_b;
};
inline constexpr Atlas k2A40{42, 64, 6, 0x10, 0x12}, k3337{51, 55, 5, 0x10, 0x12}, kRows1012{51, 55, 5, 0x0F, 0x11};

class SceneCastTest : public FoeTest {
 protected:
  void SetUp() override {
    FoeTest::SetUp();
    stage(0x17);
    lay_model();
    lay_banks();
    scene(0, 0, 0);
  }

  // The cast model: clip c's frame f shows keyframe min(f, 39).
  void lay_model() {
    KitStage s;
    std::vector<KitSection> sections(0x14);
    for (u32 n = 0x0F; n <= 0x13; ++n) {
      const u16 b = base_uv(n);
      sections[n].tris = {KitTri{{b, b, b}, {0, 0, 0}}};
      sections[n].quads = {KitQuad{{b, b, b, b}, {0, 0, 0, 0}}};
    }
    mesh_ = kit_model_set_mesh(s, sections);
    std::vector<KitClip> clips(kClips);
    for (KitClip& c : clips) {
      for (u32 f = 0; f < kClipFrames; ++f)
        c.frames.push_back(KitFrame{c_u8(f < kKeyframes ? f : kKeyframes - 1), 1, 0,
                                    c_u8(f + 1 == kClipFrames ? 0xFF : 0)});
      c.poses.assign(kKeyframes, kit_pose({{0, 0, 0}}));
    }
    const KitAnimData d = kit_anim_data(clips, {KitBone{}}, {{0, 0, 0}}, kCastAnim, {mesh_, 0, 0});
    kit_model_table(kStageModelEntryTableAddr,
                    {{0x40, kCastKind, 0, d}, {0x20, kCastKind, 0, d}, {0x40, kCastKind, 1, d},
                     {0x20, kCastKind, 1, d}});
    kit_model_table(kAreaModelEntryTableAddr, {{0x40, kCastKind, 0, d}, {0x20, kCastKind, 0, d}});
  }

  // Script n of each bank: frame and halfword scripts show cell n mod 20
  // after a restart (entry 0 another cell) and then hold; duration scripts
  // show it at once and end.
  static void lay_banks() {
    for (u32 n = 0; n < kBankEntries; ++n) {
      const u8 c = c_u8(cell_of_entry(n));
      const Ps1Address b = kByteBank + kScriptStride * n, h = kHalfBank + kScriptStride * n;
      const Ps1Address d = kDurationBank + kScriptStride * n;
      const u8 bytes[] = {c_u8((c + 7) % 20), c, 0x7E};
      kit_bytes(b, bytes, 3);
      ps1_w16(h, c_u16((c + 7) % 20));
      ps1_w16(h + 2, c);
      ps1_w16(h + 4, 0x3FFF);
      const u8 pairs[] = {c, 0, 0x7E, 0};
      kit_bytes(d, pairs, 4);
    }
  }
  // A script table of `n` entries at `at`, entry k naming bank script k.
  static void table(Ps1Address at, u32 n, Ps1Address bank = kByteBank) {
    for (u32 k = 0; k < n; ++k) ps1_w32(at + 4 * k, bank + kScriptStride * k);
  }

  static void scene(u8 cue, u8 sub, u32 frame) {
    ps1_w8(kSceneWorkAddr + 0x08, cue);
    ps1_w8(kSceneWorkAddr + 0x09, sub);
    ps1_w32(kSceneWorkAddr + 0x10, frame);
  }
  static u32 scene_frame() { return ps1_r32(kSceneWorkAddr + 0x10); }

  // A cast record fresh from its pool (class 0x40 unless told).
  static Ps1Address cast(bool big = true, u8 kind = kCastKind) {
    const Ps1Address r = big ? Pool_take_class40_actor() : Pool_take_class20_actor();
    EXPECT_NE(r, 0u);
    ps1_w8(r, 1);
    ps1_w8(r + 2, kind);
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

  static u8 clip(Ps1Address r) { return ps1_r8(r + 0xAC); }
  static u8 keyframe(Ps1Address r) { return ps1_r8(r + 0xA4); }

  Ps1Address mesh_ = 0;
};

}  // namespace scene_cast
