/*
 * Builds a graph of folders from the quoted includes of a source tree, finds the cycles in it, and
 * prints either. ReadLayerGraph fills the edge map; the other functions only read it, so one graph
 * can serve several reports. FindCycles narrows the search to strongly connected components, then
 * runs a breadth-first search inside each to turn edges into closed chains. ReportCycles and
 * PrintDot both rely on those chains, so the listed cycles and the red edges agree.
 */
#include "tools/layer_graph.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>

#include "tools/source_tree.h"

namespace fs = std::filesystem;

namespace treecheck {

namespace {

using Adjacency = std::map<std::string, std::set<std::string>>;

Adjacency AdjacencyOf(const LayerGraph& graph) {
  Adjacency next;
  for (const auto& [edge, sites] : graph.edges) {
    next[edge.first].insert(edge.second);
    // Gives a folder that is included but includes nothing an empty set of its own; without that
    // key, next.at() in the searches would throw std::out_of_range.
    next[edge.second];
  }
  return next;
}

// Tarjan's strongly connected components; only those of more than one folder are cycles
// (an include within a folder is no edge).
std::vector<std::set<std::string>> TangledComponents(const Adjacency& next) {
  // index holds the order of first visit and doubles as the visited mark; low holds the smallest
  // index found reachable so far.
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::set<std::string>> components;
  int counter = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = counter++;
    stack.push_back(v);
    onStack.insert(v);
    for (const std::string& w : next.at(v)) {
      if (!index.count(w)) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (onStack.count(w)) {
        // Only a folder still on the stack can share v's component. One already popped belongs to
        // a finished component, and its smaller index would wrongly hold v back.
        low[v] = std::min(low[v], index[w]);
      }
    }
    // Equality means nothing below v leads back above it, so v and all stacked after it form one
    // component. With arm -> module -> arm, arm gets index 0 and module 1; the back edge lowers
    // module's low to 0, so module returns here and arm later pops both.
    if (low[v] != index[v]) return;
    std::set<std::string> component;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      component.insert(w);
    } while (w != v);
    if (component.size() > 1) components.push_back(std::move(component));
  };
  // One start may not reach every folder, so each unvisited one starts a search of its own.
  for (const auto& [v, unused] : next) {
    if (!index.count(v)) visit(v);
  }
  return components;
}

// The shortest path from `from` to `to` inside the component, both ends included.
std::vector<std::string> ShortestPath(const Adjacency& next, const std::set<std::string>& within,
                                      const std::string& from, const std::string& to) {
  // Also the visited set: the start maps to itself so that it is never queued again.
  std::map<std::string, std::string> cameFrom;
  std::deque<std::string> queue{from};
  cameFrom[from] = from;
  while (!queue.empty()) {
    const std::string v = queue.front();
    queue.pop_front();
    if (v == to) break;
    for (const std::string& w : next.at(v)) {
      if (within.count(w) && !cameFrom.count(w)) {
        cameFrom[w] = v;
        queue.push_back(w);
      }
    }
  }
  std::vector<std::string> path;
  // Walks back from the end to the start. The end must be reachable or at() throws; FindCycles
  // ensures this by passing two folders of one component.
  for (std::string v = to;; v = cameFrom.at(v)) {
    path.push_back(v);
    if (v == from) break;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

std::set<std::pair<std::string, std::string>> EdgesOnCycles(const LayerGraph& graph) {
  std::set<std::pair<std::string, std::string>> onCycle;
  for (const std::vector<std::string>& cycle : FindCycles(graph)) {
    for (size_t i = 0; i + 1 < cycle.size(); ++i) onCycle.insert({cycle[i], cycle[i + 1]});
  }
  return onCycle;
}

std::string Joined(const std::vector<std::string>& chain) {
  std::string text;
  for (const std::string& folder : chain) text += (text.empty() ? "" : " -> ") + folder;
  return text;
}

}  // namespace

LayerGraph ReadLayerGraph(const fs::path& root) {
  const std::vector<std::string> files = ProductSources(root);
  const std::set<std::string> known(files.begin(), files.end());
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  LayerGraph graph;
  for (const std::string& file : files) {
    // String contents must stay, since the included name is itself in quotes; blanking keeps
    // newlines, so the count below matches the real file.
    std::istringstream lines(BlankComments(ReadText(root / file), false));
    const fs::path folder = fs::path(file).parent_path();
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, kInclude)) continue;
      const std::string named = match[1].str();
      std::string target = fs::path(named).lexically_normal().generic_string();
      // The name from the top wins; the including folder is tried second. In sim/arm/a.cpp,
      // "../world/x.h" becomes sim/world/x.h, the normalized form that the known paths have.
      if (!known.count(target)) target = (folder / named).lexically_normal().generic_string();
      if (!known.count(target)) continue;
      const std::string from = FolderOf(file), to = FolderOf(target);
      if (from != to) graph.edges[{from, to}].push_back({file, number, target});
    }
  }
  return graph;
}

std::vector<std::vector<std::string>> FindCycles(const LayerGraph& graph) {
  const Adjacency next = AdjacencyOf(graph);
  std::vector<std::vector<std::string>> cycles;
  for (const std::set<std::string>& component : TangledComponents(next)) {
    // Each edge of the component not yet shown closes the shortest way back to its start.
    std::set<std::pair<std::string, std::string>> shown;
    for (const std::string& from : component) {
      for (const std::string& to : next.at(from)) {
        // An edge leaving the component can't lead back, and one already in a chain needs no
        // second chain.
        if (!component.count(to) || shown.count({from, to})) continue;
        std::vector<std::string> cycle{from};
        // The path runs from the edge's end to its start, so for arm -> module it is module, arm,
        // and the chain becomes arm, module, arm.
        for (const std::string& folder : ShortestPath(next, component, to, from)) {
          cycle.push_back(folder);
        }
        // Marks the whole chain, not just the edge that began it; otherwise a pair of folders
        // would be reported again from its other side.
        for (size_t i = 0; i + 1 < cycle.size(); ++i) shown.insert({cycle[i], cycle[i + 1]});
        cycles.push_back(std::move(cycle));
      }
    }
  }
  std::sort(cycles.begin(), cycles.end());
  return cycles;
}

int ReportCycles(const LayerGraph& graph, std::ostream& out) {
  const std::vector<std::vector<std::string>> cycles = FindCycles(graph);
  for (const std::vector<std::string>& cycle : cycles) {
    out << "layer cycle: " << Joined(cycle) << "\n";
    for (size_t i = 0; i + 1 < cycle.size(); ++i) {
      // Each step of a chain is an edge of this same graph, so at() finds it, and ReadLayerGraph
      // creates an edge only together with its first site.
      const IncludeSite& site = graph.edges.at({cycle[i], cycle[i + 1]}).front();
      out << "  " << site.file << ":" << site.line << " includes " << site.target << "\n";
    }
  }
  return static_cast<int>(cycles.size());
}

void PrintEdges(const LayerGraph& graph, std::ostream& out) {
  for (const auto& [edge, sites] : graph.edges) {
    out << edge.first << " -> " << edge.second << " " << sites.size() << "\n";
  }
}

void PrintDot(const LayerGraph& graph, std::ostream& out) {
  const auto onCycle = EdgesOnCycles(graph);
  // BT ranks from bottom to top, so an including folder tends to be drawn below what it includes.
  out << "digraph layers {\n  rankdir=BT;\n  node [shape=box];\n";
  for (const auto& [edge, sites] : graph.edges) {
    out << "  \"" << edge.first << "\" -> \"" << edge.second << "\" [label=\"" << sites.size()
        << "\"" << (onCycle.count(edge) ? ", color=red" : "") << "];\n";
  }
  out << "}\n";
}

}  // namespace treecheck
