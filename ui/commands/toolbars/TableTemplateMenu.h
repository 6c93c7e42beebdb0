// The tool band's table-template drop-down: the table files of the Clip
// Library's "Tables" folder, each as a small picture of its content with
// its name under it; a choice inserts that table at the caret as Insert Clip
// does.  The pictures are kept until a file of the folder changes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/DateTime.h"

class TMenu;
class TDoc;

struct TTableTemplateFile {
  std::string Path;
  TDateTime Modified = 0;
  bool operator==(const TTableTemplateFile&) const = default;
};

// The ".rtf", ".doc" and ".docx" files (any case) directly in the folder,
// sorted by name without regard to case.
std::vector<TTableTemplateFile> ListTableTemplates(const std::string& folder);

// How many of the files get an item when each item takes itemWidth ×
// itemHeight pixels of the room: all when they fit (in at most 12 rows a
// column), else as many as leave a row for "More...".
int32_t TableTemplatesThatFit(int32_t files, int32_t itemWidth, int32_t itemHeight, int32_t roomWidth,
                              int32_t roomHeight);

// Fills the (empty) menu with the templates of the Clip Library and "Edit
// Quick Tables..."; leaves it empty when the folder holds no table file.
void FillTableTemplates(TMenu& menu, TDoc* doc);

// Drops the kept pictures.
void FreeTableTemplatePreviews();
