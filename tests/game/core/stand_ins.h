// Stand-ins of this test binary for neighbours' functions that are not built
// yet (their pending definitions are weak). Each records its calls here or
// answers from what the test laid out in RAM.
#pragma once
#include "tests/game/kit/game_kit.h"

// Calls of the stand-ins in order, as "Name(args)" texts.
KitCallLog& stand_in_log();
// What the weapon-action test answers.
// Also records the named sound library calls in stand_in_log(), by their
// library names, until the next reset.
void stand_in_sound_calls(std::initializer_list<int> codes);
void stand_ins_reset();

// The stage tables of the given stages as the boot executable holds them, with
// routines that record "Stage_setup_routine", "Stage_entry_routine" and
// "Stage_area_routine" in stand_in_log(): no map or area packs, no halfword
// rows, no node choice slot. Add before rows.install(); keep rows alive while
// stage code runs.
void kit_stage_tables(KitRows& rows, std::initializer_list<u32> stages);
// The table words alone, for RAM laid anew after the rows were added (a disc's
// boot executable loaded over them).
void kit_stage_table_words(std::initializer_list<u32> stages);
