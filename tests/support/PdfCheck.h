// Reading back a PDF file a test wrote, through poppler's tools (pdfinfo,
// pdftotext, pdffonts, pdfimages, pdftoppm; run with argument lists); tests
// skip when they are absent.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace pdfcheck {

inline bool HaveTool(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// Runs the tool with the arguments; its standard output (empty on failure).
inline std::string Run(const std::vector<std::string>& args, const std::string& scratch) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(scratch, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  std::remove(scratch.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out.str() : std::string();
}

struct TPdfInfo {
  int Pages = -1;
  // Page sizes in points (width x height, rounded), page by page.
  std::vector<std::pair<int, int>> Sizes;
};

inline TPdfInfo Info(const std::string& pdf) {
  TPdfInfo info;
  const std::string out = Run({"pdfinfo", "-f", "1", "-l", "1000", pdf}, pdf + ".info.txt");
  std::stringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("Pages:", 0) == 0) info.Pages = std::atoi(line.c_str() + 6);
    const size_t size = line.find(" size: ");
    if (line.rfind("Page ", 0) == 0 && size != std::string::npos) {
      double w = 0, h = 0;
      if (std::sscanf(line.c_str() + size + 7, "%lf x %lf", &w, &h) == 2)
        info.Sizes.emplace_back(static_cast<int>(w + 0.5), static_cast<int>(h + 0.5));
    }
  }
  return info;
}

inline std::string Text(const std::string& pdf) {
  return Run({"pdftotext", "-layout", pdf, "-"}, pdf + ".text.txt");
}

// The text of one page (from 1) in reading order, or of the part of it
// within the rectangle (points from the page's top-left corner) when given.
struct TCrop {
  int X = 0, Y = 0, W = 0, H = 0;
};
inline std::string PageText(const std::string& pdf, int page, const TCrop* crop = nullptr) {
  std::vector<std::string> args{"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page)};
  if (crop)
    for (const std::string& a :
         {std::string("-x"), std::to_string(crop->X), std::string("-y"), std::to_string(crop->Y), std::string("-W"),
          std::to_string(crop->W), std::string("-H"), std::to_string(crop->H)})
      args.push_back(a);
  args.push_back(pdf);
  args.push_back("-");
  return Run(args, pdf + ".page.txt");
}

// The words of a text, split at white space.
inline std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::stringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// The words of a page (from 1) with their boxes (points from the page's
// top-left corner), as pdftotext -bbox gives them.
struct TWordBox {
  std::string Text;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};
inline std::vector<TWordBox> WordBoxes(const std::string& pdf, int page) {
  std::vector<TWordBox> boxes;
  const std::string html =
      Run({"pdftotext", "-bbox", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"}, pdf + ".bbox.txt");
  for (size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    TWordBox w;
    const size_t close = html.find('>', at), end = html.find("</word>", at);
    if (close == std::string::npos || end == std::string::npos) break;
    if (std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.Left, &w.Top,
                    &w.Right, &w.Bottom) != 4)
      continue;
    w.Text = html.substr(close + 1, end - close - 1);
    boxes.push_back(w);
  }
  return boxes;
}

// The fonts pdffonts lists: name (without a subset prefix), type, and
// whether the file holds the font.
struct TPdfFont {
  std::string Name;
  std::string Type;
  bool Embedded = false;
};
inline std::vector<TPdfFont> Fonts(const std::string& pdf) {
  std::vector<TPdfFont> fonts;
  std::stringstream lines(Run({"pdffonts", pdf}, pdf + ".fonts.txt"));
  std::string line;
  // Two header lines; then name, type (one or two words), encoding, then
  // the yes/no columns "emb sub uni" and the object number.
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n < 2) continue;
    const std::vector<std::string> w = Words(line);
    if (w.size() < 7) continue;
    TPdfFont f;
    f.Name = w[0].substr(w[0].find('+') == 7 ? 7 : 0);
    f.Type = w[1];
    f.Embedded = w[w.size() - 5] == "yes";
    fonts.push_back(f);
  }
  return fonts;
}

// The pictures the pages draw, as pdfimages -list lists them: the page,
// the picture's own size in pixels and its object (a picture drawn again
// repeats its object).
struct TPdfImage {
  int Page = 0;
  int Width = 0, Height = 0;
  std::string Object;
};
inline std::vector<TPdfImage> Images(const std::string& pdf) {
  std::vector<TPdfImage> images;
  std::stringstream lines(Run({"pdfimages", "-list", pdf}, pdf + ".images.txt"));
  std::string line;
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n < 2) continue;
    const std::vector<std::string> w = Words(line);
    if (w.size() < 12) continue;
    images.push_back(TPdfImage{std::atoi(w[0].c_str()), std::atoi(w[3].c_str()), std::atoi(w[4].c_str()), w[10]});
  }
  return images;
}

// A page rendered in grey levels at a resolution (dots per inch): width,
// height and one byte per pixel, row by row; empty when it failed.
struct TGreyPage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
  uint8_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < Width && y < Height ? Pixels[size_t(y) * size_t(Width) + size_t(x)] : 255;
  }
};
inline TGreyPage RenderPage(const std::string& pdf, int page, int dpi) {
  TGreyPage out;
  const std::string pgm =
      Run({"pdftoppm", "-f", std::to_string(page), "-l", std::to_string(page), "-r", std::to_string(dpi), "-gray", pdf},
          pdf + ".page.pgm");
  std::stringstream in(pgm);
  std::string magic;
  int maxValue = 0;
  if (!(in >> magic >> out.Width >> out.Height >> maxValue) || magic != "P5" || maxValue != 255) return {};
  in.get();
  out.Pixels.resize(size_t(out.Width) * size_t(out.Height));
  in.read(reinterpret_cast<char*>(out.Pixels.data()), std::streamsize(out.Pixels.size()));
  if (!in) return {};
  return out;
}

}  // namespace pdfcheck
