// Dialog templates as a resource script describes them: the dialog's frame, font and
// caption, and its controls with their window classes, styles and rectangles in dialog
// units. The style bits are the platform's own values.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/win32.h"

namespace sim {

namespace style {
// Window styles.
constexpr DWORD kPopup = 0x80000000, kChild = 0x40000000, kVisible = 0x10000000,
                kDisabled = 0x08000000, kCaption = 0x00C00000, kBorder = 0x00800000,
                kVScroll = 0x00200000, kSysMenu = 0x00080000, kGroup = 0x00020000,
                kTabStop = 0x00010000;
// Button styles: the low four bits are the button's type.
constexpr DWORD kButtonTypeMask = 0x0F;
constexpr DWORD kPushButton = 0, kDefPushButton = 1, kCheckBox = 2, kAutoCheckBox = 3,
                kRadioButton = 4, k3State = 5, kAuto3State = 6, kGroupBox = 7, kAutoRadioButton = 9;
constexpr DWORD kIcon = 0x40, kBitmap = 0x80, kPushLike = 0x1000;
// Static styles.
constexpr DWORD kStaticTypeMask = 0x1F, kStaticCenter = 1, kStaticRight = 2, kStaticIcon = 3;
// Combo box styles.
constexpr DWORD kComboTypeMask = 0x03, kDropDownList = 3;
// Dialog styles.
constexpr DWORD kSetFont = 0x40;
// Extended styles.
constexpr DWORD kExToolWindow = 0x80;
}  // namespace style

// x, y, width, height in dialog units.
struct DluRect {
  int x = 0, y = 0, cx = 0, cy = 0;
  bool operator==(const DluRect&) const = default;
};

enum class ControlKind {
  PushButton,
  CheckBox,
  RadioButton,
  GroupBox,
  Static,
  Edit,
  ComboBox,
  UpDown,
  Other
};

struct ControlTemplate {
  int id = -1;
  std::string idName;     // the symbol the id was written as; empty for a number
  std::string className;  // "Button", "Edit", "Static", "ComboBox", "msctls_updown32", ...
  std::string text;
  DWORD style = 0, exStyle = 0;
  DluRect rect;
  int line = 0;  // in the resource script

  ControlKind Kind() const;
  // Auto check boxes and auto radio buttons change their own check state when clicked.
  bool IsAutomatic() const;
  bool Has(DWORD bits) const { return (style & bits) == bits; }
};

struct DialogFont {
  int pointSize = 8;
  std::string face;
  int weight = 400;
  bool italic = false;
  int charset = 1;
};

struct DialogTemplate {
  int id = 0;
  bool extended = false;  // DIALOGEX
  DluRect rect;
  DWORD style = 0, exStyle = 0;
  std::string caption;
  std::optional<DialogFont> font;
  std::vector<ControlTemplate> controls;  // in template (tab) order
  int line = 0;

  const ControlTemplate* Find(int controlId) const;
};

struct ImageResource {
  int id = 0;
  std::filesystem::path file;  // resolved against the script's folder
  int line = 0;
};

// Everything a resource script holds that the stand-in uses.
struct ResourceScript {
  std::string file;  // as shown in messages
  std::vector<DialogTemplate> dialogs;
  std::vector<ImageResource> icons, bitmaps;
  // Every #define of the script and of the headers it includes, by name.
  std::map<std::string, long> symbols;

  const DialogTemplate* Dialog(int id) const;
  const ImageResource* Icon(int id) const;
  const ImageResource* Bitmap(int id) const;
  std::optional<long> Symbol(const std::string& name) const;
};

}  // namespace sim
