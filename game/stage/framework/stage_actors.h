// Four small object families of a few stages: the entry lift of the ruin
// stages, the title actor that walks in and plays its clips and texture
// scripts on cue frames, props that follow the object in scene slot 0, and
// the step that moves an actor forward while bobbing it on the wave table.
#pragma once
#include "game/stage/framework/binding.h"

// The lift memory in the GameStateBlock (i16 words).
inline constexpr Ps1Address kLiftFirstEntryDone = 0x800C1CA4;  // +0x194
inline constexpr Ps1Address kLiftHeight = 0x800C1CA6;          // +0x196: for sub-step 0
inline constexpr Ps1Address kLiftHeightSubStep = 0x800C1CA8;   // +0x198: for a non-zero sub-step
inline constexpr Ps1Address kLiftHeightType2 = 0x800C1CAA;     // +0x19A: for lift type 2

// The oscillation parameters an actor keeps (at +0x348 of the oscillating
// actor): the bob is wave[phase x 64 / period] x amplitude / 4096 about the
// base height.
struct OscillatorParams {
  /* 0x00 */ i16 speed;  // sixteenths of a unit a frame
  /* 0x02 */ i16 amplitude;
  /* 0x04 */ i16 period;  // frames; below 1: no bob
  /* 0x06 */ i16 turn;
  /* 0x08 */ i16 phase;
  /* 0x0A */ i16 base;
};
QOR_AT(OscillatorParams, speed, 0x00);
QOR_AT(OscillatorParams, amplitude, 0x02);
QOR_AT(OscillatorParams, period, 0x04);
QOR_AT(OscillatorParams, turn, 0x06);
QOR_AT(OscillatorParams, phase, 0x08);
QOR_AT(OscillatorParams, base, 0x0A);
QOR_SIZE(OscillatorParams, 12);

namespace stg {

// The entry lift's movement rows R0 and R1, height-probe row P and state table S.
struct EntryLift {
  Ps1Address row0, row1, probe, states;
};
// The title actor's script tables A and B, its state table and the overlay's
// model-row step for the cursor at +0x500.
struct TitleActor {
  Ps1Address scripts_a, scripts_b, states;
  i32 (*step_rows)(Ps1Address record, Ps1Address cursor);
};
// The followers' scale vector.
struct Followers {
  Ps1Address scale;
};

i32 Stg_init_entry_object(Ps1Address lift, const EntryLift& e);
i32 Stg_entry_object_step(Ps1Address lift, const EntryLift& e);

i32 Stg_title_controller_init(Ps1Address actor, const TitleActor& t);
i32 Stg_title_controller_run(Ps1Address actor, const TitleActor& t);
i32 Stg_title_controller_phase_1_walk(Ps1Address actor);
i32 Stg_title_controller_phase_2_cue_row_1(Ps1Address actor, const TitleActor& t);
i32 Stg_title_controller_phase_3_cue_rows_2_to_4(Ps1Address actor, const TitleActor& t);
i32 Stg_title_controller_phase_4_start_row_5(Ps1Address actor, const TitleActor& t);
i32 Stg_title_controller_phase_5_sequences(Ps1Address actor, const TitleActor& t);

i32 Stg_follow_slot0_init(Ps1Address follower, const Followers& f);
i32 Stg_follow_slot0_step(Ps1Address follower);
i32 Stg_follow_slot0_jitter_step(Ps1Address follower);

i32 Stg_step_oscillating_actor(Ps1Address actor, Ps1Address params);

}  // namespace stg
