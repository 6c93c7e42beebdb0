#include "platform/controls/FileDialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QLineEdit>
#include <QMessageBox>

#include <algorithm>

#include "platform/input/App.h"
#include "platform/controls/Controls.h"
#include "platform/testing/TestSeams.h"
#include "platform/qt/Host.h"
#include "platform/qt/QtGraphics.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// A question or notice of the dialog itself; asks the message-box script
// first.  True for Yes (or OK).
bool AskDialogQuestion(const std::string& text, bool question) {
  TShownMessage m;
  m.Text = text;
  m.Kind = question ? 0 : 1;
  m.Buttons = question ? 3 : 4;
  int32_t answer = 2;
  if (TMessageBoxScript::Instance().Answer(m, answer)) return answer == 6 || answer == 1;
  const auto r = question ? QMessageBox::warning(nullptr, QString(), Q(text), QMessageBox::Yes | QMessageBox::No)
                          : QMessageBox::warning(nullptr, QString(), Q(text), QMessageBox::Ok);
  return r == QMessageBox::Yes || r == QMessageBox::Ok;
}

// A message of the dialog: the caller's text or the English one, with the
// path in place of "%s".
std::string DialogMessage(const std::string& text, const char* english, const QString& path) {
  std::string out = text.empty() ? english : text;
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, S(path));
  return out;
}

// The extension of a type: its pattern up to the first ";" without "*";
// empty unless it is a plain ".ext".
QString TypeExtension(const std::string& pattern) {
  QString p = Q(pattern.substr(0, pattern.find(';')));
  p.remove(QChar('*'));
  if (p.size() < 2 || !p.startsWith('.') || p.indexOf('.', 1) >= 0 || p.contains('?')) return QString();
  return p;
}

class TQtFileDialog : public QFileDialog, public TRunningFileDialog {
 public:
  TQtFileDialog(const TFileDialogRequest& req, const TFileDialogEvents& ev) : QFileDialog(nullptr), FReq(req), FEvents(ev) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontConfirmOverwrite, true);
    // A type's description already names its masks ("Rich Text Format
    // (*.rtf)"), as the system's dialogs show it: the masks the toolkit
    // needs after it are not shown a second time.
    setOption(QFileDialog::HideNameFilterDetails, true);
    // Saving is handled here too (the toolkit's save mode renames the typed
    // name on its own when the type changes, "*.*" included).
    setAcceptMode(QFileDialog::AcceptOpen);
    if (!req.AcceptLabel.empty()) setLabelText(QFileDialog::Accept, Q(req.AcceptLabel));
    setFileMode(req.MultiSelect && !req.Save ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    setWindowTitle(Q(req.Title));
    QStringList filters;
    for (const auto& [desc, pattern] : req.Types) {
      QString masks = Q(pattern);
      masks.replace(QChar(';'), QChar(' '));
      filters << Q(desc) + " (" + masks + ")";
      FExtensions << TypeExtension(pattern);
      QStringList extensions;
      for (const QString& mask : Q(pattern).split(';', Qt::SkipEmptyParts))
        if (const QString ext = TypeExtension(S(mask.trimmed())); !ext.isEmpty()) extensions << ext;
      FTypeExtensions << extensions;
    }
    FFilters = filters;
    if (!filters.isEmpty()) {
      setNameFilters(filters);
      const int i = std::clamp(req.TypeIndex, 1, static_cast<int>(filters.size())) - 1;
      selectNameFilter(filters[i]);
      FTypeIndex = i + 1;
    }
    // A start folder that is gone (or was never made, as the Documents
    // folder of a new user) gives way to the nearest folder above it that
    // exists, else the home folder: never the process's working folder.
    if (!req.Folder.empty()) {
      QString folder = QDir::cleanPath(Q(req.Folder));
      while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).path();
        folder = up == folder ? QString() : up;
      }
      if (folder.isEmpty() || folder == "." || QFileInfo(folder).isRelative()) folder = QDir::homePath();
      setDirectory(folder);
    }
    if (!req.FileName.empty()) selectFile(Q(req.FileName));

    auto* grid = qobject_cast<QGridLayout*>(layout());
    const int rows = grid ? grid->rowCount() : 0;
    if (req.ShowCheckBox) {
      FCheck = new QCheckBox(Q(req.CheckBoxCaption), this);
      if (grid) grid->addWidget(FCheck, rows, 0, 1, 3);
    }
    // The caller's panels keep the size they were given as their least
    // size (the layout would shrink a plain widget to nothing).
    if (QWidget* w = WidgetOf(req.BottomPanel)) {
      w->setMinimumSize(w->width(), w->height());
      w->setParent(this);
      if (grid) grid->addWidget(w, rows + 1, 0, 1, 3);
      w->show();
    }
    if (QWidget* w = WidgetOf(req.SidePanel)) {
      w->setMinimumSize(w->width(), std::min(w->height(), 200));
      w->setParent(this);
      if (grid) grid->addWidget(w, 0, 3, rows + 2, 1);
      w->show();
    }
    QObject::connect(this, &QFileDialog::currentChanged, [this](const QString&) {
      CallProtected([this] {
        if (FEvents.OnSelectionChange) FEvents.OnSelectionChange(*this);
      });
    });
    // Clicking the item that is already current (the first one of a
    // folder) selects it without a change of the current file: the
    // selection's own signal reports it too.
    if (auto* list = findChild<QListView*>("listView"); list && list->selectionModel())
      QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged,
                       [this](const QItemSelection&, const QItemSelection&) {
                         CallProtected([this] {
                           if (FEvents.OnSelectionChange) FEvents.OnSelectionChange(*this);
                         });
                       });
    // Enter in the list or the detail view with nothing selected presses
    // the main button, as in the system's dialogs (the views keep the key
    // otherwise, so after a double click into a folder Enter did nothing).
    for (const char* name : {"listView", "treeView"})
      if (auto* view = findChild<QAbstractItemView*>(name)) view->installEventFilter(this);
    QObject::connect(this, &QFileDialog::directoryEntered, [this](const QString&) {
      CallProtected([this] {
        if (FEvents.OnFolderChange) FEvents.OnFolderChange(*this);
      });
    });
    QObject::connect(this, &QFileDialog::filterSelected,
                     [this](const QString& f) { CallProtected([&] { TypeChanged(FFilters.indexOf(f) + 1); }); });
  }

  ~TQtFileDialog() override {
    // The caller's panels go back to it.
    for (TWinControl* c : {FReq.SidePanel, FReq.BottomPanel})
      if (QWidget* w = WidgetOf(c)) {
        w->hide();
        w->setParent(nullptr);
      }
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* view = qobject_cast<QAbstractItemView*>(watched);
    if (view && e->type() == QEvent::KeyPress) {
      const auto* k = static_cast<QKeyEvent*>(e);
      const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
      const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
      if (enter && mods == Qt::NoModifier && view->selectionModel() && !view->selectionModel()->hasSelection()) {
        CallProtected([this] { accept(); });
        return true;
      }
    }
    return QFileDialog::eventFilter(watched, e);
  }

  void accept() override {
    QStringList files = selectedFiles();
    if (files.isEmpty()) return;
    if (files.size() == 1 && QFileInfo(files[0]).isDir()) {
      QFileDialog::accept();  // enters the folder
      return;
    }
    if (FReq.Save && files.size() == 1) FollowTypedExtension(files[0]);
    if (FReq.Save && FTypeIndex >= 1 && FTypeIndex <= FExtensions.size()) {
      const QString ext = FExtensions[FTypeIndex - 1];
      for (QString& f : files) {
        if (ext.isEmpty() || HasTypeExtension(f, FTypeIndex)) continue;
        // "Report." means no extension of its own: the type's takes the dot.
        while (f.endsWith('.') && !QFileInfo(f).fileName().chopped(1).isEmpty()) f.chop(1);
        f += ext;
      }
    }
    for (const QString& f : files) {
      const QFileInfo info(f);
      if (FReq.PathMustExist && !QFileInfo(info.absolutePath()).isDir()) {
        AskDialogQuestion(
            DialogMessage(FReq.FolderMissingText, "The folder \"%s\" does not exist.", info.absolutePath()), false);
        return;
      }
      if (FReq.FileMustExist && !info.exists()) {
        AskDialogQuestion(DialogMessage(FReq.FileMissingText, "The file \"%s\" does not exist.", f), false);
        return;
      }
      if (FReq.NoReadOnlyReturn && info.exists() && !info.isWritable()) {
        AskDialogQuestion(DialogMessage(FReq.ReadOnlyText, "The file \"%s\" is read-only. Choose another name.", f),
                          false);
        return;
      }
      if (FReq.Save && FReq.OverwritePrompt && info.exists() &&
          !AskDialogQuestion(DialogMessage(FReq.ReplaceText, "\"%s\" already exists. Do you want to replace it?", f),
                             true))
        return;
    }
    FChosen = files;
    FAccepted = true;
    QFileDialog::accept();
  }

  // A name typed with the extension of one of the types ("letter.docx")
  // chooses that type, as the list would; any other extension is part of
  // the name, and the chosen type's is added after it.
  void FollowTypedExtension(const QString& file) {
    if (QFileInfo(file).suffix().isEmpty() || HasTypeExtension(file, FTypeIndex)) return;
    for (int i = 0; i < FTypeExtensions.size(); ++i) {
      if (!HasTypeExtension(file, i + 1)) continue;
      if (i + 1 != FTypeIndex) {
        selectNameFilter(FFilters[i]);
        FTypeIndex = i + 1;
        if (FEvents.OnTypeChange) FEvents.OnTypeChange(*this);
      }
      return;
    }
  }

  // True when the name ends in one of the extensions of the type (1-based).
  bool HasTypeExtension(const QString& file, int type) const {
    if (type < 1 || type > FTypeExtensions.size()) return false;
    for (const QString& ext : FTypeExtensions[type - 1])
      if (file.endsWith(ext, Qt::CaseInsensitive)) return true;
    return false;
  }

  void TypeChanged(int index) {
    if (index < 1) return;
    FTypeIndex = index;
    if (FReq.Save && index <= FExtensions.size() && !FExtensions[index - 1].isEmpty()) {
      const QString typed = Q(FileNameText());
      if (!typed.isEmpty()) {
        const int dot = typed.lastIndexOf('.');
        const QString base = dot > 0 ? typed.left(dot) : typed;
        SetFileNameText(S(base + FExtensions[index - 1]));
      }
    }
    if (FEvents.OnTypeChange) FEvents.OnTypeChange(*this);
  }

  // TRunningFileDialog
  std::string CurrentFileName() const override {
    const std::string typed = FileNameText();
    if (!typed.empty()) return S(QDir(directory()).absoluteFilePath(Q(typed)));
    const QStringList sel = selectedFiles();
    return sel.isEmpty() ? std::string() : S(sel.first());
  }
  std::string FileNameText() const override {
    const auto* edit = findChild<QLineEdit*>("fileNameEdit");
    return edit ? S(edit->text()) : std::string();
  }
  void SetFileNameText(const std::string& text) override {
    // The box names the file from now on, as after typing in it: a file
    // still selected in the list (the proposed name that exists there) no
    // longer is the choice, or Save would take it over the name in the box
    // (a type chosen after the proposal wrote over the original).  The
    // toolkit lets go of the list's selection only while its box has the
    // keyboard, which a type list or a program setting the text lacks.
    if (auto* view = findChild<QAbstractItemView*>("listView"); view && view->selectionModel())
      view->selectionModel()->clearSelection();
    if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) edit->setText(Q(text));
  }
  std::string CurrentFolder() const override { return S(directory().absolutePath()); }
  void SetFolder(const std::string& folder) override {
    setDirectory(Q(folder));
    if (FEvents.OnFolderChange) FEvents.OnFolderChange(*this);
  }
  int32_t TypeIndex() const override { return FTypeIndex; }
  void SelectType(int32_t index) override {
    if (index < 1 || index > FFilters.size()) return;
    selectNameFilter(FFilters[index - 1]);
    TypeChanged(index);
  }
  void SelectFiles(const std::vector<std::string>& names) override {
    if (names.size() == 1) {
      selectFile(Q(names[0]));
    } else {
      QStringList quoted;
      for (const std::string& n : names) quoted << "\"" + Q(n) + "\"";
      SetFileNameText(S(quoted.join(' ')));
    }
    if (FEvents.OnSelectionChange) FEvents.OnSelectionChange(*this);
  }
  void PressEnterInList() override {
    auto* view = findChild<QAbstractItemView*>("listView");
    if (!view) return;
    view->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(view, &press);
  }
  bool CheckBoxChecked() const override { return FCheck && FCheck->isChecked(); }
  void SetCheckBoxChecked(bool on) override {
    if (FCheck) FCheck->setChecked(on);
  }
  TRect StandardControlsRect() const override {
    int right = width(), bottom = height();
    if (QWidget* w = WidgetOf(FReq.SidePanel)) right = w->x();
    if (FCheck) bottom = FCheck->y();
    else if (QWidget* w = WidgetOf(FReq.BottomPanel)) bottom = w->y();
    return Rect(0, 0, right, bottom);
  }
  void Accept() override { accept(); }
  void Reject() override { reject(); }

  TFileDialogResult Result() const {
    TFileDialogResult r;
    r.Ok = FAccepted && result() == QDialog::Accepted;
    r.TypeIndex = FTypeIndex;
    r.CheckBoxChecked = CheckBoxChecked();
    if (r.Ok)
      for (const QString& f : FChosen) r.Files.push_back(S(QFileInfo(f).absoluteFilePath()));
    return r;
  }

 private:
  TFileDialogRequest FReq;
  TFileDialogEvents FEvents;
  QStringList FFilters;
  QStringList FExtensions;
  // Every plain extension of each type ("*.htm;*.html": both).
  QList<QStringList> FTypeExtensions;
  QStringList FChosen;
  int FTypeIndex = 1;
  bool FAccepted = false;
  QCheckBox* FCheck = nullptr;
};

}  // namespace

TFileDialogResult RunFileDialog(const TFileDialogRequest& request, const TFileDialogEvents& events) {
  TQtFileDialog dlg(request, events);
  dlg.adjustSize();
  if (dlg.layout()) dlg.layout()->activate();
  if (events.OnShow) events.OnShow(dlg);
  TFileDialogScript& script = TFileDialogScript::Instance();
  if (script.Active()) {
    if (TFileDialogScript::TStep step = script.Next()) step(dlg);
    if (!dlg.Result().Ok) dlg.reject();
    return dlg.Result();
  }
  dlg.setWindowModality(Qt::ApplicationModal);
  dlg.show();
  if (Application) ++Application->ModalLevel;
  while (dlg.isVisible() && Application && !Application->Terminated()) Application->HandleMessage();
  if (Application) --Application->ModalLevel;
  return dlg.Result();
}

TFileDialogScript& TFileDialogScript::Instance() {
  static TFileDialogScript s;
  return s;
}

void TFileDialogScript::Begin(std::deque<TStep> steps) {
  FActive = true;
  FSteps = std::move(steps);
  FRuns = 0;
}

void TFileDialogScript::End() {
  FActive = false;
  FSteps.clear();
}

TFileDialogScript::TStep TFileDialogScript::Next() {
  ++FRuns;
  if (FSteps.empty()) return {};
  TStep s = std::move(FSteps.front());
  FSteps.pop_front();
  return s;
}

// ---------------------------------------------------------------- colour dialog

bool RunColorDialog(TColor& colour, uint32_t (&customColors)[16]) {
  TColorDialogScript& script = TColorDialogScript::Instance();
  if (script.Active()) {
    script.ShownColour = colour;
    for (int i = 0; i < 16; ++i) script.ShownCustom[i] = customColors[i];
    TColorDialogScript::TAnswer a;
    if (!script.Answer(a) || a.Cancel) return false;
    colour = a.Colour;
    return true;
  }
  for (int i = 0; i < 16; ++i)
    QColorDialog::setCustomColor(i, customColors[i] == 0xFFFFFFFFu ? QColor(Qt::white) : MakeQColor(customColors[i]));
  QColorDialog dlg(MakeQColor(colour));
  dlg.setOption(QColorDialog::DontUseNativeDialog, true);
  dlg.setWindowModality(Qt::ApplicationModal);
  dlg.show();
  if (Application) ++Application->ModalLevel;
  while (dlg.isVisible() && Application && !Application->Terminated()) Application->HandleMessage();
  if (Application) --Application->ModalLevel;
  for (int i = 0; i < 16; ++i) {
    const QColor c = QColorDialog::customColor(i);
    const uint32_t v = RGBColor(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
    if (!(customColors[i] == 0xFFFFFFFFu && v == clWhite)) customColors[i] = v;
  }
  if (dlg.result() != QDialog::Accepted) return false;
  const QColor c = dlg.selectedColor();
  colour = RGBColor(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
  return true;
}

TColorDialogScript& TColorDialogScript::Instance() {
  static TColorDialogScript s;
  return s;
}

void TColorDialogScript::Begin(std::deque<TAnswer> answers) {
  FActive = true;
  FAnswers = std::move(answers);
}

void TColorDialogScript::End() {
  FActive = false;
  FAnswers.clear();
}

bool TColorDialogScript::Answer(TAnswer& answer) {
  if (FAnswers.empty()) return false;
  answer = FAnswers.front();
  FAnswers.pop_front();
  return true;
}
