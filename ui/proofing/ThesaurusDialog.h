// The thesaurus dialog: the meanings of a word by part of speech with
// their synonyms, entries that begin alike, links to follow with a way
// back, and Insert, which puts the chosen word into the document.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TDoc;
class TEdit;
class THyperBox;
class TListBox;
class TThesData;
struct THyperBoxHLink;

// Link kinds of the definitions: a synonym that is an entry, and Go back.
constexpr int32_t tlkEntry = 0, tlkBack = 1;

class TThesForm : public TStdDlgForm {
 public:
  TThesForm(TComponent* owner, TThesData& data, const std::u16string& word, int32_t language);
  ~TThesForm() override;
  const char* ClassName() const override { return "TThesForm"; }

  // What the dialog shows for the current word.
  void Fill();
  void LookupChanged();
  void ListSelect();
  void LinkClick(const THyperBoxHLink& link);
  // Follows a link as a click on it does.
  void FollowEntry(int32_t index);
  void GoBack();

  const std::u16string& Current() const { return FCurrent; }
  const std::vector<std::u16string>& History() const { return FHistory; }
  TEdit* LookupEdit() const { return FEdit; }
  TListBox* SimilarList() const { return FList; }
  THyperBox* Definitions() const { return FBox; }
  bool InsertEnabled() const;

 private:
  TThesData& FData;
  std::u16string FOpening, FCurrent;
  std::vector<int32_t> FSimilar;
  std::vector<std::u16string> FHistory;
  int32_t FTopLine = 0;
  bool FReady = false;
  TEdit* FEdit;
  TListBox* FList;
  THyperBox* FBox;
};

// The definitions text of a word in the hypertext mark-up: its meaning
// lines with their synonyms (entries as links), a Go back link first when
// there is a way back.
std::u16string ThesaurusDefinitions(const TThesData& data, const std::u16string& current, bool canGoBack);
// The entries (indexes) that begin like a word: those sharing all its
// characters, then all but one, then all but two (any case), without the
// word itself, at most 128.
std::vector<int32_t> SimilarThesaurusEntries(const TThesData& data, const std::u16string& word);

// Offers the proofing module of a language whose thesaurus data is missing
// (asking first); true when one was installed.  The module download
// registers it; until then a language without data has no thesaurus.
using TThesaurusModuleOffer = bool (*)(int32_t language);
void SetThesaurusModuleOffer(TThesaurusModuleOffer offer);
// Forgets the thesaurus data the program has read (its language data
// changed; tests).
void FreeThesaurusCache();

// Runs the dialog for a word of a language; true with the replacement when
// the user chose Insert.  Without data the language's module is offered
// once; a declined or failed download adds no message of its own.
bool ShowThesaurus(const std::u16string& word, int32_t language, std::u16string& replacement);
// Command "Thesaurus": the selection (within one paragraph, shorter than
// 64 characters, whole words) or the word at the caret, replaced by the
// word chosen as one undoable operation.
void ThesaurusCommand(TDoc& doc);
