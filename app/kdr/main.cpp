// The word processor's entry point.
#include "platform/App.h"
#include "platform/Forms.h"
#include "platform/Signals.h"

int main(int argc, char** argv) {
  TApp app(argc, argv);
  app.Title = "Kestrane Word Processor";
  // A polite request to end (logout, kill) ends the message loop normally.
  EndLoopOnTerminationSignals();
  auto* mainForm = new TForm(nullptr);
  app.MainForm = mainForm;
  mainForm->SetCaption(app.Title);
  mainForm->SetBounds(100, 100, 800, 600);
  mainForm->Show();
  app.Run();
  delete mainForm;
  return 0;
}
