// What the disc request handlers share.
#pragma once
#include "game/core/disc_queue.h"

// The head request.
DiscRequest& cd_head();
// Steps 0 and 1 of the reading requests: true once the drive is idle.
bool cd_wait_for_drive();
// The request at the head and where the drive was, for fatal messages.
const char* cd_request_where();
// The start position of a read or seek (CdPosition at its work word).
void cd_set_start_position(u32 sector);
// Waits (CdSync polls) until the drive is idle.
void cd_wait_until_idle(u8* result);
// The drive work word and byte views.
inline u32& cd_word(Ps1Address a) { return ps1_rec<u32>(a); }
inline u8& cd_byte(Ps1Address a) { return ps1_rec<u8>(a); }
inline u8* cd_result() { return ps1_ptr<u8>(kCdResult); }
