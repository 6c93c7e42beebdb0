// The questions and error messages of the file, folder and hyperlink
// helpers, in one place: each goes through the message boxes with its
// interface text.
#pragma once
#include <cstdint>
#include <string>

// The file-access error for a file that could not be created, with Retry
// and Cancel; 4 for Retry.
int32_t AskFileCreateRetry(const std::string& path);
// An error message: a format with one "%s" and its argument.
void ShowErrorFmt(const char* format, const std::string& arg);
// The optional question before a hyperlinked file is opened (Yes 6, No 7).
int32_t AskOpenLinkedFile(const std::string& target);
