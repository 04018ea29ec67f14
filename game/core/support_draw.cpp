// The support overlay's drawing: the room view with both models, the weapon
// list with its carousel, gauges and name plate.
#include <cstring>

#include "console/gpu/libgpu.h"
#include "game/actors/actors.h"
#include "game/core/core.h"
#include "game/core/support_screen.h"
#include "game/render/render.h"

namespace {

constexpr u32 kOwnedWeaponBase = 1216;
constexpr u16 kGaugeClut = 0x3D09;
constexpr u32 kGaugeTexPage = 12;
// Where the not-applicable marker's texels lie is not given; this build
// reads them from below the gauge rows of the same page.
constexpr u32 kMarkerU = 136, kMarkerV = 16;

// Sign-extended, because the glide counter and the panel's x go below zero.
i16 rh(Ps1Address a) { return static_cast<i16>(ps1_r16(a)); }
i32 rw(Ps1Address a) { return static_cast<i32>(ps1_r32(a)); }
i32 counter() { return rh(kSupGlide); }
i32 abs_counter() { return counter() < 0 ? c_neg(counter()) : counter(); }
i32 panel_x() { return rh(kSupPanelX); }
i32 panel_y() { return rh(kSupPanelY); }
i32 line() { return rw(kSupLine); }
// Turns a place in the list into a weapon slot. Stat values and name plates are looked up by line,
// ownership flags and levels by slot, so the two must not be swapped.
u32 line_slot(i32 l) { return ps1_r8(c_add(kSupLineSlots, l)); }
bool owned(u32 slot) { return Sce_flag_test(kOwnedWeaponBase + slot) != 0; }
u8 slot_level(u32 slot, u32 row) { return ps1_r8(kPlayerRecordAddr + 0x4F4 + 8 * slot + row); }
// MENDED: levels past the four entries of a row read its last entry (the
// console read into the next row); a next level past the row has no value.
u8 stat_value(i32 l, u32 row, u32 level) {
  const u32 at = level < kWeaponLevels ? level : kWeaponLevels - 1;
  return ps1_r8(kWeaponStatTable + 20 * static_cast<u32>(l) + 4 * row + at);
}

// Packets are taken one after another by advancing a shared pointer, so the size asked for must
// cover the whole packet or the next one overlaps its end.
Ps1Address take_prim(u32 bytes) {
  const Ps1Address p = ps1_r32(kScratchPrimArea);
  ps1_w32(kScratchPrimArea, p + bytes);
  return p;
}
void add_display(Ps1Address p, u32 entry_offset) {
  // AddPrim links the packet in at the head of the entry, so of two packets in one entry the later
  // one is drawn first and lies underneath.
  AddPrim(static_cast<u32*>(ps1_to_host(frame_current_buffer() + entry_offset)), ps1_to_host(p));
}

// A textured quad of page 12 (4-bit) into display entry 2.
void textured_quad(u32 command, i32 x0, i32 y0, i32 x1, i32 y1, u32 u0, u32 v0, u32 u1, u32 v1, u16 clut) {
  const Ps1Address p = take_prim(40);
  // Nine words after the tag word, which together fill the 40 bytes taken.
  ps1_w8(p + 3, 9);
  ps1_w32(p + 4, command);
  const i32 xy[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  const u32 uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
  for (u32 i = 0; i < 4; ++i) {
    ps1_w32(p + 8 + 8 * i, xy_word(xy[i][0], xy[i][1]));
    ps1_w8(p + 12 + 8 * i, c_u8(static_cast<i32>(uv[i][0])));
    ps1_w8(p + 13 + 8 * i, c_u8(static_cast<i32>(uv[i][1])));
  }
  ps1_w16(p + 14, clut);
  // Command bit 0x02000000 turns on semi-transparency; 0x20 in the page then selects adding to the
  // background instead of averaging with it.
  ps1_w16(p + 22, static_cast<u16>(kGaugeTexPage | (command & 0x02000000 ? 0x20 : 0)));
  add_display(p, kDisplayBufferOtEntry2);
}
u32 grey(i32 level) {
  // One byte repeated in three channels: 128 gives 0x808080, which leaves a texture at its own
  // brightness.
  const u32 g = static_cast<u32>(level) & 0xFF;
  return g | g << 8 | g << 16;
}

// The stat choice shows while the enhancement is at sub-sub-steps 5-9.
bool in_stat_choice(u32 first, u32 last) {
  const u8 s = ps1_r8(kSupSubSubStep);
  return ps1_r8(kSupSubStep) == 3 && s >= first && s <= last;
}

void draw_carousel() {
  const i32 c = counter(), l = line();
  GteMatrix turn{};  // RotMatrixY turns the matrix it is given: start from the identity
  for (u32 i = 0; i < 3; ++i) turn.m[i][i] = 4096;
  // A move starts the counter at 16 or -16, and 16 * 256 = 4096 is a full turn, so the models spin
  // once and come to rest unturned.
  RotMatrixY(c_mul(c, 256), &turn);
  const GteVectorLong scale512{512, 512, 512, 0};
  ScaleMatrix(&turn, &scale512);
  const GteVectorLong carousel{rw(kSupCarouselScale), rw(kSupCarouselScale + 4), rw(kSupCarouselScale + 8), 0};
  ScaleMatrix(&turn, &carousel);
  for (u32 j = 0; j < kSupLines; ++j) {
    i32 d = c_sub(static_cast<i32>(j), l);
    while (d > 6) d -= 13;
    while (d < -6) d += 13;
    // Lines stand 32 units apart. Just after a move 2 * c is 32 or -32, which puts the models
    // where they stood before it; they then slide 2 units a frame.
    const i32 x = c_add(c_add(c_mul(2, c), c_mul(32, d)), -151);
    for (const u32 r : {j, j + kSupLines}) {
      const Ps1Address rec = kSupportCarouselFirst + kSupCarouselBytes * r;
      auto& pm = ps1_rec<PlacedModelRecord>(rec + 0x14);
      std::memcpy(pm.m, turn.m, sizeof pm.m);
      pm.pos[0] = c_s16(x);
    }
    const Ps1Address companion = kSupportCarouselFirst + kSupCarouselBytes * (j + kSupLines);
    ps1_rec<PlacedModelRecord>(companion + 0x14).colour =
        static_cast<i32>(j) == l && c == 0 ? 0x808080u : 0x004040u;
  }
  // The current weapon on its own, turning.
  for (u32 j = 0; j < kSupLines; ++j) {
    const Ps1Address rec = kSupportCarouselFirst + kSupCarouselBytes * (2 * kSupLines + j);
    const bool shown = static_cast<i32>(j) == l && owned(line_slot(l));
    // The last loop draws by bit value 2 of this byte, so 0 hides the other lines' records and a
    // weapon that is not owned.
    ps1_w8(rec, shown ? 7 : 0);
    if (!shown) continue;
    const GteVectorShort angles{rh(kSupWeaponAngles), rh(kSupWeaponAngles + 2), rh(kSupWeaponAngles + 4), 0};
    GteMatrix m{};
    RotMatrix(&angles, &m);
    const GteVectorLong ws{rw(kSupWeaponScale), rw(kSupWeaponScale + 4), rw(kSupWeaponScale + 8), 0};
    ScaleMatrix(&m, &ws);
    ScaleMatrix(&m, &carousel);
    auto& pm = ps1_rec<PlacedModelRecord>(rec + 0x14);
    std::memcpy(pm.m, m.m, sizeof pm.m);
    // Fades with the slide: black at 16 or -16, 0x404040 at 8, 0x808080 at rest.
    pm.colour = grey(8 * (16 - abs_counter()));
  }
  for (u32 r = 0; r < kSupCarouselRecords; ++r) {
    const Ps1Address rec = kSupportCarouselFirst + kSupCarouselBytes * r;
    const u8 flags = ps1_r8(rec);
    if (flags & 2) Model_draw_placed(rec + 0x14, static_cast<i8>(flags));
  }
}

}  // namespace

namespace support {

void Support_draw_frame() {
  // The view comes first because it runs the handlers that place and animate the two models drawn
  // next.
  Support_draw_view();
  Support_draw_models();
}
PC_R4_OVL(support, Support_draw_frame, PLACEHOLDER)

void Support_draw_view() {
  Support_call_handler_a();
  Support_call_handler_b();
  Scene_view_draw(kSupTarget, rw(kSupView), rw(kSupView + 4), rw(kSupView + 8));
}
PC_R4_OVL(support, Support_draw_view, PLACEHOLDER)

void Support_draw_models() {
  Model_draw_jointed(kSupModelA);
  Model_draw_jointed(kSupModelB);
  // The room's table goes into entry 4 of the display buffer's small table.
  const Ps1Address entry4 = frame_current_buffer() + kDisplayBufferOtEntry4;
  const Ps1Address main_ot = ps1_r32(kScratchMainOt);
  const u32 link4 = ps1_r32(entry4), first = ps1_r32(main_ot);
  // Chains the room's table in: its entry 0 takes over the old link of entry 4, and entry 4 then
  // points to the table's last entry. The old link must be read before it is replaced, or the
  // packets behind it drop out. The top bytes, which hold packet lengths, are kept.
  ps1_w32(main_ot, (first & 0xFF000000u) | (link4 & 0x00FFFFFFu));
  ps1_w32(entry4, (link4 & 0xFF000000u) | ((main_ot + 4 * (kMainOtEntries - 1)) & 0x00FFFFFFu));
}
PC_R4_OVL(support, Support_draw_models, PLACEHOLDER)

void Support_build_weapon_list() {
  for (u32 r = 0; r < kSupCarouselRecords; ++r) {
    const Ps1Address rec = kSupportCarouselFirst + kSupCarouselBytes * r;
    u16 number = ps1_r16(kSupWeaponModels + kSupWeaponModelBytes * r + 6);
    // In the middle group, lines without an owned weapon take model number 5. Ownership is read
    // here only once per build.
    if (r >= kSupLines && r < 2 * kSupLines && !owned(line_slot(static_cast<i32>(r - kSupLines)))) number = 5;
    ps1_w16(rec, 0xE007);
    ps1_w8(rec + 2, 0x11);
    ps1_w8(rec + 3, c_u8(number));
    ps1_w32(rec + 0x14, ps1_r32(kSupWeaponModels + kSupWeaponModelBytes * number));
    ps1_w8(rec + 8, 1);
  }
  const u32 slot = ps1_r8(kPlayerRecordAddr + 0x172);
  // Opens the list on the line of the slot selected in the player record.
  ps1_w32(kSupLine, ps1_r16(kSupWeaponModels + kSupSlotLines + 2 * slot));
  ps1_w16(kSupMove, 0);
  ps1_w16(kSupGlide, 0);
}
PC_R4_OVL(support, Support_build_weapon_list, PLACEHOLDER)

void Support_draw_weapon_list() {
  const i32 c = counter();
  if (c != 0) {
    // Steps toward zero from either side. The cursor waits for zero, so the list must go on being
    // drawn for input to return.
    ps1_w16(kSupGlide, c_u16(c > 0 ? c - 1 : c + 1));
    if (counter() == 0) Sound_queue_command(135, 1, 0);
  }
  const i32 px = panel_x(), py = panel_y(), row = rh(kSupStatRow);
  if (in_stat_choice(5, 9)) {
    const i32 g = c_sra(static_cast<i16>(ps1_r16(kCoarseSineAddr + 2 * (frame_counter() & 15))), 5);
    const i32 y = py + 96 + 12 * row;
    textured_quad(0x2E000000u | grey(g), px + 17, y, px + 17 + 49, y + 8, 136, 0, 184, 8, kGaugeClut);
  }
  const i32 l = line();
  const u32 slot = line_slot(l);
  if (owned(slot)) {
    for (u32 r = 0; r < 5; ++r)
      Support_draw_weapon_gauge(stat_value(l, r, slot_level(slot, r)), static_cast<i32>(12 * r), 0);
    const u8 pu = ps1_r8(kSupLinePlates + 2 * static_cast<u32>(l)), pv = ps1_r8(kSupLinePlates + 2 * static_cast<u32>(l) + 1);
    // The plate's 72 texels are stretched over 98 pixels, and it fades in with the slide.
    textured_quad(0x2C000000u | grey(8 * (16 - abs_counter())), px + 26, py + 81, px + 26 + 98, py + 88, pu, pv,
                  pu + 72u, pv + 7u, kGaugeClut);
    if (in_stat_choice(5, 7)) {
      // A next level past the row, or a value of 0, gives no preview. The preview is added after
      // the plain gauge and so lies beneath it, leaving just the gained length visible.
      const u32 next = slot_level(slot, static_cast<u32>(row)) + 1u;
      const u8 v = next < kWeaponLevels ? stat_value(l, static_cast<u32>(row), next) : 0;
      if (v != 0) Support_draw_weapon_gauge(v, 12 * row, 1);
    }
  }
  ps1_w16(kSupWeaponAngles + 2, c_u16(rh(kSupWeaponAngles + 2) + 48));
  draw_carousel();
}
PC_R4_OVL(support, Support_draw_weapon_list, PLACEHOLDER)

void Support_draw_weapon_gauge(i32 value, i32 y_offset, i32 preview) {
  const i32 px = panel_x(), y = panel_y() + 96 + y_offset;
  // 255 marks a stat that does not apply: its marker waits until the list is at rest, and the bar
  // is drawn as 88.
  if (value == 255) {
    if (!preview && counter() == 0)
      textured_quad(0x2C808080u, px + 78, y, px + 78 + 40, y + 8, kMarkerU, kMarkerV, kMarkerU + 40, kMarkerV + 8,
                    kGaugeClut);
    value = 88;
  }
  // The bar grows as the slide ends: 88 at counter 8 gives 88 * 8 / 16 = 44. Below 4 nothing is
  // drawn; otherwise a stretched body of length - 2 pixels is closed by a 2-pixel end piece.
  const i32 length = c_div(c_mul(value, 16 - abs_counter()), 16);
  if (length < 4) return;
  const u32 v = preview ? 8 : 0;
  textured_quad(0x2C808080u, px + 54, y, px + 52 + length, y + 8, 136, v, 184, v + 8, kGaugeClut);
  textured_quad(0x2C808080u, px + 52 + length, y, px + 54 + length, y + 8, 184, v, 186, v + 8, kGaugeClut);
}
PC_R4_OVL(support, Support_draw_weapon_gauge, PLACEHOLDER)

void Support_weapon_list_frame() { Support_draw_weapon_list(); }
PC_R4_OVL(support, Support_weapon_list_frame, PLACEHOLDER)

void Support_weapon_list_frame_2() { Support_draw_weapon_list(); }
PC_R4_OVL(support, Support_weapon_list_frame_2, PLACEHOLDER)

}  // namespace support
