// A program as a graph in Graphviz's DOT language: its instructions as nodes, the ways the run can
// go from one to the next as edges.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/core/program.h"
#include "tools/tur/source.h"

namespace orv::tur {

struct GraphOptions {
  // One node per straight-line block of moves and writes instead of one per instruction.
  bool blocks = false;
  // Shown above the graph when not empty (UTF-8).
  std::string title;
  // A text source's labels, each shown as "name:" above the instruction it names.
  std::vector<SourceLabel> labels = {};
};

// Instructions 1..count as a directed graph. A node is labelled with its instruction as the
// listing shows it (a block with its instructions one below the other); an `if` has an edge
// labelled with its symbol to its target and a plain one to the next instruction (a source's
// labels stand above the instructions they name, so a node reads by its name); a goto, a move
// and a write have a plain edge to where the run goes on. A halt is drawn with a double border.
// Jumps outside the program lead to a "bad jump" node, and going on past the last instruction to a
// "past the end" node. A point marks where the run starts.
std::string ProgramGraph(const ProgramTable& program, int16_t count,
                         const GraphOptions& options = {});

// `text` as a DOT string in double quotes, with nothing in it that DOT or a label would read as
// markup: quotes and backslashes escaped, control characters made spaces.
std::string DotString(std::string_view text);

}  // namespace orv::tur
