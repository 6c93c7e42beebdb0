// The formatting dialogs the commands open.  The dialogs sit beside the
// command layer, so the program registers them here at start-up; until it
// does, no dialog is present and the commands that open one are not
// available.  Each dialog edits the record it is given and answers true on
// OK.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "document/model/formats/FormatRecords.h"

struct TDropCapSettings;
struct TInsertNote_Options;
struct TNoteSettings;
struct TFormatTabsRequest;
struct TPageParams;
class TDoc;
class TAutoList;
struct TListLevel;

enum class TFormatDialog : uint8_t {
  Font,
  Paragraph,
  Borders,
  Tabs,
  FontScaling,
  PageSettings,
  DropCap,
  Notes,
  ListFormat,
  BulletChoosers,
  Language
};

class TFormatDialogs {
 public:
  virtual ~TFormatDialogs() = default;
  virtual bool Has(TFormatDialog) { return false; }
  // Options and help context as the dialogs take them.
  virtual bool FontFormat(TCharFormat&, uint32_t /*options*/, uint32_t /*helpContext*/) { return false; }
  virtual bool ParFormat(TParFormat&, uint32_t /*options*/, uint32_t /*helpContext*/) { return false; }
  // A paragraph format's border set and shading (UndefinedProp: mixed).
  virtual bool Borders(int32_t& /*borderSet*/, int32_t& /*shading*/, bool /*allowUndefined*/) { return false; }
  // The default tab interval and tab table, with the index of the stop to
  // select (-1: none).
  virtual bool Tabs(TFormatTabsRequest&, int32_t /*preselected*/) { return false; }
  // A percentage for proportional font scaling.
  virtual bool FontScaling(int32_t& /*percent*/) { return false; }
  // A document's page settings (undefined fields mixed) and the scope they
  // go to (scWholeDocument .. scSelectedSections).
  virtual bool PageSettings(TDoc&, TPageParams&, uint8_t& /*scope*/) { return false; }
  // Drop-cap settings (position 0: none) and the letters' font (empty:
  // their own).
  virtual bool DropCap(TDropCapSettings&, std::u16string& /*fontName*/) { return false; }
  // The Footnote and Endnote dialog: the note to insert, the footnote and
  // endnote settings and the scope they go to; 0 Insert, 1 Cancel, 2 Apply
  // (with options only, no note is inserted).
  virtual int Notes(TDoc&, TInsertNote_Options&, TNoteSettings (&)[2], uint8_t& /*scope*/, bool /*optionsOnly*/) {
    return 1;
  }
  // The list format dialog on a list of the document (nil: none; the
  // undefined marker: mixed): the chosen list (nil: no list), the level
  // and the scope (0 the selection, 1 the whole list).
  virtual bool ListFormat(TDoc&, const TAutoList* /*list*/, std::unique_ptr<TAutoList>& /*result*/, int32_t& /*level*/,
                          int32_t& /*applyTo*/) {
    return false;
  }
  // The bullet choosers on one level of a list: a symbol, or a picture
  // loaded through the document.
  virtual bool BulletSymbol(TListLevel&) { return false; }
  virtual bool BulletPicture(TDoc&, TListLevel&) { return false; }
  // The language chooser with its caption: true when a language other than
  // the given one was chosen.
  virtual bool Language(uint32_t& /*language*/, const std::string& /*caption*/, uint32_t /*helpContext*/) {
    return false;
  }
};

TFormatDialogs& GetFormatDialogs();
// nil puts back the dialogs that are not there.
void SetFormatDialogs(TFormatDialogs* dialogs);
