// Small dialogs of the Tools and Help menus: the status bar's items, the
// default language of a document's new text, and the About box.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/forms/BaseForms.h"

class TButton;
class TCheckBox;
class TCheckListBox;
class TComboBox;
class TBitmap;
class TDoc;
class TMemo;
class TPNGImage;
class TPaintBox;

// ---- Status Bar: which items the main window's status bar shows ("View"
// "SBarPanels3", bit n item n).  Every tick changes the live set at once;
// Cancel puts the set back.  Item 20 (notifications) is always shown.
constexpr int kStatusBarItemCount = 21;
constexpr uint32_t kAlwaysShownStatusItem = 1u << 20;
class TCustomizeStatusBarForm : public TStdDlgForm {
 public:
  explicit TCustomizeStatusBarForm(TComponent* owner);
  ~TCustomizeStatusBarForm() override;
  const char* ClassName() const override { return "TCustomizeStatusBarForm"; }
  TCheckListBox* Items() const { return FItems; }
  void CheckClick();
  void DlgButtonClick(TControl* sender) override;

 private:
  TCheckListBox* FItems;
  uint32_t FRemembered;
};
bool ShowStatusBarDialog();

// ---- Default Language: the language every new text of the document gets.
class TDefLangForm : public TStdDlgForm {
 public:
  TDefLangForm(TComponent* owner, TDoc& doc);
  ~TDefLangForm() override;
  const char* ClassName() const override { return "TDefLangForm"; }
  TCheckBox* Associate() const { return FAssociate; }
  TComboBox* Languages() const { return FLanguages; }
  // The chosen language, 0 for none.
  int32_t Chosen() const;
  void DefaultClick();

 private:
  TDoc& FDoc;
  TCheckBox* FAssociate;
  TComboBox* FLanguages;
};
// On OK the document takes the chosen language (operation 24) and a chosen
// language leads the recent languages.
bool ShowDefaultLanguageDialog(TDoc& doc);

// ---- About: the product picture and the text, in bold.
class TAboutForm : public TFormEx {
 public:
  TAboutForm(TComponent* owner, std::string text);
  ~TAboutForm() override;
  const char* ClassName() const override { return "TAboutForm"; }
  const std::string& Text() const { return FText; }
  // The text's last line (the portable-copy note, or empty).
  std::string LastLine() const;

  // The box that shows the text.
  TMemo* TextBox() const { return FTextBox; }

 private:
  void PaintBox();
  // The product picture (null when missing or damaged).
  const TBitmap* Picture();
  std::string FText;
  TPaintBox* FPaint;
  TMemo* FTextBox = nullptr;
  bool FPictureRead = false;
  std::unique_ptr<TPNGImage> FPicture;
};
void ShowAboutForm(const std::string& text);
