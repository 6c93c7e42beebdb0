// The properties of a document: what the user gives it (title, subject,
// author, manager, company, category, keywords, comments) and what the
// program keeps up itself (who saved it last, its dates, revision and
// counts as the file gave them).
#pragma once
#include <cstdint>
#include <string>

struct TAutoDocProps {
  std::u16string LastSavedBy;
  // Days since 1899-12-30; 0 when unknown.
  double Created = 0;
  double Modified = 0;
  double Printed = 0;
  int32_t Revision = 0;
  int32_t Pages = 0;
  int32_t Words = 0;
  int32_t Characters = 0;
  int32_t CharactersWithSpaces = 0;
  // The file size the readers remember (0: none).
  int64_t FileSize = 0;
  std::u16string Version;
};

struct TDocProps {
  std::u16string Title;
  std::u16string Subject;
  std::u16string Author;
  std::u16string Manager;
  std::u16string Company;
  std::u16string Category;
  std::u16string Keywords;
  std::u16string Comments;
  TAutoDocProps Auto;
};
