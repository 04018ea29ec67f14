// The synthetic stage the foe tests play on: a loaded overlay with the kit's
// small area map, the player standing in it, the math tables, an empty sphere
// and sound queue, and the test's call log cleared.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "game/stage/enemies/enemies.h"
#include "tests/game/kit/actor_kit.h"
#include "tests/game/kit/anim_kit.h"
#include "tests/game/kit/stage_kit.h"

// Calls of the routines the foe tests put in the stage's tables, in order.
inline KitCallLog& foe_log() {
  static KitCallLog log;
  return log;
}
// The entries of foe_log() that begin with `prefix`, joined.
inline std::string foe_logged(const std::string& prefix) {
  KitCallLog picked;
  for (const std::string& c : foe_log().calls)
    if (c.rfind(prefix, 0) == 0) picked.add(c);
  return picked.joined();
}

class FoeTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    foe_log() = {};
    kit_math_tables();
    Pool_reset_actor_pools(1);  // the records' ids
    Nearobj_state_clear();
    kit_take_sounds();
    psyq_srand(1);  // the draws of a fresh run, whatever ran before
  }

 public:
  // Stage overlay `stage` loaded in area 0 over the kit's area map.
  static void stage(u32 stage) {
    kit_stage(stage, 0);
    kit_area_map(0);
  }
  // The player (id 0) standing at a point, facing `yaw`.
  static void player_at(i32 x, i32 y, i32 z, i32 yaw) {
    auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
    p.flags = 3;
    const i32 v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
      p.pos[a] = c_s16(v[a]);
      p.pos_fx[a] = c_sll(v[a], 16);
    }
    p.angle[1] = c_s16(yaw);
  }
  // A record's i16 position and its 16.16 copy.
  static void put(Ps1Address r, i32 x, i32 y, i32 z) {
    auto& o = ps1_rec<ObjectRecord>(r);
    const i32 v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
      o.pos[a] = c_s16(v[a]);
      o.pos_fx[a] = c_sll(v[a], 16);
    }
  }
  static std::vector<i32> pos(Ps1Address r) {
    const auto& o = ps1_rec<ObjectRecord>(r);
    return {o.pos[0], o.pos[1], o.pos[2]};
  }
  // The class-0x20 kind `kind` of the loaded overlay: its routine list (the
  // frame routine at entry 0) behind the scratchpad word.
  static void class20_kind(u32 kind, u32 frame_routine) {
    constexpr Ps1Address kTable = 0x801C0000, kList = 0x801C0100;
    ps1_w32(kScratchKindTable20, kTable);
    ps1_w32(kTable + 4 * kind, kList);
    ps1_w32(kList, frame_routine);
  }
  // The same for a class-0x40 kind.
  static void class40_kind(u32 kind, u32 frame_routine) {
    constexpr Ps1Address kTable = 0x801C0080, kList = 0x801C0180;
    ps1_w32(kScratchKindTable40, kTable);
    ps1_w32(kTable + 4 * kind, kList);
    ps1_w32(kList, frame_routine);
  }
  // The kind's parameter row 0 (and 1) behind the class-0x20 table; row n
  // drops n + 1 money crystals (class row 0).
  static Ps1Address kind_params(u32 kind, std::vector<std::vector<u8>> rows, Ps1Address class_word = kKindParamTable20) {
    constexpr Ps1Address kParamTable = 0x801C0200, kRows = 0x801C0300;
    ps1_w32(class_word, kParamTable);
    ps1_w32(kParamTable + 4 * kind, kRows);
    for (std::size_t n = 0; n < rows.size(); ++n) {
      ps1_w32(kRows + 16 * n, static_cast<u32>(n + 1));
      kit_bytes(kRows + 16 * n + 8, rows[n].data(), rows[n].size());
    }
    return kRows;
  }
  // The pickups dropped so far, as "drop row N x,y,z": N + 1 money crystals
  // (the row's count) sprayed from the point (they start 20 units above it
  // and stay there, as the object frames do not step effects); "" for none.
  static std::vector<Ps1Address> dropped() {
    std::vector<Ps1Address> found;
    for (u32 i = 0; i < kEffectSlots; ++i) {
      const Ps1Address e = (i < 32 ? kEffectBank0.first : kEffectBank1.first) + 72 * (i % 32);
      if ((ps1_r8(e) & 1) && ps1_r8(e + 2) == 0x87) found.push_back(e);
    }
    return found;
  }
  static u32 drop_count() { return static_cast<u32>(dropped().size()); }
  // The point the last pickup was sprayed from.
  static std::vector<i32> last_drop() {
    const std::vector<Ps1Address> found = dropped();
    if (found.empty()) return {};
    const auto& p = ps1_rec<EffectModelSlot>(found.back());
    return {p.pos[0], p.pos[1] + 20, p.pos[2]};
  }
  // The live effects but the dropped pickups (kit_live_effects' form).
  static std::vector<std::string> effects_but_drops() {
    std::vector<std::string> out;
    for (const std::string& e : kit_live_effects())
      if (e.rfind("135/", 0) != 0) out.push_back(e);
    return out;
  }
  // The last drop: the crystals sprayed from the last one's point.
  static std::string foe_drops() {
    const std::vector<i32> at = last_drop();
    if (at.empty()) return "";
    u32 n = 0;
    for (Ps1Address e : dropped()) {
      const auto& p = ps1_rec<EffectModelSlot>(e);
      if (p.pos[0] == at[0] && p.pos[1] + 20 == at[1] && p.pos[2] == at[2]) ++n;
    }
    return "drop row " + std::to_string(n - 1) + " " + std::to_string(at[0]) + "," + std::to_string(at[1]) + "," +
           std::to_string(at[2]);
  }
  // The attacker's sphere a player weapon would register, with its hit word.
  static constexpr Ps1Address kWeaponPoint = 0x801C0500, kWeaponHit = 0x801C0510;
  static void weapon_sphere(i32 x, i32 y, i32 z, i32 radius, u32 value, u32 cls = 2) {
    ps1_rec<GteVectorShort>(kWeaponPoint) = {c_s16(x), c_s16(y), c_s16(z), 0};
    func_800341BC(kWeaponPoint, radius, 0, cls << 13, 0, kWeaponHit, value, 0x800000, 0x80);
  }
  // Class `a` meets class `b` in the pair pass (both ways).
  static void classes_meet(u32 a, u32 b) {
    ps1_w8(kClassMatrixAddr + a, ps1_r8(kClassMatrixAddr + a) | (0x80 >> b));
    ps1_w8(kClassMatrixAddr + b, ps1_r8(kClassMatrixAddr + b) | (0x80 >> a));
  }
  // Runs `frames` object frames and notes every change of the record's mode,
  // state and step bytes as "frame:mode/state/step" (frames counted from 1).
  static std::string run(Ps1Address r, int frames, void (*before_pairs)() = nullptr) {
    std::string out;
    u32 last = 0xFFFFFFFF;
    for (int f = 1; f <= frames; ++f) {
      kit_object_frame(before_pairs);
      const u32 now = ps1_r8(r + 8) << 16 | ps1_r8(r + 9) << 8 | ps1_r8(r + 10);
      if (now != last) {
        if (!out.empty()) out += ' ';
        out += std::to_string(f) + ":" + std::to_string(now >> 16) + "/" + std::to_string((now >> 8) & 0xFF) + "/" +
               std::to_string(now & 0xFF);
        last = now;
      }
    }
    return out;
  }
  // A clip of the kind's model: its frames (hold 1 each, frame n showing
  // keyframe n) with their cue bytes; the last frame ends the clip (control
  // 255) or, looping, jumps back to frame 0.
  struct Clip {
    u8 frames = 30;
    std::vector<std::pair<u8, u8>> cues;  // frame, cue byte
    bool loop = false;
  };
  // The class-0x20 kind's model entry row as the stage data holds it: five
  // joints hung on the root, one flat pose for every keyframe, and `clips`.
  static void foe_model(u32 kind, const std::vector<Clip>& clips, u32 row = 0, u8 cls = 0x20) {
    Ps1Address at = kKitAnimData + 0x2000 * row;
    const Ps1Address pose = at, offsets = at + 0x80, model = at + 0x100;
    const auto flat = kit_pose({{0, 0, 0}});
    kit_bytes(pose, flat.data(), flat.size());
    for (u32 j = 0; j < 5; ++j) kit_bytes(model + 16 + 4 * j, std::array<u8, 4>{0, u8(j ? 0 : 5), 0, 0}.data(), 4);
    const Ps1Address clip_table = at + 0x200, anim = clip_table + 4 * clips.size();
    ps1_w32(anim, offsets);
    at = anim + 4 + 4 * clips.size();
    for (std::size_t c = 0; c < clips.size(); ++c) {
      ps1_w32(clip_table + 4 * c, at);
      for (u32 f = 0; f < clips[c].frames; ++f) {
        u8 cue = 0;
        for (auto [cf, cb] : clips[c].cues)
          if (cf == f) cue = cb;
        const u8 control = f + 1 == clips[c].frames ? (clips[c].loop ? 0x80 : 0xFF) : 0;
        kit_words(at + 8 * f, {f | 1u << 8 | u32{cue} << 16 | u32{control} << 24, 0});
      }
      at += 8 * clips[c].frames;
      ps1_w32(anim + 4 + 4 * c, at);
      for (u32 f = 0; f < clips[c].frames; ++f) ps1_w32(at + 4 * f, pose);
      at += 4 * clips[c].frames;
    }
    const u32 n = ps1_r32(kStageModelEntryTableAddr);
    ps1_w32(kStageModelEntryTableAddr, n + 1);
    ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * n) = {cls, u8(kind), 0, 0, model, anim, clip_table};
  }
  // A model entry row of a class-0x10 or 0x60 kind (only its model word is bound).
  static void object_model(u8 cls, u8 kind, Ps1Address model = 0x801C0800) {
    const u32 n = ps1_r32(kStageModelEntryTableAddr);
    ps1_w32(kStageModelEntryTableAddr, n + 1);
    ps1_rec<ModelEntryRow>(kStageModelEntryTableAddr + 4 + 16 * n) = {cls, kind, 0, 0, model, 0, 0};
  }
  // Foe sight row `row`: its probe travels `travel` frames, holds a spotted
  // player `hold` frames and works within the squared distance range << 20.
  static void sight_row(u32 row, u8 travel, u8 hold, u8 range) {
    kit_bytes(kSightParamTableAddr + 4 * row, std::array<u8, 4>{travel, hold, range, 0}.data(), 4);
  }
  // Cell (cx, cz) of the kit's area map made a wall 31 steps high.
  static void wall_cell(u32 cx, u32 cz) {
    KitMap(4, 4, kKitAreaCells, kStageTileArray, kKitAreaTileData).terrain(cx, cz, 31);
  }
  // Object frames until the record's state byte is `state` (at most `limit`); the frames run.
  static int frames_until_state(Ps1Address r, u8 state, int limit = 200) {
    for (int f = 1; f <= limit; ++f) {
      kit_object_frame();
      if (ps1_r8(r + 9) == state) return f;
    }
    return -1;
  }
};
