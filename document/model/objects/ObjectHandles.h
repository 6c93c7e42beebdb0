// 32-bit handles for the model objects that inline codes and format records
// refer to (fonts, sections, table rows, shapes, fields, lists).  Each type
// has its own table; handle 0 is nil.  A handle is never given out twice, so
// a handle kept after its object was destroyed resolves to nil.
#pragma once
#include <cstdint>
#include <vector>

template <class T>
class THandleTable {
 public:
  static uint32_t Add(T* object) {
    std::vector<T*>& items = Items();
    items.push_back(object);
    return static_cast<uint32_t>(items.size() - 1);
  }
  static void Remove(uint32_t handle) {
    std::vector<T*>& items = Items();
    if (handle != 0 && handle < items.size()) items[handle] = nullptr;
  }
  static T* Get(uint32_t handle) {
    const std::vector<T*>& items = Items();
    return handle < items.size() ? items[handle] : nullptr;
  }
  // Whether fn(object) holds for any object registered now.
  template <typename Fn>
  static bool Any(Fn fn) {
    for (const T* object : Items())
      if (object && fn(*object)) return true;
    return false;
  }

 private:
  // Never destroyed: objects held by static documents unregister here
  // while the program's statics are being destroyed.
  static std::vector<T*>& Items() {
    static auto* items = new std::vector<T*>(1, nullptr);
    return *items;
  }
};
