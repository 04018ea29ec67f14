// Clips and joint poses of the jointed actor records (classes 0x20 and 0x40):
// model binding from the model entry tables, clip stepping, the packed
// keyframe unpack into the scratchpad, the joint pose build and a small
// matrix stack. All tables are stage data; only their layout is fixed here.
#pragma once
#include "console/gte/geom.h"
#include "game/actors/records.h"

// AnimState: a record's animation block, +0x8C to +0xBF (view it at record + kAnimStateAt).
struct AnimState {
  /* 0x8C */ u32 unk_8c;
  /* 0x90 */ u32 clips;       // u32 address of each clip's frame 0, by clip number
  /* 0x94 */ u32 clip_start;  // frame 0 of the current clip
  /* 0x98 */ u32 frame;       // the current AnimFrame
  /* 0x9C */ u32 offsets;     // joint offset vectors, 8 bytes each
  /* 0xA0 */ u32 poses;       // by clip: an array of PackedPose addresses by keyframe
  /* 0xA4 */ u8 keyframe;     // the first four bytes of the current frame
  /* 0xA5 */ u8 frames_left;
  /* 0xA6 */ u8 cue;
  /* 0xA7 */ u8 control;
  /* 0xA8 */ u32 unk_a8;
  /* 0xAC */ u8 clip;
  /* 0xAD */ u8 prev_clip;
  /* 0xAE */ u8 pad_ae[0x12];
};
inline constexpr u32 kAnimStateAt = 0x8C;
QOR_AT(AnimState, clips, 0x90 - kAnimStateAt);
QOR_AT(AnimState, clip_start, 0x94 - kAnimStateAt);
QOR_AT(AnimState, frame, 0x98 - kAnimStateAt);
QOR_AT(AnimState, offsets, 0x9C - kAnimStateAt);
QOR_AT(AnimState, poses, 0xA0 - kAnimStateAt);
QOR_AT(AnimState, keyframe, 0xA4 - kAnimStateAt);
QOR_AT(AnimState, frames_left, 0xA5 - kAnimStateAt);
QOR_AT(AnimState, cue, 0xA6 - kAnimStateAt);
QOR_AT(AnimState, control, 0xA7 - kAnimStateAt);
QOR_AT(AnimState, clip, 0xAC - kAnimStateAt);
QOR_AT(AnimState, prev_clip, 0xAD - kAnimStateAt);
QOR_SIZE(AnimState, 52);

inline AnimState& anim_state(Ps1Address record) { return ps1_rec<AnimState>(record + kAnimStateAt); }

// AnimFrame: 8 bytes of a clip.
struct AnimFrame {
  /* 0x00 */ u8 keyframe;
  /* 0x01 */ u8 hold;     // frames shown; 0 counts as 256
  /* 0x02 */ u8 cue;      // bit 7: a step sound
  /* 0x03 */ u8 control;  // below 0x80 next frame, 0xFF hold again, else jump to control & 0x7F
  /* 0x04 */ u8 unk_04[4];
};
QOR_AT(AnimFrame, hold, 1);
QOR_AT(AnimFrame, control, 3);
QOR_SIZE(AnimFrame, 8);

// PackedPose: 75 12-bit values in a little-endian bit stream (113 bytes, read
// as 128): entry j is values 3j..3j+2; entry 0 is the signed root offset.
inline constexpr u32 kPackedPoseBytes = 128;
inline constexpr u32 kPoseEntries = 25;

// Scratchpad pose areas, valid from an unpack to the end of the build after it.
inline constexpr Ps1Address kUnpackedPoseAddr = 0x1F800120;   // UnpackedPose: 25 x (i16 x, y, z, -)
inline constexpr Ps1Address kPackedPoseCopyAddr = 0x1F800180;  // PackedPoseCopy: overlaps entries 12-24
inline constexpr Ps1Address kPoseWorkMatrixAddr = 0x1F8000C0;  // PoseWorkMatrix
inline constexpr Ps1Address kPoseScaleShiftAddr = 0x1F800074;  // PoseScaleShift

// PoseMatrixStack: 32-byte entries growing down from its base.
inline constexpr Ps1Address kPoseStackBase = 0x800BC728;
inline constexpr Ps1Address kPoseStackPointerAddr = 0x80098A80;

// ModelEntryTable: u32 row count, then 16-byte rows.
struct ModelEntryRow {
  /* 0x00 */ u8 cls;
  /* 0x01 */ u8 kind;
  /* 0x02 */ u8 variant;
  /* 0x03 */ u8 unk_03;
  /* 0x04 */ u32 model;  // classes 0x20 and 0x40: the joint table at model + 16
  /* 0x08 */ u32 anim;   // first word: the joint offset vectors; the pose table from +4
  /* 0x0C */ u32 clips;
};
QOR_AT(ModelEntryRow, variant, 2);
QOR_AT(ModelEntryRow, model, 4);
QOR_AT(ModelEntryRow, anim, 8);
QOR_AT(ModelEntryRow, clips, 12);
QOR_SIZE(ModelEntryRow, 16);
inline constexpr Ps1Address kStageModelEntryTableAddr = 0x8016C000;
inline constexpr Ps1Address kAreaModelEntryTableAddr = 0x80190000;
inline constexpr Ps1Address kSupportModelEntryTableAddr = 0x801F2000;
// A missing row stores here; the address translation stops the run on it.
inline constexpr Ps1Address kModelLookupMissAddr = 0x87654321;

// Joint limits of the two jointed layouts (matrices; scale entries are one more).
inline constexpr u32 kActorJoints = 13;
inline constexpr u32 kBigActorJoints = 24;

// Model binding; each returns 1 (a missing row is fatal).
i32 Table_lookup_entry(Ps1Address record, Ps1Address table, Ps1Address variant);
i32 func_8002F9C4(Ps1Address record, Ps1Address variant);
i32 Table_lookup_entry_alt(Ps1Address record, Ps1Address variant);
i32 Table_lookup_entry_support(Ps1Address record, Ps1Address variant);

// Clips.
void func_800322A8(Ps1Address record, i32 clip, i32 frame);
void func_80032488(Ps1Address record);
void Actor_anim_select_no_yaw_pose(Ps1Address record, i32 clip, i32 frame);
void Actor_anim_step_pose(Ps1Address record);
void Actor_anim_unpack_pose(Ps1Address record);

// Pose builds.
void Actor_pose_build_yaw(Ps1Address record);
void Actor_pose_build_yxz(Ps1Address record);
void Actor_joint_pose_build(Ps1Address record, Ps1Address root);
void pc_hook_pose_matrix_init(GteMatrix* m);
void Actor_reset_13_joint_scales(Ps1Address record);
void Actor_reset_24_joint_scales(Ps1Address record);

// Matrix stack.
void Actor_pose_stack_reset();
void Actor_pose_stack_push(Ps1Address matrix);
void Actor_pose_stack_pop(Ps1Address matrix);
void Actor_pose_compose(Ps1Address parent, Ps1Address out, Ps1Address angles, Ps1Address offset);

// Shared with the player's layers: the clip step on one layer's words
// (clip start, current frame, the 4-byte frame copy).
void anim_layer_step(u32& clip_start, u32& frame, u8 frame_word[4]);
// The 4-byte head of the clip frame at a console (or physical) address.
const u8* anim_frame_bytes(Ps1Address frame);
// Value k of a packed 12-bit little-endian bit stream.
inline u32 packed12(const u8* p, u32 k) {
  const u32 bit = 12 * k;
  const u32 w = static_cast<u32>(p[bit >> 3]) | static_cast<u32>(p[(bit >> 3) + 1]) << 8;
  return (w >> (bit & 7)) & 0xFFFu;
}
inline i16 sign12(u32 v) { return static_cast<i16>(static_cast<i32>(v << 20) >> 20); }
