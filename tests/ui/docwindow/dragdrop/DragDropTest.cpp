// Drag and drop of the document window: data dropped onto a window, the
// selection dragged to another window (copy, and a move undone as one with
// the drop), moved within its own document, and drops that are refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/seams/MainWindowService.h"
#include "platform/controls/DragDrop.h"
#include "platform/system/Clipboard.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/docwindow/DocWindowFixture.h"

namespace dragdroptest {

namespace {

// Flattens the main story into plain ASCII so that a test can compare it with a literal.
// Paragraphs are joined by a newline, their marks are dropped, and a character from 0x80 up
// becomes '?', so a non-ASCII character still shows as one wrong letter instead of vanishing.
std::string Text(TDoc& doc) {
  std::string out;
  // GetStoryEnd gives the index of the last paragraph, not a count, hence the <=.
  for (int32_t p = 0; p <= DocCore(doc).GetStoryEnd(stMain); ++p) {
    TPar& par = *DocCore(doc).GetPar(p);
    if (p > 0) out += '\n';
    for (int32_t i = 0; i < par.CharCount; ++i) {
      const char16_t c = par.GetChar(i);
      if (c != chParMark) out += c < 0x80 ? static_cast<char>(c) : '?';
    }
  }
  return out;
}

// Writes the range straight into the selection's first item and puts the caret at its end. Start
// and end are caret offsets in one paragraph, the end not included: 6 to 11 in "Hello world" takes
// "world".
void Select(TDoc& doc, int32_t par, int32_t start, int32_t end) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), par, start, par, end);
  DocSelection(doc).Caret = TCaretPos{MakePos(par, end), 0, 0};
}

class DragDropTest : public TDocWindowTest {
 protected:
  // The options set here are global and a test may change them, as
  // RefusedDropsLeaveTheDocumentAlone does with Flags, so each test starts from these values. With
  // bit 0x1 of Flags clear, drops are refused.
  void SetUp() override {
    TDocWindowTest::SetUp();
    RegisterFilterReaders();
    Clipboard().Clear();
    EditOptions.ClipFmts = 0;
    EditOptions.Flags = 0x1;
  }
  void TearDown() override {
    // The runner set by DragTo holds a reference to a window, so it goes before the base class
    // tears the windows down.
    SetDragRunner(nullptr);
    FreeClipboardManager();
    TDocWindowTest::TearDown();
  }

  // The client point of a caret position of a one-line paragraph.
  static TPoint PointOf(TDocForm& form, int32_t par, int32_t offset) {
    TDoc& doc = *form.Doc();
    // Only the paragraph's first line is looked at, so an offset beyond a wrap would give a wrong
    // point.
    const TLine& line = *DocCore(doc).GetLine(par, 0);
    const TPoint origin = GetDocViewService().LineBoxOrigin(doc, line);
    // The line's own units are scaled to pixels by the zoom and added to the origin of its box.
    // The 5 extra pixels put the point inside the line rather than on its top edge.
    return form.DocToClient(TPoint{origin.X + LineXToPixels(line.XBefore(offset), DocZoom(doc).Zoom),
                                   origin.Y + DocView(doc).TwipsToPixelsY(line.Y) + 5});
  }

  // Drags data over a window to a point and drops it there; gives the
  // effect of the drop.
  static uint32_t DropOnto(TDocForm& form, const TDataObject& data, TPoint at, TShiftState shift = 0) {
    // The effect goes in as the set the source allows and comes out as the one the window chose.
    uint32_t effect = deCopy | deMove;
    form.DragOver(data, shift, at, effect);
    // A refused hover ends without a drop, so a test that needs DragDrop called after a refusal
    // has to call it directly.
    if (effect == deNone) {
      form.DragLeave();
      return deNone;
    }
    // DragOver has overwritten the allowed set with its answer, so the drop gets the full set
    // again.
    effect = deCopy | deMove;
    form.DragDrop(data, shift, at, effect);
    return effect;
  }

  // The platform's drag of a window's selection ends over target at a point
  // with the keys held.
  void DragTo(TDocForm& target, TPoint at, TShiftState shift) {
    // The runner is called later, from StartOleDrag, so target must outlive the drag, while the
    // point and keys are copied now. Masking with allowed keeps the answer within what the source
    // offered.
    SetDragRunner([&target, at, shift](TControl*, const TDataObject& data, uint32_t allowed) {
      return DropOnto(target, data, at, shift) & allowed;
    });
  }
};

TEST_F(DragDropTest, DroppedTextRtfAndFilesArePastedAtTheDropPointAsOneStep) {
  TTempFolders folders;
  // The space after \b only ends the control word, so the text is "big " with its trailing space,
  // the same as in the plain text cases.
  WriteFileBytes(folders.Path("words.rtf"), "{\\rtf1 {\\b big }}");
  struct TCase {
    const char* Name;
    std::function<void(TDataObject&)> Fill;
    TShiftState Shift;
    uint32_t Effect;
  };
  const TCase cases[] = {
      {"text", [](TDataObject& d) { d.SetText(u"big "); }, 0, deMove},
      {"text with Ctrl is a copy", [](TDataObject& d) { d.SetText(u"big "); }, ssCtrl, deCopy},
      {"Ctrl and Shift move", [](TDataObject& d) { d.SetText(u"big "); }, ssCtrl | ssShift, deMove},
      {"RTF", [](TDataObject& d) { d.SetData(RtfClipFormat(), "{\\rtf1 {\\b big }}"); }, 0, deMove},
      // The document gets a copy of a file: the file manager keeps it.
      {"a file", [&](TDataObject& d) { d.SetFiles({folders.Path("words.rtf")}); }, 0, deCopy},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc& doc = Open("Hello world");
    TDataObject data;
    c.Fill(data);
    // Taken after Open, so only steps added by the drop count.
    const int32_t steps = DocUndo(doc).UndoIndex;
    EXPECT_EQ(DropOnto(*Form, data, PointOf(*Form, 0, 6), c.Shift), c.Effect);
    EXPECT_EQ(Text(doc), "Hello big world");
    EXPECT_EQ(DocUndo(doc).UndoIndex, steps + 1);
    // Both drag flags must be gone after the drop, or the window would still count as being in a
    // drag.
    EXPECT_EQ(Form->Flags & (dfOleDragIn | dfTextDrag), 0u);
    DocUndo(doc).Undo(true);
    EXPECT_EQ(Text(doc), "Hello world");
    Close(Form, Doc);
  }
}

// Characters of the first paragraph that stand for a picture.
int32_t PictureCount(TDoc& doc) {
  int32_t n = 0;
  TPar& par = *DocCore(doc).GetPar(0);
  // The comparison adds 1 for each match and 0 otherwise.
  for (int32_t i = 0; i < par.CharCount; ++i) n += par.GetChar(i) == chShape;
  return n;
}

TEST_F(DragDropTest, DroppedPictureFilesGoInAsPicturesOrWithCtrlAsLinksAndTheFilesStay) {
  TTempFolders folders;
  const std::string png = folders.Path("red.png");
  const std::string bytes = RedPngBytes(20, 10);
  WriteFileBytes(png, bytes);
  for (const bool ctrl : {false, true}) {
    SCOPED_TRACE(ctrl ? "Ctrl: a link" : "a picture");
    TDoc& doc = Open("Hello world");
    TDataObject data;
    data.SetFiles({png});
    const int32_t steps = DocUndo(doc).UndoIndex;
    // The effect is a copy with or without Ctrl; the key only chooses between picture and link.
    EXPECT_EQ(DropOnto(*Form, data, PointOf(*Form, 0, 6), ctrl ? ssCtrl : 0), deCopy);
    EXPECT_EQ(DocUndo(doc).UndoIndex, steps + 1);
    if (ctrl) {
      EXPECT_EQ(PictureCount(doc), 0);
      EXPECT_NE(Text(doc).find("red.png"), std::string::npos) << Text(doc);
      // The lookup goes by the caret, so this also needs the drop to leave the caret at the new
      // link.
      ASSERT_NE(DocFields(doc).FindFieldAtCaret(nullptr, ftHyperlink), nullptr);
    } else {
      EXPECT_EQ(PictureCount(doc), 1);
    }
    DocUndo(doc).Undo(true);
    EXPECT_EQ(Text(doc), "Hello world");
    EXPECT_EQ(ReadFileBytes(png), bytes);
    Close(Form, Doc);
  }
}

TEST_F(DragDropTest, DroppedFilesThatCannotBeReadInsertNothingAndNeverWait) {
  TTempFolders folders;
  const std::string dir = folders.Path("dropped");
  std::filesystem::create_directories(dir);
  WriteFileBytes(dir + "/cut.rtf", "{\\rtf1 {\\b big");
  // A PNG's signature and header chunk take 33 bytes, so 40 bytes end inside the next chunk's
  // length and type, before any pixel data.
  WriteFileBytes(dir + "/cut.png", RedPngBytes(20, 10).substr(0, 40));
  WriteFileBytes(dir + "/junk.png", "not a picture at all");
  // This picture is whole, so only the lock taken below can be the reason for refusing it.
  WriteFileBytes(dir + "/locked.png", RedPngBytes(4, 4));
  // Opening a pipe for reading blocks until a writer comes, and none does here: a reader that
  // simply opened it would hang the test.
  ASSERT_EQ(::mkfifo((dir + "/pipe.png").c_str(), 0600), 0);
  // Another copy holds this one locked.
  const int held = ::open((dir + "/locked.png").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // The lock belongs to this open file, so another open conflicts with it even within the same
  // process. LOCK_NB makes a failure show at once instead of waiting.
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const char* const cases[] = {"cut.rtf",     "cut.png",  "junk.png", "locked.png",
                               "missing.png", "pipe.png", "",         "/dev/zero"};
  for (const char* name : cases) {
    SCOPED_TRACE(name);
    // An absolute name is used as it stands, an empty one gives the folder itself, and the others
    // lie in the folder. /dev/zero can be read but never ends.
    const std::string path = name[0] == '/' ? std::string(name) : *name ? dir + "/" + name : dir;
    TDoc& doc = Open("Hello world");
    TDataObject data;
    data.SetFiles({path});
    const int32_t steps = DocUndo(doc).UndoIndex;
    for (const TShiftState shift : {TShiftState(0), TShiftState(ssCtrl)}) {
      // Ctrl is tried only for the pipe and the locked file, on the same document, which the first
      // drop must have left untouched.
      if (shift && std::string(name) != "pipe.png" && std::string(name) != "locked.png") continue;
      EXPECT_EQ(DropOnto(*Form, data, PointOf(*Form, 0, 6), shift), deNone);
      EXPECT_EQ(Text(doc), "Hello world");
      EXPECT_EQ(DocUndo(doc).UndoIndex, steps);
    }
    Close(Form, Doc);
  }
  ::close(held);
}

TEST_F(DragDropTest, ADropThatInsertsNothingAnswersNoneSoTheSourceKeepsItsData) {
  TDoc& doc = Open("Hello world");
  TDataObject data;
  // Well-formed RTF that holds no text. An answer of move would tell the source to delete a
  // selection that went nowhere.
  data.SetData(RtfClipFormat(), "{\\rtf1 }");
  const int32_t steps = DocUndo(doc).UndoIndex;
  EXPECT_EQ(DropOnto(*Form, data, PointOf(*Form, 0, 6)), deNone);
  EXPECT_EQ(Text(doc), "Hello world");
  EXPECT_EQ(DocUndo(doc).UndoIndex, steps);
}

TEST_F(DragDropTest, RefusedDropsLeaveTheDocumentAlone) {
  struct TCase {
    const char* Name;
    bool ReadOnly;
    uint32_t EditFlags;
    bool WithData;
  };
  // Each row breaks one condition and keeps the other two, so a refusal can be put down to that
  // one.
  const TCase cases[] = {
      {"read-only document", true, 0x1, true},
      {"drag-and-drop editing off", false, 0, true},
      {"nothing pasteable", false, 0x1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc& doc = Open("Hello world");
    DocCore(doc).SetMode(mfReadOnly, c.ReadOnly);
    EditOptions.Flags = c.EditFlags;
    TDataObject data;
    if (c.WithData) data.SetText(u"big ");
    const TPoint at = PointOf(*Form, 0, 6);
    const int32_t steps = DocUndo(doc).UndoIndex;
    // DragOver and DragDrop are called directly because DropOnto stops after a refused hover.
    uint32_t effect = deMove;
    Form->DragOver(data, 0, at, effect);
    EXPECT_EQ(effect, deNone);
    // A drop that comes anyway is refused too.
    effect = deMove;
    Form->DragDrop(data, 0, at, effect);
    EXPECT_EQ(effect, deNone);
    EXPECT_EQ(Text(doc), "Hello world");
    EXPECT_EQ(DocUndo(doc).UndoIndex, steps);
    Close(Form, Doc);
  }
}

TEST_F(DragDropTest, TheSelectionIsCopiedOrMovedToAnotherDocument) {
  for (const bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "copy" : "move");
    TDoc& source = Open("Hello world");
    TDoc& target = OpenInto("abc", 500, 400, Doc2, Form2);
    Select(source, 0, 6, 11);
    // The drop point is the end of "abc", worked out before the drag starts.
    DragTo(*Form2, PointOf(*Form2, 0, 3), copy ? ssCtrl : 0);
    EXPECT_EQ(Form->StartOleDrag(), copy ? deCopy : deMove);
    // The drag source is set only for the length of the drag; left behind, it would make a later
    // drop look like one from this document.
    EXPECT_EQ(DragSourceDoc(), nullptr);
    EXPECT_EQ(Text(target), "abcworld");
    EXPECT_EQ(Text(source), copy ? "Hello world" : "Hello ");
    if (!copy) {
      // Undoing either document undoes both the drop and the deletion;
      // redoing brings both back.
      DocUndo(target).Undo(true);
      EXPECT_EQ(Text(target), "abc");
      EXPECT_EQ(Text(source), "Hello world");
      // Undone from the target and redone from the source: the linked step has to work from either
      // side.
      DocUndo(source).Redo();
      EXPECT_EQ(Text(target), "abcworld");
      EXPECT_EQ(Text(source), "Hello ");
      DocUndo(source).Undo(true);
      EXPECT_EQ(Text(target), "abc");
      EXPECT_EQ(Text(source), "Hello world");
    }
    Close(Form2, Doc2);
    Close(Form, Doc);
  }
}

// Drop offsets count in the text before the move. Dropping "beta " at 16 first looks past the end
// once its 5 characters are gone, but the place meant is 16 - 5 = 11, the end of "alpha gamma",
// which gives "alpha gammabeta ".
TEST_F(DragDropTest, TheSelectionMovesWithinItsDocumentAsOneStep) {
  struct TCase {
    const char* Name;
    int32_t DropAt;
    TShiftState Shift;
    const char* Result;
  };
  // "beta " (6..11) of "alpha beta gamma" is dragged.
  const TCase cases[] = {
      {"to the start", 0, 0, "beta alpha gamma"},
      {"to the end", 16, 0, "alpha gammabeta "},
      {"copied to the end", 16, ssCtrl, "alpha beta gammabeta "},
      {"onto its own start", 6, 0, "alpha beta gamma"},
      {"onto its own end", 11, 0, "alpha beta gamma"},
      {"copied into itself", 8, ssCtrl, "alpha beta gamma"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc& doc = Open("alpha beta gamma");
    Select(doc, 0, 6, 11);
    const int32_t steps = DocUndo(doc).UndoIndex;
    DragTo(*Form, PointOf(*Form, 0, c.DropAt), c.Shift);
    // The source has nothing left to delete after a drop on itself.
    EXPECT_EQ(Form->StartOleDrag(), deNone);
    EXPECT_EQ(Text(doc), c.Result);
    // Both ends of the selection count as inside it, so drops at 6 and 11 change nothing, just
    // like the one at 8.
    const bool changed = std::string(c.Result) != "alpha beta gamma";
    if (changed) {
      DocUndo(doc).Undo(true);
      EXPECT_EQ(Text(doc), "alpha beta gamma");
      // A single undo must return to the starting index, which shows that the insertion and the
      // deletion were recorded as one step.
      EXPECT_EQ(DocUndo(doc).UndoIndex, steps);
      DocUndo(doc).Redo();
      EXPECT_EQ(Text(doc), c.Result);
    } else {
      // Dropped inside the selection: the caret goes there, the selection
      // is cleared.
      EXPECT_FALSE(DocSelection(doc).HasSelection());
      EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, c.DropAt));
      EXPECT_EQ(DocUndo(doc).UndoIndex, steps);
    }
    Close(Form, Doc);
  }
}

class TStatusRecorder : public NullMainWindowService {
 public:
  // Stores a copy of the text, since the view need not outlive the call. Empty messages are kept
  // too, as they mark the hint being taken down.
  void ShowStatusMessage(TStatusMessageKind, std::string_view text) override { Messages.emplace_back(text); }
  std::vector<std::string> Messages;
};

TEST_F(DragDropTest, TheStatusBarSaysWhetherADragMovesOrCopies) {
  struct TCase {
    const char* Name;
    TShiftState Shift;
    const char* Message;
  };
  const TCase cases[] = {
      {"a move", 0, "Move to where?   Hold the Ctrl key down to copy."},
      {"a copy with Ctrl", ssCtrl, "Copy to where?"},
      {"Ctrl and Shift move", ssCtrl | ssShift, "Move to where?   Hold the Ctrl key down to copy."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStatusRecorder status;
    // Declared after the recorder and so destroyed before it: the service is put back while the
    // recorder still exists.
    TScopedSeam<TMainWindowService> seam{SetMainWindowService, GetMainWindowService, &status};
    Open("Hello world");
    TDataObject data;
    data.SetText(u"big ");
    // One hover and one drop must give exactly two messages, the hint and then an empty text; a
    // hint repeated by the drop would fail the count.
    DropOnto(*Form, data, PointOf(*Form, 0, 6), c.Shift);
    // Shown while the drag runs, taken down when it ends.
    ASSERT_EQ(status.Messages.size(), 2u);
    EXPECT_EQ(status.Messages[0], c.Message);
    EXPECT_EQ(status.Messages[1], "");
    Close(Form, Doc);
  }
}

}  // namespace

}  // namespace dragdroptest
