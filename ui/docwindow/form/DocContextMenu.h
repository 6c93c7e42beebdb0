// The document window's context menu: a right click in the document area
// asks the program for the menu of what lies under the pointer (the
// spelling menu over a misspelt word).  Until the program registers a
// provider no menu opens.
#pragma once
#include "platform/base/Types.h"

class TDocForm;

class TDocContextMenu {
 public:
  virtual ~TDocContextMenu() = default;
  // A right click at a client point of the window; true when a menu was
  // shown.
  virtual bool Show(TDocForm& form, TPoint point) = 0;
};

class NullDocContextMenu : public TDocContextMenu {
 public:
  bool Show(TDocForm&, TPoint) override { return false; }
};

// Registers the provider (null puts the default back).
void SetDocContextMenu(TDocContextMenu* menu);
TDocContextMenu& GetDocContextMenu();
