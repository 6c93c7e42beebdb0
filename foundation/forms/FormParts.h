// A component of a form read from its form file, found by name; a form file
// that lacks it gets a new one, so that code can rely on every part.
#pragma once
#include <type_traits>

#include "platform/controls/Forms.h"

template <class T>
T* FormPart(TForm* form, const char* name) {
  T* c = form->Find<T>(name);
  if (!c) {
    c = new T(form);
    c->Name = name;
    if constexpr (std::is_base_of_v<TControl, T>) c->SetParent(form);
  }
  return c;
}
