// The archive reader's containers: a growable list of object pointers that may own its items,
// and a sorted list that keeps its items in the order of an abstract comparison.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/streams.h"

namespace archive {

using platform::EListError;

// Base of every object a TObjectList holds.
class TObject {
 public:
  virtual ~TObject() = default;

  // The name of the object's class, without namespaces.
  std::string ClassName() const;
};

// A list of object pointers. An owning list (OwnsObjects, the default) takes over every item it
// stores and destroys it in FreeItem, FreeAll and its destructor; Clear and Put only let go.
// An item that a list does not store stays its caller's.
class TObjectList {
 public:
  // The most items a list ever holds.
  static constexpr int kMaxCapacity = 65534;

  TObjectList() = default;
  virtual ~TObjectList();
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;

  int Count() const { return static_cast<int>(slots_.size()); }
  int Capacity() const { return capacity_; }
  bool OwnsObjects() const { return owns_objects_; }
  void SetOwnsObjects(bool owns) { owns_objects_ = owns; }

  // Raises EListError for an index outside 0 ... Count - 1.
  TObject* Items(int index) const;
  // Replaces the item at a valid index; the old item is not destroyed.
  virtual void Put(int index, TObject* item);
  // Appends the item and returns its index.
  virtual int Add(TObject* item);
  // Stores the item at `index` (0 ... Count), moving the later ones up; returns whether the item
  // was stored.
  virtual bool Insert(int index, TObject* item);
  // The index of the slot holding this very item, or -1.
  virtual int IndexOf(const TObject* item) const;
  TObject* First() const { return Items(0); }
  TObject* Last() const { return Items(Count() - 1); }
  // The item after (forward) or before `item`, or nullptr past either end; with no item, First
  // (forward) or Last. Raises EListError when `item` is not in the list.
  TObject* Neighbour(const TObject* item, bool forward) const;

  void SetCapacity(int capacity);
  // New slots between the old and the new count hold nullptr.
  void SetCount(int count);
  // Destroys the item when the list owns its items.
  void FreeItem(TObject* item) const;
  // Empties the list and releases its slots without destroying the items.
  void Clear();
  // Destroys every item (when owning), then clears.
  void FreeAll();

 protected:
  // Raises EListError with the class library's list-index text, left unformatted.
  [[noreturn]] static void Error();
  // Adds room: 4 slots up to a capacity of 4, 8 up to 8, 16 beyond, never past kMaxCapacity.
  void Grow();

 private:
  // The items in use. Capacity is kept as a number: the vector grows geometrically beneath it,
  // so that filling a large list costs no more than filling a vector.
  std::vector<TObject*> slots_;
  int capacity_ = 0;
  bool owns_objects_ = true;
};

enum TDuplicates : uint8_t { IgnoreDuplicate = 0, AcceptDuplicate = 1, RejectDuplicate = 2 };

// A list kept in the order of Compare over the items' keys. Add and Insert place an item where
// Find puts it; what happens when an equal key is present depends on Duplicates.
class TSortedObjectList : public TObjectList {
 public:
  explicit TSortedObjectList(TDuplicates duplicates) : duplicates_(duplicates) {}

  TDuplicates Duplicates() const { return duplicates_; }

  // The key an item is sorted by: the item itself unless a subclass says otherwise.
  virtual const TObject* KeyOf(const TObject* item) const { return item; }
  // Negative, zero or positive as the list's key `a` sorts before, with or after `b`.
  virtual int Compare(const TObject* a, const TObject* b) const = 0;

  // Binary search for `key`: `index` receives the place where it belongs (in front of the
  // equal keys with AcceptDuplicate, at one of them otherwise); true when an equal key was met.
  bool Find(const TObject* key, int& index) const;

  // Inserts the item at its sorted place and returns 0, wherever the item went.
  int Add(TObject* item) override;
  // `index` is ignored: the item goes where Find puts it. With an equal key present,
  // IgnoreDuplicate stores nothing (returns false, the caller keeps the item), RejectDuplicate
  // raises EListError("Duplicate Object index") and AcceptDuplicate inserts in front of it.
  bool Insert(int index, TObject* item) override;
  // The index of an item with an equal key (not necessarily this one), or -1.
  int IndexOf(const TObject* item) const override;
  // Raises EListError: a sorted list places its items itself.
  void Put(int index, TObject* item) override;

 private:
  TDuplicates duplicates_;
};

}  // namespace archive
