// Every form that exists, for the code that treats all windows of the
// program alike (disabling the others while a prompt runs), and the one
// place where tests find an open form: each form is listed from its
// construction to its destruction by the form base.
#pragma once
#include <string_view>
#include <vector>

class TForm;

// In the order they were made.
std::vector<TForm*> AllForms();

// The form of class T (or of a class derived from it) made last that still
// exists, or null: a test reaches a dialog inside its modal loop with
// FindOpenForm<TFooForm>().
template <class T>
T* FindOpenForm() {
  const std::vector<TForm*> forms = AllForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it)
    if (T* form = dynamic_cast<T*>(*it)) return form;
  return nullptr;
}

// The same by the name the form's class gives (ClassName()), for tests that
// know a form only by its name.
TForm* FindOpenForm(std::string_view className);
