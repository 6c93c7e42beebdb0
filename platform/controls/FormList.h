// Every form that exists, for the code that treats all windows of the
// program alike (disabling the others while a prompt runs).
#pragma once
#include <vector>

class TForm;

// In the order they were made.
std::vector<TForm*> AllForms();
