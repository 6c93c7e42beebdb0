// What a document or a selection holds, counted for the statistics report
// and the fields that show counts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TDoc;

struct TDocStatistics {
  int32_t Pages;
  int32_t Words;
  int32_t Sentences;
  int32_t CharsWithoutSpaces;
  int32_t CharsWithSpaces;
  int32_t Paragraphs;
  int32_t Lines;
  int32_t Footnotes;
  int32_t Endnotes;
  int32_t Pictures;
  int32_t Tables;
  // The file size the document's properties remember, and its format.
  int32_t FileSize;
  int32_t FormatIndex;
};
static_assert(sizeof(TDocStatistics) == 52);

// The statistics report: counts the document with progress and gives the
// text and the caption of its message box.
void BuildStatisticsReport(TDoc& doc, std::string& text, std::string& caption);
// The statistics command: the report in a message box.
void DocumentStatistics(TDoc& doc);
// The report of several documents, each counted whole (their selections
// are left out and kept): the sums, the file sizes added and the formats
// with how many documents have each.
std::string BuildDocumentsReport(const std::vector<TDoc*>& documents);
// That report in a message box of its own caption.
void DocumentsStatistics(const std::vector<TDoc*>& documents);
