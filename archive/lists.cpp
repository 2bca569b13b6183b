/*
 * Implements the pointer lists: TObjectList keeps its items in a vector plus a capacity number
 * that Insert raises through Grow, and TSortedObjectList sends Add, Insert and IndexOf through the
 * binary search in Find over Compare of KeyOf keys.
 */
#include "archive/lists.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace archive {

std::string TObject::ClassName() const {
  // typeid of *this gives the dynamic class; the mangled name is used when demangling fails, and
  // "archive::TObjectList" ends up as "TObjectList".
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  std::string name = status == 0 ? demangled.get() : mangled;
  const std::size_t colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

TObjectList::~TObjectList() {
  FreeAll();
}

void TObjectList::Error() {
  throw EListError("List index out of bounds (%d)");
}

TObject* TObjectList::Items(int index) const {
  if (index < 0 || index >= Count()) Error();
  return slots_[index];
}

void TObjectList::Put(int index, TObject* item) {
  if (index < 0 || index >= Count()) Error();
  slots_[index] = item;
}

int TObjectList::Add(TObject* item) {
  const int index = Count();
  Insert(index, item);
  return index;
}

bool TObjectList::Insert(int index, TObject* item) {
  if (index < 0 || index > Count()) Error();
  if (Count() == capacity_) Grow();
  slots_.insert(slots_.begin() + index, item);
  return true;
}

int TObjectList::IndexOf(const TObject* item) const {
  const auto found = std::find(slots_.begin(), slots_.end(), item);
  return found == slots_.end() ? -1 : static_cast<int>(found - slots_.begin());
}

TObject* TObjectList::Neighbour(const TObject* item, bool forward) const {
  if (item == nullptr) return forward ? First() : Last();
  // Qualified so that a sorted list also looks for this very pointer, not an equal key.
  const int index = TObjectList::IndexOf(item);
  if (index < 0) throw EListError("tObject " + item->ClassName() + " not in item list");
  const int next = forward ? index + 1 : index - 1;
  return next >= 0 && next < Count() ? slots_[next] : nullptr;
}

void TObjectList::Grow() {
  // Capacities run 0, 4, 8, 16, 32, 48 and on by 16, with the last step cut to kMaxCapacity.
  const int step = capacity_ > 8 ? 16 : capacity_ > 4 ? 8 : 4;
  if (capacity_ == kMaxCapacity) Error();
  SetCapacity(std::min(capacity_ + step, kMaxCapacity));
}

void TObjectList::SetCapacity(int capacity) {
  if (capacity == capacity_) return;
  if (capacity < Count() || capacity > kMaxCapacity) Error();
  // Only a capacity of 0 gives storage back.
  if (capacity == 0) slots_.shrink_to_fit();
  capacity_ = capacity;
}

void TObjectList::SetCount(int count) {
  if (count < 0 || count > kMaxCapacity) Error();
  if (count > capacity_) SetCapacity(count);
  slots_.resize(count, nullptr);
}

void TObjectList::FreeItem(TObject* item) const {
  if (owns_objects_) delete item;
}

void TObjectList::Clear() {
  SetCount(0);
  SetCapacity(0);
}

void TObjectList::FreeAll() {
  for (TObject* item : slots_)
    FreeItem(item);
  Clear();
}

bool TSortedObjectList::Find(const TObject* key, int& index) const {
  int lo = 0;
  int hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = Compare(KeyOf(Items(mid)), key);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // With AcceptDuplicate the search goes on left to the first equal key; otherwise lo = mid
        // ends the loop at the match. In [3,3,3], looking for 3 gives index 0 with AcceptDuplicate
        // and 1 otherwise.
        if (duplicates_ != AcceptDuplicate) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int TSortedObjectList::Add(TObject* item) {
  Insert(0, item);
  return 0;
}

bool TSortedObjectList::Insert(int, TObject* item) {
  int index;
  if (Find(KeyOf(item), index)) {
    if (duplicates_ == IgnoreDuplicate) return false;
    if (duplicates_ == RejectDuplicate) throw EListError("Duplicate Object index");
  }
  // Find's index lies within 0 ... Count, so the base Insert accepts it.
  return TObjectList::Insert(index, item);
}

int TSortedObjectList::IndexOf(const TObject* item) const {
  int index;
  return Find(KeyOf(item), index) ? index : -1;
}

void TSortedObjectList::Put(int, TObject*) {
  throw EListError("Cannot <Put> an Object in a sorted list!");
}

}  // namespace archive
