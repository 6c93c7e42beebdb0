// What the editsession fuzz target does with its input: the first byte
// picks one of the built-in documents, every later byte is a number the
// editing session draws (tests/support/EditSession.h); the session ends
// when the bytes do, then undoes and redoes everything.  The replay test
// of the fuzz inputs runs the same.  Empty when every check passed, else
// what failed.  Needs what the session needs (the filters' clipboard
// reading and writing, the table editor, a laying-out view service and a
// font manager).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tests/support/EditSession.h"

// Small RTF documents to edit: headings, formats, wrapped paragraphs, a
// list, tables of two and three columns and a table that ends the text.
inline std::string EditSessionFixtureRtf(uint32_t index) {
  static const char* const kFixtures[] = {
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
      "\\pard\\f1\\fs32\\b Heading\\b0\\par"
      "\\pard\\f0\\fs24 Plain text with {\\i italic} and {\\b bold} words that runs on long enough to wrap "
      "over the end of the line.\\par"
      "\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row"
      "\\trowd\\cellx2000\\cellx4000\\pard\\intbl c\\par more c\\cell d\\cell\\row"
      "\\pard after the table\\par"
      "\\pard\\li720\\fi-360 indented\\par"
      "\\pard the end\\par}",
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
      "\\pard one\\par\\pard two\\par"
      "\\trowd\\cellx1500\\cellx3000\\cellx4500\\pard\\intbl 1\\cell 2\\cell 3\\cell\\row"
      "\\trowd\\cellx1500\\cellx3000\\cellx4500\\pard\\intbl 4\\cell 5\\cell 6\\cell\\row"
      "\\pard three\\par"
      "\\trowd\\cellx3000\\pard\\intbl last cell\\cell\\row}",
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
      "\\pard\\qc centred title\\par"
      "\\pard\\sb240 spaced before\\par"
      "\\pard\\keepn kept with the next\\par"
      "\\pard\\pagebb on a new page\\par"
      "\\pard {\\fs48 large} and {\\fs16 small}\\par}",
  };
  return kFixtures[index % (sizeof kFixtures / sizeof kFixtures[0])];
}

inline std::string RunEditSessionFuzzInput(std::string_view input) {
  if (input.empty()) return {};
  TDocPtr doc = OpenEditSessionDocument(EditSessionFixtureRtf(static_cast<uint8_t>(input[0])));
  if (!doc) return "the built-in document did not read";
  size_t at = 1;
  TEditSession* running = nullptr;
  TEditSession session(*doc, [&](uint32_t n) -> uint32_t {
    if (at >= input.size()) {
      running->Exhausted = true;
      return 0;
    }
    uint32_t value = static_cast<uint8_t>(input[at++]);
    // Numbers past a byte's range take a second byte.
    if (n > 256 && at < input.size()) value = value * 256 + static_cast<uint8_t>(input[at++]);
    return value;
  });
  running = &session;
  return session.Run(1000);
}
