// A typed view of a TList whose items are all T* (the document's
// paragraphs and sections, a paragraph's lines): indexing gives T* and
// range-for walks the items without casts.  The view owns nothing and sees
// the list as it is at each access; a nil list is an empty view.
#pragma once
#include <cstddef>
#include <iterator>

#include "foundation/core/List.h"

template <typename T>
class TListView {
 public:
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T* const*;
    using reference = T*;
    iterator() = default;
    iterator(const TList* list, int index) : FList(list), FIndex(index) {}
    T* operator*() const { return static_cast<T*>(FList->Items(FIndex)); }
    T* operator[](difference_type n) const { return static_cast<T*>(FList->Items(FIndex + static_cast<int>(n))); }
    iterator& operator++() {
      ++FIndex;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++FIndex;
      return old;
    }
    iterator& operator--() {
      --FIndex;
      return *this;
    }
    iterator operator--(int) {
      iterator old = *this;
      --FIndex;
      return old;
    }
    iterator& operator+=(difference_type n) {
      FIndex += static_cast<int>(n);
      return *this;
    }
    iterator& operator-=(difference_type n) {
      FIndex -= static_cast<int>(n);
      return *this;
    }
    friend iterator operator+(iterator it, difference_type n) { return it += n; }
    friend iterator operator+(difference_type n, iterator it) { return it += n; }
    friend iterator operator-(iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) { return a.FIndex - b.FIndex; }
    friend bool operator==(const iterator& a, const iterator& b) { return a.FIndex == b.FIndex; }
    friend auto operator<=>(const iterator& a, const iterator& b) { return a.FIndex <=> b.FIndex; }

   private:
    const TList* FList = nullptr;
    int FIndex = 0;
  };

  TListView() = default;
  explicit TListView(const TList* list) : FList(list) {}
  explicit TListView(const TList& list) : FList(&list) {}

  int Count() const { return FList ? FList->Count() : 0; }
  bool Empty() const { return Count() == 0; }
  T* operator[](int i) const { return static_cast<T*>(FList->Items(i)); }
  T* First() const { return (*this)[0]; }
  T* Last() const { return (*this)[Count() - 1]; }
  // Index of the last occurrence, -1 when absent.
  int IndexOf(const T* item) const { return FList ? FList->IndexOf(item) : -1; }
  iterator begin() const { return iterator(FList, 0); }
  iterator end() const { return iterator(FList, Count()); }

 private:
  const TList* FList = nullptr;
};
