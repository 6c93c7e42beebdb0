// Registers a fake in a seam for the life of the object and puts back what
// was registered before on every path out (an early return, a failed
// ASSERT_*, an exception):
//   TScopedSeam sounds(SetSoundService, GetSoundService, &fakeSounds);
// The getter may return the registered object by reference or by pointer.
#pragma once
#include <type_traits>

template <typename T>
class TScopedSeam {
 public:
  TScopedSeam(void (*set)(T*), T& (*get)(), std::type_identity_t<T>* fake) : FSet(set), FPrevious(&get()) { set(fake); }
  TScopedSeam(void (*set)(T*), T* (*get)(), std::type_identity_t<T>* fake) : FSet(set), FPrevious(get()) { set(fake); }
  ~TScopedSeam() { FSet(FPrevious); }
  TScopedSeam(const TScopedSeam&) = delete;
  TScopedSeam& operator=(const TScopedSeam&) = delete;

 private:
  void (*FSet)(T*);
  T* FPrevious;
};
