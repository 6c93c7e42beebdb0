// A document for the tests that print: a report of three Letter pages with
// a header and a footer on each, a note, a table and a picture on the
// first; the words each page prints.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"

// The words, sorted.
inline std::vector<std::string> SortedWords(std::vector<std::string> words) {
  // Sorting makes a comparison independent of the order in which a page's text is read back.
  // Repeated words stay, so a lost or doubled one still shows.
  std::sort(words.begin(), words.end());
  return words;
}

// Keeps the report twice, as RTF to load and as the words expected on paper, and nothing ties the
// two together: a change to the text in Rtf() needs the same change in the lists. Words are split
// at white space, so "words." keeps its full stop.
struct TPrintedReport {
  std::vector<std::string> Header{"Quarterly", "report", "header"};
  std::vector<std::string> Footer{"Prepared", "by", "the", "printing", "team"};
  std::vector<std::vector<std::string>> Body{
      {"The", "first",   "paragraph", "of",    "the",  "body",  "holds", "plain",   "words.", "A",   "note",
       "1",   "follows", "here.",     "North", "East", "South", "West",  "Figures", "end",    "the", "page."},
      {"Second", "page", "text", "in", "bold", "and", "italic."},
      {"Third", "page", "closes", "the", "report."}};
  // The leading "1" is the number inside the note; the "1" in the first page's body is its mark in
  // the text. Both come from \chftn.
  std::vector<std::string> Note{"1", "The", "note", "explains", "the", "figures."};

  std::string Rtf() const {
    // Sizes are in twips, 1440 to the inch: the paper is 8.5 by 11 inches, and the 64 by 48 pixel
    // picture is drawn 1 by 0.75 inch. The two \page breaks make the three pages that Body lists.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}\\paperw12240\\paperh15840"
           "\\margl1440\\margr1440\\margt1440\\margb1440"
           "{\\header\\pard\\plain\\f1\\fs20 Quarterly report header\\par}"
           "{\\footer\\pard\\plain\\f1\\fs20 Prepared by the printing team\\par}"
           "\\pard\\plain\\f0\\fs24 The first paragraph of the body holds plain words.\\par"
           " A note {\\super\\chftn{\\footnote\\pard\\plain\\f0\\fs20 {\\super\\chftn} The note explains "
           "the figures.}} follows here.\\par"
           "\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx3000"
           "\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx6000\\pard\\intbl North\\cell East\\cell\\row"
           "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl South\\cell West\\cell\\row"
           "\\pard\\plain\\f0\\fs24 Figures {\\pict\\pngblip\\picw64\\pich48\\picwgoal1440\\pichgoal1080 " +
           HexOfBytes(RedPngBytes(64, 48)) +
           "} end the page.\\page Second page text in {\\b bold} and {\\i italic}.\\page "
           "Third page closes the report.\\par}";
  }
  // The words page n (from 1) prints, sorted.
  std::vector<std::string> PageWords(size_t n) const {
    // n must be 1 to 3, as Body is indexed unchecked. Page 1 gives 3 + 22 + 6 + 5 = 36 words, page
    // 2 gives 3 + 7 + 5 = 15.
    std::vector<std::string> words = Header;
    words.insert(words.end(), Body[n - 1].begin(), Body[n - 1].end());
    if (n == 1) words.insert(words.end(), Note.begin(), Note.end());
    words.insert(words.end(), Footer.begin(), Footer.end());
    return SortedWords(words);
  }
};
