// Stage overlay 0x1A: the main gate's doors and the control records that
// watch the player. A door (class 0xE0, kind 0x36) is closed while its two
// map tiles carry their closed part lists and open once they carry the open
// ones; its picture narrows to nothing over 32 frames as it opens and turns
// dim while it stands between the camera and the player. The key shutters
// and the south shutter open on a touch of their map trigger when their story
// flag is set (the south shutter also when the terminal was used), the
// automatic door opens on a touch and closes behind the player, the finale
// doors open on their scene's cue. The class-0xC0 records: the south
// terminal, the entrance trigger and four message boxes over map-cell
// rectangles.
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/render/render.h"
#include "game/stage/objects/tile_props.h"
#include "game/stages/st1a/st1a.h"

namespace st1a {
namespace {

constexpr Ps1Address kDoorModes = 0x801335A8;  // entry 10 + mode
constexpr u32 kDoorModeEntry = 10;
// The tile points of door subtype s: s x 8 from each column.
constexpr Ps1Address kDoorPointsA = 0x8013361C, kDoorPointsB = 0x80133644;
constexpr u32 kOpenLists[2] = {0x10060200, 0x10060300};
constexpr u32 kSouthOpenLists[2] = {0x10060100, 0x10060102};
constexpr u32 kAutoClosedLists[2] = {0x63200, 0x63300};

constexpr u8 kDoorKind = 0x36, kSouthModelKind = 47;
constexpr u8 kKeyShutters = 3, kAutoDoor = 3, kSouthShutter = 4, kSecondHalf = 5, kFinaleMirrored = 7;
constexpr u32 kMirror = 0x0D, kCounter = 0x0E, kSeeThrough = 0x0F, kLink = 0x44, kColour = 0x40;
constexpr u8 kClosed = 32;
constexpr u32 kDoorColour = 0x808080;
constexpr i32 kSoundOpening = 261, kSoundOpened = 389, kSoundClosing = 262, kSoundClosed = 390;
constexpr u32 kAutoDoorBit = 3, kSouthShutterBit = 4;
constexpr i32 kAutoDoorZ = 1280, kAutoDoorReach = 512;
constexpr u32 kFlagSouthOpen = 0x56, kFlagKeyShutter0 = 0x5A;
constexpr i32 kKeyMessages[kKeyShutters] = {11, 15, 17};
constexpr i32 kSouthMessage = 19;
constexpr u8 kFinaleSubCue = 0x21;

// Control records: mode +0x08, state +0x09, effect step +0x0A, frame count +0x1C.
constexpr u32 kFrameCount = 0x1C;
constexpr i32 kTerminalMessage = 1, kTerminalDoneMessage = 29, kBoxMessage1B = 27;
constexpr i32 kSoundTerminal = 520, kSoundTerminalDone = 521;
constexpr u16 kEventTerminal = 0x40, kEventEntrance = 0x01;
constexpr u32 kFlagEntranceSeen = 0x35, kFlagOpening = 0x604, kFlagMessage1B = 0x6D;
constexpr i32 kShakeAmount = 4, kShakeNear = 512, kShakeFar = 1024, kShakeFrames = 89;
constexpr Ps1Address kEntranceRect = 0x801006E4, kMessage1BRect = 0x801006E8;

u8 b(Ps1Address r, u32 off) { return ps1_r8(r + off); }
void set_b(Ps1Address r, u32 off, i32 v) { ps1_w8(r + off, c_u8(v)); }
u8 state(Ps1Address r) { return b(r, kRecState); }
void set_state(Ps1Address r, i32 s) { set_b(r, kRecState, s); }
void set_mode(Ps1Address r, i32 m) { set_b(r, kRecMode, m); }
bool flag(u32 n) { return Sce_flag_test(n) != 0; }

bool window_open(u32 n) { return (ps1_r32(kTextStatusWord) & TextStatus::open_bit(n)) != 0; }
void control_held(bool on) {
  auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  p.control_flags = c_u8(on ? p.control_flags | PlayerControl::kNoInput : p.control_flags & ~PlayerControl::kNoInput);
}
bool trigger_bit(u32 n) { return (ps1_r32(kTriggerBitWordAddr) & (1u << n)) != 0; }
void clear_trigger_bit(u32 n) { ps1_w32(kTriggerBitWordAddr, ps1_r32(kTriggerBitWordAddr) & ~(1u << n)); }
bool event_bit(u16 bit) { return (ps1_r16(kStageEventFlagsAddr) & bit) != 0; }
void set_event_bit(u16 bit) { ps1_w16(kStageEventFlagsAddr, ps1_r16(kStageEventFlagsAddr) | bit); }
void clear_event_bit(u16 bit) { ps1_w16(kStageEventFlagsAddr, ps1_r16(kStageEventFlagsAddr) & ~bit); }

// The door's two tiles, found under its points, get the part lists given.
void swap_tiles(u32 subtype, const u32 (&lists)[2]) {
  Stage_idx_swap_node(Map_cell_tile(kDoorPointsA + 8 * subtype), lists[0]);
  Stage_idx_swap_node(Map_cell_tile(kDoorPointsB + 8 * subtype), lists[1]);
}
void set_drawn(Ps1Address r, bool on) { set_b(r, 0, on ? b(r, 0) | 2u : b(r, 0) & ~2u); }

// Shared fields of every set-up: shown, stepped, bound by subtype, plain colour.
void bind_door(Ps1Address r) {
  set_b(r, 0, b(r, 0) | 6u);
  func_8002F9C4(r, r + kRecSubtype);
  ps1_w32(r + kColour, kDoorColour);
}

// The opening every shutter shares, one frame of it; true on the frame it ends.
bool opening_frame(Ps1Address r) {
  if (b(r, kCounter) == kClosed) Sound_queue_command(kSoundOpening, 0, 0);
  set_b(r, kCounter, b(r, kCounter) - 1);
  if (b(r, kCounter) != 0) return false;
  Sound_queue_command(kSoundOpened, 0, 0);
  return true;
}

i32 key_shutter(Ps1Address r, u32 n) {
  switch (state(r)) {
    case 0:
      if (trigger_bit(n)) set_state(r, 1);
      break;
    case 1:
      // The touch is kept until its message can open.
      if (window_open(0)) break;
      func_80053A08(0, kKeyMessages[n]);
      clear_trigger_bit(n);
      control_held(true);
      set_state(r, 2);
      break;
    case 2:
      if (window_open(0)) break;
      if (flag(kFlagKeyShutter0 + n)) {
        set_state(r, 3);
      } else {
        control_held(false);
        set_state(r, 0);
      }
      break;
    case 3:
      if (!opening_frame(r)) break;
      swap_tiles(n, kOpenLists);
      control_held(false);
      set_mode(r, 2);
      break;
    default:
      break;
  }
  return 0;
}

// The last step of a message that holds the player: once window 0 has
// closed he is let go and the record ends.
void end_when_closed(Ps1Address c) {
  if (window_open(0)) return;
  control_held(false);
  set_mode(c, 1);
}

// The player is inside a control record's rectangle of map cells (s8 x and
// z cell origins, u8 width and depth): the cell offsets compared unsigned
// 16-bit, so a cell before the origin is outside.
bool player_in(Ps1Address rect) {
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  const u16 dx = c_u16(c_sub(c_sra(p.pos[0], 9), c_s8(ps1_r8(rect))));
  const u16 dz = c_u16(c_sub(c_sra(p.pos[2], 9), c_s8(ps1_r8(rect + 1))));
  return dx < ps1_r8(rect + 2) && dz < ps1_r8(rect + 3);
}

// Message boxes 6, 7 and 8 in window 4, each with its done bit.
struct Box {
  Ps1Address rect;
  i32 message;
  u16 done;
  u16 also;  // a further bit set when the south shutter is already open
};
constexpr Box kBox06{0x801006EC, 6, 0x08, 0};
constexpr Box kBox07{0x801006F4, 7, 0x20, 0x04};
constexpr Box kBox08{0x801006F0, 8, 0x10, 0};

i32 box_message(Ps1Address c, const Box& k) {
  switch (state(c)) {
    case 0:
      if (event_bit(k.done)) {
        set_mode(c, 1);
      } else if (flag(kFlagSouthOpen)) {
        set_event_bit(static_cast<u16>(k.done | k.also));
        set_mode(c, 1);
      } else if (player_in(k.rect)) {
        set_state(c, 1);
      }
      break;
    case 1:
      if (window_open(4)) break;
      set_state(c, player_in(k.rect) ? 2 : 0);
      break;
    case 2:
      func_80053A08(4, k.message);
      set_event_bit(k.done);
      set_state(c, 3);
      break;
    case 3:
      if (!window_open(4)) set_mode(c, 1);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

// ---- Doors ----

i32 MainGate_step_kind_36_tile_pair(Ps1Address r) {
  stg::call({kDoorModes, 1}, kDoorModeEntry + b(r, kRecMode), r, "kind 0x36 mode table");
  MainGate_set_companion_scale_and_yaw(r);
  if (b(r, kSeeThrough) != 0) MainGate_shade_tile_companion(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_36_tile_pair, 0x801264AC)

i32 MainGate_spawn_companion_kind_36(Ps1Address door) {
  const Ps1Address p = Pool_take_classE0_object();
  if (p == 0) return 0;
  auto& h = ps1_rec<ObjectHeader>(p);
  h.flags = 1;
  h.kind = kDoorKind;
  h.subtype = kSecondHalf;
  const i32 width = b(door, kRecSubtype) == kSouthShutter ? 512 : 768;
  ps1_w16(p + 0x38, c_u16(c_add(ps1_load<i16>(door + 0x38), width)));
  ps1_w16(p + 0x3A, ps1_r16(door + 0x3A));
  ps1_w16(p + 0x3C, ps1_r16(door + 0x3C));
  ps1_w32(p + kLink, door);
  ps1_w32(door + kLink, p);
  return static_cast<i32>(p);
}
PC_R4_OVL(st1a, MainGate_spawn_companion_kind_36, 0x8012748C)

i32 MainGate_init_kind_36_variant_3_and_companion(Ps1Address r) {
  ps1_w32(r + kLink, 0);
  bind_door(r);
  // Mode 1, state, step and sub-step 0, +0x0C 0, not mirrored, closed, see-through test on.
  const u8 bytes[8] = {1, 0, 0, 0, 0, 0, kClosed, 1};
  for (u32 i = 0; i < 8; ++i) ps1_w8(r + kRecMode + i, bytes[i]);
  MainGate_spawn_companion_kind_36(r);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_36_variant_3_and_companion, 0x8012673C)

i32 MainGate_init_kind_36_variant_5(Ps1Address r) {
  auto& h = ps1_rec<ObjectHeader>(r);
  if (b(ps1_r32(r + kLink), kRecSubtype) == kSouthShutter) {
    h.kind = kSouthModelKind;
    func_8002F9C4(r, r + kRecSubtype);
  }
  h.flags = c_u8(h.flags | 6u);
  ps1_w32(r + kColour, kDoorColour);
  h.kind = kDoorKind;
  // Mode 1, +0x0C 1, mirrored, closed, no see-through test.
  const u8 bytes[8] = {1, 0, 0, 0, 1, 1, kClosed, 0};
  for (u32 i = 0; i < 8; ++i) ps1_w8(r + kRecMode + i, bytes[i]);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_36_variant_5, 0x80126830)

i32 MainGate_init_kind_36_variants_6_7(Ps1Address r) {
  ps1_w32(r + kLink, 0);
  bind_door(r);
  set_mode(r, 1);
  set_b(r, 0x0C, 2);
  set_b(r, kCounter, kClosed);
  set_b(r, kSeeThrough, 0);
  if (b(r, kRecSubtype) == kFinaleMirrored) set_b(r, kMirror, 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_36_variants_6_7, 0x80126890)

i32 MainGate_init_kind_36_common(Ps1Address r) {
  bind_door(r);
  set_b(r, kCounter, kClosed);
  set_mode(r, 1);
  return 0;
}
PC_R4_OVL(st1a, MainGate_init_kind_36_common, 0x8012742C)

i32 MainGate_step_key_shutter_0(Ps1Address r) { return key_shutter(r, 0); }
PC_R4_OVL(st1a, MainGate_step_key_shutter_0, 0x80126914)
i32 MainGate_step_key_shutter_1(Ps1Address r) { return key_shutter(r, 1); }
PC_R4_OVL(st1a, MainGate_step_key_shutter_1, 0x80126AF0)
i32 MainGate_step_key_shutter_2(Ps1Address r) { return key_shutter(r, 2); }
PC_R4_OVL(st1a, MainGate_step_key_shutter_2, 0x80126CCC)

i32 MainGate_step_proximity_tile_pair(Ps1Address r) {
  switch (state(r)) {
    case 0:
      if (trigger_bit(kAutoDoorBit)) set_state(r, 1);
      break;
    case 1:
      if (opening_frame(r)) {
        swap_tiles(kAutoDoor, kOpenLists);
        set_state(r, 2);
      }
      break;
    case 2: {
      const i32 dz = c_sub(ps1_rec<PlayerRecord>(kPlayerRecordAddr).pos[2], kAutoDoorZ);
      if (dz > kAutoDoorReach || dz < -kAutoDoorReach) {
        swap_tiles(kAutoDoor, kAutoClosedLists);
        set_state(r, 3);
      }
      break;
    }
    case 3:
      if (b(r, kCounter) == 0) Sound_queue_command(kSoundClosing, 0, 0);
      set_b(r, kCounter, b(r, kCounter) + 1);
      if (b(r, kCounter) == kClosed) {
        Sound_queue_command(kSoundClosed, 0, 0);
        set_state(r, 0);
      }
      break;
    default:
      break;
  }
  set_drawn(r, b(r, kCounter) != 0);
  clear_trigger_bit(kAutoDoorBit);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_proximity_tile_pair, 0x80126EA8)

i32 MainGate_step_south_shutter(Ps1Address r) {
  switch (state(r)) {
    case 0:
      if (ps1_r8(kTerminalByte) == 1) {
        ps1_w8(kTerminalByte, 0);
        set_state(r, 3);
      } else if (trigger_bit(kSouthShutterBit)) {
        set_state(r, 1);
      }
      break;
    case 1:
      if (window_open(0)) break;
      func_80053A08(0, kSouthMessage);
      clear_trigger_bit(kSouthShutterBit);
      control_held(true);
      set_state(r, 2);
      break;
    case 2:
      if (window_open(0)) break;
      control_held(false);
      set_state(r, 0);
      break;
    case 3:
      if (opening_frame(r)) {
        swap_tiles(kSouthShutter, kSouthOpenLists);
        set_mode(r, 2);
      }
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_south_shutter, 0x801270D4)

i32 MainGate_step_kind_36_variant_5_follow_link(Ps1Address r) {
  const Ps1Address door = ps1_r32(r + kLink);
  set_mode(r, b(door, kRecMode));
  set_b(r, kCounter, b(door, kCounter));
  ps1_w32(r + kColour, ps1_r32(door + kColour));
  set_drawn(r, b(r, kCounter) != 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_kind_36_variant_5_follow_link, 0x801272A4)

i32 MainGate_wait_finale_cue_21_countdown(Ps1Address r) {
  const auto& scene = ps1_rec<SceneWork>(kSceneWorkAddr);
  if (state(r) == 0) {
    if (scene.sub_cue == kFinaleSubCue && scene.frames_in_sub_cue == 0) set_state(r, 1);
  } else if (state(r) == 1) {
    set_b(r, kCounter, b(r, kCounter) - 1);
    if (b(r, kCounter) == 0) set_state(r, 2);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_wait_finale_cue_21_countdown, 0x801272F8)

i32 MainGate_set_companion_scale_and_yaw(Ps1Address r) {
  tile_prop_matrix(r, c_mul(b(r, kCounter), 128), 4096, 4096, b(r, kMirror) != 0 ? 2048 : 0);
  return 0;
}
PC_R4_OVL(st1a, MainGate_set_companion_scale_and_yaw, 0x801273A0)

i32 MainGate_shade_tile_companion(Ps1Address r) {
  auto& door = ps1_rec<TilePropRecord>(r);
  const i32 width = door.subtype == kSouthShutter ? 512 : 768;
  const bool between = tile_prop_between_camera_and_player(door, width, b(r, kMirror) != 0 ? 2048 : 0);
  door.colour = between ? 0x02404040u : 0x00808080u;
  return 0;
}
PC_R4_OVL(st1a, MainGate_shade_tile_companion, 0x8012751C)

// ---- Control records ----

i32 MainGate_step_south_terminal(Ps1Address c) {
  switch (state(c)) {
    case 0:
      if (flag(kFlagSouthOpen)) set_mode(c, 1);
      else set_state(c, 1);
      break;
    case 1:
      if (event_bit(kEventTerminal)) set_state(c, 2);
      break;
    case 2:
      if (window_open(0)) break;
      func_80053A08(0, kTerminalMessage);
      clear_event_bit(kEventTerminal);
      control_held(true);
      set_state(c, 3);
      break;
    case 3:
      if (window_open(0)) break;
      if (flag(kFlagSouthOpen)) {
        Sound_queue_command(kSoundTerminal, 0, 0);
        set_b(c, kRecStep, 0);
        ps1_w32(c + kFrameCount, 0);
        set_state(c, 4);
      } else {
        control_held(false);
        set_state(c, 1);
      }
      break;
    case 4:
      if (MainGate_step_terminal_screen_effect(c) != 0) {
        Sound_queue_command(kSoundTerminalDone, 0, 0);
        set_state(c, 5);
      }
      break;
    case 5:
      if (window_open(0)) break;
      ps1_w8(kTerminalByte, 1);
      func_80053A08(0, kTerminalDoneMessage);
      set_state(c, 6);
      break;
    case 6:
      end_when_closed(c);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_south_terminal, 0x8012B97C)

i32 MainGate_step_terminal_screen_effect(Ps1Address c) {
  i32 done = 0;
  if (b(c, kRecStep) == 0) {
    Camera_set_shake_from_distance(kShakeAmount, kShakeNear, kShakeFar, kPlayerRecordAddr + 0x14);
    set_b(c, kRecStep, 1);
  } else if (b(c, kRecStep) == 1 && ps1_rec<CameraRecord>(kCameraRecordAddr).shake == 0) {
    if (ps1_load<i32>(c + kFrameCount) > kShakeFrames) done = 1;
    else set_b(c, kRecStep, 0);
  }
  ps1_w32(c + kFrameCount, static_cast<u32>(c_add(ps1_load<i32>(c + kFrameCount), 1)));
  return done;
}
PC_R4_OVL(st1a, MainGate_step_terminal_screen_effect, 0x8012C228)

i32 MainGate_step_flag_35_or_bounds_trigger(Ps1Address c) {
  if (flag(kFlagEntranceSeen)) {
    set_event_bit(kEventEntrance);
    set_mode(c, 1);
  } else if (player_in(kEntranceRect)) {
    func_8001DA8C(kFlagOpening);
    set_event_bit(kEventEntrance);
    set_mode(c, 1);
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_step_flag_35_or_bounds_trigger, 0x8012BB54)

i32 MainGate_show_message_1B_in_bounds(Ps1Address c) {
  switch (state(c)) {
    case 0:
      if (flag(kFlagMessage1B)) set_mode(c, 1);
      else if (player_in(kMessage1BRect)) set_state(c, 1);
      break;
    case 1:
      if (window_open(0)) break;
      set_state(c, player_in(kMessage1BRect) ? 2 : 0);
      break;
    case 2:
      func_80053A08(0, kBoxMessage1B);
      control_held(true);
      func_8001DA8C(kFlagMessage1B);
      set_state(c, 3);
      break;
    case 3:
      end_when_closed(c);
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_OVL(st1a, MainGate_show_message_1B_in_bounds, 0x8012BBEC)

i32 MainGate_step_box_message_06(Ps1Address c) { return box_message(c, kBox06); }
PC_R4_OVL(st1a, MainGate_step_box_message_06, 0x8012BD4C)
i32 MainGate_step_box_message_07(Ps1Address c) { return box_message(c, kBox07); }
PC_R4_OVL(st1a, MainGate_step_box_message_07, 0x8012C03C)
i32 MainGate_step_box_message_08(Ps1Address c) { return box_message(c, kBox08); }
PC_R4_OVL(st1a, MainGate_step_box_message_08, 0x8012BEC4)

}  // namespace st1a
