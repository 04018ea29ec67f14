// The lake actors' tint: a body of subtype 0 takes it whole; other subtypes
// take it on joints 0-2 and go dark elsewhere.
#include <gtest/gtest.h>

#include "game/stages/st0b/st0b.h"
#include "tests/game/stage/objects/object_fixture.h"

namespace {

class LakeWaveActors : public ObjectTest {};

TEST_F(LakeWaveActors, TheTintColoursTheBodyOrJustTheFirstThreeJoints) {
  for (const u8 subtype : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(subtype));
    const Ps1Address r = Pool_take_class20_actor();
    ps1_w8(r + 3, subtype);
    for (u32 j = 0; j < 4; ++j) ps1_w16(r + 0x186 + 8 * j, 0x4210);
    ps1_w16(r + 0x15E, 0x4210);
    st0b::St0b_set_actor_or_parts_tint(r, 0x7FFF);
    EXPECT_EQ(ps1_r16(r + 0x15E), subtype == 0 ? 0x7FFF : 0);
    for (u32 j = 0; j < 3; ++j) EXPECT_EQ(ps1_r16(r + 0x186 + 8 * j), subtype == 0 ? 0x4210 : 0x7FFF) << j;
    EXPECT_EQ(ps1_r16(r + 0x19E), subtype == 0 ? 0x4210 : 0);
  }
}

}  // namespace
