// The windows of the update check: the contacting window shown while the
// update list downloads, and the update dialog that shows what a newer
// version brings and downloads its setup program with a progress bar.
#pragma once
#include <memory>
#include <string>

#include "foundation/forms/BaseForms.h"

class TButton;
class TLabel;
class TMemo;
class TPaintBox;
class TSetupDownload;

// A tool window that only says which host is being contacted; it refuses
// to close (its owner frees it).
class TContactingForm : public TForm {
 public:
  explicit TContactingForm(TComponent* owner, const std::string& host);
  const char* ClassName() const override { return "TContactingForm"; }
  bool CloseQuery() override { return false; }
  std::string Text() const;

 private:
  TLabel* FLabel;
};

class TCheckUpdateForm : public TFormEx {
 public:
  explicit TCheckUpdateForm(TComponent* owner);
  ~TCheckUpdateForm() override;
  const char* ClassName() const override { return "TCheckUpdateForm"; }

  TLabel* VersionLabel() const { return FLbl1; }
  TMemo* Details() const { return FDetails; }
  TButton* UpdateButton() const { return FUpdate; }
  TButton* MoreButton() const { return FMore; }
  // "Update >": starts the setup download (the dialog turns to progress).
  void StartUpdate();
  bool Updating() const;
  // The download's progress in percent (-1 before it starts).
  int32_t ProgressPercent() const;
  // The address "More Details..." opens.
  static std::string ReleaseNotesAddress();

  bool CloseQuery() override;
  void WndProc(TMessage& msg) override;

 private:
  void TimerStep();
  void PaintPicture();
  void PaintProgress();

  TPaintBox* FPicture;
  TLabel* FLbl1;
  TLabel* FLbl2;
  TMemo* FDetails;
  TPaintBox* FProgress;
  TButton* FMore;
  TButton* FUpdate;
  std::unique_ptr<TSetupDownload> FDownload;
  bool FMayClose = true;
  int32_t FPercent = -1;
};

// Shows the dialog modally; true when the setup is to run at exit and the
// program is to close.
bool RunCheckUpdateDialog();
