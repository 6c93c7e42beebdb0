/*
 * Turns character-formatting commands into changes of the document's text or of the format brush.
 * Execute works on a TCharFormat in which UndefinedProp marks a property the command leaves alone:
 * a helper or dialog fills in the properties to change, and the result goes to the brush when
 * FormatBrushIsTarget says so, otherwise to the document. Steps, scaling, tool colours, copying
 * and resetting bypass that ending, act directly and return early. One stateless executor,
 * registered with the Font family, serves every command here.
 */
#include "ui/commands/formatting/FontCommands.h"

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/CopiedFormats.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/seams/SoundService.h"
#include "ui/commands/formatting/FormatCommandSupport.h"
#include "ui/commands/formatting/FormatDialogs.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarState.h"

namespace {

constexpr uint32_t sndBold = 4200, sndItalic = 4220, sndUnderline = 4240;

// The toggled property of a command; -1 for the others.
int ToggledProperty(TCommandId id) {
  switch (id) {
    case cmdBold: return cpBold;
    case cmdItalic: return cpItalic;
    case cmdStrike: return cpStrike;
    case cmdDoubleStrike: return cpDoubleStrike;
    case cmdSmallCaps: return cpSmallCaps;
    case cmdAllCaps: return cpAllCaps;
    case cmdShadow: return cpShadow;
    // Underline kinds share one inclusive range of ids, so any id placed between the two ends is
    // treated as an underline kind.
    default: return id >= cmdUnderline && id <= cmdLastUnderline ? cpUnderline : -1;
  }
}

// The step of a command that changes a property by a step: the property
// and the step, false for the others.
bool SteppedProperty(TCommandId id, int& property, int32_t& step) {
  // Steps are signed: raising the offset is +1, lowering it -1. NextSmallerSize and NextLargerSize
  // travel in the same argument as special values, not as distances.
  switch (id) {
    case cmdShrink: property = cpSize, step = -2; return true;
    case cmdGrow: property = cpSize, step = 2; return true;
    case cmdShrinkToListed: property = cpSize, step = NextSmallerSize; return true;
    case cmdGrowToListed: property = cpSize, step = NextLargerSize; return true;
    case cmdCompress: property = cpSpacing, step = -2; return true;
    case cmdExpandText: property = cpSpacing, step = 2; return true;
    case cmdRaise: property = cpOffset, step = 1; return true;
    case cmdOffsetDown: property = cpOffset, step = -1; return true;
    default: return false;
  }
}

void StepProperty(TDoc& doc, int property, int32_t step) {
  int32_t p = property;
  DocState(doc).DoRangeOperation(ocShiftCharProperty, &p, &step);
}

// The toggle of an on-off property or an underline kind: set when mixed,
// taken off the brush when the brush holds it off, else inverted; a value
// switched on clears the properties it excludes.
void Toggle(TCommandId id, int prop, const TCharFormat& current, bool brush, TCharFormat& format) {
  // An underline stores its kind as the value; every other toggle stores 1.
  const int32_t on = prop == cpUnderline ? UnderlineKindOfCommand(id) : 1;
  const int32_t value = current[prop];
  // In the document bold goes 1 to 0 and 0 to 1, and mixed text becomes 1. On the brush it cycles
  // through three states: undefined, 1, 0, then undefined again. Underline compares kinds, so
  // asking for kind 1 over kind 3 gives 1 rather than switching off.
  if (value == UndefinedProp)
    format[prop] = on;
  else if (brush && value == 0)
    format[prop] = UndefinedProp;
  else if (prop == cpUnderline)
    format[prop] = value == on ? 0 : on;
  else
    format[prop] = value != 0 ? 0 : 1;
  // Only a value just switched on may clear its rivals; taking strike off must not also write a 0
  // into double strike.
  if (format[prop] == UndefinedProp || format[prop] == 0 || prop == cpUnderline) return;
  switch (prop) {
    case cpStrike: format[cpDoubleStrike] = 0; break;
    case cpDoubleStrike: format[cpStrike] = 0; break;
    case cpSmallCaps: format[cpAllCaps] = 0; break;
    case cpAllCaps: format[cpSmallCaps] = 0; break;
    // The exclusion is one-sided here: shadow clears two properties, while the pairs above clear
    // each other.
    case cpShadow:
      format[cpOutline] = 0;
      format[cpEmboss] = 0;
      break;
    default: break;
  }
}

// Superscript (1) and subscript (2): on, or off when the text (or the
// brush) has it; a brush that holds "neither" lets go of the property.
void ToggleScript(int32_t script, const TCharFormat& current, bool brush, TCharFormat& format) {
  // Asking for superscript (1) over subscript (2) gives 1 directly, and mixed text also takes the
  // script asked for.
  const int32_t value = current[cpScript];
  if (brush && value == 0)
    format[cpScript] = UndefinedProp;
  else
    format[cpScript] = value == script ? 0 : script;
}

// The highlight and font colour of their tools: the tool's colour, or
// automatic over a selection that has it already.
void ApplyToolColour(TDoc& doc, TCommandId id) {
  const bool highlight = id == cmdApplyHighlight;
  const int prop = highlight ? cpHighlight : cpColor;
  const int32_t colour = static_cast<int32_t>(highlight ? ToolbarState().HighlightColor : ToolbarState().FontColor);
  TCharFormat format = UndefinedCharFormat();
  // The comparison needs a selection; at a bare caret the tool's colour is set even if it is
  // already current.
  format[prop] =
      DocSelection(doc).HasSelection() && DocFormats(doc).CurrentCharFormat[prop] == colour ? AutoColor : colour;
  // The flag is 0 only for a font colour over a selection; highlights pass 1 in both cases.
  const uint8_t flags = highlight || !DocSelection(doc).HasSelection() ? 1 : 0;
  ApplyCharFormat(doc, format, flags);
}

// Does nothing when the band is absent or hidden.
void OpenToolBandBox(TCommandId box) {
  TCommandBarBand* band = CommandBarBand();
  if (band && band->Visible()) (void)band->RunCommand(box);
}

class TFontCommands : public TCommandExecutor {
 public:
  // An id accepted here needs a branch in Execute as well, or it ends in the default case there
  // and has no effect.
  bool Handles(TCommandId id) const override {
    if (ToggledProperty(id) >= 0) return true;
    int property = 0;
    int32_t step = 0;
    if (SteppedProperty(id, property, step)) return true;
    switch (id) {
      case cmdFontFormat: return GetFormatDialogs().Has(TFormatDialog::Font);
      case cmdFontScaling: return GetFormatDialogs().Has(TFormatDialog::FontScaling);
      case cmdCopyFontFormat:
      case cmdPasteFontFormat:
      case cmdOpenFontBox:
      case cmdOpenFontSizeBox:
      case cmdSuperscript:
      case cmdSubscript:
      case cmdShrinkPageCount:
      case cmdResetFont:
      case cmdApplyHighlight:
      case cmdApplyFontColor: return true;
      default: return false;
    }
  }

  void Execute(TCommandId id, const void*) override {
    TDoc* target = BeginDocumentCommand();
    if (!target) return;
    TDoc& doc = *target;
    const bool brush = FormatBrushIsTarget(id);
    const TCharFormat current = brush ? GetFormatBrush().CharFormat : DocFormats(doc).CurrentCharFormat;
    // The brush's format starts as a full copy because it is handed back whole, so its other
    // properties survive. The document's starts undefined, so just the properties set below are
    // applied.
    TCharFormat format = brush ? GetFormatBrush().CharFormat : UndefinedCharFormat();
    int property = 0;
    int32_t step = 0;
    if (const int prop = ToggledProperty(id); prop >= 0) {
      Toggle(id, prop, current, brush, format);
      const uint32_t sound = prop == cpBold ? sndBold : prop == cpItalic ? sndItalic : prop == cpUnderline ? sndUnderline : 0;
      if (sound != 0) FireSoundEvent(sound);
    } else if (SteppedProperty(id, property, step)) {
      // Steps go to the document even when the brush is the target.
      StepProperty(doc, property, step);
      return;
    } else {
      switch (id) {
        case cmdFontFormat: {
          format = current;
          // The current language is withheld, so confirming the dialog does not by itself spread
          // it over the text.
          format[cpLanguage] = UndefinedProp;
          if (!GetFormatDialogs().FontFormat(format, brush ? 1 : 0, brush ? 9100 : 9000)) return;
          break;
        }
        case cmdFontScaling: {
          int32_t percent = 100;
          if (!GetFormatDialogs().FontScaling(percent)) return;
          // The percentage is carried as an offset from NextLargerSize: 150 is sent as
          // NextLargerSize + 150.
          StepProperty(doc, cpSize, percent + NextLargerSize);
          return;
        }
        case cmdCopyFontFormat:
          // The source is the document's current format, even when the brush is the target. Both
          // copies are written before the brush source is refreshed.
          GetFormatBrush().CharFormat = DocFormats(doc).CurrentCharFormat;
          CopiedFontFormat().Format = DocFormats(doc).CurrentCharFormat;
          CopiedFontFormat().Valid = true;
          CopiedFormatsChanged = true;
          RefreshFormatBrushSource();
          PendingWork(pwPaletteReread) = 1;
          return;
        // Pasting reads the brush's format, not CopiedFontFormat.
        case cmdPasteFontFormat: format = GetFormatBrush().CharFormat; break;
        case cmdOpenFontBox: OpenToolBandBox(cmdFontNameBox); return;
        case cmdOpenFontSizeBox: OpenToolBandBox(cmdFontSizeBox); return;
        case cmdSuperscript:
        case cmdSubscript: ToggleScript(id == cmdSuperscript ? 1 : 2, current, brush, format); break;
        case cmdShrinkPageCount:
          if (DocSections(doc).EditedHeaderFooter) ExecuteCommand(cmdHeaderFooter);
          DocState(doc).DoSimpleOperation(ocShrinkPageCount);
          return;
        case cmdResetFont: {
          const uint8_t characterFormatting = 1;
          DocState(doc).DoValueRangeOperation(ocResetFormatToStyle, nullptr, nullptr, &characterFormatting);
          return;
        }
        case cmdApplyHighlight:
        case cmdApplyFontColor: ApplyToolColour(doc, id); return;
        default: return;
      }
    }
    // Toggles, scripts, the font dialog and pasting arrive here.
    if (brush) {
      SetBrushCharFormat(format);
      return;
    }
    ApplyCharFormat(doc, format);
  }
};

// Families are given this object's address; static storage keeps it valid between registering and
// unregistering.
TFontCommands g_font;

}  // namespace

void RegisterFontCommands() { AddCommandFamilyPart(TCommandFamily::Font, &g_font); }
void UnregisterFontCommands() { RemoveCommandFamilyPart(TCommandFamily::Font, &g_font); }
