// End to end: address books made in the Address Books manager, envelopes
// from Tools > Envelopes... added to a document that is saved and read
// back, the offer to keep a typed address in a book, and envelopes for
// several addresses printed into a PDF file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "document/editing/formatting/FormatOperations.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "services/addressbooks/AddressBook.h"
#include "services/addressbooks/AddressBookForms.h"
#include "services/envelopes/EnvelopeDialog.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/font/FontFormatDialog.h"

namespace envelopestest {

namespace {

void Click(TForm* form, const char* name) {
  ASSERT_NE(form, nullptr) << name;
  TButton* button = form->Find<TButton>(name);
  ASSERT_NE(button, nullptr) << name;
  SimulateClick(button, 3, 3);
}

void ClickOk(TStdDlgForm* form) {
  ASSERT_NE(form, nullptr);
  SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
}

// The dark pixels of a binary PGM picture.
int InkOf(const std::string& pgm) {
  // "P5", width, height, maximum, then one byte a pixel.
  size_t at = 0;
  for (int fields = 0; fields < 4 && at < pgm.size(); ++fields) {
    while (at < pgm.size() && std::isspace(static_cast<unsigned char>(pgm[at]))) ++at;
    while (at < pgm.size() && !std::isspace(static_cast<unsigned char>(pgm[at]))) ++at;
  }
  ++at;
  int ink = 0;
  for (size_t i = at; i < pgm.size(); ++i) ink += static_cast<unsigned char>(pgm[i]) < 128 ? 1 : 0;
  return ink;
}

// The built-in style of the paragraphs of the document's last page.
std::vector<int32_t> LastPageStyles(TDoc& doc) {
  std::vector<int32_t> styles;
  DocSections(doc).UpdateSectionTable();
  const TSection& last = *DocSections(doc).GetSection(DocSections(doc).SectionCount() - 1);
  for (int32_t p = last.FirstPar; p <= DocCore(doc).GetStoryEnd(stMain); ++p)
    if (DocCore(doc).GetParLength(p) > 1) styles.push_back(DocCore(doc).GetPar(p)->GetStyle()->BuiltInId);
  return styles;
}

TEST(Envelopes, ABookMadeInTheManagerGivesTheAddressOfAnEnvelopeSavedWithTheLetter) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  WriteFileBytes(path, MakeRtf({"Dear friend,"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    TModalDriver driver;
    // The manager: a new book in the proposed name, then its editor.
    driver.Then([] {
      TFileDialogScript::Instance().Begin({[](TRunningFileDialog& d) { d.Accept(); }});
      Click(FindOpenForm<TManageAddrBookForm>(), "NewBtn");
      TFileDialogScript::Instance().End();
      TManageAddrBookForm* manager = FindOpenForm<TManageAddrBookForm>();
      ASSERT_EQ(manager->List()->Count(), 1);
      EXPECT_EQ(manager->List()->Items()[0], "My Address Book 1");
      EXPECT_TRUE(manager->EditButton()->Enabled());
      Click(manager, "EditBtn");
    });
    driver.Then([] { Click(FindOpenForm<TEditAddrBookForm>(), "NewBtn"); });
    driver.Then([] {
      TEditAddrForm* form = FindOpenForm<TEditAddrForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Caption(), "New Address");
      EXPECT_FALSE(form->BookBox()->Visible());
      form->NameEdit()->SetCaption("Home");
      form->AddressMemo()->SetCaption("Tracy T Johnson\n202N 1620 W\nEAST POINT UTAH 84015");
      ClickOk(form);
    });
    driver.Then([] {
      TEditAddrBookForm* editor = FindOpenForm<TEditAddrBookForm>();
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(editor->List()->Items()[0], "Home");
      ClickOk(editor);
    });
    driver.Then([] { Click(FindOpenForm<TManageAddrBookForm>(), "CloseBtn"); });
    kdr.Command(cmdAddressBooks);
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    const std::string book = AddressBookFolder() + "My Address Book 1.txt";
    EXPECT_EQ(ReadFileBytes(book), "Home\r\nTracy T Johnson\r\n202N 1620 W\r\nEAST POINT UTAH 84015\r\n");

    // Tools > Envelopes...: the delivery address from the book, a typed
    // return address, added to the letter.
    TModalDriver envelope;
    envelope.Then([] {
      TEnvelopeForm* form = FindOpenForm<TEnvelopeForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_TRUE(form->AddresseeRadio(0)->Checked());
      EXPECT_FALSE(form->AddresseeRadio(2)->Enabled());
      Click(form, "DelivBookBtn");
    });
    envelope.Then([] {
      TEditAddrBookForm* chooser = FindOpenForm<TEditAddrBookForm>();
      ASSERT_NE(chooser, nullptr);
      EXPECT_EQ(chooser->Caption(), "Choose Address From Address Book");
      EXPECT_EQ(chooser->List()->SelCount(), 1);
      ClickOk(chooser);
    });
    envelope.Then([] {
      TEnvelopeForm* form = FindOpenForm<TEnvelopeForm>();
      EXPECT_EQ(form->DeliveryMemo()->Caption(), "Tracy T Johnson\n202N 1620 W\nEAST POINT UTAH 84015");
      form->ReturnMemo()->SetCaption("Milky Way Co.\n1 Star Road");
      // The address style in 16 points through "&Font...".
      Click(form, "FontBtn");
    });
    envelope.Then([] {
      TFontFormatForm* font = FindOpenForm<TFontFormatForm>();
      ASSERT_NE(font, nullptr);
      EXPECT_EQ(font->HelpContext(), 9000u);
      font->Find<TValEdit>("FontSizeEdt")->SetText("16");
      SimulateClick(font->DlgButtons()->Button(dbkOK), 3, 3);
    });
    envelope.Then([] {
      EXPECT_FALSE(EnvelopeOptions.AddrFont.empty());
      Click(FindOpenForm<TEnvelopeForm>(), "AddToDocBtn");
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdEnvelopes));
    kdr.Idle();
    ASSERT_TRUE(envelope.Done());
    // The address was in a book: no offer to keep it.
    EXPECT_TRUE(kdr.Shown().empty());
    PaginateAll(*doc);
    EXPECT_EQ(DocFormats(*doc).CountEnvelopePages(), 1);
    EXPECT_EQ(LastPageStyles(*doc), (std::vector<int32_t>{bsEnvelopeReturn, bsEnvelopeReturn, bsEnvelopeAddress,
                                                           bsEnvelopeAddress, bsEnvelopeAddress}));
    const std::string saved = SaveAndRead(kdr, *doc);
    EXPECT_NE(saved.find("Envelope Address"), std::string::npos);
    const std::string text = kdr.ReadDocumentText(path);
    // The letter keeps its page; the envelope follows it.
    EXPECT_EQ(text.rfind("Dear friend,\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("Milky Way Co.\r\n1 Star Road\r\nTracy T Johnson\r\n202N 1620 W\r\nEAST POINT UTAH 84015"),
              std::string::npos)
        << text;
    EXPECT_EQ(EnvelopeOptions.RetAddr, u"Milky Way Co.\r\n1 Star Road");
    const int32_t addressStyle = DocFormats(*doc).Styles->FindByBuiltInId(bsEnvelopeAddress);
    ASSERT_GE(addressStyle, 0);
    EXPECT_EQ(DocFormats(*doc).Styles->Style(addressStyle)->CharFormat[cpSize], 32);
  }));
}

// Two copies typed into the print dialog's copies box (which shows 1 at
// first, a whole number) print each of the three envelopes twice.
TEST(Envelopes, ATypedAddressGoesIntoABookAndThreeAddressesPrintTwoCopiesOfThreeEnvelopes) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"A note."}));
  const std::string pdf = tmp.Path("documents/envelopes.pdf");
  std::string book;
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    std::filesystem::create_directories(AddressBookFolder());
    book = AddressBookFolder() + "Friends.txt";
    WriteFileBytes(book, "Ann\r\nAnn Lee\r\n1 Elm Street\r\n\r\nBob\r\nBob Ray\r\n2 Oak Lane\r\n");
    kdr.Idle();
    // The typed address is in no book: Yes to the offer, and the book.
    kdr.Answer({idYes});
    TModalDriver driver;
    driver.Then([] {
      TEnvelopeForm* form = FindOpenForm<TEnvelopeForm>();
      ASSERT_NE(form, nullptr);
      form->DeliveryMemo()->SetCaption("Cid Moe\n3 Pine Court");
      form->ReturnMemo()->SetCaption("Me\nMy Street");
      Click(form, "AddToDocBtn");
    });
    driver.Then([] {
      TEditAddrForm* form = FindOpenForm<TEditAddrForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_TRUE(form->BookBox()->Visible());
      EXPECT_EQ(form->BookBox()->Caption(), "Friends");
      EXPECT_EQ(form->NameEdit()->Caption(), "Cid Moe");
      ClickOk(form);
    });
    kdr.Command(cmdEnvelopes);
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(ReadFileBytes(book).find("Cid Moe\r\nCid Moe\r\n3 Pine Court\r\n"), std::string::npos);
    EXPECT_EQ(kdr.DocText(*doc).rfind("A note.\r\n", 0), 0u) << kdr.DocText(*doc);
    PaginateAll(*doc);
    EXPECT_EQ(LastPageStyles(*doc),
              (std::vector<int32_t>{bsEnvelopeReturn, bsEnvelopeReturn, bsEnvelopeAddress, bsEnvelopeAddress}));

    // Again: the caret is on the envelope, so the dialog offers it; three
    // addresses of the book are chosen instead and printed.
    TModalDriver print;
    print.Then([] {
      TEnvelopeForm* form = FindOpenForm<TEnvelopeForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_TRUE(form->AddresseeRadio(2)->Checked());
      SimulateClick(form->AddresseeRadio(1), 3, 3);
      EXPECT_EQ(form->Mode(), TEnvelopeForm::amMultiple);
      Click(form, "ListBookBtn");
    });
    print.Then([] {
      TEditAddrBookForm* chooser = FindOpenForm<TEditAddrBookForm>();
      ASSERT_NE(chooser, nullptr);
      EXPECT_EQ(chooser->Caption(), "Choose Addresses");
      chooser->List()->SelectAll();
      EXPECT_EQ(chooser->List()->SelCount(), 3);
      ClickOk(chooser);
    });
    print.Then([] {
      TEnvelopeForm* form = FindOpenForm<TEnvelopeForm>();
      EXPECT_EQ(form->ChosenAddresses().size(), 3u);
      EXPECT_EQ(form->ListEdit()->Caption(), "3 address(es) selected");
      Click(form, "PrintBtn");
    });
    print.Then([pdf] {
      TPrintEnvForm* form = FindOpenForm<TPrintEnvForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Copies->Text(), "1");
      form->Copies->SetText("2");
      form->ToFile->SetChecked(true);
      TFileDialogScript::Instance().Begin({[pdf](TRunningFileDialog& d) {
        d.SetFolder(pdf.substr(0, pdf.rfind('/')));
        d.SetFileNameText(pdf.substr(pdf.rfind('/') + 1));
        d.Accept();
      }});
      ClickOk(form);
    });
    kdr.Command(cmdEnvelopes);
    kdr.Idle();
    TFileDialogScript::Instance().End();
    ASSERT_TRUE(print.Done());
    EXPECT_TRUE(std::filesystem::exists(pdf));
    // Printing made no change to the document.
    EXPECT_EQ(DocFormats(*doc).CountEnvelopePages(), 1);
  }));
  if (!pdfcheck::HaveTool("pdfinfo") || !pdfcheck::HaveTool("pdftoppm"))
    GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are not installed";
  const pdfcheck::TPdfInfo info = pdfcheck::Info(pdf);
  EXPECT_EQ(info.Pages, 6);
  // Each a landscape 6 3/4 envelope (9360 x 5220 twips) on its own sheet.
  for (const auto& size : info.Sizes) EXPECT_EQ(size, std::make_pair(468, 261));
  // The pages are pictures: each holds ink, and each differs from the
  // others (its own delivery address).
  std::vector<std::string> pages;
  for (int page = 1; page <= 3; ++page) {
    const std::string n = std::to_string(page);
    const std::string pgm = pdfcheck::Run({"pdftoppm", "-gray", "-r", "40", "-f", n, "-l", n, "-singlefile", pdf},
                                          pdf + ".pgm");
    ASSERT_GT(pgm.size(), 20u) << page;
    EXPECT_GT(InkOf(pgm), 20) << page;
    pages.push_back(pgm);
  }
  EXPECT_NE(pages[0], pages[1]);
  EXPECT_NE(pages[1], pages[2]);
  EXPECT_NE(pages[0], pages[2]);
}

}  // namespace

}  // namespace envelopestest
