// The places the user last edited or moved the caret to, across all open
// documents.  The editing layer reports them through the TDoc members of
// Document.h; the document window layer keeps the table and registers it
// here.  Until it does, nothing is remembered.
#pragma once

class TDoc;
class TCompoundFragment;
struct TCaretPos;
struct TTextRange;

class TEditPlaceService {
 public:
  virtual ~TEditPlaceService() = default;
  virtual void Remember(TDoc& doc, const TCaretPos& pos) = 0;
  virtual void Forget(TDoc& doc, const TCaretPos& pos) = 0;
  virtual void ForgetIn(TDoc& doc, const TCompoundFragment& fragment) = 0;
  // The text of deleted was replaced by that of inserted (both start at the
  // same place; either may be empty): the places move with the text.
  virtual void TextMoved(TDoc& doc, const TTextRange& deleted, const TTextRange& inserted) = 0;
  virtual void GoToLastEdit(TDoc& doc) = 0;
};

// nil puts the default back.
void SetEditPlaceService(TEditPlaceService* service);
TEditPlaceService* GetEditPlaceService();
