// Two small windows of the main window: the floating toolbar (a tool window
// with one command bar: the browse-object chooser), and the full-list
// preview: a "Full preview" button over a list item whose content is larger
// than the item shows, and the window that shows the whole content.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/HintWindow.h"
#include "foundation/seams/EnlargedPreviews.h"

class TCommandBar;
class TCommandBarButton;

class TFloatingToolbar : public TForm {
 public:
  TFloatingToolbar(TComponent* owner, uint8_t kind);
  ~TFloatingToolbar() override;
  const char* ClassName() const override { return "TFloatingToolbar"; }

  uint8_t Kind() const { return FKind; }
  TCommandBar* Bar() const { return FBar; }
  // The place the browse-object command put the window; while a document
  // is active every move is replaced by it.
  int32_t StoredLeft = 0, StoredTop = 0;
  bool KeepStoredPlace = false;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void DoExit() override;
  // The window lost the focus or a key closed it (the document window's
  // browse button forgets its pressed state through this).
  std::function<void()> OnFocusLost;
  // The window is being destroyed (its owner went).
  std::function<void()> OnGone;

  // The ids of a kind (-1 new row, 0 end).
  static const std::vector<int32_t>& KindCommands(uint8_t kind);

 private:
  uint8_t FKind;
  TCommandBar* FBar = nullptr;
};

class TFullListPreviewForm;

// The main window's providers; the one added last is asked first.  A
// provider that goes away takes its button and its open preview with it.
void AddHoverPreviewProvider(const THoverPreviewProvider* provider);
void RemoveHoverPreviewProvider(const THoverPreviewProvider* provider);
// The idle handler's step: while no control holds the mouse capture and no
// preview is open, the button is shown over the item under the pointer
// whose provider has a full preview for it (the button window is made on
// first use, owned by owner), and hidden when no provider claims the
// pointer.
void FullPreviewIdleStep(TComponent* owner);
// The button window once made (null before).
class TFullListPreviewButtonForm;
TFullListPreviewButtonForm* FullPreviewButtonWindow();
// The button's side, pixels (a provider places it by its size).
int32_t FullPreviewButtonSide();

// The main window's host of enlarged previews: providers registered through
// GetEnlargedPreviewHost (by controls below the command layer) come here.
void RegisterEnlargedPreviewHost();
void UnregisterEnlargedPreviewHost();

// Where the preview window goes: the item's content at the anchor (its
// visible part where it is on the screen), kept inside the work area.
TRect PlaceFullPreview(const TFullPreviewItem& item, TPoint anchor, const TRect& workArea);

class TFullListPreviewButtonForm : public THintWindow {
 public:
  explicit TFullListPreviewButtonForm(TComponent* owner);
  ~TFullListPreviewButtonForm() override;
  const char* ClassName() const override { return "TFullListPreviewButtonForm"; }
  const THoverPreviewProvider* Provider = nullptr;
  TPoint Anchor;
  TFullPreviewItem Item;
  // Where the idle step last showed it (screen).
  TRect ShownAt{};
  TCommandBarButton* Button() const { return FButton; }
  void ShowPreview();
  void Paint() override;

 private:
  TCommandBarButton* FButton;
};

// A borderless pop-up: a click, a key or the loss of the focus closes it.
class TFullListPreviewForm : public TForm {
 public:
  TFullListPreviewForm(const THoverPreviewProvider* provider, const TFullPreviewItem& item);
  ~TFullListPreviewForm() override;
  const char* ClassName() const override { return "TFullListPreviewForm"; }
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  // Closes the window (freed at the next step of the loop).
  void ClosePreview();
  const THoverPreviewProvider* Provider() const { return FProvider; }
  void ForgetProvider() { FProvider = nullptr; }

 protected:
  void DoHide() override;

 private:
  const THoverPreviewProvider* FProvider;
  TFullPreviewItem FItem;
  bool FClosing = false;
};

// The preview window while one is open.
TFullListPreviewForm* FullListPreviewWindow();
