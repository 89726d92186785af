#pragma once
// The options of one phone video conversion, in the order the output job passes them.

#include <cstdint>

struct ProjectData;

constexpr int SOUND_TRACK_NONE = 0;
constexpr int VIDEO_CODEC_MPEG4 = 2;
constexpr int CONTAINER_3GP = 1;
constexpr int CONTAINER_3G2 = 2;

constexpr int PHONE_FRAME_RATE = 15;
constexpr int PHONE_BIT_RATE = 200000;
constexpr int PHONE_BIT_RATE_TOLERANCE = 4000000;

struct ConverterOptions {
  int sound_track_kind = SOUND_TRACK_NONE;
  int video_codec = VIDEO_CODEC_MPEG4;
  int sound_sample_rate = 8000;  // kept; without a sound track it has no effect
  int sound_channels = 1;        // kept; likewise
  int frame_rate = PHONE_FRAME_RATE;
  int width = 0;
  int height = 0;
  int container = CONTAINER_3GP;
  int bit_rate = PHONE_BIT_RATE;
  int bit_rate_tolerance = PHONE_BIT_RATE_TOLERANCE;
  // A portrait stage, stored turned (PhoneVideoFrame).
  bool portrait = false;
};

// The picture a phone video stores: its size and whether it is a portrait stage turned a
// quarter counter-clockwise (common/QuarterTurn.h; the size is then the stage's turned).
// The converter turns pictures that come upright (taller than wide) itself, and the track's
// matrix turns the stored pictures back, so that players show the stage upright.
struct PhoneVideoFrame {
  int width = 0;
  int height = 0;
  bool portrait = false;
};

// The ten values Frameweaver converts with: no sound, MPEG-4, 8000 Hz mono, 15 fps, the
// given picture, the container, 200000 bit/s with a tolerance of 4000000 bits.
ConverterOptions PhoneVideoOptions(int container, const PhoneVideoFrame& frame);

// The picture of a project's phone video: the stage, turned for a portrait stage.
PhoneVideoFrame PhoneVideoFrameOf(const ProjectData& project);
