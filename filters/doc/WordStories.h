// Where the stories other than the main text lie in a Word document: the
// CPs of the note references in the main text and of the note texts in
// their stories, and the header and footer texts (six per section after
// the six separator texts).  Read into plain structures; the document's
// notes and header and footer containers are made from them.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

struct TWordStoryPlexes {
  // CPs of the references in the main text, one per note; whether each one
  // is numbered automatically (else it carries its own mark).
  std::vector<int32_t> FootnoteRefs, EndnoteRefs;
  std::vector<bool> FootnoteAuto, EndnoteAuto;
  // Start CPs of the note texts inside their story, one more than there are
  // notes (the end of the last one).
  std::vector<int32_t> FootnoteTexts, EndnoteTexts;
  // Start CPs of the header and footer texts inside their story, one more
  // than there are texts.
  std::vector<int32_t> HeaderTexts;
};

// The CPs of a PLC whose data entries are dataSize bytes each: n + 1 CPs
// for n entries (n = (size - 4) / (4 + dataSize)); data receives the
// entries when given.  Empty when the table cannot hold one entry; CPs out
// of order end the list there.
std::vector<int32_t> ReadPlcCps(std::string_view plc, size_t dataSize, std::vector<std::string_view>* data = nullptr);
