// The form chain of a dialog built from form text: its class name alone,
// kept for the life of the program, with the foundation's control classes
// registered first.
#pragma once
#include <string>
#include <vector>

const std::vector<std::string>& DialogFormChain(const char* name);
