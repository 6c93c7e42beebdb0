// The whole document model as text, in a form that two documents with the
// same content share whatever handles their objects got: every paragraph
// of every story with its format and its text, each run of characters
// under the character format in force there (written where it changes,
// as the properties that differ from the default), the marks of fields,
// bookmarks, notes and header and footer containers numbered in the order
// they are met, table rows with their definitions and cells, sections
// with their settings and containers, and the list definitions and shapes
// the text uses.  What layout computes (lines, page counts, note numbers,
// field results, the widths a row was last filled for) is left out.  For
// comparing a document after undo with what it was before.  Compiled
// optimised (ModelDump.cpp): the editing sessions make it four times a step.
#pragma once
#include <string>

class TDoc;

std::string DumpModel(TDoc& doc);
