#include "document/model/formats/TableRow.h"

#include <algorithm>
#include <cstring>

#include "document/model/objects/ObjectHandles.h"

namespace {

// A cell as a new definition has it (value-initialised: zeros, and the
// borders' own defaults).
const TTableCell& Blank() {
  static const TTableCell blank{};
  return blank;
}

// The number of cells up to the last one that is not blank.
int32_t UsedCells(const TCellArray& cells) {
  int32_t n = cells.Stored();
  while (n > 0 && std::memcmp(&cells[n - 1], &Blank(), sizeof(TTableCell)) == 0) --n;
  return n;
}

}  // namespace

TCellArray::TCellArray(const TCellArray& other) { Assign(&other[0], UsedCells(other)); }

TCellArray::TCellArray(TCellArray&& other) noexcept
    : FData(other.FData), FRetired(other.FRetired), FStored(other.FStored) {
  other.FData = other.FRetired = nullptr;
  other.FStored = 0;
}

TCellArray& TCellArray::operator=(const TCellArray& other) {
  if (this != &other) {
    // The source may be a reference into retired storage of this array,
    // so the new cells are copied before anything is freed.
    TCellArray copy(other);
    *this = std::move(copy);
  }
  return *this;
}

TCellArray& TCellArray::operator=(TCellArray&& other) noexcept {
  if (this != &other) {
    Release();
    FData = other.FData;
    FRetired = other.FRetired;
    FStored = other.FStored;
    other.FData = other.FRetired = nullptr;
    other.FStored = 0;
  }
  return *this;
}

TCellArray::~TCellArray() { Release(); }

void TCellArray::Release() {
  delete[] FData;
  delete[] FRetired;
  FData = FRetired = nullptr;
  FStored = 0;
}

void TCellArray::Assign(const TTableCell* cells, int32_t count) {
  if (count <= 0) return;
  FData = new TTableCell[static_cast<size_t>(count)];
  std::memcpy(static_cast<void*>(FData), cells, sizeof(TTableCell) * static_cast<size_t>(count));
  FStored = count;
}

const TTableCell& TCellArray::BlankCell() { return Blank(); }

TTableCell& TCellArray::Grow(int32_t i) {
  if (i < 0 || i >= Size) {
    // Nothing outside the array is ever touched: the write lands here and
    // the next stray index finds a blank cell again.
    static thread_local TTableCell scratch;
    scratch = TTableCell{};
    return scratch;
  }
  // An empty array (a definition being read, cell by cell) takes room for
  // the first few cells: most rows have no more, and a blank cell is 156
  // bytes to write.  Beyond that, room for every cell at once, so the storage
  // moves at most once more before the next assignment; the old storage
  // stays alive for references taken before (an empty one had none).
  const int32_t room = FStored == 0 && !FRetired ? std::max(i + 1, FirstRoom) : Size;
  auto* grown = new TTableCell[static_cast<size_t>(room)]();
  if (FStored > 0) std::memcpy(static_cast<void*>(grown), FData, sizeof(TTableCell) * static_cast<size_t>(FStored));
  delete[] FRetired;
  FRetired = FData;
  FData = grown;
  FStored = room;
  return FData[i];
}

void TCellArray::Compact() {
  const int32_t used = UsedCells(*this);
  if (used == FStored && !FRetired) return;
  TCellArray copy;
  copy.Assign(FData, used);
  *this = std::move(copy);
}

bool TRowDefinition::SetCellCount(int32_t count) {
  if (count < 0 || count > MaxRowCells) return false;
  FCellCount = count;
  return true;
}

bool TRowDefinition::AddCell(const TTableCell& cell) { return InsertCell(FCellCount, cell); }

bool TRowDefinition::InsertCell(int32_t at, const TTableCell& cell) {
  if (FCellCount >= MaxRowCells || at < 0 || at > FCellCount) return false;
  const TTableCell copy = cell;  // the cell may lie in this array
  for (int32_t i = FCellCount; i > at; --i) Cells[i] = Cells[i - 1];
  Cells[at] = copy;
  ++FCellCount;
  return true;
}

bool TRowDefinition::DeleteCell(int32_t at) {
  if (at < 0 || at >= FCellCount) return false;
  for (int32_t i = at; i + 1 < FCellCount; ++i) Cells[i] = Cells[i + 1];
  --FCellCount;
  std::memset(static_cast<void*>(&Cells[FCellCount]), 0, sizeof(TTableCell));
  return true;
}

uint32_t TRowDefinition::Word(int32_t i) const {
  uint32_t w = 0;
  if (i >= 0 && i < FieldWords) {
    std::memcpy(&w, reinterpret_cast<const uint8_t*>(static_cast<const TRowFields*>(this)) + 4 * i, 4);
  } else if (i >= FieldWords && i < WordCount) {
    const int32_t k = i - FieldWords;
    std::memcpy(&w, reinterpret_cast<const uint8_t*>(&Cells[k / CellWords]) + 4 * (k % CellWords), 4);
  }
  return w;
}

void TRowDefinition::SetWord(int32_t i, uint32_t value) {
  if (i >= 0 && i < FieldWords) {
    std::memcpy(reinterpret_cast<uint8_t*>(static_cast<TRowFields*>(this)) + 4 * i, &value, 4);
  } else if (i >= FieldWords && i < WordCount) {
    const int32_t k = i - FieldWords;
    if (k / CellWords >= Cells.Stored() && Word(i) == value) return;  // no room needed
    std::memcpy(reinterpret_cast<uint8_t*>(&Cells[k / CellWords]) + 4 * (k % CellWords), &value, 4);
  }
}

bool RowDefinitionsEqual(const TRowDefinition& a, const TRowDefinition& b) {
  if (std::memcmp(static_cast<const TRowFields*>(&a), static_cast<const TRowFields*>(&b), sizeof(TRowFields)) != 0)
    return false;
  const int32_t n = std::max(a.Cells.Stored(), b.Cells.Stored());
  for (int32_t i = 0; i < n; ++i)
    if (std::memcmp(&a.Cells[i], &b.Cells[i], sizeof(TTableCell)) != 0) return false;
  return true;
}

TTableRow::TTableRow() : FHandle(THandleTable<TTableRow>::Add(this)) {}

TTableRow::~TTableRow() { THandleTable<TTableRow>::Remove(FHandle); }

TTableRow* TTableRow::FromHandle(uint32_t handle) { return THandleTable<TTableRow>::Get(handle); }
