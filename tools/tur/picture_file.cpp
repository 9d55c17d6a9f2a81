/*
 * Turns a run's sampled rows into a PNG: the diagram is drawn, the legend added to the same image,
 * and the whole encoded in memory before any output is opened. Failures come back as a message.
 */
#include "tools/tur/picture_file.h"

#include "tools/tur/input.h"
#include "tools/tur/legend.h"
#include "tools/tur/messages.h"
#include "tools/tur/png_writer.h"

#ifndef ORV_VERSION
// Must be a string literal, since it is joined to the one before it in the Software text.
#define ORV_VERSION "unknown"
#endif

namespace orv::tur {

std::optional<std::string> WritePicture(const std::string& path, const SpaceTime& spaceTime,
                                        const PictureFacts& facts, Context& context) {
  Picture picture = DrawSpaceTime(spaceTime);
  AddLegend(picture, spaceTime.stepsPerRow());
  const std::string perRow = std::to_string(spaceTime.stepsPerRow());
  // Steps reads the last row, so the caller must have added at least one.
  const std::vector<PngText> texts = {
      {"Software", "tur (Orvelta) " ORV_VERSION},
      {"Program", facts.program},
      {"Steps", std::to_string(spaceTime.rows().back().step)},
      {"Steps per row", perRow},
      {"Ending", facts.ending},
      {"Cells", std::to_string(picture.firstCell) + ".." + std::to_string(picture.lastCell)},
      {"Description",
       "Space-time diagram of a run: time runs downwards, one row for every " + perRow +
           (perRow == "1" ? " step" : " steps") +
           " from the tape before the first step, and the last row is the tape where the run "
           "ended or was stopped; one column for each tape cell; white is the blank, and a black "
           "stripe marks the head's cell. The strip along the bottom names each colour and the "
           "scales."},
  };
  const std::vector<uint8_t> png = EncodePng(picture, PicturePalette(), texts);
  // An empty result means encoding failed; returning here leaves any existing file untouched.
  if (png.empty()) return CannotWrite(path, "the picture could not be encoded");
  return WriteOutput(path, {reinterpret_cast<const char*>(png.data()), png.size()}, context);
}

}  // namespace orv::tur
