// The document formats that the open and save pipelines know.  Values above
// dfPlainText ask the open pipeline to detect the format; dfHtml is used for
// the clipboard only.
#pragma once
#include <cstdint>

using TDocFormat = int32_t;

constexpr TDocFormat dfRtf = 0;
constexpr TDocFormat dfDoc = 1;
constexpr TDocFormat dfDocx = 2;
constexpr TDocFormat dfOdt = 3;
constexpr TDocFormat dfEncrypted = 4;
constexpr TDocFormat dfWri = 5;
constexpr TDocFormat dfPlainText = 6;
constexpr TDocFormat dfHtml = 0xF000;
