// A test document whose "{S}" marks are breaks of new sections of the
// document, listed in text order before its own last section.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "tests/support/TestDocBuilder.h"

class TSectionTestDoc {
 public:
  explicit TSectionTestDoc(std::string description) {
    std::vector<TSection*> made;
    for (size_t at; (at = description.find("{S}")) != std::string::npos;) {
      made.push_back(new TSection(nullptr));
      description.replace(at, 3, "{sect=" + std::to_string(made.back()->Handle()) + "}");
    }
    Test = std::make_unique<TTestDoc>(description);
    TDoc& doc = Test->Doc();
    for (size_t i = 0; i < made.size(); ++i) {
      made[i]->Doc = &doc;
      DocSections(doc).Sections->Insert(static_cast<int>(i), made[i]);
    }
    DocCore(doc).SetMode(mfSectionTableDirty, true);
  }
  TDoc& Doc() { return Test->Doc(); }
  TSection& S(int i) { return *DocSections(Doc()).GetSection(i); }
  TPar& Par(int i) { return Test->Par(i); }
  std::unique_ptr<TTestDoc> Test;
};
