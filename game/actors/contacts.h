// Carry links between records: a carried record names its carrier.
#pragma once
#include "game/core/gamecode.h"

// Drops every carry link that names the carrier (players, classes 0x20, 0x40, 0x60).
void Contact_clear_carry_links(Ps1Address carrier);
