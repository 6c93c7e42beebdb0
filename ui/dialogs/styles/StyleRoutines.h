// What the Style dialog and the format panes share over the copy of a
// document's style list in a TFormatStyleListInfo: the tree of based-on
// relations, deleting a style with the styles based on it, re-basing by a
// drop, importing from another document and the hot keys a style takes from
// their holders once the change is applied.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/seams/HotKeyHolders.h"

class TDoc;
class TStyleList;
class TFormatStyleListInfo;
class TImportStylesInfo;

// One row of the style tree, in display order: the style, its parent row's
// style (-1 at the top) and its depth.
struct TStyleTreeRow {
  int32_t Style = -1;
  int32_t Parent = -1;
  int32_t Depth = 0;
};

// The styles sorted by display name (case ignored); in list view all at the
// top level, in tree view under their based-on styles.  A style whose
// based-on chain closes a loop (damaged files) becomes a top-level row where
// the walk first reaches the loop; every style shows once.
std::vector<TStyleTreeRow> BuildStyleTree(const TStyleList& styles, bool listView);

// Deletes the style current of the info's list with (or without, as the
// user answers) the styles based on it.  The Normal style is refused (a
// message unless silent).  Silent deletes the derived styles without a
// question.  current becomes the deleted style's based-on style (0 when
// none), shifted for the deleted styles before it; the info's style to
// apply is cleared when deleted and shifted likewise.  True when something
// was deleted.
bool DeleteStyleWithDerived(TFormatStyleListInfo& info, int32_t& current, bool silent);

// A drop of style onto target in the tree makes target its based-on style
// when allowed (not itself, not its current base, not one of the styles
// based on it).  True when it changed; the style is marked changed.
bool RebaseStyleByDrop(TFormatStyleListInfo& info, int32_t style, int32_t target);

// Runs the Import Styles dialog on the info's list and imports what the user
// checks (asking about styles of the same name).  current becomes the first
// imported style.  True when styles were imported.
bool ImportStylesIntoInfo(TFormatStyleListInfo& info, int32_t& current);
// The import itself, from a source document's list the import info names:
// styles that use a list definition the target document does not have get
// a copy of it added to that document, one copy per source definition.
bool ImportChosenStyles(TFormatStyleListInfo& info, TImportStylesInfo& import, int32_t& current);

// Keys that styles take from their holders once the change is applied; a
// key asked twice is taken once.
class TStyleHotKeyMoves {
 public:
  void Add(const THotKeyHolder& holder);
  bool Empty() const { return FMoves.empty(); }
  // Takes every key from its holder and forgets them.
  void Apply();
  void Clear() { FMoves.clear(); }

 private:
  std::vector<THotKeyHolder> FMoves;
};

// A fresh copy of the document's style list in a new info.  The caller owns
// both (the operation that applies the info takes them).
TFormatStyleListInfo* NewStyleListInfo(TDoc& doc);
