// The include graph between folders of the product, and its cycles. A file's folder is its
// directory relative to the top; an include names a file of the tree either from the top
// ("sim/world/x.h") or from the including file's own folder ("x.h"). Includes of files
// outside the product (system headers, tests) are not edges.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace treecheck {

struct IncludeSite {
  std::string file;    // the including file, relative to the top
  int line = 0;        // 1-based
  std::string target;  // the included file, relative to the top
};

struct LayerGraph {
  // (from folder, to folder) -> every include that makes the edge, in file and line order.
  std::map<std::pair<std::string, std::string>, std::vector<IncludeSite>> edges;
};

LayerGraph ReadLayerGraph(const std::filesystem::path& root);

// Cycles between folders, each as the chain of its folders with the first repeated at the
// end ("arm", "module", "arm"). Every edge that lies on some cycle lies on one of these;
// each is a shortest way back, so a pair of folders that include each other shows as such.
std::vector<std::vector<std::string>> FindCycles(const LayerGraph& graph);

// Prints the cycles with one include per edge; returns the number of cycles.
int ReportCycles(const LayerGraph& graph, std::ostream& out);
// Every edge with its number of includes.
void PrintEdges(const LayerGraph& graph, std::ostream& out);
// Graphviz text; the edges that lie on a cycle are drawn red.
void PrintDot(const LayerGraph& graph, std::ostream& out);

}  // namespace treecheck
