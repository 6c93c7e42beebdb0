// The clipboard history: the last clipboard contents, newest first, each
// with its data in a file of its own.  The files and the list of items
// live in a folder that only this user can enter (the files mode 0600); the
// list is written again after every change, so a store made again over the
// same folder finds the items it had.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TClipboardManager;

// The format of an item that got no data.
constexpr uint32_t chNoData = 0x80000000u;
// The most items the history keeps ("Histories" is clamped to it).
constexpr int32_t MaxClipHistoryItems = 30;

struct TClipHistoryItem {
  // The data file (a name inside the store's folder).
  std::string FileName;
  // The clipboard format of the data (chNoData: none).
  uint32_t Format = chNoData;
  // The menu text.
  std::u16string Caption;
  // What the HTML reader gets back when the item is pasted.
  std::string RawHtml;
  std::string SourceUrl;
};

// The caption of a copied text from its CF_UNICODETEXT bytes: its first 75
// characters at most, cut at a terminator and before the first line break,
// trimmed, "..." added when the text is longer than 75 characters, in
// double quotes; empty when nothing is left.
std::u16string ClipHistoryTextCaption(std::string_view unicodeBytes);

class TClipHistory {
 public:
  // The store over a folder (with a trailing "/"): made when missing (mode
  // 0700); the items listed there are taken up.
  explicit TClipHistory(std::string folder);
  // Keeps the files: a store made over the folder again finds them.
  ~TClipHistory();
  TClipHistory(const TClipHistory&) = delete;
  TClipHistory& operator=(const TClipHistory&) = delete;

  const std::string& Folder() const { return FFolder; }
  size_t Count() const { return FItems.size(); }
  const TClipHistoryItem& Item(size_t index) const { return *FItems[index]; }

  // Captures what the (open) clipboard holds in the format, or in its
  // fallback: the data goes to a new file; nil without data.
  std::unique_ptr<TClipHistoryItem> Capture(TClipboardManager& manager, uint32_t format);
  // The item goes to the front; the oldest beyond maxItems are freed.
  void AddFront(std::unique_ptr<TClipHistoryItem> item, int32_t maxItems);
  void MoveToFront(size_t index);
  // Frees the items beyond the first maxItems.
  void Trim(int32_t maxItems);
  // Frees every item.
  void Clear();
  // The data of an item as the clipboard carries it (pictures as PNG);
  // empty when the file is missing or damaged.
  std::string LoadData(const TClipHistoryItem& item) const;

 private:
  void FreeItem(std::unique_ptr<TClipHistoryItem>& item);
  void Load();
  void Save();
  std::string NewFileName();

  std::string FFolder;
  std::vector<std::unique_ptr<TClipHistoryItem>> FItems;
  // Raised for every caption of an item without text.
  int32_t FCaptionCounter = 0;
  uint32_t FFileCounter = 0;
};
