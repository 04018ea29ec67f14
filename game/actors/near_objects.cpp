/*
 * Collects the collision spheres that objects queue during a frame, finds which of them meet, and
 * picks the player's targets from the same queue. func_800341BC adds a plain sphere and
 * Nearobj_append_pair a moving one as two neighbouring entries, each with a value in a parallel
 * array. Nearobj_collide_pairs runs the two target picks, empties the queue, and tests the pairs
 * that class and group allow; take_hit writes the outcome into the hit word each owner registered.
 * Marker slots, the probe list and the pick hold last from frame to frame until
 * Nearobj_state_clear resets them.
 */
#include "game/actors/near_objects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/gte/geom.h"
#include "console/kernel/clock.h"
#include "game/actors/pending.h"
#include "game/actors/player_aim.h"
#include "game/actors/pools.h"
#include "game/actors/records.h"
#include "game/actors/sight.h"
#include "game/render/render_work.h"

namespace {

NearObjectEntry& entry(u32 n) { return ps1_rec<NearObjectEntry>(kNearObjectQueueAddr + 12 * n); }
u32 value_of(u32 n) { return ps1_r32(kNearObjectValuesAddr + 4 * n); }
// flags holds a quarter of the radius in bits 0-8, the sweep grade in bits 9-10 and the class in
// bits 13-15. A nonzero grade means that the next entry is the end of this sweep.
u32 sweep_of(const NearObjectEntry& e) { return (e.flags >> 9) & 3; }
u32 class_of(const NearObjectEntry& e) { return e.flags >> 13; }
// The stored quarter loses the low two bits: a radius of 103 is kept as 25 and read back as 100.
i32 radius_of(const NearObjectEntry& e) { return (e.flags & 0x1FF) * 4; }
u32 group_of(const NearObjectEntry& e) { return e.link >> 24; }
// link packs the group in its top byte, a flag in bit 23 and the low 23 bits of the hit word's
// address, which is rebuilt here.
Ps1Address hit_word_of(const NearObjectEntry& e) { return 0x80000000u | (e.link & 0x7FFFFF); }
// Class 0 is the top bit of a matrix row, class 7 the lowest.
bool meets(u8 row, u32 cls) { return (row & (0x80u >> cls)) != 0; }

void write_entry(u32 n, Ps1Address centre, i32 radius, u32 flags, u32 link, u32 value) {
  NearObjectEntry& e = entry(n);
  // The 8 bytes copied also cover the halfword behind the centre, so flags has to be written after
  // this.
  std::memcpy(&e, ps1_to_host(centre), 8);
  // The radius must be below 2048: 2047 >> 2 = 511 just fills the nine bits, and more would run
  // into the sweep grade.
  e.flags = c_u16(flags | static_cast<u32>(c_sra(radius, 2)));
  e.link = link;
  ps1_w32(kNearObjectValuesAddr + 4 * n, value);
}

// Slot 0 is the top bit of the word. Each marker named there receives the centre at +0xBC.
void tell_markers(u32 word, const i16* centre) {
  for (u32 s = 0; s < kMarkerSlots; ++s)
    if (word & (0x80000000u >> s)) std::memcpy(ps1_to_host(ps1_r32(kMarkerTableAddr + 4 * s) + 0xBC), centre, 8);
}

// Attacker bits and damage of the other side into one owner's hit word.
void take_hit(const NearObjectEntry& self, u32 self_value, const NearObjectEntry& other, u32 other_index,
              u32 other_value) {
  HitWord& h = ps1_rec<HitWord>(hit_word_of(self));
  // Top bytes are merged and damage adds up over the frame: hits of 0x01000014 and 0x02000005
  // leave 0x03000019.
  u32 r = h.result | (other_value & 0xFF000000u);
  // Bits 16-23 of the owner's value switch off damage by class, class 2 being bit 21. The top byte
  // of the hit is recorded even then.
  if (!(self_value & (1u << (23 - class_of(other))))) r += other_value & 0xFFFF;
  h.result = r;
  // Only owners that set bit 23 in link get a point, and a later hit overwrites it.
  if (!(self.link & 0x800000)) return;
  if (sweep_of(other) != 0) {
    const NearObjectEntry& end = entry(other_index + 1);
    // A sweep leaves its start minus its end, a direction back along its path, marked as kind 0. A
    // plain sphere leaves its centre as kind 1.
    for (int a = 0; a < 3; ++a) h.point[a] = c_s16(other.centre[a] - end.centre[a]);
    h.kind = 0;
  } else {
    for (int a = 0; a < 3; ++a) h.point[a] = other.centre[a];
    h.kind = 1;
  }
}

// One sample of a sphere in eighths of units: centre and radius k/8 of the way.
struct Sample {
  i64 c[3], r;
};
Sample sample(u32 n, u32 k) {
  const NearObjectEntry& a = entry(n);
  Sample s{};
  if (sweep_of(a) == 0) {
    for (int i = 0; i < 3; ++i) s.c[i] = 8 * static_cast<i64>(a.centre[i]);
    s.r = 8 * static_cast<i64>(radius_of(a));
    return s;
  }
  const NearObjectEntry& b = entry(n + 1);
  // k runs from 0 at the start to 8 at the end. From x = 100 to 180, k = 4 gives 800 + 80 * 4 =
  // 1120, which is 140 in eighths.
  for (int i = 0; i < 3; ++i) s.c[i] = 8 * static_cast<i64>(a.centre[i]) + (b.centre[i] - a.centre[i]) * static_cast<i64>(k);
  s.r = 8 * static_cast<i64>(radius_of(a)) + (radius_of(b) - radius_of(a)) * static_cast<i64>(k);
  return s;
}

void midpoint(u32 n, i32* p) {
  const NearObjectEntry& a = entry(n);
  if (sweep_of(a) == 0) {
    for (int i = 0; i < 3; ++i) p[i] = a.centre[i];
    return;
  }
  const NearObjectEntry& b = entry(n + 1);
  for (int i = 0; i < 3; ++i) p[i] = c_sra(a.centre[i] + b.centre[i], 1);
}

// A sphere of the frame pass, read once: its samples in eighths of units as
// the pair test takes them, and the box its whole sweep covers.
struct PassSphere {
  u32 index;  // its start entry
  u32 row;    // ClassMatrix row of its class
  u32 cls_bit;
  u32 group;
  i32 start[3], start_r;  // the start entry, for the quick reject
  u32 samples;
  i32 c[9][3], r[9];
  i32 lo[3], hi[3], r_max;
};

void read_sphere(u32 n, PassSphere& s) {
  const NearObjectEntry& a = entry(n);
  s.index = n;
  s.row = ps1_r8(kClassMatrixAddr + class_of(a));
  s.cls_bit = 0x80u >> class_of(a);
  s.group = group_of(a);
  for (int k = 0; k < 3; ++k) s.start[k] = a.centre[k];
  s.start_r = radius_of(a);
  // Grades 1, 2 and 3 step by 4, 2 and 1 and give 3, 5 and 9 samples, which is why the arrays hold
  // nine. A step of 9 leaves a plain sphere with one.
  const u32 step = sweep_of(a) ? 8u >> sweep_of(a) : 9;
  s.samples = 0;
  for (u32 k = 0; k <= 8; k += step, ++s.samples) {
    const Sample p = sample(n, k);
    for (int i = 0; i < 3; ++i) s.c[s.samples][i] = static_cast<i32>(p.c[i]);
    s.r[s.samples] = static_cast<i32>(p.r);
  }
  const NearObjectEntry& b = sweep_of(a) ? entry(n + 1) : a;
  for (int k = 0; k < 3; ++k) {
    s.lo[k] = std::min<i32>(a.centre[k], b.centre[k]);
    s.hi[k] = std::max<i32>(a.centre[k], b.centre[k]);
  }
  s.r_max = std::max(radius_of(a), radius_of(b));
}

// Nearobj_pair_collide over spheres read once. A pair whose sweep boxes lie
// further apart on one axis than both largest radii cannot meet at any sample,
// truncation included: it is passed over without sampling.
void pass_pair(const PassSphere& a, const PassSphere& b) {
  // Only the start spheres count here, as in Nearobj_pair_collide, so a pair whose starts are too
  // far apart on one axis is dropped whatever the rest of the sweep does. The two functions must
  // keep the same rule to agree.
  const i32 R = a.start_r + b.start_r;
  for (int k = 0; k < 3; ++k)
    if (std::abs(a.start[k] - b.start[k]) > R) return;
  const i32 reach = a.r_max + b.r_max;
  for (int k = 0; k < 3; ++k)
    if (a.lo[k] - b.hi[k] > reach || b.lo[k] - a.hi[k] > reach) return;
  for (u32 ka = 0; ka < a.samples; ++ka)
    for (u32 kb = 0; kb < b.samples; ++kb) {
      // 64 bits are needed because a single delta of 50000 already squares to 2500000000.
      i64 d2 = 0;
      for (int k = 0; k < 3; ++k) {
        const i64 d = (a.c[ka][k] - b.c[kb][k]) / 8;
        d2 += d * d;
      }
      const i64 r = (a.r[ka] + b.r[kb]) / 8;
      // Spheres that just touch count as meeting.
      if (r * r < d2) continue;
      const NearObjectEntry& ea = entry(a.index);
      const NearObjectEntry& eb = entry(b.index);
      // Each side takes the other's hit, and the return ends the pair at its first meeting sample,
      // so damage is added once however long the two overlap.
      take_hit(ea, value_of(a.index), eb, b.index, value_of(b.index));
      take_hit(eb, value_of(b.index), ea, a.index, value_of(a.index));
      return;
    }
}

}  // namespace

i32 func_800341BC(Ps1Address centre, i32 radius, u32 sweep, u32 cls, i32 group, Ps1Address hit_word, u32 value,
                  u32 link, u32 marker) {
  const u32 n = ps1_r32(kNearObjectCountAddr);
  // A full queue refuses the sphere before anything is written, the owner's marker word included.
  if (n >= kNearObjectRoom) return 0;
  // sweep and cls arrive already shifted into their places in flags.
  write_entry(n, centre, radius, sweep | cls, link | (static_cast<u32>(group) << 24) | (hit_word & 0x7FFFFF), value);
  ps1_w32(kNearObjectCountAddr, n + 1);
  // The AND drops the bits of marker slots released since the last call. If 0x80 was set, the
  // whole low byte is cleared as well, so that state ends here unless marker sets it again.
  u32 w = ps1_r32(hit_word + 4) & ps1_r32(kMarkerMaskAddr);
  if (w & 0x80) w &= ~0xFFu;
  w |= marker;
  ps1_w32(hit_word + 4, w);
  i16 c[4];
  std::memcpy(c, ps1_to_host(centre), 8);
  tell_markers(w, c);
  return 1;
}
PC_R4_FN(func_800341BC, 0x800341BC)

i32 Nearobj_append_pair(Ps1Address start, i32 start_radius, Ps1Address end, i32 end_radius, u32 sweep, u32 cls,
                        u32 group, Ps1Address hit_word, u32 value, u32 link, u32 marker) {
  const u32 n = ps1_r32(kNearObjectCountAddr);
  // A sweep needs room for both of its entries; half of one is never queued.
  if (n > kNearObjectRoom - 2) return 0;
  const u32 lw = link | (group << 24) | (hit_word & 0x7FFFFF);
  // Both entries carry the same flags and link. sweep must be nonzero, or the end would be read as
  // a sphere of its own.
  write_entry(n, start, start_radius, sweep | cls, lw, value);
  write_entry(n + 1, end, end_radius, sweep | cls, lw, value);
  ps1_w32(kNearObjectCountAddr, n + 2);
  const u32 w = (ps1_r32(hit_word + 4) & ps1_r32(kMarkerMaskAddr)) | marker;
  ps1_w32(hit_word + 4, w);
  i16 mid[4] = {0, 0, 0, 0};
  for (u32 a = 0; a < 3; ++a)
    mid[a] = c_s16(c_sra(ps1_load<i16>(start + 2 * a) + ps1_load<i16>(end + 2 * a), 1));
  tell_markers(w, mid);
  return 1;
}
PC_R4_FN(Nearobj_append_pair, PLACEHOLDER)

i32 Nearobj_slot_take(Ps1Address marker, Ps1Address hit_word) {
  const u32 mask = ps1_r32(kMarkerMaskAddr);
  for (u32 s = 0; s < kMarkerSlots; ++s) {
    const u32 bit = 0x80000000u >> s;
    if (mask & bit) continue;
    // Taking a slot means three writes that belong together: the shared mask, the owner's own word
    // and the marker's address in the table.
    ps1_w32(kMarkerMaskAddr, mask | bit);
    ps1_w32(hit_word + 4, ps1_r32(hit_word + 4) | bit);
    ps1_w32(kMarkerTableAddr + 4 * s, marker);
    return static_cast<i32>(s);
  }
  return -1;
}
PC_R4_FN(Nearobj_slot_take, PLACEHOLDER)

void Nearobj_mask_clear(i32 slot) {
  // The owner's word keeps its bit for now; the next append masks it out.
  ps1_w32(kMarkerMaskAddr, ps1_r32(kMarkerMaskAddr) & ~(0x80000000u >> (static_cast<u32>(slot) & 31)));
}
PC_R4_FN(Nearobj_mask_clear, PLACEHOLDER)

void Nearobj_project_and_clear_vertices() {
  // project relies on the view matrix loaded here, so this has to run before any projection of the
  // frame.
  const GteMatrix& m = ps1_rec<GteMatrix>(kScratchViewMatrix);
  SetRotMatrix(&m);
  SetTransMatrix(&m);
  const u32 mask = ps1_r32(kMarkerMaskAddr);
  for (u32 s = 0; s < kMarkerSlots; ++s)
    if (mask & (0x80000000u >> s)) std::memset(ps1_to_host(ps1_r32(kMarkerTableAddr + 4 * s) + 0xBC), 0, 8);
}
PC_R4_FN(Nearobj_project_and_clear_vertices, PLACEHOLDER)

void Nearobj_pair_collide(i32 first, i32 second) {
  // Does the same test as pass_pair, straight from the queue. Class and group are not checked
  // here, and both indices must be start entries.
  const u32 i = static_cast<u32>(first), j = static_cast<u32>(second);
  const NearObjectEntry& a = entry(i);
  const NearObjectEntry& b = entry(j);
  const i32 R = radius_of(a) + radius_of(b);
  for (int k = 0; k < 3; ++k)
    if (std::abs(a.centre[k] - b.centre[k]) > R) return;
  // A plain sphere has its one sample at 0.
  const u32 sa = sweep_of(a) ? 8u >> sweep_of(a) : 9, sb = sweep_of(b) ? 8u >> sweep_of(b) : 9;
  for (u32 ka = 0; ka <= 8; ka += sa) {
    const Sample pa = sample(i, ka);
    for (u32 kb = 0; kb <= 8; kb += sb) {
      const Sample pb = sample(j, kb);
      i64 d2 = 0;
      for (int k = 0; k < 3; ++k) {
        const i64 d = (pa.c[k] - pb.c[k]) / 8;
        d2 += d * d;
      }
      const i64 r = (pa.r + pb.r) / 8;
      if (r * r < d2) continue;
      take_hit(a, value_of(i), b, j, value_of(j));
      take_hit(b, value_of(j), a, i, value_of(i));
      return;
    }
  }
}
PC_R4_FN(Nearobj_pair_collide, PLACEHOLDER)

void Nearobj_list_add(u32 id, Ps1Address hit_word) {
  i32 free_slot = -1;
  for (u32 s = 0; s < 4; ++s) {
    const Ps1Address p = kLockOnProbeListAddr + kLockOnProbeSize * s;
    const u8 slot_id = ps1_r8(p + 6);
    // An id that is already listed is not added twice. An id of 0 would match a free slot, so it
    // is never added.
    if (slot_id == c_u8(id)) return;
    if (slot_id == 0 && free_slot < 0) free_slot = static_cast<i32>(s);
  }
  if (free_slot < 0 || ps1_r32(kLockOnProbeCountAddr) >= 4) return;
  const Ps1Address p = kLockOnProbeListAddr + kLockOnProbeSize * static_cast<u32>(free_slot);
  ps1_w8(p + 6, c_u8(id));
  ps1_w8(p + 15, ps1_r8(p + 15) == 0 ? 1 : 0);
  ps1_w32(p + 16, hit_word & 0x7FFFFF);
  ps1_w32(kLockOnProbeCountAddr, ps1_r32(kLockOnProbeCountAddr) + 1);
}
PC_R4_FN(Nearobj_list_add, PLACEHOLDER)

Ps1Address Nearobj_pick_nearest(Ps1Address player) {
  for (u32 s = 0; s < 4; ++s) Chase_step_toward_object(kLockOnProbeListAddr + kLockOnProbeSize * s);
  const i32 hold = static_cast<i32>(ps1_r32(kPickHoldAddr));
  // The count goes down once per call, whether or not anything is found.
  const i32 held = hold > 0 ? hold - 1 : 0;
  const u32 n = ps1_r32(kNearObjectCountAddr);
  if (n == 0) {
    ps1_w32(kPickHoldAddr, static_cast<u32>(held));
    return 0;
  }
  const auto& p = ps1_rec<ObjectRecord>(player);
  // A player with id 0 uses matrix row 2 and sight bit 1, any other id row 3 and bit 2.
  const u8 row = ps1_r8(kClassMatrixAddr + (p.id == 0 ? 2 : 3));
  const u32 seen_bit = p.id == 0 ? 1 : 2;
  // 2000 squared. The comparison with best is strict, so an object exactly 2000 away cannot win.
  i64 best = 4000000;
  i32 winner = -1;
  // A sweep fills two entries, so its end must be stepped over.
  for (u32 k = 0; k < n; k += sweep_of(entry(k)) ? 2 : 1) {
    const NearObjectEntry& e = entry(k);
    if (!meets(row, class_of(e)) || (group_of(e) & 0x80)) continue;
    const u32 sight = ps1_r32(hit_word_of(e) + 4);
    if (sight & 0x80) continue;
    i32 c[3];
    midpoint(k, c);
    i64 d2 = 0;
    bool far = false;
    for (int a = 0; a < 3; ++a) {
      const i64 d = c[a] - p.pos[a];
      if (d > 2000 || d < -2000) far = true;
      d2 += d * d;
    }
    if (far || d2 > 4000000) continue;
    if (!(sight & seen_bit)) {
      // A target without this player's sight bit is only put on the probe list and cannot win this
      // frame.
      Nearobj_list_add(group_of(e), hit_word_of(e));
      continue;
    }
    if (d2 < best) {
      best = d2;
      winner = static_cast<i32>(group_of(e));
    }
  }
  ps1_w32(kPickHoldAddr, static_cast<u32>(held));
  if (winner < 0 || (winner & 0x80)) return 0;
  const u32 last = ps1_r32(kLastPickedGroupAddr);
  // The hold runs while the counter stood above 0 before this frame's count:
  // set to 24, it refuses another owner for 24 frames, not 23.
  if (hold > 0) {
    // During the hold another owner is refused even if it is nearer, while the last one is still
    // returned when it wins.
    if (static_cast<u32>(winner) != last) return 0;
  } else if (static_cast<u32>(winner) != last) {
    // Only a change of owner starts the hold; picking the same one again does not renew it.
    ps1_w32(kPickHoldAddr, 24);
    ps1_w32(kLastPickedGroupAddr, static_cast<u32>(winner));
  }
  return func_80036294(static_cast<u32>(winner));
}
PC_R4_FN(Nearobj_pick_nearest, PLACEHOLDER)

namespace {
struct Projected {
  i32 x, y, g;
};
Projected project(const i32* c) {
  gte_vec(0, c[0], c[1], c[2]);
  pc_gte_cmd(kGteRtps);
  const u32 sxy = pc_gte.data[GTE_SXY2];
  // g is a quarter of the GTE's screen depth.
  return {sx_of(sxy), sy_of(sxy), static_cast<i32>(pc_gte.data[GTE_SZ3] & 0xFFFF) >> 2};
}
}  // namespace

void Nearobj_pick_screen_centre() {
  Nearobj_project_and_clear_vertices();
  const auto& p = ps1_rec<PlayerRecord>(kPlayerRecordAddr);
  if (!(p.flags & 1)) return;
  const i32 pc[3] = {p.pos[0], p.pos[1], p.pos[2]};
  // Only targets beyond the player, as the camera sees it, are considered, by a margin of 50 in g.
  const i32 threshold = project(pc).g + 50;
  const u32 n = ps1_r32(kNearObjectCountAddr);
  const u8 row = ps1_r8(kClassMatrixAddr + 2);
  // Weapon 8 chooses its window row by a byte in the player record; every other weapon uses row 0.
  const i32 win_row = p.special_weapon == 8 ? ps1_load<i8>(kPlayerRecordAddr + 0x538) : 0;
  const Ps1Address win = kAimWindowTableAddr + 12 * static_cast<u32>(win_row);
  const i32 w_depth = ps1_load<i16>(win), wx0 = ps1_load<i16>(win + 2), wx1 = ps1_load<i16>(win + 4);
  const i32 wy0 = ps1_load<i16>(win + 6), wy1 = ps1_load<i16>(win + 8);
  i32 centre = -1, window = -1, centre_d = 0, window_d = 0;
  for (u32 k = 0; k < n; k += sweep_of(entry(k)) ? 2 : 1) {
    const NearObjectEntry& e = entry(k);
    if (!meets(row, class_of(e))) continue;
    if (ps1_r32(hit_word_of(e) + 4) & 0x80) continue;
    i32 c[3];
    midpoint(k, c);
    const Projected s = project(c);
    if (s.g <= threshold) continue;
    // 160 is the middle of a 320-wide screen, and the fixed band 131 to 189 reaches 29 to either
    // side. On a tie the earlier entry stays.
    const i32 d = std::abs(s.x - 160);
    if (s.g < 1280 && s.x >= 131 && s.x <= 189 && s.y >= 1 && s.y <= 239 && (centre < 0 || d < centre_d)) {
      centre = static_cast<i32>(k);
      centre_d = d;
    }
    if (s.g < w_depth && s.x > wx0 && s.x < wx1 && s.y > wy0 && s.y < wy1 && (window < 0 || d < window_d)) {
      window = static_cast<i32>(k);
      window_d = d;
    }
  }
  const u8 aim = ps1_r8(kPlayerRecordAddr + 0x174);
  // centre and window are queue indices, or -1 if nothing qualified.
  if (aim & 0x20) Player_start_hit_effect(0, 0, kPlayerRecordAddr, centre, 0);
  if (aim & 0x10) Player_start_hit_effect(0, 0, kPlayerRecordAddr, window, 1);
}
PC_R4_FN(Nearobj_pick_screen_centre, PLACEHOLDER)

void Nearobj_collide_pairs() {
  const i32 start = VSync(1);
  ps1_w32(kNearPassStartAddr, static_cast<u32>(start));
  // Both picks read the queue count, so they must come before it is zeroed.
  Nearobj_pick_screen_centre();
  ps1_w32(kAutoAimTargetAddr, Nearobj_pick_nearest(kPlayerRecordAddr));
  const u32 n = ps1_r32(kNearObjectCountAddr);
  // Zeroed before the early return, so the next frame starts with an empty queue either way. The
  // entries themselves stay and are read below by index.
  ps1_w32(kNearObjectCountAddr, 0);
  if (n < 2) return;
  ps1_w32(kNearPickTimeAddr, c_u16(VSync(1) - start));
  // Each sphere read once; the pairs in the console's order.
  PassSphere spheres[kNearObjectRoom];
  u32 count = 0;
  for (u32 i = 0; i < n && count < kNearObjectRoom; i += sweep_of(entry(i)) ? 2 : 1) read_sphere(i, spheres[count++]);
  for (u32 x = 0; x < count; ++x) {
    const PassSphere& a = spheres[x];
    for (u32 y = x + 1; y < count; ++y) {
      const PassSphere& b = spheres[y];
      // Only the earlier sphere's row is consulted, so the order of queueing matters wherever the
      // matrix is not symmetric. Spheres of one group never meet.
      if ((a.row & b.cls_bit) && a.group != b.group) pass_pair(a, b);
    }
  }
  ps1_w32(kNearPassTimeAddr, c_u16(VSync(1) - start));
}
PC_R4_FN(Nearobj_collide_pairs, PLACEHOLDER)

void Nearobj_state_clear() {
  // An id of 0 marks a probe slot as free.
  for (u32 s = 0; s < 4; ++s) ps1_w8(kLockOnProbeListAddr + kLockOnProbeSize * s + 6, 0);
  ps1_w32(kNearObjectCountAddr, 0);
  // The low byte stays set so that the AND in the append functions keeps the sight bits and 0x80
  // of an owner's word, while bits of slots not taken are dropped.
  ps1_w32(kMarkerMaskAddr, 0xFF);
  ps1_w32(kLockOnProbeCountAddr, 0);
  ps1_w32(kLastPickedGroupAddr, 0);
  ps1_w32(kPickHoldAddr, 0);
}
PC_R4_FN(Nearobj_state_clear, PLACEHOLDER)
