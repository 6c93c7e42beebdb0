/*
 * Copies a drop-cap record between its packed form and the general members of a TField.
 */
#include "document/model/objects/DropCaps.h"

#include "document/model/objects/Field.h"

TDropCapSettings GetDropCapSettings(const TField& field) {
  TDropCapSettings s{};
  s.Position = field.NoteClass;
  s.Lines = static_cast<uint8_t>(field.Number);
  s.Distance = static_cast<int16_t>(field.Scratch);
  // Object is unsigned: a height of -480 lies there modulo 2^32 and the cast restores it.
  s.Height = static_cast<int32_t>(field.Object);
  return s;
}

void SetDropCapSettings(TField& field, const TDropCapSettings& settings) {
  field.NoteClass = settings.Position;
  field.Number = settings.Lines;
  field.Scratch = settings.Distance;
  field.Object = static_cast<uint32_t>(settings.Height);
}
