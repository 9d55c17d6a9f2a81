#include "tools/tur/dot.h"

#include <vector>

#include "tools/tur/lister.h"
#include "tools/tur/source.h"

namespace orv::tur {
namespace {

bool IsStraight(const Instruction& ins) {
  return ins.op == OpLeft || ins.op == OpRight || ins.op == OpWrite;
}

// The first instruction of each node, marked in `starts[1..count]`. Without blocks every
// instruction starts one. A block of moves and writes also ends before a jump lands, so that every
// edge leads to the first instruction of a node.
std::vector<bool> NodeStarts(const ProgramTable& program, int16_t count, bool blocks) {
  std::vector<bool> starts(static_cast<std::size_t>(count) + 2, !blocks);
  if (!blocks) return starts;
  starts[1] = true;
  for (int16_t i = 1; i <= count; ++i) {
    const Instruction& ins = program[i];
    if (ins.op <= OpIf && ins.target >= 1 && ins.target <= count) starts[ins.target] = true;
    if (!IsStraight(ins)) starts[i] = starts[i + 1] = true;
  }
  return starts;
}

// The texts here are built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about a literal
// put in front of a temporary string.
std::string NodeId(int16_t first) {
  std::string id = "i";
  id += std::to_string(first);
  return id;
}

// An instruction as `tur list` prints it, without the blanks that align its number in the listing,
// then padded again to the width of `widest`.
std::string Line(int16_t number, const Instruction& ins, int16_t widest) {
  std::string line = ListLine(number, ins);
  line.erase(0, line.find_first_not_of(' '));
  const std::size_t pad = std::to_string(widest).size() - std::to_string(number).size();
  return std::string(pad, ' ') + line;
}

std::string EscapedText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') out += '\\';
    out += byte < 0x20 || byte == 0x7F ? ' ' : c;
  }
  return out;
}

// A node's label: one instruction as it stands, or a block left-justified line by line; each
// label of the source on a line of its own above the instruction it names.
std::string NodeLabel(const ProgramTable& program, int16_t first, int16_t last,
                      const std::vector<SourceLabel>& labels) {
  std::vector<std::string> lines;
  for (int16_t i = first; i <= last; ++i) {
    for (const SourceLabel& l : labels) {
      if (l.instruction == i) lines.push_back(l.name + ":");
    }
    lines.push_back(Line(i, program[i], last));
  }
  if (lines.size() == 1) return DotString(lines.front());
  std::string label = "\"";
  for (const std::string& line : lines) label += EscapedText(line) + "\\l";
  return label + "\"";
}

class GraphWriter {
 public:
  GraphWriter(const ProgramTable& program, int16_t count) : program_(program), count_(count) {}

  // Edges from the node that ends with instruction `last`.
  void EdgesFrom(const std::string& from, int16_t last) {
    const Instruction& ins = program_[last];
    switch (ins.op) {
      case OpGoto: Edge(from, Target(ins.target)); break;
      case OpIf:
        Edge(from, Target(ins.target), SymbolText(ins.symbol));
        Edge(from, Next(last));
        break;
      case OpHalt: break;
      case OpLeft:
      case OpRight:
      case OpWrite: Edge(from, Next(last)); break;
      default: Edge(from, from); break;  // a kind the machine does not know: it stays there
    }
  }

  std::string edges;
  bool badJump = false;
  bool pastEnd = false;

 private:
  std::string Target(int16_t target) {
    if (target >= 1 && target <= count_) return NodeId(target);
    badJump = true;
    return "bad";
  }
  std::string Next(int16_t last) {
    if (last < count_) return NodeId(static_cast<int16_t>(last + 1));
    pastEnd = true;
    return "end";
  }
  void Edge(const std::string& from, const std::string& to, const std::string& label = {}) {
    edges += "  " + from + " -> " + to;
    if (!label.empty()) {
      edges += " [label=";
      edges += DotString(label);
      edges += ']';
    }
    edges += ";\n";
  }

  const ProgramTable& program_;
  int16_t count_;
};

}  // namespace

std::string DotString(std::string_view text) {
  std::string quoted = "\"";
  quoted += EscapedText(text);
  quoted += '"';
  return quoted;
}

std::string ProgramGraph(const ProgramTable& program, int16_t count, const GraphOptions& options) {
  std::string dot = "digraph program {\n";
  if (!options.title.empty()) {
    dot += "  graph [label=";
    dot += DotString(options.title);
    dot += ", labelloc=t, fontname=monospace];\n";
  }
  dot += "  node [shape=box, fontname=monospace];\n";
  dot += "  edge [fontname=monospace];\n";
  if (count < 1) return dot + "}\n";

  dot += "  start [shape=point];\n";
  GraphWriter graph(program, count);
  graph.edges = "  start -> i1;\n";
  const std::vector<bool> starts = NodeStarts(program, count, options.blocks);
  for (int16_t first = 1; first <= count;) {
    int16_t last = first;
    while (last < count && !starts[last + 1]) ++last;
    const std::string id = NodeId(first);
    dot += "  " + id + " [label=";
    dot += NodeLabel(program, first, last, options.labels);
    if (program[last].op == OpHalt) dot += ", peripheries=2";
    dot += "];\n";
    graph.EdgesFrom(id, last);
    first = static_cast<int16_t>(last + 1);
  }
  if (graph.badJump) {
    dot += "  bad [label=\"bad jump\", shape=octagon, style=filled, fillcolor=\"#EE6677\"];\n";
  }
  if (graph.pastEnd) {
    dot += "  end [label=\"past the end\", shape=octagon, style=filled, fillcolor=\"#DDCC77\"];\n";
  }
  return dot + graph.edges + "}\n";
}

}  // namespace orv::tur
