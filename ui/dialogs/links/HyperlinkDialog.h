// The Insert/Edit Hyperlink dialog: a HYPERLINK field around text of the
// active document, or a new address, bookmark and screen tip for one.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "document/model/text/TextPositions.h"
#include "foundation/forms/BaseForms.h"

class TButton;
class TCheckBox;
class TDoc;
class TEdit;
class TField;

// Chooses a file for "&File..." (the program's open dialog by default;
// tests put their own).  True with the chosen path.
using TLinkFileChooser = std::function<bool(std::string& path)>;
void SetLinkFileChooser(TLinkFileChooser chooser);
// Chooses the document for "Book&mark from another document..." (the
// document open dialog by default), starting at the path given.
void SetLinkDocumentChooser(TLinkFileChooser chooser);
// Chooses a bookmark of a document (the Bookmarks dialog by default); the
// name comes in as the one to select.
using TLinkBookmarkChooser = std::function<bool(TDoc& doc, std::u16string& name)>;
void SetLinkBookmarkChooser(TLinkBookmarkChooser chooser);

// A path relative to a folder ("/" separated), or the path itself when it
// is not absolute or the folder is empty.
std::string RelativeToFolder(const std::string& path, const std::string& folder);

class THyperlinkForm : public TStdDlgForm {
 public:
  // edited: the link to edit (Edit...), or nil to insert, which edits the
  // link at the caret when there is one.
  THyperlinkForm(TComponent* owner, TDoc& doc, TField* edited);
  ~THyperlinkForm() override;
  const char* ClassName() const override { return "THyperlinkForm"; }

  void DlgButtonClick(TControl* sender) override;
  // After OK: the field operations, as one undo step.
  void Apply();
  // After Cancel: a caret-only start gets its caret back.
  void Cancelled();
  TField* Edited() const { return FEdited; }
  bool TextIsSelection() const { return FTextIsSelection; }

 private:
  void FileClick();
  void DeactivateClick();
  void BookmarkClick();
  void OtherDocumentClick();
  std::u16string TypedBookmark() const;
  // The active document's bookmark chooser; the address box gets "#" and
  // the chosen name.
  bool ChooseActiveBookmark();
  // Fails (focus on the address box) or fills FAddress, FBookmark.
  bool CheckAddress();
  void Refuse();
  void ReplaceLinkText(const TTextRange& range, const std::u16string& text);

  TDoc& FDoc;
  TField* FEdited = nullptr;
  bool FHadSelection = false;
  bool FTextIsSelection = false;
  bool FDeactivated = false;
  TEdit* FText;
  TEdit* FTip;
  TEdit* FUrl;
  TCheckBox* FRelPath;
  std::u16string FAddress, FBookmark;
};

// The command's whole run: the dialog and, on OK, its operations.  True
// when the document was changed.
bool ExecuteHyperlinkDialog(TDoc& doc, TField* edited);
