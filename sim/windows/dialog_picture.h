// Pictures of open dialogs and editor pages, drawn with cairo as the platform draws its
// classic dialogs: the template's dialog units turned into pixels by the template font's
// average character size, the frame and caption, group boxes, push buttons with their
// texts or images, check boxes and radio buttons in their states, edits and lists with
// their texts, up-down arrows, static texts, and disabled controls greyed.
#pragma once

#include <filesystem>
#include <string>

#include "host/win32.h"

namespace sim {

class WindowService;

// The dialog as a PNG file's bytes; empty for a window that is not an open dialog.
std::string RenderDialogPng(const WindowService& windows, HWND dialog);
// Writes the picture through a temporary file renamed over the target. Throws
// sim::InputError "file: why" when it cannot be written or the dialog is not open.
void WriteDialogPicture(const WindowService& windows, HWND dialog,
                        const std::filesystem::path& file);

}  // namespace sim
