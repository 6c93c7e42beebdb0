// The foundation's own control classes that form data may name, made known
// to the form reader.  Safe to call more than once; forms that are read
// before the program's start-up (tests, previews) call it themselves.
#pragma once

void RegisterFoundationFormClasses();
