// The program-wide state word of the document dispatcher whose bits bracket
// operations that change how documents are opened and saved.
#pragma once
#include <cstdint>

constexpr uint16_t ddfStartupDocuments = 0x0001;  // the start-up documents are being opened
constexpr uint16_t ddfReadingFile = 0x0002;       // the dispatcher reads a document file
constexpr uint16_t ddfLeaveStatusText = 0x0004;  // leave the status-bar text alone at the end of a load
constexpr uint16_t ddfOpenReadOnly = 0x0008;
constexpr uint16_t ddfOpeningDocument = 0x0010;  // a read document is being set up: no painting
constexpr uint16_t ddfLoadingTemplate = 0x0020;
constexpr uint16_t ddfCopyFileInUse = 0x0040;  // copy a file in use without asking
constexpr uint16_t ddfInternalPaste = 0x0080;  // the content goes into another document
constexpr uint16_t ddfOpeningProject = 0x0400;  // a project's documents are opened
constexpr uint16_t ddfSideBySide = 0x0800;      // two documents are viewed side by side
constexpr uint16_t ddfKeepStyleLanguage = 0x4000;
constexpr uint16_t ddfNoDocumentLimit = 0x8000;  // sample documents are made: no limit

uint16_t& DocDispFlags();

// Set with the internal-paste mark by Insert Clip: the pasted content keeps
// its font, or its paragraph (and character) format.
constexpr uint16_t ddfKeepContentFont = 0x0100;
constexpr uint16_t ddfKeepContentParFormat = 0x0200;

// Sets bits for the life of the object and restores the word afterwards.
class TDocDispFlagsScope {
 public:
  explicit TDocDispFlagsScope(uint16_t bits) : FSaved(DocDispFlags()) { DocDispFlags() |= bits; }
  ~TDocDispFlagsScope() { DocDispFlags() = FSaved; }
  TDocDispFlagsScope(const TDocDispFlagsScope&) = delete;
  TDocDispFlagsScope& operator=(const TDocDispFlagsScope&) = delete;

 private:
  uint16_t FSaved;
};
