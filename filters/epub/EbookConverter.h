// The eBook converter: after a book is saved, an installed program that the
// user named (a MOBI maker, for example) is started on it.  The program is
// never looked for in data folders nor fetched; it is started detached with
// an argument list (no shell), and nothing waits for it.
#pragma once
#include <string>
#include <vector>

// The converter's path ("LoadSave" setting "EbookConverter"; empty: none).
std::string& EbookConverterPath();

// The arguments of the command-line template ("kindlegen_cmdline"; empty
// means "\"%1\""): the template cut at spaces outside double quotes (the
// quotes themselves dropped), "%1" replaced inside each argument by the
// book's path.
std::vector<std::string> EbookConverterArguments(const std::string& commandLine, const std::string& bookPath);

// Starts the converter on the book.  Without a usable converter the
// optional question 44 offers to choose the installed program (an open
// dialog); No, Cancel or a file that is no program starts nothing.
void ConvertWithKindleGen(const std::string& bookPath);
