// Styles, style lists, the style manager and the built-in style names.
#include "document/model/formats/Styles.h"

#include <algorithm>
#include <unordered_set>

#include "document/model/doc/DocumentHost.h"
#include "foundation/core/Constant.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TextCompare.h"

// Keeps styles in indexed lists, resolves them into full formats, and imports, deletes and renames
// them. BasedOn, Next and the ppStyle property are positions in the owning list, so code that
// moves or copies styles has to rewrite them. ImportStyles feeds a queue of source indices to
// ImportOne, which brings referenced styles along, and then has names localized and made unique.
// ApplyStyleChain lays a style over its bases, root first. One shared style manager holds the
// default list and maps built-in names: InternalName gets the English form, DisplayName that of
// the interface language.
static_assert(txtStyleTocTitle - txtStyleNormal == BuiltInStyleCount - 1,
              "the interface texts of the built-in style names follow their identities");

// Lives for one ImportStyles call and is shared by the recursive ImportOne calls. Handled lists
// target indices whose replacement was already decided, so the user is asked about a style at most
// once.
struct TImportState {
  TStyleList* Target = nullptr;
  TImportStylesInfo* Info = nullptr;
  bool Ask = false;
  bool Cancelled = false;
  bool NoToAll = false;
  bool YesToAll = false;
  std::vector<int32_t> Handled;
};

namespace {

// Null until SetListLevelIndentReader is called; ApplyStyleChain then leaves list indents out.
TListLevelIndentReader ListLevelIndents = nullptr;

int32_t Prop(const TParFormat& f, int n) { return ParFormatGetProp(f, n); }
bool Defined(int32_t v) { return v != UndefinedProp; }
// Indents are 16-bit properties; a sum that leaves their range stops at its
// edge rather than wrapping into the undefined marker.
int32_t ClampIndent(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -32767, 32767)); }

std::u16string EnglishBuiltInName(int32_t id) { return Utf8ToUtf16(BuiltinStyleName(id)); }
// Relies on the interface texts being numbered in the order of the identities, with the text of
// identity 0 at txtStyleNormal.
std::u16string LocalBuiltInName(int32_t id) { return Utf8ToUtf16(Txt(static_cast<uint16_t>(txtStyleNormal + id))); }

// The identity whose English name, or else whose name in the interface
// language, is the name; -1.
int32_t FindBuiltInIdentity(std::u16string_view name) {
  // All English names are tried before the first local one, so a name that is English for one
  // style and local for another resolves to the English one.
  for (int32_t id = 0; id < BuiltInStyleCount; ++id)
    if (SameStyleName(name, EnglishBuiltInName(id))) return id;
  for (int32_t id = 0; id < BuiltInStyleCount; ++id)
    if (SameStyleName(name, LocalBuiltInName(id))) return id;
  return -1;
}

// Lays the indents of a style over those of a target so that the first line
// keeps its place when only the first-line indent changes.
void ApplyIndentRule(TParFormat& target, const TParFormat& style) {
  const int32_t sf = Prop(style, ppFirstIndent), sl = Prop(style, ppLeftIndent);
  const int32_t tf = Prop(target, ppFirstIndent), tl = Prop(target, ppLeftIndent);
  // A style with both indents replaces both. A target with neither takes whatever the style has,
  // undefined values included.
  if ((Defined(sf) && Defined(sl)) || (!Defined(tf) && !Defined(tl))) {
    ParFormatSetProp(target, ppFirstIndent, sf);
    ParFormatSetProp(target, ppLeftIndent, sl);
    return;
  }
  // Only the left indent changes. A hanging target keeps its hang, and its first line lands on the
  // style's left indent: left 1000 over a first indent of -240 gives 1240, and 1240 - 240 = 1000.
  if (Defined(sl)) {
    int64_t l = sl;
    if (Defined(tf) && tf < 0) l -= tf;
    ParFormatSetProp(target, ppLeftIndent, ClampIndent(l));
  } else if (Defined(sf)) {
    // Only the first-line indent changes. The old hang is taken out of the left indent and the new
    // one put in: left 720 with first -240, overlaid by first -360, gives 720 - 240 + 360 = 840.
    // The first line stays at 480, since 840 - 360 equals 720 - 240.
    if (Defined(tl)) {
      int64_t l = tl;
      if (Defined(tf) && tf < 0) l += tf;
      if (sf < 0) l -= sf;
      ParFormatSetProp(target, ppLeftIndent, ClampIndent(l));
    }
    ParFormatSetProp(target, ppFirstIndent, sf);
  }
}

// Assign leaves out the Word and RTF numbers. Copies of whole lists go through here to keep them,
// while replacing a style in ImportOne leaves the target's numbers alone.
void CopyStyleRecord(TStyle& dest, const TStyle& source) {
  dest.Assign(source);
  dest.WordStyleNumber = source.WordStyleNumber;
  dest.RtfStyleNumber = source.RtfStyleNumber;
}

// The French names of the built-in styles by identity.
struct TFrenchName {
  int32_t Id;
  const char* Name;
};
// Identities without a row, such as 0 and 10 to 18, have no French name here, and
// FrenchBuiltInName returns an empty string for them.
const TFrenchName FrenchNames[] = {
    {1, "Titre 1"}, {2, "Titre 2"}, {3, "Titre 3"}, {4, "Titre 4"}, {5, "Titre 5"}, {6, "Titre 6"},
    {7, "Titre 7"}, {8, "Titre 8"}, {9, "Titre 9"},
    {19, "TM 1"}, {20, "TM 2"}, {21, "TM 3"}, {22, "TM 4"}, {23, "TM 5"}, {24, "TM 6"}, {25, "TM 7"},
    {26, "TM 8"}, {27, "TM 9"},
    {28, "Retrait normal"}, {29, "Note de bas de page"}, {30, "Annotation"}, {31, "En-tête"},
    {32, "Pied de page"}, {33, "Titre d'index"}, {34, "Légende"}, {35, "Table des illustrations"},
    {36, "Adresse destinataire"}, {37, "Adresse expéditeur"}, {38, "Appel de note de bas de page"},
    {39, "Appel d'annotation"}, {40, "Numéro de ligne"}, {41, "Numéro de page"}, {42, "Appel de note de fin"},
    {43, "Note de fin"}, {44, "Table de références juridiques"}, {45, "Texte de macro"},
    {46, "Titre de table de références"},
    {47, "Liste"}, {48, "Liste 2"}, {49, "Liste 3"}, {50, "Liste 4"}, {51, "Liste 5"},
    {52, "Liste à puces"}, {53, "Liste à puces 2"}, {54, "Liste à puces 3"}, {55, "Liste à puces 4"},
    {56, "Liste à puces 5"},
    {57, "Liste à numéros"}, {58, "Liste à numéros 2"}, {59, "Liste à numéros 3"}, {60, "Liste à numéros 4"},
    {61, "Liste à numéros 5"},
    {62, "Titre"}, {63, "Salutations"}, {65, "Police par défaut"}, {66, "Corps de texte"},
    {67, "Retrait corps de texte"},
    {68, "Liste continue"}, {69, "Liste continue 2"}, {70, "Liste continue 3"}, {71, "Liste continue 4"},
    {72, "Liste continue 5"},
    {73, "En-tête de message"}, {74, "Sous-titre"}, {77, "Retrait corps et 1re ligne"},
    {78, "Retrait corps et 1re ligne 2"}, {79, "Titre de note"}, {80, "Corps de texte 2"},
    {81, "Corps de texte 3"}, {82, "Retrait corps de texte 2"}, {83, "Retrait corps de texte 3"},
    {84, "Normal centré"}, {85, "Lien hypertexte"}, {86, "Lien hypertexte suivi"}, {87, "Gras"},
    {88, "Italique"}, {89, "Plan de document"}, {90, "Texte brut"}, {91, "Titre TM"},
};

// Built on first use. The identity travels in the item's object pointer, so it stays with its name
// when the list is sorted for Find.
const TStringList& FrenchNameList() {
  static const TStringList list = [] {
    TStringList l;
    l.Duplicates = TDuplicates::dupAccept;
    for (const TFrenchName& f : FrenchNames) l.Add(f.Name, reinterpret_cast<void*>(static_cast<intptr_t>(f.Id)));
    l.SetSorted(true);
    return l;
  }();
  return list;
}

}  // namespace

// The exact comparison comes first and spares equal names the conversion to UTF-8; the others are
// compared without regard to case.
bool SameStyleName(std::u16string_view a, std::u16string_view b) {
  if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin())) return true;
  return AnsiSameText(Utf16ToUtf8(a), Utf16ToUtf8(b));
}

std::u16string BuiltInNameFromFrench(std::u16string_view name) {
  const TStringList& list = FrenchNameList();
  int index = 0;
  if (!list.Find(Utf16ToUtf8(name), index)) return {};
  return EnglishBuiltInName(ListItemId(list, index));
}

std::u16string FrenchBuiltInName(int32_t id) {
  for (const TFrenchName& f : FrenchNames)
    if (f.Id == id) return Utf8ToUtf16(f.Name);
  return {};
}

void SetListLevelIndentReader(TListLevelIndentReader reader) { ListLevelIndents = reader; }

// ---------------------------------------------------------------------------
// TStyle

TStyle::TStyle(TStyleList* owner) : Owner(owner) {
  // Both formats start with every property undefined, so a style overrides just what is set on it
  // later.
  CharFormatClear(CharFormat);
  ParFormatClear(ParFormat);
}

// BasedOn, Next and ppStyle arrive as indices of the source's list. A caller that copies between
// lists with a different order must map them, as ImportOne does. Owner is not copied.
void TStyle::Assign(const TStyle& source) {
  BuiltInId = source.BuiltInId;
  BasedOn = source.BasedOn;
  Next = source.Next;
  InternalName = source.InternalName;
  DisplayName = source.DisplayName;
  Shortcut = source.Shortcut;
  CharFormat = source.CharFormat;
  ParFormat = source.ParFormat;
}

std::string TStyle::Describe() const {
  TDocumentHost& host = GetDocumentHost();
  std::string text = host.DescribeFormat(CharFormat, ParFormat, "; ");
  // The base comes first: a base "Normal" and the format text "Bold" give "Normal + Bold". A style
  // that changes nothing shows the base name alone.
  if (Owner && Owner->IsValidIndex(BasedOn)) {
    const std::string base = Utf16ToUtf8(Owner->Style(BasedOn)->DisplayName);
    text = text.empty() ? base : base + " + " + text;
  }
  if (Shortcut != 0) text += "\r\n" + Format(Txt(txtStyleHotKey), {host.HotKeyText(Shortcut)});
  return text;
}

bool TStyle::HasLowerCaseWordName() const {
  return BuiltInId >= 1 && BuiltInId <= 46 && BuiltInId != 28 && BuiltInId != 45;
}

bool TStyle::HasList() const {
  const int32_t list = Prop(ParFormat, ppList);
  return Defined(list) && list != 0;
}

// ---------------------------------------------------------------------------
// Style chains

void ApplyStyleChain(const TStyle& style, TCharFormat* charFormat, TParFormat* parFormat, uint32_t flags) {
  // The chain: the style, its base, the base's base ... (a loop in bad data
  // ends it).
  std::vector<const TStyle*> chain{&style};
  if (const TStyleList* list = style.Owner) {
    for (int32_t base = style.BasedOn; list->IsValidIndex(base) && chain.size() <= size_t(list->Count());
         base = list->Style(base)->BasedOn) {
      const TStyle* next = list->Style(base);
      if (std::find(chain.begin(), chain.end(), next) != chain.end()) break;
      chain.push_back(next);
    }
  }
  // With scOnlyDefined the result starts out undefined and shows just what the chain sets. Without
  // it the result starts from the default formats, so it can be used as a complete format.
  const bool onlyDefined = flags & scOnlyDefined;
  if (charFormat) {
    if (onlyDefined)
      CharFormatClear(*charFormat);
    else
      *charFormat = GetDefaultCharFormat();
  }
  if (parFormat) {
    if (onlyDefined) {
      ParFormatClear(*parFormat);
    } else {
      *parFormat = GetDefaultParFormat();
      ParFormatSetProp(*parFormat, ppWidowControl, 0);
      ParFormatClearProp(*parFormat, ppTableLevel);
      ParFormatClearProp(*parFormat, ppCollapsed);
    }
  }
  // Runs from the root base down to the style itself, so the nearer definition wins.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const TStyle& s = **it;
    if (charFormat) CharFormatOverlay(*charFormat, s.CharFormat);
    if (parFormat) {
      ApplyIndentRule(*parFormat, s.ParFormat);
      // Starts at ppLineSpacing because the indents depend on each other and were merged by
      // ApplyIndentRule.
      for (int n = ppLineSpacing; n < ParPropCount; ++n)
        if (!ParFormatIsUndefined(s.ParFormat, n)) ParFormatCopyProp(*parFormat, s.ParFormat, n);
    }
  }
  if (parFormat) {
    // Outline level and list are not inherited. The style's own values are copied even when
    // undefined, which undoes what the bases set: a style based on a numbered one is not numbered
    // itself.
    ParFormatCopyProp(*parFormat, style.ParFormat, ppOutlineLevel);
    ParFormatCopyProp(*parFormat, style.ParFormat, ppList);
    const int32_t list = Prop(*parFormat, ppList);
    const bool hasList = Defined(list) && list != 0;
    // The indents of the list level replace those of the chain when the reader supplies them. An
    // undefined level is read as 0.
    if ((flags & scListIndents) && hasList && ListLevelIndents) {
      int32_t level = Prop(*parFormat, ppListLevel);
      int32_t first = 0, left = 0;
      if (ListLevelIndents(list, Defined(level) ? level : 0, first, left)) {
        ParFormatSetProp(*parFormat, ppFirstIndent, ClampIndent(first));
        ParFormatSetProp(*parFormat, ppLeftIndent, ClampIndent(left));
      }
    }
    if (!onlyDefined) {
      // A complete format gets outline level 9, one past the levels 0 to 8 that headings use.
      // Without a list, the list level falls back to 0, or to undefined for scOnlyDefined.
      if (ParFormatIsUndefined(*parFormat, ppOutlineLevel)) ParFormatSetProp(*parFormat, ppOutlineLevel, 9);
      if (!hasList) ParFormatSetProp(*parFormat, ppListLevel, 0);
    } else if (!hasList) {
      ParFormatClearProp(*parFormat, ppListLevel);
    }
  }
  // The language of the chain is dropped unless the caller asks to keep it, so applying the result
  // sets none.
  if (charFormat && !(flags & scKeepLanguage)) (*charFormat)[cpLanguage] = UndefinedProp;
}

// ---------------------------------------------------------------------------
// TFormatStyleListInfo

void TFormatStyleListInfo::MarkStyleAndDerived(int32_t index) {
  // Derived styles are marked too, because a change to a style shows in those based on it. Names
  // are recorded instead of indices, each one once.
  if (!Styles || !Styles->IsValidIndex(index)) return;
  std::vector<int32_t> marked{index};
  const std::vector<int32_t> derived = Styles->GetDerivedStyles(index, true);
  marked.insert(marked.end(), derived.begin(), derived.end());
  for (int32_t i : marked) {
    const std::u16string& name = Styles->Style(i)->InternalName;
    if (std::find(Names.begin(), Names.end(), name) == Names.end()) Names.push_back(name);
  }
}

// ---------------------------------------------------------------------------
// TStyleList

TStyleList::TStyleList(TDoc* doc) : Doc(doc) {}

TStyleList::~TStyleList() { FreeItems(); }

// The style is not in the list yet; the caller owns it until Append. Next is set to Count(), the
// index Append will give it if nothing is added in between, so a fresh style is followed by
// itself.
TStyle* TStyleList::NewStyle(const TStyle* templ) {
  TStyle* style = new TStyle(this);
  if (templ) {
    style->Assign(*templ);
  } else {
    style->Next = Count();
    ParFormatSetProp(style->ParFormat, ppList, 0);
  }
  return style;
}

int32_t TStyleList::AddStyle(const TStyle* templ) { return Append(NewStyle(templ)); }

// The list takes ownership and frees the style in its destructor. ppStyle must equal the position,
// so it is set here whatever the style carried before.
int32_t TStyleList::Append(TStyle* style) {
  const int32_t index = Count();
  style->Owner = this;
  ParFormatSetProp(style->ParFormat, ppStyle, index);
  Add(style);
  return index;
}

void TStyleList::Assign(const TStyleList& source) {
  // FreeItems would otherwise destroy the source before it is copied.
  if (&source == this) return;
  FreeItems();
  // Copied in order, so BasedOn and Next keep their meaning without mapping.
  for (int i = 0; i < source.Count(); ++i) {
    TStyle* style = NewStyle();
    CopyStyleRecord(*style, *source.Style(i));
    Append(style);
  }
}

void TStyleList::InitDefault() {
  // A list that already starts with Normal keeps its styles and just has its names mapped;
  // otherwise the default styles are imported without questions.
  if (Count() > 0 && SameStyleName(Style(0)->InternalName, u"Normal")) {
    GetStyleManager().LocalizeStyleNames(*this);
    return;
  }
  const TStyleList& defaults = *GetStyleManager().DefaultList;
  TImportStylesInfo info;
  info.Source = &defaults;
  for (int i = 0; i < defaults.Count(); ++i) info.Queue.push_back(i);
  ImportStyles(info, nullptr, false);
}

// Returns the target index that stands for the source style, or NoStyle when there is no such
// source. Styles are matched by internal name. The nested flag marks a style reached through
// BasedOn or Next: it is added when missing but does not replace an existing one.
int32_t TStyleList::ImportOne(TImportState& state, int32_t source, bool nested) {
  TImportStylesInfo& info = *state.Info;
  if (!info.Source || !info.Source->IsValidIndex(source)) return NoStyle;
  const TStyle& s = *info.Source->Style(source);
  TStyleList& target = *state.Target;
  auto mapReferences = [&](int32_t index) {
    // The copy stands in the target before its references are imported, so
    // styles that refer to each other end.
    TStyle* copy = target.Style(index);
    // Until the references are mapped, the copied indices belong to the source list, so neutral
    // values stand in for them. Take styles A and B that name each other as Next: A is appended at
    // 5, then B at 6, whose Next finds A by name and gets 5; after that A gets 6.
    copy->BasedOn = NoStyle;
    copy->Next = index;
    const int32_t base = info.Source->IsValidIndex(s.BasedOn) ? ImportOne(state, s.BasedOn, true) : NoStyle;
    const int32_t next = info.Source->IsValidIndex(s.Next) ? ImportOne(state, s.Next, true) : index;
    // Two source styles can map to the same target style, so a base that comes back as the style
    // itself is dropped.
    copy->BasedOn = base == index ? NoStyle : base;
    copy->Next = next == NoStyle ? index : next;
  };
  const int32_t existing = target.FindByInternalName(s.InternalName);
  if (existing < 0) {
    TStyle* copy = target.NewStyle(&s);
    const int32_t index = target.Append(copy);
    info.Imported.push_back(index);
    mapReferences(index);
    return index;
  }
  const bool handled = std::find(state.Handled.begin(), state.Handled.end(), existing) != state.Handled.end();
  // Bit 0 of the flags permits replacing. Without it, after a "no to all" or for a style already
  // decided, the existing style stands in for the source.
  if (!(info.Flags & 1) || handled || state.NoToAll || nested) return existing;
  state.Handled.push_back(existing);
  // Stays at yes when no question is due, either because asking is off or because "yes to all" was
  // given.
  uint16_t answer = idYes;
  if (!state.YesToAll && state.Ask) {
    MessageDlgInfo.DefaultButton = biCancel;
    answer = ShowMessageBox(Format(Txt(txtReplaceStyleQuestion), {Utf16ToUtf8(target.Style(existing)->DisplayName)}),
                            mkConfirm, mbYes | mbNo | mbCancel | mbNoToAll | mbYesToAll);
  }
  switch (answer) {
    case idYesToAll:
      state.YesToAll = true;
      break;
    case idYes:
      break;
    case idNoToAll:
      state.NoToAll = true;
      return existing;
    case idNo:
      return existing;
    // Any other answer, cancel included, ends the whole import.
    default:
      state.Cancelled = true;
      return existing;
  }
  TStyle& replaced = *target.Style(existing);
  // The index stays, so references from other target styles remain valid. Assign has brought the
  // source's ppStyle, which is set back to this position.
  replaced.Assign(s);
  ParFormatSetProp(replaced.ParFormat, ppStyle, existing);
  info.Imported.push_back(existing);
  mapReferences(existing);
  return existing;
}

bool TStyleList::ImportStyles(TImportStylesInfo& info, TFormatStyleListInfo* carrier, bool ask) {
  TStyleList* copy = nullptr;
  // When the user can cancel, the import works on a copy, and this list changes only after the
  // last question.
  if (ask) {
    copy = new TStyleList(Doc);
    copy->Assign(*this);
  }
  TImportState state;
  state.Target = copy ? copy : this;
  state.Info = &info;
  state.Ask = ask;
  // Imported may hold entries from an earlier call; only those added from here on count for the
  // result and the carrier.
  const size_t before = info.Imported.size();
  while (!info.Queue.empty() && !state.Cancelled) {
    const int32_t index = info.Queue.front();
    info.Queue.pop_front();
    ImportOne(state, index, false);
  }
  const bool result = !state.Cancelled && info.Imported.size() > before;
  if (copy) {
    if (result) {
      const int oldCount = Count();
      // The copy has only been changed in place or appended to, so its first oldCount positions
      // match this list. Those styles are overwritten, not recreated, which keeps pointers to them
      // valid.
      for (int i = 0; i < copy->Count(); ++i) {
        if (i < oldCount) {
          CopyStyleRecord(*Style(i), *copy->Style(i));
          ParFormatSetProp(Style(i)->ParFormat, ppStyle, i);
        } else {
          TStyle* style = NewStyle();
          CopyStyleRecord(*style, *copy->Style(i));
          Append(style);
        }
      }
    }
    delete copy;
  }
  if (result && carrier)
    for (size_t i = before; i < info.Imported.size(); ++i) carrier->MarkStyleAndDerived(info.Imported[i]);
  if (!state.Cancelled) {
    GetStyleManager().LocalizeStyleNames(*this);
    FixNames();
  }
  return result;
}

// Styles based on the deleted one move to its base, and a Next that named it becomes the style
// itself. Deleting 3, whose base is 1, turns style 5 based on 3 into style 4 based on 1, and a
// Next of 6 into 5. References are rewritten before the removal, while the old indices still
// apply.
void TStyleList::DeleteStyle(int32_t n) {
  if (!IsValidIndex(n)) return;
  const int32_t base = Style(n)->BasedOn;
  // An index past n moves down by one; n itself is gone.
  auto shift = [n](int32_t i) { return i > n ? i - 1 : i; };
  for (int i = 0; i < Count(); ++i) {
    if (i == n) continue;
    TStyle& s = *Style(i);
    const int32_t own = shift(i);
    if (s.BasedOn == n)
      s.BasedOn = base == n ? NoStyle : shift(base);
    else
      s.BasedOn = shift(s.BasedOn);
    // Bases that formed a loop through the deleted style could leave this one based on itself.
    if (s.BasedOn == own) s.BasedOn = NoStyle;
    s.Next = s.Next == n ? own : shift(s.Next);
  }
  DeleteAndFree(n);
  // Later styles have moved down by one, so ppStyle is renumbered to match the positions.
  for (int i = 0; i < Count(); ++i) ParFormatSetProp(Style(i)->ParFormat, ppStyle, i);
}

int32_t TStyleList::FindByShortcut(int32_t shortcut) const {
  // Searched from the end: of several styles with the same shortcut the last one is found. The
  // other Find methods of the list search in the same direction.
  for (int i = Count() - 1; i >= 0; --i)
    if (Style(i)->Shortcut == shortcut) return i;
  return -1;
}

int32_t TStyleList::FindByBuiltInId(int32_t id) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (Style(i)->BuiltInId == id) return i;
  return -1;
}

// Appends the bases to the chain, nearest first, without clearing it and without the style itself.
// A loop in the bases ends the walk.
void TStyleList::GetBaseChain(int32_t style, std::vector<int32_t>& chain) const {
  if (!IsValidIndex(style)) return;
  std::vector<int32_t> seen{style};
  for (int32_t base = Style(style)->BasedOn; IsValidIndex(base); base = Style(base)->BasedOn) {
    if (std::find(seen.begin(), seen.end(), base) != seen.end()) break;
    seen.push_back(base);
    chain.push_back(base);
  }
}

std::vector<int32_t> TStyleList::GetDerivedStyles(int32_t style, bool recursive) const {
  std::vector<int32_t> result;
  std::vector<int32_t> pending{style};
  while (!pending.empty()) {
    const int32_t parent = pending.back();
    pending.pop_back();
    for (int i = 0; i < Count(); ++i) {
      if (Style(i)->BasedOn != parent || i == style) continue;
      // The result doubles as the list of visited styles, so a loop of bases cannot keep the
      // search running. The order is that of discovery, not of index.
      if (std::find(result.begin(), result.end(), i) != result.end()) continue;
      result.push_back(i);
      if (recursive) pending.push_back(i);
    }
  }
  return result;
}

// Basing a style on itself or on one derived from it would close a loop. The present base is
// refused too, since choosing it changes nothing.
bool TStyleList::CanBaseOn(int32_t style, int32_t candidate) const {
  if (!IsValidIndex(style) || candidate == style || candidate == Style(style)->BasedOn) return false;
  const std::vector<int32_t> derived = GetDerivedStyles(style, true);
  return std::find(derived.begin(), derived.end(), candidate) == derived.end();
}

int32_t TStyleList::FindByListLevel(int32_t list, int32_t level) const {
  for (int i = Count() - 1; i >= 0; --i) {
    const TParFormat& f = Style(i)->ParFormat;
    if (Prop(f, ppList) == list && Prop(f, ppListLevel) == level) return i;
  }
  return -1;
}

// Each item carries its style index, so the style can still be found when the names are sorted.
void TStyleList::FillDisplayNames(TStringList& names) const {
  names.Clear();
  for (int i = 0; i < Count(); ++i)
    names.Add(Utf16ToUtf8(Style(i)->DisplayName), reinterpret_cast<void*>(static_cast<intptr_t>(i)));
}

bool TStyleList::ParseOutlineLevels(std::u16string_view text, std::vector<int32_t>& levels) const {
  // One entry per style, 0 for no level; the array is sized and zeroed even when the result is
  // false.
  levels.assign(static_cast<size_t>(Count()), 0);
  // Commas become line breaks; lines end at CR LF, LF or CR, and a break at
  // the very end starts no further line.
  std::vector<std::u16string> trimmed;
  std::u16string current;
  auto endLine = [&]() {
    size_t b = 0, e = current.size();
    while (b < e && (current[b] == u' ' || current[b] == u'\t')) ++b;
    while (e > b && (current[e - 1] == u' ' || current[e - 1] == u'\t')) --e;
    trimmed.push_back(current.substr(b, e - b));
    current.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u',' || c == u'\n') {
      endLine();
    } else if (c == u'\r') {
      endLine();
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.empty()) endLine();
  // The lines are pairs of style name and level, so an odd number of them means malformed text,
  // and nothing is stored.
  if (trimmed.size() % 2 != 0) return false;
  bool stored = false;
  // Runs from the last pair to the first, so the first pair wins when a style is named twice:
  // "A,1,A,2" leaves level 1.
  for (size_t i = trimmed.size(); i >= 2; i -= 2) {
    const std::u16string& name = trimmed[i - 2];
    const std::u16string& levelText = trimmed[i - 1];
    if (levelText.size() != 1 || levelText[0] < u'1' || levelText[0] > u'9') continue;
    const int32_t index = FindByName(name);
    if (index < 0) continue;
    const int32_t id = Style(index)->BuiltInId;
    const std::u16string& internal = Style(index)->InternalName;
    // Styles of the table of contents cannot be its sources. They are recognized by identity and
    // also by English name, for lists whose identities are not filled in.
    const bool toc = (id >= bsToc1 && id <= bsToc9) || id == bsTocTitle;
    bool tocName = false;
    for (int32_t t = bsToc1; t <= bsToc9 && !tocName; ++t) tocName = SameStyleName(internal, EnglishBuiltInName(t));
    if (toc || tocName || SameStyleName(internal, EnglishBuiltInName(bsTocTitle))) continue;
    levels[static_cast<size_t>(index)] = levelText[0] - u'0';
    stored = true;
  }
  return stored;
}

namespace {

// The names of a list's styles (internal and display), case folded, and the
// first free "Style %d" number: each name is made and looked up once.
class TStyleNameSet {
 public:
  explicit TStyleNameSet(const TStyleList& list) {
    for (int i = 0; i < list.Count(); ++i) {
      FUsed.insert(FoldCaseText(list.Style(i)->InternalName));
      FUsed.insert(FoldCaseText(list.Style(i)->DisplayName));
    }
  }
  // "Style %d" with the first number from the last one given that no style
  // is named; the name counts as used from now on.
  std::u16string Next() {
    // The number is kept between calls, so a row of new names does not retry the used ones. With
    // "Style 1" and "style 2" taken, the first call gives "Style 3" and the next search starts at
    // 4.
    for (;; ++FNumber) {
      std::u16string name = Utf8ToUtf16(Format("Style %d", {FNumber}));
      if (FUsed.insert(FoldCaseText(name)).second) {
        ++FNumber;
        return name;
      }
    }
  }

 private:
  std::unordered_set<std::u16string> FUsed;
  int32_t FNumber = 1;
};

}  // namespace

// Nothing is reserved in the list: a second call before a style takes the name returns the same
// one.
std::u16string TStyleList::MakeNewStyleName() const { return TStyleNameSet(*this).Next(); }

void TStyleList::FixNames() {
  // Collects the names of the whole list before the first change, so a generated name cannot clash
  // with a style further on.
  TStyleNameSet newNames(*this);
  std::unordered_set<std::u16string> seen;  // internal names so far, case folded
  std::unordered_set<int32_t> shortcuts;
  for (int i = 0; i < Count(); ++i) {
    TStyle& s = *Style(i);
    // The first style keeps its name, and later ones that differ at most in case are renamed: of
    // "Body" and "body" the second becomes "Style 1" if that is free. An empty name is replaced as
    // well.
    if (s.InternalName.empty() || !seen.insert(FoldCaseText(s.InternalName)).second) {
      s.InternalName = newNames.Next();
      s.DisplayName = s.InternalName;
      seen.insert(FoldCaseText(s.InternalName));
    }
    // The first style with a shortcut keeps it; 0 means none and may repeat.
    if (s.Shortcut != 0 && !shortcuts.insert(s.Shortcut).second) s.Shortcut = 0;
  }
}

int32_t TStyleList::FindByName(std::u16string_view name) const {
  // An internal name takes precedence over a display name, even one of a style later in the list.
  const int32_t i = FindByInternalName(name);
  return i >= 0 ? i : FindByDisplayName(name);
}

int32_t TStyleList::FindByInternalName(std::u16string_view name) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (SameStyleName(Style(i)->InternalName, name)) return i;
  return -1;
}

int32_t TStyleList::FindByDisplayName(std::u16string_view name) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (SameStyleName(Style(i)->DisplayName, name)) return i;
  return -1;
}

// ---------------------------------------------------------------------------
// TStyleManager

TStyleManager::TStyleManager() : DefaultList(new TStyleList) {
  TStyleList& list = *DefaultList;
  auto add = [&list](int32_t id, int32_t basedOn) {
    TStyle* s = list.NewStyle();
    s->InternalName = EnglishBuiltInName(id);
    s->BasedOn = basedOn;
    list.Append(s);
    return s;
  };
  // Must be added first: the styles below name their base as index 0.
  TStyle* normal = add(bsNormal, NoStyle);
  normal->CharFormat[cpFont] = GetArialCharFormat()[cpFont];
  normal->CharFormat[cpSize] = 20;
  for (int32_t level = 0; level < 9; ++level) {
    TStyle* h = add(bsHeading1 + level, 0);
    // Normal follows a heading. The outline levels run from 0 to 8 for headings 1 to 9.
    h->Next = 0;
    ParFormatSetProp(h->ParFormat, ppOutlineLevel, level);
    ParFormatSetProp(h->ParFormat, ppListLevel, level);
  }
  add(bsHeader, 0);
  add(bsFooter, 0);
  TStyle* tocTitle = add(bsTocTitle, NoStyle);
  tocTitle->CharFormat[cpSize] = 24;
  tocTitle->CharFormat[cpBold] = 1;
  ParFormatSetProp(tocTitle->ParFormat, ppAlignment, 1);
  ParFormatSetProp(tocTitle->ParFormat, ppKeepWithNext, 1);
  ParFormatSetProp(tocTitle->ParFormat, ppSpaceBefore, 120);
  for (int32_t level = 0; level < 9; ++level) {
    TStyle* toc = add(bsToc1 + level, NoStyle);
    ParFormatSetProp(toc->ParFormat, ppLeftIndent, 240 * level);
  }
  for (int32_t level = 0; level < 9; ++level) {
    TStyle* index = add(bsIndex1 + level, 0);
    // The hanging first line puts level 1 at 480 - 240 = 240, and each further level starts 240 to
    // the right.
    ParFormatSetProp(index->ParFormat, ppLeftIndent, 480 + 240 * level);
    ParFormatSetProp(index->ParFormat, ppFirstIndent, -240);
    ParFormatSetProp(index->ParFormat, ppWidowControl, 1);
  }
  TStyle* indexHeading = add(bsIndexHeading, 0);
  indexHeading->CharFormat[cpBold] = 1;
  ParFormatSetProp(indexHeading->ParFormat, ppAlignment, 1);
  ParFormatSetProp(indexHeading->ParFormat, ppKeepWithNext, 1);
  ParFormatSetProp(indexHeading->ParFormat, ppSpaceBefore, 144);
  ParFormatSetProp(indexHeading->ParFormat, ppSpaceAfter, 72);
  add(bsFootnoteText, 0)->CharFormat[cpSize] = 20;
  add(bsEndnoteText, 0)->CharFormat[cpSize] = 20;
  // Fills in identities and display names, which add does not set. It is called on this object
  // directly, because GetStyleManager would re-enter the initialization of its static instance.
  LocalizeStyleNames(list);
}

TStyleManager::~TStyleManager() { delete DefaultList; }

void TStyleManager::LocalizeStyleNames(TStyleList& list) const {
  if (SuppressMapping) return;
  for (int i = 0; i < list.Count(); ++i) {
    TStyle& s = *list.Style(i);
    // A style stored under its local name is recognized as well and gets the English internal
    // name, so lists from different interface languages match on import.
    const int32_t id = FindBuiltInIdentity(s.InternalName);
    // A style of the user's own shows its internal name unchanged.
    if (id < 0) {
      s.BuiltInId = -1;
      s.DisplayName = s.InternalName;
      continue;
    }
    s.BuiltInId = id;
    s.InternalName = EnglishBuiltInName(id);
    s.DisplayName = LocalBuiltInName(id);
    // Headings 1 to 9 have identities 1 to 9, so heading 1 gets outline level 0, whatever the
    // style held before.
    if (id >= bsHeading1 && id <= bsHeading9) ParFormatSetProp(s.ParFormat, ppOutlineLevel, id - 1);
  }
}

TStyleManager& GetStyleManager() {
  // Created on the first call and shared by all callers; the default list goes with it at program
  // end.
  static TStyleManager manager;
  return manager;
}
