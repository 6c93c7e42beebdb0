// What a piece of code writes to standard error, caught for a test.
#pragma once
#include <stdio.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// Standard error goes to a temporary file for the life of the object;
// Text() gives what was written so far.
class TStderrCapture {
 public:
  TStderrCapture() {
    std::fflush(stderr);
    FFile = std::tmpfile();
    FSaved = dup(2);
    if (FFile && FSaved >= 0) dup2(fileno(FFile), 2);
  }
  ~TStderrCapture() {
    Restore();
    if (FFile) std::fclose(FFile);
  }
  TStderrCapture(const TStderrCapture&) = delete;
  TStderrCapture& operator=(const TStderrCapture&) = delete;
  std::string Text() {
    std::fflush(stderr);
    std::string text;
    if (!FFile) return text;
    std::rewind(FFile);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, FFile)) > 0;) text.append(buffer, n);
    return text;
  }

 private:
  void Restore() {
    std::fflush(stderr);
    if (FSaved >= 0) {
      dup2(FSaved, 2);
      close(FSaved);
      FSaved = -1;
    }
  }
  FILE* FFile = nullptr;
  int FSaved = -1;
};
