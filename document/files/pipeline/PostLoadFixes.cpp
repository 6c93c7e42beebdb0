/*
 * Brings freshly read content to the form the editor keeps, in four independent passes that each
 * take the TReaderContext and change its document in place. The list and note passes work from
 * records the reader left in the context, while the shape and field passes work on the document's
 * own shapes and fields. Text is edited at byte offsets inside a paragraph, so insertions run from
 * back to front and the field index is marked dirty after marks were added. Objects are named in
 * text and formats by handle, so a handle is redirected before the object behind it is deleted.
 */
#include "document/files/pipeline/PostLoadFixes.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/Paste.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/PostLoadBookmarks.h"
#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldIndex.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "foundation/files/FileUtils.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/FileAccess.h"

namespace {

// ---------------------------------------------------------------------------
// Lists

struct TLevelTexts {
  // The text in front of and behind the number, kept apart until the number's place is put between
  // them.
  std::u16string Before, After;
  // Whether the level's text begins with the full text of the level above.
  bool IncludePrevious = false;
};

// What is known of one list while the lists are merged. Master is null until the list's fate is
// decided; a list that is its own master survives, and one with another master is replaced by it
// and deleted at the end.
struct TNumberedList {
  TAutoList* List = nullptr;
  TAutoList* Master = nullptr;
  bool MultiLevel = false;
  TLevelTexts Levels[ListLevelCount];
};

// An undefined level counts as 0 and others are clamped, so the result is always a valid index
// into Levels.
int32_t ParLevel(const TParFormat& f) {
  const int32_t level = ParFormatGetProp(f, ppListLevel);
  return level == UndefinedProp ? 0 : std::clamp(level, 0, ListLevelCount - 1);
}

// Null when the format names no list, which is either an undefined property or handle 0.
TAutoList* ParList(const TParFormat& f) {
  const int32_t handle = ParFormatGetProp(f, ppList);
  return handle == UndefinedProp || handle == 0 ? nullptr : TAutoList::FromHandle(static_cast<uint32_t>(handle));
}

void SetParList(TParFormat& f, const TAutoList* list) {
  ParFormatSetProp(f, ppList, static_cast<int32_t>(list->Handle()));
}

}  // namespace

// The passes build on each other: the runs settle the masters and copy levels, then empty levels
// are filled, then the level texts are composed, and only then are bullet lists compared and
// formats redirected. Lists that are not in the map, because the reader recorded no numbering for
// them, are left as they are.
void FixListsAfterLoad(TReaderContext& context) {
  TDoc& doc = context.Doc;
  if (context.ParagraphNumberings.empty()) return;
  std::map<TAutoList*, TNumberedList> lists;
  for (const TReaderContext::TParagraphNumbering& n : context.ParagraphNumberings) {
    // Only definitions the document still holds.
    if (std::none_of(DocLists(doc).AutoLists.begin(), DocLists(doc).AutoLists.end(),
                     [&](const auto& l) { return l.get() == n.List; }))
      continue;
    TNumberedList& entry = lists[n.List];
    entry.List = n.List;
    // The texts go to the first level as well as to the numbering's own, so level 0 has texts even
    // when the paragraph stands deeper. A later numbering of the same list overwrites an earlier
    // one.
    for (int32_t level : {0, n.Level}) entry.Levels[level] = {n.Before, n.After, n.IncludePrevious};
  }
  // The records are used up here, so a second call returns at once.
  context.ParagraphNumberings.clear();
  if (lists.empty()) return;
  auto entryOf = [&](TAutoList* list) -> TNumberedList* {
    const auto at = lists.find(list);
    return at == lists.end() ? nullptr : &at->second;
  };

  // Every list one level, its texts the texts around the number.
  for (auto& [list, entry] : lists) {
    list->Simple = 1;
    // A provisional text without the number. Numbered levels get their final text below, bullet
    // levels keep this one, and an empty one marks a level still to be filled if the list becomes
    // multi-level.
    for (int n = 0; n < ListLevelCount; ++n) list->Levels[n].LevelText = entry.Levels[n].Before + entry.Levels[n].After;
  }

  // Runs of numbered paragraphs share the list of their first paragraph.
  for (int story = stMain; story < StoryCount; ++story) {
    // A run never goes on from one story into the next.
    TAutoList* current = nullptr;
    const int32_t first = DocCore(doc).StoryStart(story);
    for (int32_t p = first; p < first + DocCore(doc).StoryCounts[story] && p < DocCore(doc).ParCount(); ++p) {
      TParFormat& format = DocCore(doc).GetPar(p)->Format;
      TAutoList* list = ParList(format);
      TNumberedList* entry = entryOf(list);
      // A paragraph without a list, or with one that is not being merged, ends the run.
      if (!entry) {
        current = nullptr;
        continue;
      }
      const int32_t level = ParLevel(format);
      // Bullets and unnumbered paragraphs at the first level neither start
      // nor break a run.
      if (level == 0 && list->Levels[0].NumberType >= ntBullet) continue;
      // Only a list that has no master yet is merged. Later paragraphs of a list merged before
      // keep its handle for now and are moved by redirect at the end.
      if (list != current && !entry->Master) {
        if (!current) {
          current = list;
        } else {
          // The level is copied before the paragraph changes lists, so its number keeps its look.
          // If a run starts with list A at level 0 and goes on with list B at level 1, A takes B's
          // level 1, the paragraph gets A, B's master is A, and the next test makes A multi-level.
          current->Levels[level] = list->Levels[level];
          entryOf(current)->Levels[level] = entry->Levels[level];
          SetParList(format, current);
          entry->Master = current;
        }
      }
      if (level > 0 && current) entryOf(current)->MultiLevel = true;
    }
  }

  for (auto& [list, entry] : lists) {
    // A list that no run absorbed stands for itself. One that was absorbed has given its level
    // away and needs no filling.
    if (!entry.Master) entry.Master = list;
    if (!entry.MultiLevel || entry.Master != list) continue;
    // A multi-level list: a level the file left empty is the level above,
    // indented further, showing the numbers above it.
    list->Simple = 0;
    // Goes upwards because each copy may itself be the source of the next. With a left indent of
    // 720 at level 0 and all deeper levels empty, level 1 gets 1440, level 2 gets 2160, and so on.
    for (int n = 1; n < ListLevelCount; ++n) {
      if (!list->Levels[n].LevelText.empty()) continue;
      list->Levels[n] = list->Levels[n - 1];
      entry.Levels[n] = entry.Levels[n - 1];
      entry.Levels[n].IncludePrevious = true;
      const int32_t indent = ParFormatGetProp(list->Levels[n].ParFormat, ppLeftIndent);
      if (indent != UndefinedProp) ParFormatSetProp(list->Levels[n].ParFormat, ppLeftIndent, indent + 720);
    }
  }

  // The level texts of numbered levels: the numbers above (when the level
  // shows them), the text before, the number and the text after.
  for (auto& [list, entry] : lists) {
    if (entry.Master != list) continue;
    // A simple list has only its first level in use.
    const int used = list->IsSimple() ? 1 : ListLevelCount;
    for (int n = 0; n < used; ++n) {
      TListLevel& level = list->Levels[n];
      if (IsBulletNumberType(level.NumberType)) continue;
      TLevelTexts& texts = entry.Levels[n];
      // A number with nothing around it gets a full stop, while a level of type ntNone stays
      // without text.
      if (texts.Before.empty() && texts.After.empty() && level.NumberType != ntNone) texts.After = u".";
      // The level above has its final text already, since the levels are done in ascending order.
      std::u16string text = n > 0 && texts.IncludePrevious ? list->Levels[n - 1].LevelText : std::u16string();
      text += texts.Before;
      // The character whose code is the level's index holds the place of that level's number. With
      // "." after each number, level 0 becomes <0>. and level 1, showing the numbers above,
      // becomes <0>.<1>. where <n> is the character with code n.
      text += static_cast<char16_t>(n);
      text += texts.After;
      // A level text holds at most 255 characters; what goes beyond is cut from the end.
      if (text.size() > 255) text.resize(255);
      level.LevelText = std::move(text);
    }
  }

  // Equal simple bullet lists are one list.
  std::vector<TAutoList*> bullets;
  // The first of several equal lists in document order stays and becomes the master of the later
  // ones. Only surviving simple lists take part, so a list merged into a run is not looked at
  // again.
  for (const std::unique_ptr<TAutoList>& owned : DocLists(doc).AutoLists) {
    TNumberedList* entry = entryOf(owned.get());
    if (!entry || entry->Master != owned.get() || !owned->IsSimple() || owned->Levels[0].NumberType < ntBullet)
      continue;
    const auto equal = std::find_if(bullets.begin(), bullets.end(),
                                    [&](const TAutoList* earlier) { return AutoListsEqual(*owned, *earlier, 0); });
    if (equal != bullets.end())
      entry->Master = *equal;
    else
      bullets.push_back(owned.get());
  }
  // Follows the masters to the list that survives: with B merged into C and C equal to the earlier
  // A, a format naming B ends up with A. The step limit makes the walk end even if masters formed
  // a ring.
  auto redirect = [&](TParFormat& format) {
    TNumberedList* entry = entryOf(ParList(format));
    if (!entry) return;
    TAutoList* master = entry->Master;
    // A master that took another master (a run merged into a bullet list
    // equal to an earlier one).
    for (int guard = 0; guard < 64; ++guard) {
      TNumberedList* next = entryOf(master);
      if (!next || next->Master == master) break;
      master = next->Master;
    }
    SetParList(format, master);
  };
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) redirect(DocCore(doc).GetPar(p)->Format);
  // Styles can name a list too, and would be left with the handle of a deleted one.
  for (int i = 0; i < DocFormats(doc).Styles->Count(); ++i) redirect(DocFormats(doc).Styles->Style(i)->ParFormat);
  // Comes last, since AutoLists owns the lists and erasing an entry destroys its list. By now no
  // paragraph or style refers to the erased ones.
  std::erase_if(DocLists(doc).AutoLists, [&](const std::unique_ptr<TAutoList>& owned) {
    const TNumberedList* entry = entryOf(owned.get());
    return entry && entry->Master != owned.get();
  });
}

// ---------------------------------------------------------------------------
// Note reference styles

namespace {

bool IsNoteMarkField(const TField* f) { return f && (f->Kind == fkNoteNumber || f->Kind == fkNoteReference); }

// The places (start and end byte) of a note paragraph's marks that are not
// in a note-number field yet: the note-number character, from the
// note-style code before it when only format codes stand between; else, in
// the paragraph that begins a note, the first run in a note style or, failing
// that, the first superscript run, when it holds characters.
std::vector<std::pair<int32_t, int32_t>> UnfieldedNoteMarks(const TPar& par, const int32_t ids[2]) {
  // The pairs come out in ascending order and do not overlap, which lets the caller insert from
  // the back.
  std::vector<std::pair<int32_t, int32_t>> marks;
  const TMemory& text = *par.Text;
  const uint8_t* data = text.Data();
  // Note-number and note-reference fields open at the current place. Marks and runs inside them
  // are already in the wanted form and are passed over.
  int openNoteFields = 0;
  bool noteStart = false;
  // Start bytes of the style run and the superscript run that are open, or -1. The two are tracked
  // separately since they can overlap.
  int32_t styleRun = -1, scriptRun = -1;
  bool styleChars = false, scriptChars = false;
  std::pair<int32_t, int32_t> firstStyleRun{-1, -1}, firstScriptRun{-1, -1};
  // A style the file lacks has NoCharStyleId in ids, so without the first test a code that carries
  // NoCharStyleId would count as a note style.
  auto isNoteStyle = [&](int32_t value) {
    return value != TReaderContext::NoCharStyleId && (value == ids[0] || value == ids[1]);
  };
  // Closes the open run and keeps it only when it is the first one that holds characters and lies
  // outside note fields. Called without an open run it just resets the state.
  auto endStyleRun = [&](int32_t at) {
    if (styleRun >= 0 && styleChars && openNoteFields == 0 && firstStyleRun.first < 0) firstStyleRun = {styleRun, at};
    styleRun = -1;
    styleChars = false;
  };
  auto endScriptRun = [&](int32_t at) {
    if (scriptRun >= 0 && scriptChars && openNoteFields == 0 && firstScriptRun.first < 0)
      firstScriptRun = {scriptRun, at};
    scriptRun = -1;
    scriptChars = false;
  };
  // Items differ in length, so the walk steps by ItemSizeAt and never lands in the middle of a
  // code or character.
  for (int32_t at = 0; at < text.Length(); at += ItemSizeAt(data + at)) {
    if (!IsCodeAt(data + at)) {
      styleChars = styleRun >= 0 || styleChars;
      scriptChars = scriptRun >= 0 || scriptChars;
      continue;
    }
    const uint8_t code = CodeAt(data + at);
    const int32_t value = CodeValueAt(data + at);
    if (IsFieldMark(code)) {
      // The runs end before the field count changes. A run closed by the end mark of a note field
      // is thus still seen as inside that field and is not kept.
      endStyleRun(at);
      endScriptRun(at);
      const TField* f = TField::FromHandle(static_cast<uint32_t>(value));
      if (IsNoteMarkField(f)) openNoteFields += code == icFieldStart ? 1 : -1;
      if (f && f->Kind == fkNoteBody && code == icFieldStart) noteStart = true;
      continue;
    }
    // Every character style code ends the run before it, even one that sets the same note style
    // again.
    if (code == cpCharStyle) {
      endStyleRun(at);
      if (isNoteStyle(value)) styleRun = at;
      continue;
    }
    if (code == cpScript) {
      endScriptRun(at);
      if (value == 1) scriptRun = at;
      continue;
    }
    if (code == icSpecialChar && (value & 0xFF) == chNoteReference) {
      // With the style code at byte 10 and the note character right behind it, the pair starts at
      // 10, so the style code comes inside the field. If characters stand between the two, the
      // pair starts at the note character itself.
      if (openNoteFields == 0) marks.push_back({styleRun >= 0 && !styleChars ? styleRun : at, at + InlineCodeSize});
      // The runs are dropped, not closed, so what follows the note character is not taken for a
      // second mark.
      styleRun = scriptRun = -1;
      styleChars = scriptChars = false;
      continue;
    }
    // Ends the runs in front of the paragraph mark, which keeps the mark itself out of the field.
    if (code == icSpecialChar && (value & 0xFF) == chParMark) {
      endStyleRun(at);
      endScriptRun(at);
      continue;
    }
    // An object counts as a character, so a run that holds just an object is not empty.
    if (IsObjectCode(code)) {
      styleChars = styleRun >= 0 || styleChars;
      scriptChars = scriptRun >= 0 || scriptChars;
    }
  }
  endStyleRun(text.Length());
  // The runs are a guess and serve only when the paragraph begins a note and has no note-number
  // character outside a field.
  if (marks.empty() && noteStart) {
    if (firstStyleRun.first >= 0)
      marks.push_back(firstStyleRun);
    else if (firstScriptRun.first >= 0)
      marks.push_back(firstScriptRun);
  }
  return marks;
}

}  // namespace

// The formats are taken over before the test for notes, so a document without notes has them for
// notes added later. Index 0 is for footnotes and 1 for endnotes, as in NoteClass.
void FixNoteReferenceStyles(TReaderContext& context) {
  TDoc& doc = context.Doc;
  for (int k = 0; k < 2; ++k) {
    const TReaderContext::TNoteReferenceStyle& style = context.NoteReferenceStyles[k];
    if (style.Found && !CharFormatIsEmpty(style.Format)) DocNotes(doc).NoteReferenceFormats[k] = style.Format;
  }
  if (DocCore(doc).StoryCounts[stFootnotes] == 0 && DocCore(doc).StoryCounts[stEndnotes] == 0) return;
  const int32_t ids[2] = {
      context.NoteReferenceStyles[0].Found ? context.NoteReferenceStyles[0].Id : TReaderContext::NoCharStyleId,
      context.NoteReferenceStyles[1].Found ? context.NoteReferenceStyles[1].Id : TReaderContext::NoCharStyleId};
  bool changed = false;
  for (int story : {stFootnotes, stEndnotes}) {
    const int32_t first = DocCore(doc).StoryStart(story);
    for (int32_t p = first; p < first + DocCore(doc).StoryCounts[story] && p < DocCore(doc).ParCount(); ++p) {
      TPar& par = *DocCore(doc).GetPar(p);
      const std::vector<std::pair<int32_t, int32_t>> marks = UnfieldedNoteMarks(par, ids);
      // Works from the last mark to the first and inserts the end code before the start code, so
      // the offsets still to be used stay true. For the pair 20 to 30, a start code inserted first
      // would move the end of the mark to 30 plus InlineCodeSize.
      for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        TField* number = DocFields(doc).NewStoryField(fkNoteNumber);
        number->NoteClass = story == stEndnotes ? 1 : 0;
        InsertFormatCode(*par.Text, it->second, icFieldEnd, static_cast<int32_t>(number->Handle()));
        InsertFormatCode(*par.Text, it->first, icFieldStart, static_cast<int32_t>(number->Handle()));
        changed = true;
      }
      if (!marks.empty()) par.TextChanged();
    }
  }
  if (!changed) return;
  // The new marks are not in the field index yet, so it is marked stale before the notes are
  // renumbered.
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  (void)DocNotes(doc).RenumberNotes();
}

// ---------------------------------------------------------------------------
// Shapes

namespace {

// Drops points equal to the one before, and a last point that closes the polygon: A A B C A
// becomes A B C. A polygon of one point keeps it.
void MergeRepeatedPoints(std::vector<TWrapPoint>& polygon) {
  polygon.erase(std::unique(polygon.begin(), polygon.end()), polygon.end());
  if (polygon.size() > 1 && polygon.back() == polygon.front()) polygon.pop_back();
}

// INT32_MIN in one side is enough to make the whole rectangle count as unset.
bool HasUndefinedCoordinate(const TRect& r) {
  return r.Left == INT32_MIN || r.Top == INT32_MIN || r.Right == INT32_MIN || r.Bottom == INT32_MIN;
}

}  // namespace

// Completes the properties first and sorts afterwards, since the new z-orders follow from the
// sorted order. Shapes that are not picture frames skip the completion but are sorted and numbered
// with the rest.
void FixShapesAfterLoad(TReaderContext& context) {
  TDoc& doc = context.Doc;
  const bool rtf = DocFiles(doc).Format == dfRtf || DocFiles(doc).Format == dfEncrypted;
  for (const auto& owned : DocObjects(doc).Shapes) {
    TShapeProps& props = owned->Props;
    if (!props.HasProp(spShapeType)) props.SetProp(spShapeType, ShapeTypePictureFrame);
    if (props.GetProp(spShapeType) != ShapeTypePictureFrame) continue;
    if (props.WrapKind != wkInline) {
      if (HasUndefinedCoordinate(props.Position)) {
        // A missing position becomes the scaled picture size at the origin: a width of 3000 at 50
        // percent gives 1500. The product is formed in 64 bits because size times scale can exceed
        // 32, and a negative result becomes 0.
        const int64_t width = int64_t(props.PictureWidth) * props.ScaleX / 100;
        const int64_t height = int64_t(props.PictureHeight) * props.ScaleY / 100;
        props.Position = {0, 0, static_cast<int32_t>(std::clamp<int64_t>(width, 0, INT32_MAX)),
                          static_cast<int32_t>(std::clamp<int64_t>(height, 0, INT32_MAX))};
      }
      if (!props.HasProp(spLayoutInCell)) props.SetProp(spLayoutInCell, 1);
    }
    // Tight and through wraps are the ones that keep their polygon. Without any wrap the
    // behind-text flag is left as the file set it, and for the remaining kinds it is removed.
    if (props.WrapKind == wkTight || props.WrapKind == wkThrough) {
      props.SetProp(spBehindDocument, 1);
    } else {
      props.WrapPolygon.clear();
      if (props.WrapKind != wkNone) props.DeleteProp(spBehindDocument);
    }
    MergeRepeatedPoints(props.WrapPolygon);
    if (rtf && !props.HasProp(spLockAspectRatio)) props.SetProp(spLockAspectRatio, 1);
    // The wrap bands worked out earlier may no longer fit the changed position or polygon.
    owned->Flags &= static_cast<uint8_t>(~sfWrapBandsValid);
  }
  // Header and footer shapes first, then by z-order; the visible floating
  // shapes of each group numbered from 0.
  auto before = [](const TShape* a, const TShape* b) {
    const bool aHeader = a->Story == stHeadersFooters, bHeader = b->Story == stHeadersFooters;
    if (aHeader != bHeader) return aHeader;
    return a->Props.ZOrder < b->Props.ZOrder;
  };
  std::stable_sort(DocObjects(doc).Shapes.begin(), DocObjects(doc).Shapes.end(),
                   [&](const auto& a, const auto& b) { return before(a.get(), b.get()); });
  std::stable_sort(DocObjects(doc).FloatingShapes.begin(), DocObjects(doc).FloatingShapes.end(), before);
  int32_t z = 0;
  bool inHeaders = true;
  for (const auto& owned : DocObjects(doc).Shapes) {
    TShape& shape = *owned;
    // The sort put all header shapes in front, so the count restarts just once. Header z-orders 5
    // and 9 become 0 and 1, and body z-orders 2, 2 and 7 become 0, 1 and 2. Inline shapes and
    // those removed from the z-order keep their values and use up no number.
    if (inHeaders && shape.Story != stHeadersFooters) {
      inHeaders = false;
      z = 0;
    }
    if (shape.IsFloating() && !(shape.Flags & sfRemovedFromZOrder)) shape.Props.ZOrder = z++;
  }
}

// ---------------------------------------------------------------------------
// Picture and link fields

constexpr uint8_t ftIncludePictureField = 67;

bool IsBlankPicture(TDocGraphic& picture) {
  const std::unique_ptr<TBitmap> bitmap = picture.CreateBitmap();
  if (!bitmap || bitmap->Empty()) return false;
  const int32_t height = bitmap->Height();
  const int32_t third = height / 3;
  for (int32_t y = 0; y < height; ++y) {
    // With a height of 10 the third is 3, so rows 0 to 2 and 7 to 9 are tested and rows 3 to 6 may
    // hold anything.
    if (y >= third && y < height - third) continue;
    // Only the low 24 bits of a pixel are compared, so the top byte does not matter.
    const uint32_t* row = bitmap->ScanLine(y);
    for (int32_t x = 0; x < bitmap->Width(); ++x)
      if ((row[x] & 0xFFFFFF) != 0xFFFFFF) return false;
  }
  return true;
}

namespace {

// The first argument of a field instruction that does not begin with a
// backslash, without its quotes.
std::u16string FirstArgument(std::u16string_view code) {
  // The code INCLUDEPICTURE "a b.png" gives a b.png: quotes keep spaces together, and a quote that
  // is never closed runs to the end. The result is empty when nothing follows the name.
  size_t at = 0;
  bool first = true;
  while (at < code.size()) {
    while (at < code.size() && code[at] == u' ') ++at;
    if (at >= code.size()) break;
    std::u16string word;
    if (code[at] == u'"') {
      const size_t end = code.find(u'"', at + 1);
      word = code.substr(at + 1, end == std::u16string_view::npos ? std::u16string_view::npos : end - at - 1);
      at = end == std::u16string_view::npos ? code.size() : end + 1;
    } else {
      const size_t end = code.find(u' ', at);
      word = code.substr(at, end == std::u16string_view::npos ? std::u16string_view::npos : end - at);
      at = end == std::u16string_view::npos ? code.size() : end;
    }
    if (first) {
      first = false;  // the field's name
      continue;
    }
    if (!word.empty() && word[0] == u'\\') {
      // A switch and, for switches that take one, its argument.
      continue;
    }
    return word;
  }
  return {};
}

// The scheme in lower case, or empty when the text before the first colon is no scheme. A path
// with a drive letter, such as C:\x, gives c and so does not pass for a relative one.
std::string SchemeOf(const std::string& address) {
  const size_t colon = address.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  for (size_t i = 0; i < colon; ++i) {
    const char c = address[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
  }
  std::string scheme = address.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return scheme;
}

// A relative address based on an absolute web address: the base up to its
// last "/" (a rooted address: up to the host) and the address.
std::string RebaseOnWebAddress(const std::string& base, const std::string& relative) {
  const size_t hostStart = base.find("://");
  if (hostStart == std::string::npos) return relative;
  const size_t pathStart = base.find('/', hostStart + 3);
  if (!relative.empty() && relative[0] == '/')
    return (pathStart == std::string::npos ? base : base.substr(0, pathStart)) + relative;
  if (pathStart == std::string::npos) return base + "/" + relative;
  // The query and fragment are cut off first, as a slash in them would be taken for the last one
  // of the path. With a base path of /a/b.htm?q=x/y, the relative c.png gives /a/c.png.
  const size_t cut = base.find_first_of("?#", pathStart);
  const std::string path = base.substr(0, cut);
  return path.substr(0, path.rfind('/') + 1) + relative;
}

// A picture from a file beside the document: a relative path that stays
// inside the document's folder.  Other local paths are not read (a
// document never pulls arbitrary files of the user into itself).
std::string LocalPictureFile(const std::string& documentPath, std::string path) {
  if (documentPath.empty() || path.empty() || path[0] == '/' || SchemeOf(path).size() > 0) return {};
  // Done before the path is split, so that "..\" is recognised like "../".
  std::replace(path.begin(), path.end(), '\\', '/');
  for (size_t at = 0; at <= path.size();) {
    const size_t end = std::min(path.find('/', at), path.size());
    // Only a whole segment counts: img/../a.png is refused even though it would stay in the
    // folder, while a..b.png passes.
    if (path.compare(at, end - at, "..") == 0) return {};
    at = end + 1;
  }
  const std::string file = FolderOf(documentPath) + path;
  return IsReadableRegularFile(file) ? file : std::string();
}

// The byte range of a field whose marks lie in one paragraph.
bool FieldBytes(TDoc& doc, TField* field, TPar*& par, int32_t& start, int32_t& end) {
  TTextRange range;
  DocFields(doc).GetFieldRange(field, range);
  if (range.Start.Pos.Par != range.End.Pos.Par || range.Start.Pos.Par < 0 ||
      range.Start.Pos.Par >= DocCore(doc).ParCount())
    return false;
  par = DocCore(doc).GetPar(range.Start.Pos.Par);
  start = end = -1;
  const uint8_t* data = par->Text->Data();
  for (int32_t at = 0; at < par->Text->Length(); at += ItemSizeAt(data + at)) {
    if (!IsCodeAt(data + at) || !IsFieldMark(CodeAt(data + at))) continue;
    // Marks of other fields, such as nested ones, carry other handles and are passed over.
    if (static_cast<uint32_t>(CodeValueAt(data + at)) != field->Handle()) continue;
    (CodeAt(data + at) == icFieldStart ? start : end) = at;
  }
  return start >= 0 && end > start;
}

// Whether any paragraph holds the start of an included picture or a link:
// most documents have none, and their field index is left as it is.
bool HasPictureOrLinkFields(TDoc& doc) {
  return AnyFieldStart(doc, [](const TField& f) {
    return f.Kind == fkField && (f.TypeId == ftIncludePictureField || f.TypeId == ftHyperlink);
  });
}

}  // namespace

// Fields to be removed are only gathered in the loop and taken out afterwards. A field whose
// picture cannot be found or loaded stays in the document unchanged.
void FixPictureAndLinkFields(TReaderContext& context) {
  TDoc& doc = context.Doc;
  if (!HasPictureOrLinkFields(doc)) return;
  TPushedMode pushed(DocCore(doc), mfNoSpellRestart);
  const bool pasted = (DocDispFlags() & ddfInternalPaste) != 0;
  const std::string sourceUrl = pasted ? GetClipboardManager().SourceUrl() : std::string();
  // Empty for pasted content and for sources other than a file, in which case LocalPictureFile
  // refuses every path.
  const std::string documentPath =
      context.Options && context.Options->Source == osFile && !pasted ? context.Options->FileName : std::string();
  DocFields(doc).FieldIndex->PartialFirst = INT32_MIN;
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  DocFields(doc).RebuildFieldIndex();
  // A copy, so later rebuilds of the index do not touch the list being walked.
  const std::vector<TField*> fields = DocFields(doc).FieldIndex->Fields;
  std::vector<TField*> unlink;
  for (TField* field : fields) {
    if (field->Kind != fkField) continue;
    if (field->TypeId == ftHyperlink) {
      if (sourceUrl.empty()) continue;
      const std::u16string target = FirstArgument(field->Code);
      const std::string address = Utf16ToUtf8(target);
      // An address that begins with "#" points into the document, and one with a scheme is
      // complete already; both stay as they are.
      if (address.empty() || address[0] == '#' || !SchemeOf(address).empty()) continue;
      const std::u16string rebased = Utf8ToUtf16(RebaseOnWebAddress(sourceUrl, address));
      const size_t at = field->Code.find(target);
      // Only the address is exchanged, so quotes and switches around it remain.
      if (at != std::u16string::npos) field->Code.replace(at, target.size(), rebased);
      continue;
    }
    if (field->TypeId != ftIncludePictureField) continue;
    TPar* par = nullptr;
    int32_t start = 0, end = 0;
    if (!FieldBytes(doc, field, par, start, end)) continue;
    TShape* old = nullptr;
    int32_t pictureAt = -1, firstChar = -1;
    const uint8_t* data = par->Text->Data();
    // Stops at the first shape in the field; firstChar is the first character or other object in
    // front of it, or -1.
    for (int32_t at = start + InlineCodeSize; at < end; at += ItemSizeAt(data + at)) {
      const bool code = IsCodeAt(data + at);
      if (code && CodeAt(data + at) == icShape) {
        old = TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(data + at)));
        pictureAt = at;
        break;
      }
      if (firstChar < 0 && (!code || IsObjectCode(CodeAt(data + at)))) firstChar = at;
    }
    // The result is good as it is, so only the field around it goes. A shape without a picture
    // counts like a blank one.
    if (old && old->Picture && !IsBlankPicture(*old->Picture)) {
      unlink.push_back(field);
      continue;
    }
    // The picture the address names, when this load may read it.
    const std::string address = Utf16ToUtf8(FirstArgument(field->Code));
    const std::string file = LocalPictureFile(documentPath, address);
    if (file.empty()) continue;
    TShape* shape = DocObjects(doc).LoadPictureFile(file, pfkDetect, lpSilent);
    if (!shape) continue;
    const int32_t handle = static_cast<int32_t>(shape->Handle());
    if (pictureAt >= 0) {
      // Overwrites the handle in the existing code, so no byte moves. The old shape is deleted
      // only after the text has stopped naming it.
      WriteInlineCode(par->Text->Data() + pictureAt, icShape, handle);
      if (old) DocObjects(doc).DeleteShape(old);
    } else if (firstChar >= 0) {
      // One character goes and the shape takes its place, so CharCount stays the same, unlike in
      // the case below.
      par->Text->DeleteBytes(firstChar, ItemSizeAt(par->Text->Data() + firstChar));
      InsertFormatCode(*par->Text, firstChar, icShape, handle);
    } else {
      // Inserted in front of the end mark, so the picture belongs to the field's result and
      // remains when the field is removed.
      InsertFormatCode(*par->Text, end, icShape, handle);
      ++par->CharCount;
    }
    par->TextChanged();
    unlink.push_back(field);
  }
  if (unlink.empty()) return;
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  // The index is rebuilt before each removal, because the removal before it took marks out of the
  // text.
  for (auto it = unlink.rbegin(); it != unlink.rend(); ++it) {
    DocFields(doc).RebuildFieldIndex();
    DocFields(doc).RemoveField(*it);
  }
}
