// Stage overlay 0x1C: the museum's receptionist, who introduces the museum
// and takes one held relic a talk; its galleries, peopled by how rich the
// donated collection is; and the donated relics on display.
#include "game/stages/st1c/museum.h"

#include "game/actors/actors.h"
#include "game/render/render.h"
#include "game/stage/framework/framework.h"

namespace st1c {
namespace {

// Runs the museum from the donation flags: they choose the spawn lists of both galleries and the
// relics that get a display record. A talk with the receptionist advances through a state byte on
// her record and, within a state, a sub-step byte: camera in, message, camera back, control
// returned. A donation moves one relic from its held flag to its donated flag, which the gallery
// set-ups read when they run with a clear latch. The set-ups and steps return 0 and wait by being
// called again, so progress lives in the records and flags.
constexpr u32 kSub = 0x0A, kCounter = 0x0C;
constexpr u8 kNoInput = 0x40;

bool flag(u32 n) { return Sce_flag_test(n) != 0; }
PlayerRecord& player() { return ps1_rec<PlayerRecord>(kPlayerRecordAddr); }
bool selected(Ps1Address r) { return ps1_r32(kPlayerRecordAddr + 0x184) == r; }
bool served() { return ps1_r8(kPlayerMessageRequestAddr) == 0; }
bool camera_moving() { return func_8003A13C() != 0; }
void show_player() { player().flags |= 2; }
void hide_player() { player().flags = static_cast<u8>(player().flags & ~2); }
void clip(Ps1Address r, i32 c) { func_800322A8(r, c, 0); }
void advance(Ps1Address r) { func_80032488(r); }
u8 sub(Ps1Address r) { return ps1_r8(r + kSub); }
void set_sub(Ps1Address r, i32 s) { ps1_w8(r + kSub, c_u8(s)); }

// The held camera move to the receptionist, raised by 146.
void camera_to(Ps1Address r) {
  ps1_w32(kLocalCameraPoint, static_cast<u32>(static_cast<i16>(ps1_r16(r + 0x14))));
  ps1_w32(kLocalCameraPoint + 4, static_cast<u32>(c_sub(static_cast<i16>(ps1_r16(r + 0x16)), 146)));
  ps1_w32(kLocalCameraPoint + 8, static_cast<u32>(static_cast<i16>(ps1_r16(r + 0x18))));
  Camera_move_start_scene_hold(kLocalCameraPoint, 212, 0, 0);
  hide_player();
}

// The talk's end: input back, standing clip, the introduction marked given.
void give_player_back(Ps1Address r) {
  // Both talks end here. The bit was set when the talk began, and nothing else in the talk steps
  // clears it. Marking the introduction again after a later donation changes nothing.
  player().control_flags = static_cast<u8>(player().control_flags & ~kNoInput);
  clip(r, 0);
  func_8001DA8C(kFlagIntroGiven);
  ps1_w8(r + kRecState, 0);
  set_sub(r, 0);
}

}  // namespace

// Adds the value byte of each donated relic and cuts the sum at 10, 25 and 46: 9 gives band 0, 10
// gives 1, 45 gives 2 and 46 gives 3. The band indexes tables of four 8-byte entries, so it must
// stay within 0 to 3.
i32 St1c_scene_flag_score_band() {
  i32 sum = 0;
  for (u32 i = 0; i < kRelicCount; ++i)
    if (flag(kFlagDonated + i)) sum = c_add(sum, ps1_r8(kRelicValues + i));
  if (sum > 45) return 3;
  if (sum >= 25) return 2;
  if (sum >= 10) return 1;
  return 0;
}

// The lowest index wins when several relics are held, which limits a talk to one relic. 255 means
// none and must be tested before the result is used as an offset.
i32 St1c_first_set_flag_index_54B() {
  for (u32 i = 0; i < kRelicCount; ++i)
    if (flag(kFlagHeld + i)) return static_cast<i32>(i);
  return 255;
}

i32 Museum_setup_entry_gallery(Ps1Address w) {
  // Byte 4 of the area work is the latch: the people are spawned once, and later calls fall
  // through until it is cleared.
  if (ps1_r8(w + 4) != 0) return 0;
  Scene_spawn_list(c_add(kEntryGalleryLists, c_mul(8, St1c_scene_flag_score_band())));
  if (stg::sub_area() < 8) Scene_release_spawned_actor(0);
  ps1_w8(w + 4, 1);
  return 0;
}

i32 Museum_setup_upper_gallery(Ps1Address w) {
  if (ps1_r8(w + 4) != 0) return 0;
  Scene_spawn_list(c_add(kUpperGalleryLists, c_mul(8, St1c_scene_flag_score_band())));
  for (u32 i = 0; i < kRelicCount; ++i) {
    if (!flag(kFlagDonated + i)) continue;
    const Ps1Address r = Pool_take_classE0_object();
    // With the pool empty this relic goes without a display, and the rest of the set-up still
    // runs.
    if (r == 0) continue;
    ps1_w8(r + 0x0C, c_u8(static_cast<i32>(i)));
    ps1_w8(r, c_u8(ps1_r8(r) | 1));
    ps1_w8(r + 2, kRelicDisplayKind);
  }
  ps1_w8(w + 4, 255);
  return 0;
}

// The call made in mode 0 does the one-time set-up from the relic's index; the matrix and the
// message test then run on every call.
i32 Museum_step_relic_display(Ps1Address r) {
  const u32 i = ps1_r8(r + 0x0C);
  const Ps1Address row = kRelicDisplayRows + 8 * i;
  if (ps1_r8(r + kRecMode) == 0) {
    ps1_w8(r, c_u8(ps1_r8(r) | 6));
    ps1_w8(r + kRecSubtype, ps1_r8(kRelicSubtypes + i));
    func_8002F9C4(r, r + kRecSubtype);
    ps1_w32(r + 0x40, i == 5 ? 0x2808080u : 0x808080u);
    for (u32 a = 0; a < 3; ++a) ps1_w16(r + 0x38 + 2 * a, ps1_r16(row + 2 * a));
    ps1_w32(r + 0x10, kRelicDisplayTable);
    ps1_w8(r + kRecMode, 1);
  }
  // The rotation part only: the translation words stay as they are.
  GteMatrix& m = ps1_rec<GteMatrix>(r + 0x18);
  const GteVectorShort angles{0, static_cast<i16>(ps1_r16(row + 6)), 0, 0};
  RotMatrixYXZ(&angles, &m);
  // 512 is one eighth where 4096 is 1.0. The rotation is rebuilt just before, so the scale does
  // not compound from call to call.
  const GteVectorLong scale{512, 512, 512, 0};
  ScaleMatrix(&m, &scale);
  // Messages run from 60 for relic 0 to 67 for relic 7.
  if (selected(r)) func_80063BC8(r + 0x38, 0, 0, c_add(60, static_cast<i32>(i)));
  return 0;
}

i32 Museum_init_receptionist(Ps1Address r) {
  ps1_w8(r, c_u8(ps1_r8(r) | 2));
  func_8002F9C4(r, 0);
  for (u32 off = 0x44; off < 0x4C; off += 4) ps1_w32(r + off, 0);
  for (u32 off = 0x54; off < 0x5A; off += 2) ps1_w16(r + off, 0);
  for (u32 a = 0; a < 3; ++a) ps1_w16(r + 0x158 + 2 * a, 512);
  ps1_w16(r + 0x15E, 0x4210);
  for (u32 a = 0; a < 3; ++a)
    ps1_w32(r + 0x1C + 4 * a, static_cast<u32>(c_sll(static_cast<i16>(ps1_r16(r + 0x14 + 2 * a)), 16)));
  clip(r, 0);
  ps1_w32(r + 0x78, 0);
  ps1_w32(r + 0x10, kReceptionistTable);
  ps1_w8(r + kRecMode, 1);
  return 0;
}

i32 Museum_step_receptionist_run(Ps1Address r) {
  game_table_fn<i32(Ps1Address)>(kReceptionistStates, ps1_r8(r + kRecState), "receptionist state table", 1)(r);
  return 0;
}

i32 Museum_wait_receptionist_talk(Ps1Address r) {
  if (selected(r)) {
    player().control_flags |= kNoInput;
    // State 1 gives the introduction and state 2 takes a relic, so the first talk never takes one.
    ps1_w8(r + kRecState, flag(kFlagIntroGiven) ? 2 : 1);
  }
  func_80051B68(r, 1, -1, 0);
  return 0;
}

i32 Museum_step_receptionist_intro(Ps1Address r) {
  switch (sub(r)) {
    case 0:
      camera_to(r);
      set_sub(r, 1);
      break;
    case 1:
      if (camera_moving()) break;
      func_80063BC8(r + 0x14, 1, 0, 1);
      clip(r, 8);
      set_sub(r, 2);
      // Returning here skips the clip advance on the call that starts a new clip; the waiting
      // paths break out and do advance.
      return 0;
    case 2:
      if (!served()) break;
      Camera_move_end_scene_restore();
      show_player();
      set_sub(r, 3);
      break;
    case 3:
      if (camera_moving()) break;
      give_player_back(r);
      return 0;
    default:
      break;
  }
  advance(r);
  return 0;
}

i32 Museum_step_relic_donation(Ps1Address r) {
  // Looked up afresh on each call. It stays steady through the talk because the held flag is
  // cleared only in sub-step 4, after its last use.
  const i32 held = St1c_first_set_flag_index_54B();
  auto counter = [&] { return ps1_r8(r + kCounter); };
  switch (sub(r)) {
    case 0:
      camera_to(r);
      set_sub(r, 1);
      break;
    case 1:
      if (camera_moving()) break;
      if (held != 255) {
        clip(r, 11);
        ps1_w8(r + kCounter, 30);
        set_sub(r, 2);
        return 0;
      }
      // With nothing held the pauses are skipped: a count of 1 reaches zero on the next call,
      // which shows message 2.
      ps1_w8(r + kCounter, 1);
      set_sub(r, 3);
      break;
    case 2: {
      const u8 was = counter();
      ps1_w8(r + kCounter, c_u8(was - 1));
      // Tests the count before the decrement, so 30 ends on the 30th call; sub-step 3 then spends
      // another 15 before the message.
      if (was != 1) break;
      ps1_w8(r + kCounter, 15);
      clip(r, 12);
      set_sub(r, 3);
      return 0;
    }
    case 3:
      ps1_w8(r + kCounter, c_u8(counter() - 1));
      if (counter() != 0) break;
      clip(r, 8);
      // Relic 0 asks with message 3, relic 7 with message 10.
      func_80063BC8(r + 0x14, 1, 0, held != 255 ? c_add(3, held) : 2);
      set_sub(r, 4);
      return 0;
    case 4:
      if (!served()) break;
      Camera_move_end_scene_restore();
      // The offer is taken by the first answer only.
      if (held != 255 && (ps1_r32(kTextStatusWord) & TextStatus::kAnswer) == 0) {
        func_8001DA8C(kFlagDonated + static_cast<u32>(held));
        Sce_flag_clear(kFlagHeld + static_cast<u32>(held));
        Scene_add_fade_step(25);
      }
      show_player();
      set_sub(r, 5);
      break;
    case 5:
      if (camera_moving()) break;
      give_player_back(r);
      return 0;
    default:
      break;
  }
  advance(r);
  return 0;
}

i32 St1c_defer_record_3C0_free_343C(Ps1Address r) {
  func_80031824(r);
  return 0;
}

}  // namespace st1c

PC_R4_OVL(st1c, St1c_scene_flag_score_band, PLACEHOLDER)
PC_R4_OVL(st1c, St1c_first_set_flag_index_54B, PLACEHOLDER)
PC_R4_OVL(st1c, Museum_setup_entry_gallery, PLACEHOLDER)
PC_R4_OVL(st1c, Museum_setup_upper_gallery, PLACEHOLDER)
PC_R4_OVL(st1c, Museum_step_relic_display, PLACEHOLDER)
PC_R4_OVL(st1c, Museum_init_receptionist, PLACEHOLDER)
PC_R4_OVL(st1c, Museum_step_receptionist_run, PLACEHOLDER)
PC_R4_OVL(st1c, Museum_wait_receptionist_talk, PLACEHOLDER)
PC_R4_OVL(st1c, Museum_step_receptionist_intro, PLACEHOLDER)
PC_R4_OVL(st1c, Museum_step_relic_donation, PLACEHOLDER)
PC_R4_OVL(st1c, St1c_defer_record_3C0_free_343C, PLACEHOLDER)
