// Reads a Windows resource script (.rc), the subset a vessel module's dialogs use:
//
//   #include "resource_ids.h"          ids come from the headers the script includes
//   IDI_CAMERA ICON "icons/camera.ico"
//   IDB_PARKING BITMAP "icons/parking.bmp"
//   IDD_CONTROL DIALOGEX 0, 0, 120, 378
//   STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
//   EXSTYLE WS_EX_TOOLWINDOW
//   CAPTION "Manipulator controls"
//   FONT 8, "MS Shell Dlg", 400, 0, 0x1
//   BEGIN
//       PUSHBUTTON "Stow", IDC_STOW, 17, 224, 86, 14
//       CONTROL "", IDC_ROOT_INCREASE, "Button", BS_ICON | WS_TABSTOP, 68, 186, 15, 14
//   END
//
// The style names are the platform's, with its values and each statement's default
// styles. #include <...> (the platform's headers) is skipped: the names are built in.
// Anything else gives "file:line: what is wrong".
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sim/files/dialog_template.h"

namespace sim {

// The text of an included file, by its path; nothing when it cannot be read.
using IncludeReader = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// Parses script text. Includes and image files are resolved against baseDir; an image
// file must exist. Throws sim::InputError "file:line: what is wrong".
ResourceScript ParseResourceScript(std::string_view text, const std::string& fileName,
                                   const std::filesystem::path& baseDir,
                                   const IncludeReader& readInclude);
// Reads and parses a script file. Throws sim::InputError.
ResourceScript LoadResourceScript(const std::filesystem::path& file);

}  // namespace sim
