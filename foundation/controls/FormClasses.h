// The foundation's own control classes that form data may name, made known
// to the form reader.  Safe to call more than once; forms that are read
// before the program's start-up (tests, previews) call it themselves.
#pragma once
#include <string>
#include <vector>

void RegisterFoundationFormClasses();

// The form chain of a dialog built from form text: its class name alone,
// kept for the life of the program, with the foundation's control classes
// registered first.  A dialog whose form names other control classes
// registers them before it asks for its chain.
const std::vector<std::string>& DialogFormChain(const char* name);
