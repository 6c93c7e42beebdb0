// A document host, a document window and a view service for tests: they
// answer with values the test sets and record what the document asked.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/text/Paragraph.h"

// Keep one alive at a time: the destructor registers null whatever host is current then, and a
// host registered earlier does not come back.
class TFakeDocHost : public NullDocumentHost {
 public:
  TFakeDocHost() { SetDocumentHost(this); }
  ~TFakeDocHost() override { SetDocumentHost(nullptr); }

  bool AllowEditingReadOnly() override { return AllowReadOnlyEditing; }
  std::u16string UserName() override { return User; }
  std::string DocumentsFolder() override { return Documents; }
  std::string TemplatesFolder() override { return Templates; }
  bool SpotlightCentered() override { return Centered; }
  double Now() override { return Time; }
  std::string HotKeyText(int32_t key) override { return key ? "Ctrl+" + std::to_string(key) : ""; }
  // The size counts half points, so a bold format with cpSize 24 and the separator ", " gives
  // "Bold, 12 pt"; 25 also shows as 12, since the division drops the half. An undefined size is
  // left out, and the paragraph format is not looked at.
  std::string DescribeFormat(const TCharFormat& c, const TParFormat&, std::string_view separator) override {
    std::string text;
    if (c[cpBold] == 1) text += "Bold";
    if (c[cpSize] != UndefinedProp) text += (text.empty() ? "" : std::string(separator)) + std::to_string(c[cpSize] / 2) + " pt";
    return text;
  }
  // Sentences end after ".", "!" or "?" and the spaces behind them.
  bool GetSentenceAt(TDoc& doc, const TTextPos& pos, TTextRange& sentence) override;
  void GetPreviewZoom(int32_t& zoom, uint8_t& fit) override {
    zoom = PreviewZoom;
    fit = PreviewFit;
  }
  void SetPreviewZoom(int32_t zoom, uint8_t fit) override {
    PreviewZoom = zoom;
    PreviewFit = fit;
  }

  bool AllowReadOnlyEditing = false;
  std::u16string User = u"Ann Author";
  std::string Documents;
  std::string Templates;
  bool Centered = false;
  double Time = 45000.5;
  int32_t PreviewZoom = 75;
  uint8_t PreviewFit = zfNone;
};

class TFakeDocWindow : public TDocWindow {
 public:
  int32_t ClientWidth() override { return Width; }
  int32_t ClientHeight() override { return Height; }
  bool IsSplit() override { return Split; }
  void CloseSplitView() override { Split = false; Calls.push_back("close split"); }
  void ZoomChanged() override { Calls.push_back("zoom"); }
  void Relayout() override { Calls.push_back("relayout"); }
  void UpdateRulers() override {}
  void UpdateScrollBars() override {}
  void InvalidateAll() override { Calls.push_back("invalidate"); }
  void ScrollContents(int32_t dx, int32_t dy) override {
    Calls.push_back("scroll " + std::to_string(dx) + "," + std::to_string(dy));
  }
  // The offset is written even when Partner is null, so the caller's variable changes in both
  // cases.
  TDoc* SyncScrollPartner(int32_t& offset) override {
    offset = PartnerOffset;
    return Partner;
  }
  // The window deletes itself, so it must come from new and must not be touched after this call.
  // What happened is therefore written first, to a string outside the window; both values of
  // destroy end in the delete.
  void Release(bool destroy) override {
    if (Released) *Released = destroy ? "destroyed" : "detached";
    delete this;
  }

  int32_t Width = 800;
  int32_t Height = 600;
  bool Split = false;
  TDoc* Partner = nullptr;
  int32_t PartnerOffset = 0;
  std::string* Released = nullptr;
  std::vector<std::string> Calls;
};

// Registers a factory that gives every windowed document a fake window.
class TFakeWindowFactory {
 public:
  // The registered function keeps a pointer to this object and each window points at its Released
  // string, so the object must stay in place and outlive the windows it made.
  TFakeWindowFactory() {
    SetDocWindowFactory([this](TDoc&) {
      Last = new TFakeDocWindow;
      Last->Released = &Released;
      return Last;
    });
  }
  ~TFakeWindowFactory() { SetDocWindowFactory(nullptr); }
  // The window made most recently. Release does not clear it, so once that window is gone only
  // Released may be read.
  TFakeDocWindow* Last = nullptr;
  std::string Released;
};

class TFakeViewService : public NullDocViewService {
 public:
  TFakeViewService() { SetDocViewService(this); }
  ~TFakeViewService() override { SetDocViewService(nullptr); }

  TSize DocumentExtent(TDoc&) override { return Extent; }
  int32_t PageCount(TDoc&) override { return static_cast<int32_t>(PageSections.size()); }
  // There is no range check: page must lie from 0 to PageCount() - 1. The list holds one entry per
  // page, so a section of three pages stands in it three times.
  TSection* SectionOfPage(TDoc&, int32_t page) override { return PageSections[static_cast<size_t>(page)]; }
  void ForEachPageTextArea(TDoc&, const std::function<void(int32_t, int32_t)>& fn) override {
    for (const auto& [page, par] : TextAreas) fn(page, par);
  }
  void Repaint(TDoc&) override { ++Repaints; }
  void RefreshLayout(TDoc&) override { ++Refreshes; }
  void DropLinesAndPages(TDoc&) override { ++Drops; }
  int32_t PageGap() override { return Gap; }

  TSize Extent{2000, 5000};
  std::vector<TSection*> PageSections;
  std::vector<std::pair<int32_t, int32_t>> TextAreas;
  int Repaints = 0;
  int Refreshes = 0;
  int Drops = 0;
  int32_t Gap = 10;
};

// Searches only forwards: the range starts at pos.Offset even in the middle of a sentence. For
// "Hi. Yes" with a CharCount of 7, offset 0 stops at the mark at 2 and gives 0 to 3, while offset
// 4 finds no mark and gives 4 to 7. A paragraph index out of range returns false and leaves
// sentence untouched.
inline bool TFakeDocHost::GetSentenceAt(TDoc& whole, const TTextPos& pos, TTextRange& sentence) {
  TDocCore& doc = DocCore(whole);
  if (pos.Par < 0 || pos.Par >= doc.ParCount()) return false;
  TPar& par = *doc.GetPar(pos.Par);
  TParText text(par);
  int32_t end = pos.Offset;
  while (end < par.CharCount && text.Text[end] != u'.' && text.Text[end] != u'!' && text.Text[end] != u'?') ++end;
  if (end < par.CharCount) ++end;
  MakeRange(sentence, pos.Par, pos.Offset, pos.Par, end);
  return true;
}
