// Stage overlay 0x05: the offset actor's set-up and frame routine, written
// once for every pair of tables the overlay binds it to.
#pragma once
#include "game/core/gamecode.h"

namespace st05 {

struct OffsetActorTables {
  Ps1Address states;     // state routines (variant form 1)
  Ps1Address collision;  // the collision vector
};

// Set-up: model, scale, the point 16 units ahead, mode 1, clip 0, then one
// frame routine.
void offset_actor_init(Ps1Address r, const OffsetActorTables& t);
// Frame routine: previous pose and clip, the frame's random number, the state
// routine, the end-of-state bit, the clip and the shadow.
void offset_actor_frame(Ps1Address r, const OffsetActorTables& t);

}  // namespace st05
