/*
 * Runs a drag of data from a control and translates between the effect bits and Qt's drop actions.
 * A drag goes to the replacement runner when one is set, else to a QDrag, whose exec() returns
 * only when the drag has ended. The threshold and double-click time come from Qt, with fixed
 * values when it reports none.
 */
#include "platform/controls/DragDrop.h"

#include <QApplication>
#include <QDrag>

#include <cstdlib>

#include "platform/qt/Host.h"
#include "platform/qt/QtClipboard.h"

namespace {

TDragRunner& Runner() {
  static TDragRunner r;
  return r;
}

Qt::DropActions QtActions(uint32_t effects) {
  Qt::DropActions a;
  if (effects & deCopy) a |= Qt::CopyAction;
  if (effects & deMove) a |= Qt::MoveAction;
  if (effects & deLink) a |= Qt::LinkAction;
  return a;
}

uint32_t EffectOf(Qt::DropAction a) {
  switch (a) {
    case Qt::CopyAction: return deCopy;
    case Qt::MoveAction:
    case Qt::TargetMoveAction: return deMove;
    case Qt::LinkAction: return deLink;
    default: return deNone;
  }
}

}  // namespace

int32_t DragThreshold() {
  const int d = QApplication::startDragDistance();
  return d > 0 ? d : 4;
}

uint32_t GetDoubleClickTime() {
  const int t = QApplication::doubleClickInterval();
  return t > 0 ? static_cast<uint32_t>(t) : 500;
}

// Either direction alone is enough, and the distance must exceed the threshold: with 10, a move of
// 10 pixels is still inside and 11 is beyond.
bool BeyondDragThreshold(TPoint start, TPoint now) {
  const int32_t t = DragThreshold();
  return std::abs(now.X - start.X) > t || std::abs(now.Y - start.Y) > t;
}

void SetDragRunner(TDragRunner runner) { Runner() = std::move(runner); }

uint32_t DoDragDrop(TControl* source, const TDataObject& data, uint32_t allowed) {
  if (!source || allowed == deNone) return deNone;
  source->SetMouseCapture(false);
  if (Runner()) return Runner()(source, data, allowed);
  QWidget* w = WidgetOf(source);
  if (!w) return deNone;
  // Qt deletes the drag object itself once it has finished, and the drag owns its mime data, so
  // nothing is freed here.
  auto* drag = new QDrag(w);
  drag->setMimeData(MakeMimeData(data));
  const Qt::DropActions actions = QtActions(allowed);
  const Qt::DropAction def = (allowed & deMove) ? Qt::MoveAction : (allowed & deCopy) ? Qt::CopyAction : Qt::LinkAction;
  return EffectOf(drag->exec(actions, def)) & allowed;
}
