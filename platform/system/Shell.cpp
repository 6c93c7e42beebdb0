/*
 * Carries out desktop requests through Qt, D-Bus and helper programs, and reports each outcome as
 * a simple answer. Every request first offers itself to the single TShellScript through Scripted;
 * while that script is active it records the request and supplies the answer, and the real work is
 * skipped. DesktopSendFiles is built on StartProgram and DesktopOpenUrl, so it can use up two
 * scripted answers.
 */
#include "platform/system/Shell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Returns whether the script handled the request, not what it answered: answer is set only when
// this returns true, and chosen is written only when the answer is yes.
bool Scripted(TShellAction action, const std::string& target, bool& answer,
              const std::vector<std::string>& args = {}, const std::string& folder = std::string(),
              std::string* chosen = nullptr) {
  TShellScript& s = TShellScript::Instance();
  if (!s.Active()) return false;
  TShellRequest r;
  r.Action = action;
  r.Target = target;
  r.Arguments = args;
  r.Folder = folder;
  s.Take(r);
  answer = r.Answer;
  if (chosen && answer) *chosen = r.Target;
  return true;
}

// How long the desktop's opener may take to say whether it opened an
// address.
constexpr int kOpenerWaitMs = 3000;

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

TShellScript& TShellScript::Instance() {
  static TShellScript s;
  return s;
}

void TShellScript::Begin(std::deque<bool> answers) {
  FActive = true;
  FAnswers = std::move(answers);
  // Folders are cleared too, so PushFolder has to come after Begin.
  FFolders.clear();
  FRequests.clear();
}

// The recorded requests are kept, so a test can still read them after ending the script; the next
// Begin clears them.
void TShellScript::End() {
  FActive = false;
  FAnswers.clear();
  FFolders.clear();
}

bool TShellScript::Take(TShellRequest& request) {
  if (!FActive) return false;
  // Answers are used strictly in order, one for each request of whatever kind, and an empty queue
  // means no.
  request.Answer = false;
  if (!FAnswers.empty()) {
    request.Answer = FAnswers.front();
    FAnswers.pop_front();
  }
  // A yes with no folder queued turns into a no, and the answer is used up all the same. A no
  // leaves the queued folders for a later request.
  if (request.Action == TShellAction::saChooseFolder && (FFolders.empty() || !request.Answer)) request.Answer = false;
  FRequests.push_back(request);  // as asked: the folder choice with its start folder
  if (request.Action == TShellAction::saChooseFolder && request.Answer) {
    request.Target = FFolders.front();
    FFolders.pop_front();
  }
  return true;
}

bool DesktopOpenUrl(const std::string& url) {
  bool answer;
  if (Scripted(TShellAction::saOpenUrl, url, answer)) return answer;
  const QUrl u = QUrl(Q(url), QUrl::TolerantMode);
  if (!u.isValid()) return false;
  // The desktop's opener says whether something took the address: it ends
  // with an error when no browser or handler could.  Starting it is not
  // enough.  An opener still running after a while has started the
  // browser itself and goes on on its own.
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return QDesktopServices::openUrl(u);
  // Allocated on the heap because the process may outlive this call; the application owns it until
  // one of the paths below deletes it.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(opener);
  process->setArguments({u.toString(QUrl::FullyEncoded)});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start();
  if (!process->waitForStarted(5000)) {
    delete process;
    return false;
  }
  // This blocks the caller for at most kOpenerWaitMs. An opener that ends in that time is judged
  // by its exit: a crash or a nonzero code means the address was not opened.
  if (process->waitForFinished(kOpenerWaitMs)) {
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
  }
  // Destroying a QProcess kills a program that is still running, so deletion waits until the
  // opener has finished.
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  return true;
}

bool DesktopOpenFile(const std::string& path) {
  bool answer;
  if (Scripted(TShellAction::saOpenFile, path, answer)) return answer;
  if (!QFileInfo::exists(Q(path))) return false;
  // Building the address from a local path keeps characters such as "#" part of the file name
  // instead of starting a fragment.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}

bool DesktopShowItem(const std::string& path) {
  bool answer;
  if (Scripted(TShellAction::saShowItem, path, answer)) return answer;
  // The desktop's file manager interface (org.freedesktop.FileManager1).
  QDBusMessage m = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                  "org.freedesktop.FileManager1", "ShowItems");
  m << QStringList{QUrl::fromLocalFile(Q(path)).toString()} << QString();
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  // Waits up to five seconds; a timeout or a missing service comes back as an error message rather
  // than a reply, and so gives false.
  const QDBusMessage reply = bus.call(m, QDBus::Block, 5000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
  bool answer;
  if (Scripted(TShellAction::saStartProgram, program, answer, arguments, folder)) return answer;
  QStringList args;
  for (const std::string& a : arguments) args << Q(a);
  // True means only that the program started; how it ends is not known here.
  return QProcess::startDetached(Q(program), args, Q(folder));
}

bool ChooseFolder(const std::string& title, std::string& folder) {
  bool answer;
  // The folder is both the recorded start folder and the place for the scripted choice, which is
  // returned exactly as queued, without the trimming below.
  if (Scripted(TShellAction::saChooseFolder, folder, answer, {}, title, &folder)) return answer;
  const QString chosen = QFileDialog::getExistingDirectory(
      QApplication::activeWindow(), Q(title), Q(folder),
      QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  if (chosen.isEmpty()) return false;
  const QByteArray u = chosen.toUtf8();
  // Trailing slashes are then removed, but a lone "/" stays, as the root would otherwise become an
  // empty path.
  folder.assign(u.constData(), static_cast<size_t>(u.size()));
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return true;
}

void SystemBeep() {
  bool answer;
  // The answer is ignored, yet a beep still takes one from the queue, so a test must count it.
  if (Scripted(TShellAction::saBeep, std::string(), answer)) return;
  QApplication::beep();
}

TMailHandOver DesktopSendFiles(const std::vector<std::string>& files, const std::string& subject,
                               const std::string& body) {
  // A test's script stands for the desktop: it answers whether
  // "xdg-email" took the files, then whether the address opened.
  const bool scripted = TShellScript::Instance().Active();
  const QString mailer = scripted ? QStringLiteral("xdg-email") : QStandardPaths::findExecutable("xdg-email");
  if (!mailer.isEmpty()) {
    // The body is not passed on here; it serves only the mailto address below.
    std::vector<std::string> args{"--subject", subject};
    for (const std::string& f : files) {
      args.push_back("--attach");
      args.push_back(f);
    }
    const QByteArray program = mailer.toUtf8();
    // Attached means that the mailer started, not that a message was sent. With scripted answers
    // no, yes, this step fails and the address opens, giving mhListedOnly.
    if (StartProgram(std::string(program.constData(), static_cast<size_t>(program.size())), args))
      return TMailHandOver::mhAttached;
  }
  // Encoding keeps the text from breaking the address: a subject "A & B" becomes "A%20%26%20B",
  // where a bare "&" would begin another field.
  const QByteArray url =
      "mailto:?subject=" + QUrl::toPercentEncoding(Q(subject)) + "&body=" + QUrl::toPercentEncoding(Q(body));
  return DesktopOpenUrl(std::string(url.constData(), static_cast<size_t>(url.size()))) ? TMailHandOver::mhListedOnly
                                                                                       : TMailHandOver::mhFailed;
}
