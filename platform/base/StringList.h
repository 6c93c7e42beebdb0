// A list of UTF-8 strings with optional objects, names and values, and
// text files.  Files are read as UTF-8 when they begin with a byte order
// mark, malformed sequences becoming U+FFFD (UTF-16 marks are understood
// too); without a mark, well-formed UTF-8
// is taken as it is and anything else as Windows-1252.  Files are written as
// UTF-8 with a byte order mark only when the text is not pure ASCII.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TStream;

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
 public:
  TStringList() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& operator[](int i) const { return FItems[static_cast<size_t>(i)].Str; }
  const std::string& Strings(int i) const { return FItems[static_cast<size_t>(i)].Str; }
  void SetString(int i, const std::string& s);
  void* Objects(int i) const { return FItems[static_cast<size_t>(i)].Obj; }
  void SetObject(int i, void* obj) { FItems[static_cast<size_t>(i)].Obj = obj; }

  // Adds (at the sorted place when Sorted); returns the index, or -1 when a
  // duplicate was ignored.  Raises an exception for a duplicate with dupError.
  int Add(const std::string& s, void* obj = nullptr);
  void Insert(int index, const std::string& s, void* obj = nullptr);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  int IndexOf(std::string_view s) const;
  // Sorted lists: binary search; index is where s is or would go.
  bool Find(std::string_view s, int& index) const;
  void Sort();
  void CustomSort(int (*compare)(const TStringList& list, int a, int b));
  void AddStrings(const TStringList& other);
  void Assign(const TStringList& other);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool v);
  TDuplicates Duplicates = TDuplicates::dupIgnore;
  // Comparisons ignore ASCII case unless set.
  bool CaseSensitive = false;

  // "name=value" lines.
  std::string Names(int i) const;
  std::string ValueFromIndex(int i) const;
  std::string Values(std::string_view name) const;
  void SetValue(std::string_view name, const std::string& value);
  int IndexOfName(std::string_view name) const;
  char NameValueSeparator = '=';

  // Lines joined by line breaks (each line followed by one; "\n" on write).
  std::string Text() const;
  // Splits at CR LF, LF or CR.
  void SetText(std::string_view text);
  // Items separated by Delimiter; items with blanks, quotes or delimiters
  // are quoted with QuoteChar.
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view text);
  std::string CommaText() const;
  void SetCommaText(std::string_view text);
  char Delimiter = ',';
  char QuoteChar = '"';
  std::string LineBreak = "\n";

  // Raise EFOpenError / EReadError / EWriteError.
  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(TStream& stream);
  void SaveToFile(const std::string& fileName) const;
  void SaveToStream(TStream& stream) const;
  // Decodes the bytes of a text file as described above.
  static std::string DecodeText(std::string_view bytes);
  // The bytes of a text file for this text.
  static std::string EncodeText(std::string_view text);

 private:
  struct TItem {
    std::string Str;
    void* Obj = nullptr;
  };
  int Compare(std::string_view a, std::string_view b) const;
  std::vector<TItem> FItems;
  bool FSorted = false;
};
