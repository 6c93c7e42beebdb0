// The list of the upward seams: every interface a lower layer declares for
// a higher one to fill (services, hosts, start-up routines and hooks)
// registers its name here with a query that says whether the seam is still
// at its do-nothing default.  The seam inventory test lists those left
// empty once the program's parts are registered.
//
// A new seam adds one line in its own source file, beside its default:
//   KST_SEAM("HelpService", [] { return gHelp == &gNullHelp; });
#pragma once
#include <string>
#include <vector>

using TSeamDefaultQuery = bool (*)();

// Registers a seam; true, so that it can initialise a static.  A name
// registered twice keeps its first query.
bool RegisterSeam(const char* name, TSeamDefaultQuery atDefault);

// Every registered seam's name, sorted.
std::vector<std::string> RegisteredSeams();
// The seams still at their default, sorted.
std::vector<std::string> SeamsAtDefault();

#define KST_SEAM_CONCAT2(a, b) a##b
#define KST_SEAM_CONCAT(a, b) KST_SEAM_CONCAT2(a, b)
// Registers a seam from a source file's static initialisation.
#define KST_SEAM(name, atDefault) \
  [[maybe_unused]] static const bool KST_SEAM_CONCAT(kSeamRegistered, __LINE__) = RegisterSeam(name, atDefault)
