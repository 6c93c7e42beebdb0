// The commands the document window runs by id (zoom by the wheel, the
// browse buttons): the command layer registers its runner; until it does,
// nothing runs.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct TCharFormat;

using TDocWindowCommandRunner = std::function<void(int32_t command)>;
void SetDocWindowCommandRunner(TDocWindowCommandRunner runner);
void RunDocWindowCommand(int32_t command);
// The same for a command with a value record (the magnifying glass's zoom
// step); until the command layer registers, nothing runs.
using TDocWindowParamRunner = std::function<void(int32_t command, const void* value)>;
void SetDocWindowParamRunner(TDocWindowParamRunner runner);
void RunDocWindowParamCommand(int32_t command, const void* value);

// Whether a command is enabled, and whether it is checked (a mode that is
// on), as the command layer answers; false until it registers.
struct TDocWindowCommandQuery {
  std::function<bool(int32_t command)> Enabled;
  std::function<bool(int32_t command)> Checked;
};
void SetDocWindowCommandQuery(TDocWindowCommandQuery query);
bool DocWindowCommandEnabled(int32_t command);
bool DocWindowCommandChecked(int32_t command);

// A command's caption with its hot key (the browse buttons' hints), as the
// command layer answers; "" until it registers.
using TDocWindowCaptionSource = std::function<std::string(int32_t command)>;
void SetDocWindowCaptionSource(TDocWindowCaptionSource source);
std::string DocWindowCommandCaption(int32_t command);

// The pointer tool "Pick new format from document": the character format
// of the clicked place becomes a new format of the format palette, which
// the command layer keeps; until it registers, nothing is kept.
using TPickFormatHandler = std::function<void(const TCharFormat& format)>;
void SetPickFormatHandler(TPickFormatHandler handler);
void PickFormatToPalette(const TCharFormat& format);
