// vexa-layer-check: the layout checks of the source tree.
//
//   vexa-layer-check [ROOT]               fails (1) on a cycle between folders
//   vexa-layer-check --graph [ROOT]       the include edges between folders, with counts
//   vexa-layer-check --dot [ROOT]         the same as Graphviz text
//   vexa-layer-check --host-usage [ROOT]  fails (1) on a host/ declaration the module never uses
//
// ROOT is the top of the source tree (default: the current folder). Exit 2 on bad usage or
// an unreadable tree.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/host_usage.h"
#include "tools/layer_graph.h"

namespace {

int Usage() {
  std::cerr << "usage: vexa-layer-check [--graph | --dot | --host-usage] [ROOT]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode;
  std::filesystem::path root = ".";
  bool rootGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--graph" || arg == "--dot" || arg == "--host-usage") {
      if (!mode.empty()) return Usage();
      mode = arg;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      if (rootGiven) return Usage();
      root = arg;
      rootGiven = true;
    }
  }
  if (!std::filesystem::is_directory(root)) {
    std::cerr << root.string() << ": not a folder\n";
    return 2;
  }
  try {
    if (mode == "--host-usage") {
      const int unused = treecheck::ReportUnusedHostDeclarations(root, std::cout);
      if (unused == 0) return 0;
      std::cout << "host usage: " << unused << " declarations of host/ are never used by the "
                << "module; remove them, or move those the stand-in needs into sim/\n";
      return 1;
    }
    const treecheck::LayerGraph graph = treecheck::ReadLayerGraph(root);
    if (mode == "--graph") {
      treecheck::PrintEdges(graph, std::cout);
      return 0;
    }
    if (mode == "--dot") {
      treecheck::PrintDot(graph, std::cout);
      return 0;
    }
    const int cycles = treecheck::ReportCycles(graph, std::cout);
    if (cycles == 0) return 0;
    std::cout << "layer check: " << cycles << " cycles between folders; layers include only "
              << "the layers below them\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}
