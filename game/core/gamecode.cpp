/*
 * Holds the fatal stops behind the header's checks and pending bodies, so those carry just a test
 * or a call and control never comes back.
 */
#include "game/core/gamecode.h"

void game_record_fail(Ps1Address a, std::size_t size) {
  ps1_fatal("record at 0x%08X (%zu bytes) is null or runs past the end of its memory block", a, size);
}

void game_pending(const char* name) { pc_missing_stop(name, "game function not built yet"); }

void game_fn_null(const char* what) { ps1_fatal("%s: no routine (its console address is 0)", what); }

void game_table_null(const char* what, Ps1Address table, u32 index) {
  ps1_fatal("%s: entry %u of the table at 0x%08X is 0", what, index, table);
}
