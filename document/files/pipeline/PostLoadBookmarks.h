// The private bookmarks that formats without this program's own RTF words
// carry (picture bullets, the caret, the writing target, collapsed
// headings), turned back into what they stand for after a read, and
// bookmark names made valid and kept apart from the names a paste target
// already has.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDoc;
class TField;
class TReaderContext;

// Whether some paragraph holds the start mark of a field or bookmark the
// test accepts: a quick look before the field index is rebuilt, since most
// documents hold none.
bool AnyFieldStart(TDoc& doc, const std::function<bool(const TField&)>& wanted);

// The pictures inside the "_PictureBullets" bookmark become the picture
// bullets of the list levels that the reader left waiting for them (by
// their number in the bookmark); the bookmarked pictures leave the text.
void RestorePictureBullets(TReaderContext& context);

// Word binary documents: "_CursorPos_<par>_<offset>" gives the caret,
// "_WritingTarget_<kind>_<amount>_<base>" the writing target, and every
// "_collapsedh_..." bookmark collapses the paragraph it starts in (when
// the user keeps collapsed headings in files).  The bookmarks go.
void RestorePrivateBookmarks(TReaderContext& context);

// Bookmark names with characters a name may not hold get valid ones; a
// name the load's reserved list holds (the bookmarks of the document the
// content is pasted into) gets a new one, base + "_kdr" + a number, at
// most 40 characters.  Page and note references and links to a renamed
// bookmark follow it.
void RenameClashingBookmarks(TReaderContext& context);

// The longest bookmark name the program gives.
constexpr size_t MaxBookmarkNameLength = 40;

// The name a clashing bookmark gets: its base (the name without a "_kdr"
// and number suffix it carries already, so that Intro_kdr1 clashing again
// becomes Intro_kdr2, not Intro_kdr1_kdr1) + "_kdr" + the next number of
// the counter, the base shortened so that the name has at most 40
// characters; the first such name that taken() refuses not.
std::u16string NewBookmarkName(const std::u16string& name, int32_t& counter,
                               const std::function<bool(const std::u16string&)>& taken);

// Replaces every character a bookmark name may not hold (a word delimiter
// other than "_", a quote mark, a leading digit) by "_"; true when
// anything changed.
bool MakeValidBookmarkNameInPlace(std::u16string& name);
