/*
 * Ties a window to its owner by making the owner's widget its Qt parent.
 */
#include "platform/controls/WindowOwners.h"

#include <QWidget>

#include "platform/controls/Forms.h"
#include "platform/qt/Host.h"

void SetWindowOwner(TControl& window, TForm* owner) {
  QWidget* w = WidgetOf(&window);
  if (!w) return;
  QWidget* parent = owner && owner != &window ? WidgetOf(owner) : nullptr;
  if (w->parentWidget() == parent) return;
  // Qt hides a widget on reparenting, so visibility is noted first.
  const bool shown = w->isVisible();
  w->setParent(parent, w->windowFlags());
  if (shown) w->show();
}
