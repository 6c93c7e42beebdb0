#include "app/kdr/CommandParts.h"

#include "app/kdr/FindParts.h"
#include "app/kdr/FormatDialogParts.h"
#include "app/kdr/ListParts.h"
#include "app/kdr/ReferenceDialogParts.h"
#include "app/kdr/DocumentDialogParts.h"
#include "app/kdr/FileDialogParts.h"
#include "app/kdr/SectionPaneParts.h"
#include "app/kdr/ObjectDialogParts.h"
#include "app/kdr/StyleDialogParts.h"
#include "app/kdr/SymbolParts.h"
#include "services/envelopes/EnvelopeDialog.h"
#include "services/help/HelpCommands.h"
#include "services/install/InstallCommands.h"
#include "services/options/OptionsCommands.h"
#include "services/printing/PrintRun.h"
#include "ui/commands/docbar/DocBar.h"
#include "ui/commands/viewforms/FastNavForm.h"
#include "ui/commands/viewforms/GoToForm.h"
#include "ui/commands/viewforms/ViewFormCommands.h"
#include "services/tools/SpellingMenu.h"
#include "services/tools/ToolsCommands.h"
#include "ui/commands/board/BoardParts.h"
#include "ui/commands/board/RevealPanel.h"
#include "ui/commands/board/BookmarkPane.h"
#include "ui/commands/cliplibrary/ClipCommands.h"
#include "ui/commands/board/IndexPane.h"
#include "ui/commands/board/SelectionPane.h"
#include "ui/commands/customize/CustomizeCommands.h"
#include "ui/commands/formatpanes/FormatPaneParts.h"
#include "ui/commands/editing/EditCommands.h"
#include "ui/commands/editing/PointerTools.h"
#include "ui/commands/editing/TypingCommands.h"
#include "ui/commands/editing/UndoCommands.h"
#include "ui/commands/files/FileCommands.h"
#include "ui/commands/formatting/DialogCommands.h"
#include "ui/commands/formatting/FontCommands.h"
#include "ui/commands/formatting/ParagraphCommands.h"
#include "ui/commands/formatting/ValueCommands.h"
#include "ui/commands/hotkeys/HotKeyTargetParts.h"
#include "ui/commands/mainwindow/ClipboardCommands.h"
#include "ui/commands/mainwindow/HeaderFooterCommands.h"
#include "ui/commands/mainwindow/MainWindowClosing.h"
#include "ui/commands/mainwindow/VedovoRudaWindow.h"
#include "ui/commands/mainwindow/ViewCommands.h"
#include "ui/commands/mainwindow/WindowCommands.h"
#include "ui/commands/mainwindow/ZoomCommands.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/menus/MenuItemRules.h"
#include "ui/commands/menus/RulerMenus.h"
#include "ui/commands/menus/ScrollBarMenus.h"
#include "ui/commands/objects/ObjectCommands.h"
#include "ui/commands/toolbars/ToolBandContextSource.h"
#include "ui/commands/toolbars/ToolbarHeaderCommands.h"
#include "ui/proofing/LanguageDataCommands.h"
#include "ui/commands/toolbars/MenuButtonCommands.h"
#include "ui/proofing/ProofingCommands.h"
#include "ui/proofing/completion/WordCompletionCommands.h"
#include "services/personalize/Personalize.h"
#include "ui/proofing/overused/OverusedWordsForm.h"
#include "ui/proofing/AutocorrectOptionsDialog.h"
#include "ui/proofing/findpane/FindPanel.h"

void RegisterCommandParts() {
  // One executor per command family; a family runs the commands its code
  // has added, and refuses the others as not available.
  InstallCommandFamilies();
  // Window: activating an open document by its number.
  RegisterWindowCommands();
  // Help: contents, topics, the web pages, updates and About.
  RegisterHelpCommands();
  // View and drop-down values: the zoom.
  RegisterZoomCommands();
  // Edit and View: the buttons that only open their menus.
  RegisterMenuButtonCommands();
  // View: what the screen shows, the view modes, full screen, split view.
  RegisterViewCommands();
  // View: the Vedovo Ruda's window (F8).
  RegisterVedovoRudaWindow();
  // View: editing headers and footers in place.
  RegisterHeaderFooterCommands();
  // View: the Control Board, its panes and the heading commands.
  RegisterControlBoardParts();
  // The Styles and Format Palette panes and their commands.
  RegisterFormatPaneParts();
  // The Reveal Formatting pane.
  RegisterRevealPane();
  // The Sections pane, its commands and the dialogs of its links.
  RegisterSectionPaneParts();
  // View: the Bookmarks pane; Edit: its commands and the Go To window.
  RegisterBookmarkPane();
  RegisterGoToCommands();
  // Edit: Insert Clip, the Clip Library pane, its options and the clip-name
  // completion.
  RegisterClipLibraryParts();
  // The Index and Selection panes and the commands on their rows.
  RegisterIndexPane();
  RegisterSelectionPane();
  // Edit: copy and the pastes; the breaks of Enter, Shift+Enter and Tab;
  // undo and redo.
  RegisterClipboardCommands();
  RegisterTypingCommands();
  RegisterUndoCommands();
  // Edit: deleting, cutting, special characters, selecting, the Vedovo
  // Ruda, paragraphs and case, browsing and find.
  RegisterEditCommands();
  RegisterFindParts();
  // Edit: the Find pane of the Control Board.
  RegisterFindPane();
  // Format: characters, paragraphs, styles and lists, the values of the
  // tool band's boxes, the formatting dialogs (page settings, drop caps and
  // notes too).
  RegisterFontCommands();
  RegisterParagraphCommands();
  RegisterFormatValueCommands();
  RegisterFormatDialogCommands();
  RegisterFormatDialogParts();
  // Format: the list format dialog and the List Gallery.
  RegisterListParts();
  RegisterStyleDialogParts();
  // Insert: the Symbols & Characters window and the symbol picker.
  RegisterSymbolParts();
  // Object: tables, pictures, sections; and the edit commands of
  // bookmarks, hyperlinks, fields, contents, indexes and notes.
  RegisterObjectCommands();
  // Edit: the hyperlink, field, date and time, contents and index dialogs
  // (asked before the field commands).
  RegisterReferenceDialogParts();
  // Object: the picture, horizontal line, columns and page number dialogs.
  RegisterObjectDialogParts();
  // Paragraph, font and object: the commands of the tool band's drop-down
  // buttons (spacing, section break type, table items, cell alignment).
  RegisterToolbarHeaderCommands();
  // File: "Exit" closes the main window, which asks about every change.
  RegisterExitCommand();
  // File: new, open, save, close, the recent lists, zip files, e-mail and
  // document projects.
  RegisterFileCommands();
  RegisterDocumentDialogParts();
  // File: the extended open and save dialogs; the Favorites commands.
  RegisterFileDialogParts();
  // File: Print (Ctrl+P) on a printer or into a PDF file; the default
  // printer's margins for Page Settings.
  RegisterPrinting();
  // Tools: Envelopes; Insert: Addresses; the Address Books manager.
  RegisterEnvelopeCommands();
  // Tools: word count and the spelling commands; the document window's
  // spelling menu.
  RegisterToolsCommands();
  RegisterSpellingMenu();
  // The pointer tools 700-706 (Easy Hand, Format Brush, Magnifying Glass,
  // Highlight, Font color).
  RegisterPointerToolCommands();
  // Tools: Spellcheck (F7) with its dialog, Edit Dictionary.
  RegisterProofingCommands();
  RegisterWordCompletionCommands();
  RegisterOverusedWordsCommands();
  RegisterAutocorrectCommands();
  // Tools: Hyphenation, Toggle automatic hyphenation, Thesaurus.
  RegisterLanguageDataCommands();
  // The document window's scroll bars: their menus offer Hide.
  RegisterScrollBarMenus();
  // The rulers: their menus and the dialogs their double clicks open.
  RegisterRulerServices();
  // Tools: the Hot Keys and Customize Toolbars dialogs.
  RegisterCustomizeCommands();
  // Tools: Options, Status Bar and Default Language; File: Formats & Templates.
  RegisterOptionsCommands();
  // Tools: Install as portable / non-portable, Factory Settings.
  RegisterInstallCommands();
  RegisterQuickPersonalization();
  // Hot keys: what they do in the active document.
  RegisterHotKeyTargetParts();
  // Three quick Ctrl presses in a document: the fast-navigation pop-up.
  RegisterFastNavPopup();
  // Tool band: the context bars follow the target document.
  RegisterToolBandContextSource();
  // Menus: the items that follow the program's state.
  RegisterMenuItemRules();
  // The document bar: a tab per open document; the document list, Zoom
  // and Spotlight Settings dialogs.
  RegisterDocBar();
  RegisterViewFormCommands();
}
