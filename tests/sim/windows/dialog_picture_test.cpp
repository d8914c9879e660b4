// Pictures of dialogs draw a static text as the control holds it.
#include "sim/windows/dialog_picture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sim/draw/png_image.h"
#include "sim/files/resource_script.h"
#include "sim/windows/window_service.h"

namespace {

INT_PTR QuietProc(HWND, UINT, WPARAM, LPARAM) { return TRUE; }

// A wide static and a narrow one in which a line must wrap, each three lines high.
std::shared_ptr<const sim::ResourceScript> TextResources() {
  static const auto script = std::make_shared<const sim::ResourceScript>(sim::ParseResourceScript(
      "400 DIALOGEX 0, 0, 100, 60\nBEGIN\n"
      "  LTEXT \"\", 1, 2, 2, 96, 24\n"
      "  LTEXT \"\", 2, 2, 30, 40, 24\n"
      "END\n",
      "text.rc", ".", [](const std::filesystem::path&) { return std::optional<std::string>(); }));
  return script;
}

// The dialog's pixels with one of its statics holding a text.
std::vector<DWORD> Pixels(int id, const std::string& text) {
  sim::WindowService service;
  service.SetResourceProvider([](HINSTANCE) { return TextResources(); });
  const HWND dlg = service.OpenDialog(nullptr, 400, QuietProc, DLG_ALLOWMULTI, nullptr);
  EXPECT_NE(dlg, nullptr);
  service.SetText(service.Control(dlg, id), text.c_str());
  const std::optional<sim::PngImage> png = sim::DecodePng(sim::RenderDialogPng(service, dlg));
  EXPECT_TRUE(png);
  return png ? png->pixels : std::vector<DWORD>{};
}

TEST(DialogPicture, TextIsDrawnWithItsBlanksAndWrapsWhereTheyBreakIt) {
  struct Case {
    int id;
    const char* text;
    const char* other;
    bool same;  // drawn alike
  };
  for (const Case& c : {
           Case{1, "mass   850 kg", "mass 850 kg", false},  // the status line's padded number
           Case{1, "  indented", "indented", false},
           Case{1, "one\r\n\r\nthree", "one\r\nthree", false},  // an empty line is a line
           Case{1, "mass   850 kg", "mass   850 kg   ", true},  // trailing blanks show nothing
           // Too wide for the narrow static: the blanks at the break go, as on the platform.
           Case{2, "first   secondword", "first\r\nsecondword", true},
           Case{2, "first   secondword", "first\r\n  secondword", false},
       }) {
    const std::vector<DWORD> a = Pixels(c.id, c.text), b = Pixels(c.id, c.other);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a == b, c.same) << "'" << c.text << "' and '" << c.other << "'";
  }
}

}  // namespace
