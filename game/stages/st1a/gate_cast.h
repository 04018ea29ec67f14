// Stage overlay 0x1A: what the main gate's scene actors share: the byte-script
// track record of the kind-0x13 actors and the track actor, and the step of
// one of its duration scripts.
#pragma once
#include <initializer_list>

#include "game/core/gamecode.h"

namespace st1a {

// The 12-byte track record: two duration scripts (a value and a hold count an
// entry), each with its byte cursor and the frames its value still holds.
inline constexpr u32 kTrackScript0 = 0x00, kTrackScript1 = 0x04, kTrackCursor0 = 0x08, kTrackHold0 = 0x09,
                     kTrackCursor1 = 0x0A, kTrackHold1 = 0x0B;

// One frame of script `half` (0 or 1) of the track at `track`: a hold counts
// down, else the entry's value is shown in the section pair `rows` of the
// record's model (62 x 58 cells, four columns) and held for its count; 0x7E
// stops the script, 0x7F sends it back to its first entry.
void step_track_script(Ps1Address record, Ps1Address track, u32 half, u32 rows);

// The running scene as the cast reads it: sub-cue s at frame f of the row
// (one of `frames`), or a bare frame in whatever sub-cue runs.
inline u8 cast_sub_cue(Ps1Address w) { return ps1_r8(w + 0x09); }
inline u32 cast_frame(Ps1Address w) { return ps1_r32(w + 0x10); }
inline bool cast_at(Ps1Address w, u8 s, std::initializer_list<u32> frames) {
  if (cast_sub_cue(w) != s) return false;
  for (const u32 f : frames)
    if (cast_frame(w) == f) return true;
  return false;
}
inline bool cast_bare(Ps1Address w, std::initializer_list<u32> frames) {
  for (const u32 f : frames)
    if (cast_frame(w) == f) return true;
  return false;
}

}  // namespace st1a
