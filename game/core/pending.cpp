#include "game/core/pending.h"

// Cooperative task slots
void Thread_yield_with_value(i32) { GAME_PENDING(); }
PC_R4_FN(Thread_yield_with_value, PLACEHOLDER)
