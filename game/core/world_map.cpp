/*
 * Takes the map screen from entry to exit by the block's sub_state: hold the player, load the map
 * pack, run the pages until the player leaves, reload the play pack and return to play. While the
 * pages run, a second state machine in IslandMapWork draws page and marker, reads the pad and
 * loads another pack on a page turn. Both machines queue a disc load in one step and wait in the
 * next until the disc is idle.
 */
#include "game/core/world_map.h"

#include "console/gpu/libgpu.h"
#include "game/actors/actors.h"
#include "game/core/core.h"

namespace {

constexpr u16 kLeaveMask = 0x1009;  // Select, Start, Triangle
constexpr u16 kNextMask = 0x4828;   // Cross, R1, Right
constexpr u16 kPrevMask = 0x0480;   // L1, Left
constexpr u8 kPlayerHeld = 0x40;

IslandMapWork& work() { return ps1_rec<IslandMapWork>(kIslandMapWorkAddr); }

void player_hold(bool on) {
  // Only bit 0x40 changes; the byte's other control bits are kept.
  const Ps1Address at = kPlayerRecordAddr + kPlayerControlOffset;
  ps1_w8(at, on ? ps1_r8(at) | kPlayerHeld : ps1_r8(at) & ~kPlayerHeld);
}

void menu_sound(i32 id) { Sound_queue_command(id, 1, 0); }

// An opaque textured quad of the map page, into display-buffer entry 2.
void add_map_quad(i32 x0, i32 y0, i32 x1, i32 y1, u32 u0, u32 v0, u32 u1, u32 v1) {
  // Takes 40 bytes from the primitive area: a tag word plus the 9 words counted in its top byte.
  // The pointer is moved on at once so that the next primitive starts behind this one.
  const Ps1Address p = ps1_r32(kScratchPrimArea);
  ps1_w32(kScratchPrimArea, p + 40);
  ps1_w8(p + 3, 9);
  ps1_w32(p + 4, 0x2C808080);
  // The GPU takes a quad's corners in Z order, not round the edge; another order would fold the
  // picture.
  const i32 xy[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  const u32 uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
  for (u32 i = 0; i < 4; ++i) {
    ps1_w16(p + 8 + 8 * i, c_u16(xy[i][0]));
    ps1_w16(p + 10 + 8 * i, c_u16(xy[i][1]));
    ps1_w8(p + 12 + 8 * i, c_u8(uv[i][0]));
    ps1_w8(p + 13 + 8 * i, c_u8(uv[i][1]));
  }
  // Palette and texture page fill the upper halves of the first two texture-coordinate words; mode
  // 1 means 8-bit texels.
  ps1_w16(p + 14, GetClut(0, 250));
  ps1_w16(p + 22, GetTPage(1, 0, 768, 0));
  AddPrim(static_cast<u32*>(ps1_to_host(frame_current_buffer() + kDisplayBufferOtEntry2)), ps1_to_host(p));
}

// Stages 23 and 29 show no marker.
bool marker_shown() {
  const i8 stage = game_block().stage;
  return stage != 23 && stage != 29;
}

i32 marker_index() {
  const GameStateBlock& b = game_block();
  switch (b.stage) {
    case 3:
    case 27:
      // Areas above 3 share the marker of area 3, so area 5 gives 3.
      return b.area > 3 ? 3 : b.area;
    case 15: return 6;
    case 19: return 10;
    case 28: return 8;
    default: return b.stage;
  }
}

}  // namespace

void Island_map_screen_state(Ps1Address block) {
  GameStateBlock& b = ps1_rec<GameStateBlock>(block);
  switch (b.sub_state) {
    case 0:
      player_hold(true);
      Moji_work_stop_all();
      Screen_fx_clear_slots();
      Fade_start_task(0);
      Sound_key_off_voice(16);
      Sound_key_off_voice(22);
      Sound_key_off_voice(23);
      Cd_enqueue_6(b.sub_area > kIslandMapLateSubArea ? kIslandMapLatePack : kIslandMapPack);
      ++b.sub_state;
      break;
    case 1:
      if (Cd_is_busy()) break;
      Island_map_reset();
      ++b.sub_state;
      break;
    case 2:
      if (Island_map_step() != 1) break;
      player_hold(false);
      Moji_work_stop_all();
      Screen_fx_stop(-1);
      ++b.sub_state;
      break;
    case 3:
      Cd_enqueue_6(kPlayPack);
      ++b.sub_state;
      break;
    case 4:
      if (Cd_is_busy()) break;
      Player_resume_sounds(kPlayerRecordAddr);
      b.state = kStatePlay;
      b.sub_state = 1;
      break;
    default:
      break;
  }
}
PC_R4_FN(Island_map_screen_state, PLACEHOLDER)

void Island_map_reset() {
  IslandMapWork& w = work();
  ps1_w32(kIslandMapWorkAddr, 0);
  w.page = 0;
  w.spare = 0;
  // The same test picks the pack in Island_map_screen_state; the two must agree, or page turns
  // would load the other map's packs.
  w.late_map = game_block().sub_area > kIslandMapLateSubArea ? 1 : 0;
}
PC_R4_FN(Island_map_reset, PLACEHOLDER)

i32 Island_map_step() {
  IslandMapWork& w = work();
  const u16 pressed = ps1_r16(kPad1PressedMask);
  switch (w.step) {
    case 0: {
      // AddPrim puts a primitive at the front of its list entry, so the map added second is drawn
      // first and the marker lands on top of it.
      Island_map_marker_draw();
      Island_map_draw();
      if (pressed & kLeaveMask) {
        menu_sound(131);
        return 1;
      }
      const bool next = (pressed & kNextMask) != 0, prev = (pressed & kPrevMask) != 0;
      // Neither direction, or both at once, leaves the page alone.
      if (next == prev) break;
      // The late map has three pages, the other two, and turning wraps at both ends: back from
      // page 0 goes to the last.
      const i32 last = w.late_map ? 2 : 1;
      i32 page = w.page;
      if (prev)
        page = page - 1 < 0 ? last : page - 1;
      else
        page = page + 1 > last ? 0 : page + 1;
      w.page = c_u8(page);
      menu_sound(130);
      w.step = 1;
      break;
    }
    case 1:
      // The late map's packs start at entry 2, so its page 1 reads entry 3, at byte 6. Nothing is
      // drawn until the load ends, as only step 0 draws.
      Cd_enqueue_6(static_cast<u32>(static_cast<i16>(ps1_r16(kIslandMapPagePacks + 2 * (w.page + (w.late_map ? 2 : 0))))));
      w.step = 2;
      break;
    case 2:
      if (!Cd_is_busy()) w.step = 0;
      break;
    default:
      break;
  }
  return 0;
}
PC_R4_FN(Island_map_step, PLACEHOLDER)

void Island_map_draw() { add_map_quad(32, 0, 287, 240, 0, 0, 255, 240); }
PC_R4_FN(Island_map_draw, PLACEHOLDER)

void Island_map_marker_draw() {
  if (!marker_shown()) return;
  // QUIRK: the index is not bounded; a stage past the table reads the words after it.
  const u32 pos = ps1_r32(c_add(kIslandMapMarkerPositions, 4 * marker_index()));
  const i32 x = static_cast<i16>(pos & 0xFFFF), y = static_cast<i16>(pos >> 16);
  // Steps through eight cells of 16 texels, one per frame: counter 9 gives 144 & 0x70 = 16, the
  // second cell.
  const u32 u = (static_cast<u32>(frame_counter()) * 16) & 0x70;
  // 24 is the page's left edge at 32 less half the marker's 16 pixels, so a table position counts
  // from the page's corner to the marker's centre.
  add_map_quad(x + 24, y - 8, x + 39, y + 7, u, 0xF0, u + 15, 0xFF);
}
PC_R4_FN(Island_map_marker_draw, PLACEHOLDER)
