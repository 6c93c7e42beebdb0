// Assertions for programmer errors: a broken precondition that a header
// states (an index outside a list, a pop without its push, ...).  Live in
// debug builds (no NDEBUG, which includes the sanitizer build) or when
// KST_ASSERTIONS is defined; in release builds the condition is not even
// evaluated and the code goes on as it always did.
//
// A failed assertion goes to the assertion handler: by default it prints
// the condition and its place and aborts.  Tests that check an assertion
// install their own handler (TScopedAssertHandler); when a handler returns,
// the code goes on as in a release build.
#pragma once

#if !defined(NDEBUG) || defined(KST_ASSERTIONS)
#define KST_ASSERTIONS_LIVE 1
#define KST_ASSERT(condition) \
  (static_cast<bool>(condition) ? static_cast<void>(0) : ::AssertionFailed(#condition, __FILE__, __LINE__))
#else
#define KST_ASSERTIONS_LIVE 0
#define KST_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif

using TAssertHandler = void (*)(const char* condition, const char* file, int line);

// Reports a failed assertion to the current handler.
void AssertionFailed(const char* condition, const char* file, int line);
// Installs a handler (null: the default, which aborts); returns the previous
// one.
TAssertHandler SetAssertHandler(TAssertHandler handler);

// Installs a handler for the life of the object.
class TScopedAssertHandler {
 public:
  explicit TScopedAssertHandler(TAssertHandler handler) : FPrevious(SetAssertHandler(handler)) {}
  ~TScopedAssertHandler() { SetAssertHandler(FPrevious); }
  TScopedAssertHandler(const TScopedAssertHandler&) = delete;
  TScopedAssertHandler& operator=(const TScopedAssertHandler&) = delete;

 private:
  TAssertHandler FPrevious;
};
