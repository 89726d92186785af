#pragma once
// How a service gets an AVI converted: in a child process of its own (ConversionRunner), or
// by the workers of a cluster (QueuedConversions).

#include <filesystem>
#include <string>

enum class ConversionEnd {
  Done,     // the output file is written
  Refused,  // the input is not a video this service converts (why says so)
  Busy,     // no turn came within the time limit, or no more conversions are taken now
  Failed,   // the conversion failed, ran out of time or past the output cap
};

class Conversions {
 public:
  virtual ~Conversions() = default;

  // Converts input (an AVI) into output, whose extension is "3gp" or "3g2", at width x
  // height. An AVI that is a portrait stage upright (its sides those of width x height
  // exchanged, wider than high) is stored turned and marked to be shown upright. On any
  // end but Done no output is left and why says what happened.
  virtual ConversionEnd Convert(const std::filesystem::path& input, const std::filesystem::path& output,
                                int width, int height, std::string& why) = 0;
};
