// The viewer page: one self-contained HTML file made of the page template, the bundled
// script (three.js and the player, built from viewer/ by the build) and the run's data.
// It opens from the file system and fetches nothing.
#pragma once

#include <filesystem>
#include <string>

namespace app {

struct ViewerParts {
  std::string page;    // page.html, with the markers {{TITLE}}, {{SCRIPT}} and {{DATA}}
  std::string script;  // viewer.js
};

// A bundled script of the viewer, to embed in a page's script element. Throws
// std::runtime_error naming what is missing and how to get it, or that it cannot be embedded.
std::string LoadViewerScript(const std::filesystem::path& file);

// Throws std::runtime_error naming what is missing and how to get it.
ViewerParts LoadViewerParts(const std::filesystem::path& dir);

// The page with the title (escaped for HTML) and the data (a JSON text, escaped so that
// nothing in it can end its script element).
std::string ComposePage(const ViewerParts& parts, const std::string& title,
                        const std::string& dataJson);

std::string EscapeHtml(const std::string& text);

}  // namespace app
