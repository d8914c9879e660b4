// The window service's record of one window: a dialog, a control of a dialog, or the
// scenario editor's window. Private to the window service's files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/orbiter_types.h"
#include "host/win32.h"
#include "sim/files/dialog_template.h"

namespace sim {

struct WindowRecord {
  enum class Kind { Dialog, Control, Editor };
  Kind kind = Kind::Dialog;
  // dialog
  HINSTANCE module = nullptr;
  int resourceId = 0;
  DLGPROC proc = nullptr;
  void* context = nullptr;
  DWORD flags = 0;
  std::shared_ptr<const ResourceScript> resources;  // keeps form and the controls' forms
  const DialogTemplate* form = nullptr;
  std::vector<HWND> controls;  // template order
  std::uint64_t openOrder = 0;
  bool closing = false;
  std::uint64_t changes = 0;  // changes of its controls' texts, checks, enable and visibility
  OBJHANDLE editedVessel = nullptr;  // a scenario-editor page: the vessel it edits
  // control
  HWND parent = nullptr;
  const ControlTemplate* controlForm = nullptr;
  int controlId = 0;
  int check = BST_UNCHECKED;
  bool pushed = false;
  LPARAM image = 0;
  std::vector<std::string> items;
  int selection = CB_ERR;
  size_t textLimit = 30000;                     // characters the operator may type into an edit
  int spinMin = 100, spinMax = 0, spinPos = 0;  // the platform's default range runs down
  // every window
  std::string text;
  bool enabled = true;
  bool visible = true;

  ControlKind Kind_() const { return controlForm ? controlForm->Kind() : ControlKind::Other; }
};

// A button's answer to BM_GETSTATE: its check state, and whether it is held down.
inline LRESULT ButtonState(const WindowRecord& c) { return c.check | (c.pushed ? BST_PUSHED : 0); }

}  // namespace sim
