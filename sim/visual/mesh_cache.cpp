/*
 * Turns a mesh name into one loaded MeshModel and keeps it for the life of the cache. Load answers
 * a repeated request from its one-entry memory; otherwise Lookup builds a case-blind key, searches
 * meshes_, and only for a new key finds the file and has ReadMeshFile parse it. The result, null
 * included, stays in meshes_, so returned pointers remain valid and a failure is reported once per
 * key. Shared hands out snapshots of a global mesh, and Changing drops the current one.
 */
#include "sim/visual/mesh_cache.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "sim/visual/msh_reader.h"

namespace sim {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && Lower(s.substr(s.size() - suffix.size())) == Lower(suffix);
}

// "VEXA\VEXA" -> {"VEXA", "VEXA.msh"}; nullopt for an absolute or climbing name.
std::optional<std::vector<std::string>> SplitMeshName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\' ||
      name.find(':') != std::string_view::npos)
    return std::nullopt;
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    // Both separators end a part and empty parts are dropped, so "A//B" and "A\B\" both give A and
    // B.msh.
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  if (parts.empty()) return std::nullopt;
  // Must run before the suffix is added: a last part ".." would otherwise become "...msh" and
  // pass.
  for (const std::string& p : parts)
    if (p == "." || p == "..") return std::nullopt;
  if (!EndsWithNoCase(parts.back(), ".msh")) parts.back() += ".msh";
  return parts;
}

std::optional<std::filesystem::path> FindEntryNoCase(const std::filesystem::path& dir,
                                                     const std::string& part) {
  std::error_code ec;
  const std::filesystem::path exact = dir / part;
  if (std::filesystem::exists(exact, ec)) return exact;
  const std::string wanted = Lower(part);
  // An unreadable folder sets ec and ends the walk with nullopt instead of an exception. If
  // several entries differ only in case and none is spelled exactly as asked, the first one the
  // walk meets wins.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (Lower(it->path().filename().string()) == wanted) return it->path();
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> ResolveMeshFile(std::string_view name,
                                                     const std::filesystem::path& meshDir) {
  const auto parts = SplitMeshName(name);
  if (!parts) return std::nullopt;
  std::filesystem::path at = meshDir;
  for (const std::string& p : *parts) {
    auto next = FindEntryNoCase(at, p);
    if (!next) return std::nullopt;
    at = std::move(*next);
  }
  std::error_code ec;
  // A folder can match the last part too, so the kind of entry is checked once the walk is done.
  if (!std::filesystem::is_regular_file(at, ec)) return std::nullopt;
  return at;
}

MeshCache::MeshCache() = default;
MeshCache::~MeshCache() = default;

MeshModel* MeshCache::Load(std::string_view name, const std::filesystem::path& meshDir,
                           Diagnostics& warnings) {
  // The remembered pointer can be given out again because entries are not removed from meshes_. A
  // null result is remembered as well.
  if (haveLast_ && name == lastName_ && meshDir.native() == lastDir_.native()) return last_;
  MeshModel* found = Lookup(name, meshDir, warnings);
  lastName_ = name;
  lastDir_ = meshDir;
  last_ = found;
  haveLast_ = true;
  return found;
}

MeshModel* MeshCache::Lookup(std::string_view name, const std::filesystem::path& meshDir,
                             Diagnostics& warnings) {
  const auto parts = SplitMeshName(name);
  // With the line break between folder and name, "VEXA\Vexa" gives the folder, a line break, then
  // "vexa/vexa.msh/".
  std::string key = meshDir.string() + '\n';
  if (parts)
    for (const std::string& p : *parts) key += Lower(p) + '/';
  else
    key += Lower(name);
  if (const auto it = meshes_.find(key); it != meshes_.end()) return it->second.get();

  // The entry is made before the checks, so each early return below leaves a null behind, which
  // the search above then finds. A reference to a map element stays valid through later
  // insertions.
  std::unique_ptr<MeshModel>& slot = meshes_[key];
  // Shown as a path of this system: "VEXA\VEXA" names meshes/VEXA/VEXA.msh.
  std::string shown = (meshDir / std::string(name)).string();
  std::replace(shown.begin(), shown.end(), '\\', '/');
  if (!parts) {
    warnings.Add({shown, 0, "mesh name must be a path inside the mesh folder"});
    return nullptr;
  }
  const auto file = ResolveMeshFile(name, meshDir);
  if (!file) {
    warnings.Add({shown + (EndsWithNoCase(name, ".msh") ? "" : ".msh"), 0, "mesh file not found"});
    return nullptr;
  }
  try {
    // If reading throws, the assignment does not happen and the slot stays null.
    slot = std::make_unique<MeshModel>(ReadMeshFile(*file, &warnings));
    slot->sourceName = std::string(name);
    handles_.push_back(slot->Handle());
  } catch (const InputError& e) {
    warnings.Add(e.Where());
  }
  return slot.get();
}

bool MeshCache::Owns(MESHHANDLE h) const {
  if (!h) return false;
  for (const MESHHANDLE loaded : handles_)
    if (loaded == h) return true;
  return false;
}

std::shared_ptr<const MeshModel> MeshCache::Shared(const MeshModel& global) {
  std::shared_ptr<const MeshModel>& copy = shared_[&global];
  if (!copy) copy = std::make_shared<const MeshModel>(global);
  return copy;
}

// Only the cache's own reference goes; holders of the old copy keep it alive, and the next Shared
// call copies the mesh afresh.
void MeshCache::Changing(const MeshModel& global) { shared_.erase(&global); }

size_t MeshCache::LoadedCount() const {
  size_t n = 0;
  for (const auto& [key, mesh] : meshes_) n += mesh ? 1 : 0;
  return n;
}

}  // namespace sim
