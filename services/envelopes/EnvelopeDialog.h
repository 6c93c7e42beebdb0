// The Envelopes dialog (Tools > Envelopes...): an envelope for one
// addressee, envelopes for addresses chosen from the address books, or the
// envelopes a document holds; added to the document or printed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"
#include "services/addressbooks/AddressBook.h"
#include "services/envelopes/Envelopes.h"

class TButton;
class TCheckBox;
class TComboBox;
class TCommandBarButton;
class TDoc;
class TEdit;
class TLabel;
class TMemo;
class TPaintBox;
class TPanel;
class TRadioButton;
class TUpDownEdit;

// The "Font..." buttons: the envelope style (the address's or the return
// address's built-in id) edited in the Font Format dialog; on OK the styles
// go to the "AddrFont" option.  True on OK.
bool EditEnvelopeStyleFont(int32_t builtInId);

class TEnvelopeForm : public TFormEx {
 public:
  // doc: the active document (may be null).
  TEnvelopeForm(TComponent* owner, TDoc* doc);
  ~TEnvelopeForm() override;
  const char* ClassName() const override { return "TEnvelopeForm"; }

  enum TAddresseeMode : uint8_t { amSingle = 0, amMultiple = 1, amDocument = 2 };
  TAddresseeMode Mode() const;
  void SetMode(TAddresseeMode mode);
  // Shows the controls and values the options and the mode ask for.
  void Refresh();
  // The checks of Print and Add to Document; false after a message.
  bool ValidateInput();
  void AddToDocument();
  void PrintNow();
  // Preview: with valid input, one envelope (the first address) rendered
  // and shown in the full-size picture window.
  void ShowPreview();
  void ChooseSize(int32_t index);
  void ChooseFeed(int32_t method);
  void ChooseDelivery();
  void ChooseList();
  void ChooseReturn();

  std::u16string DeliveryText() const;
  std::u16string ReturnText() const;
  const TEnvAddressList& ChosenAddresses() const { return FChosen; }
  TRadioButton* AddresseeRadio(int i) const { return FRadios[i]; }
  TMemo* DeliveryMemo() const { return FDelivery; }
  TMemo* ReturnMemo() const { return FReturn; }
  TEdit* ListEdit() const { return FListEdit; }
  TCheckBox* OmitBox() const { return FOmit; }
  TComboBox* SizeBox() const { return FSize; }
  TUpDownEdit* WidthEdit() const { return FWidth; }
  TUpDownEdit* HeightEdit() const { return FHeight; }
  TButton* AddButton() const { return FAdd; }
  TButton* PrintButton() const { return FPrint; }
  TCommandBarButton* PreviewButton() const { return FPreviewButton; }

 private:
  void StoreReturnAddress();
  void ReadMeasures();
  void PaintFeed(int32_t method);
  TDoc* FDoc;
  TEnvAddressList FChosen;
  bool FUpdating = false;
  TRadioButton* FRadios[3];
  TMemo *FDelivery, *FReturn;
  TEdit* FListEdit;
  TCheckBox* FOmit;
  TComboBox* FSize;
  TUpDownEdit *FWidth, *FHeight, *FPos[4];
  TLabel* FPosLabels[4];
  TPaintBox* FFeed[6];
  TPaintBox* FPreview;
  TRadioButton *FFaceUp, *FFaceDown;
  TButton *FPrint, *FAdd;
  TCommandBarButton* FPreviewButton;
};

// "Print Envelopes": the printer or a PDF file, copies and collate.
class TPrintEnvForm : public TStdDlgForm {
 public:
  explicit TPrintEnvForm(TComponent* owner);
  ~TPrintEnvForm() override;
  const char* ClassName() const override { return "TPrintEnvForm"; }
  void DlgButtonClick(TControl* sender) override;
  TComboBox* Printer;
  TCheckBox *ToFile, *Collate;
  TUpDownEdit* Copies;
};

// Runs the dialog on the active document (the Envelopes command).
void ShowEnvelopeDialog();
// The "Print Envelopes" dialog: printer or PDF file, copies, collate; true
// when printing goes ahead.
bool ShowEnvelopePrintDialog(TEnvelopePrintTarget& target);

// Registers the Envelopes (1200), Insert Addresses (5100) and Address
// Books (5105) commands, and the Options dialog's "Address &Books...".
void RegisterEnvelopeCommands();
void UnregisterEnvelopeCommands();
