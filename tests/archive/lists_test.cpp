/*
 * Tests for the object lists: growth of TObjectList, its 65534-item limit and error texts, slot
 * editing and neighbour walking, ownership of items on FreeAll and on destruction, and
 * TSortedObjectList ordering, lookup by key and duplicate handling. Item records its own
 * destruction through a counter so ownership can be observed. KeyList orders Items by key, and
 * NeverEqualList removes equality from that order. Most tests turn ownership off so that stack
 * Items can be added without the list deleting them.
 */
#include "archive/lists.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/archive/exception_message.h"

namespace archive {
namespace {

using testing::MessageOf;

// An item with a sort key that counts its own destruction.
class Item : public TObject {
 public:
  // With a null counter the destructor counts nothing.
  explicit Item(int key = 0, int* destroyed = nullptr) : key(key), destroyed_(destroyed) {}
  ~Item() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  int key;

 private:
  int* destroyed_;
};

class KeyList : public TSortedObjectList {
 public:
  using TSortedObjectList::TSortedObjectList;
  // The sign of the key difference orders the items: negative when a sorts before b, zero when
  // their keys are equal.
  int Compare(const TObject* a, const TObject* b) const override {
    return static_cast<const Item*>(a)->key - static_cast<const Item*>(b)->key;
  }
};

// A comparison that never reports equality: equal keys count as smaller.
class NeverEqualList : public KeyList {
 public:
  using KeyList::KeyList;
  int Compare(const TObject* a, const TObject* b) const override {
    return KeyList::Compare(a, b) > 0 ? 1 : -1;
  }
};

TEST(ObjectListTest, GrowsByFourThenEightThenSixteen) {
  TObjectList list;
  list.SetOwnsObjects(false);
  Item item;
  std::vector<int> capacities;
  // A capacity is recorded only when it changes. It grows from 0 to 4 to 8 in steps of four, from
  // 8 to 16 in a step of eight, and then in steps of sixteen.
  for (int i = 0; i < 64; ++i) {
    list.Add(&item);
    if (capacities.empty() || capacities.back() != list.Capacity()) {
      capacities.push_back(list.Capacity());
    }
  }
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 16, 32, 48, 64}));
  EXPECT_EQ(list.Count(), 64);
}

TEST(ObjectListTest, HoldsAtMost65534Items) {
  TObjectList list;
  list.SetOwnsObjects(false);
  // The thrown text is the raw format string, with %d left unfilled.
  EXPECT_EQ(MessageOf<EListError>([&] { list.SetCapacity(65535); }),
            "List index out of bounds (%d)");
  list.SetCapacity(65534);
  EXPECT_EQ(list.Capacity(), 65534);
  // On an empty list, shrinking to zero is allowed, so the fill below starts from no reserved
  // slots.
  list.SetCapacity(0);
  Item item;
  for (int i = 0; i < 65534; ++i)
    list.Add(&item);
  EXPECT_EQ(list.Capacity(), 65534);
  // Adding past the limit throws and leaves the count at 65534.
  EXPECT_THROW(list.Add(&item), EListError);
  EXPECT_EQ(list.Count(), 65534);
}

TEST(ObjectListTest, IndexErrorsKeepTheTextUnformatted) {
  TObjectList list;
  // The list owns its items by default, so its destructor deletes this one.
  Item* item = new Item;
  list.Add(item);
  // Each call is out of range for a one-item list: a read or a Put at index 1, an Insert two past
  // the start, a capacity below Count, a negative or oversized count, and First or Last on an
  // empty list.
  const std::vector<std::function<void()>> misuses = {
      [&] { list.Items(1); },        [&] { list.Items(-1); },       [&] { list.Put(1, item); },
      [&] { list.Insert(2, item); }, [&] { list.SetCapacity(0); },  [&] { list.SetCount(-1); },
      [&] { list.SetCount(65535); }, [] { TObjectList().First(); }, [] { TObjectList().Last(); },
  };
  for (std::size_t i = 0; i < misuses.size(); ++i) {
    EXPECT_EQ(MessageOf<EListError>(misuses[i]), "List index out of bounds (%d)") << "misuse " << i;
  }
}

TEST(ObjectListTest, InsertPutIndexOfAndCount) {
  TObjectList list;
  list.SetOwnsObjects(false);
  Item a, b, c, d;
  list.Add(&a);
  list.Add(&c);
  // Insert shifts c to index 2 and reports success.
  EXPECT_TRUE(list.Insert(1, &b));
  EXPECT_EQ(list.Add(&a), 3) << "Add returns the new index";
  EXPECT_EQ(list.IndexOf(&b), 1);
  EXPECT_EQ(list.IndexOf(&a), 0) << "the first slot holding the item";
  EXPECT_EQ(list.IndexOf(&d), -1);
  // Put overwrites slot 3, which held the second a, without shifting the other slots.
  list.Put(3, &d);
  EXPECT_EQ(list.Last(), &d);
  // Growing the count pads the new slots with null.
  list.SetCount(6);
  EXPECT_EQ(list.Items(5), nullptr);
  EXPECT_EQ(list.Items(2), &c);
}

TEST(ObjectListTest, NeighbourWalksBothWays) {
  TObjectList list;
  list.SetOwnsObjects(false);
  Item a, b, stranger;
  list.Add(&a);
  list.Add(&b);
  // A null start begins the walk at the first item when going forward and at the last when going
  // back. Stepping off either end yields null.
  EXPECT_EQ(list.Neighbour(nullptr, true), &a);
  EXPECT_EQ(list.Neighbour(nullptr, false), &b);
  EXPECT_EQ(list.Neighbour(&a, true), &b);
  EXPECT_EQ(list.Neighbour(&b, false), &a);
  EXPECT_EQ(list.Neighbour(&b, true), nullptr);
  EXPECT_EQ(list.Neighbour(&a, false), nullptr);
  EXPECT_EQ(MessageOf<EListError>([&] { list.Neighbour(&stranger, true); }),
            "tObject Item not in item list");
}

TEST(ObjectListTest, OwningListsDestroyTheirItemsOnlyWhenFreeing) {
  int destroyed = 0;
  {
    TObjectList owning;
    for (int i = 0; i < 3; ++i)
      owning.Add(new Item(i, &destroyed));
    // Put drops the old item without deleting it, so the test keeps a pointer and deletes it
    // itself.
    Item* kept = static_cast<Item*>(owning.Items(0));
    owning.Put(0, new Item(9, &destroyed));
    EXPECT_EQ(destroyed, 0) << "Put lets the old item go";
    delete kept;
    owning.FreeAll();
    // FreeAll destroys the three items still held (keys 9, 1 and 2), which with the one deleted by
    // hand makes 4. It also resets the count and the capacity to zero.
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(owning.Count(), 0);
    EXPECT_EQ(owning.Capacity(), 0);
    // This item, added after FreeAll, is deleted by the destructor.
    owning.Add(new Item(0, &destroyed));
  }
  EXPECT_EQ(destroyed, 5) << "the destructor frees what is left";

  Item a(0, &destroyed);
  {
    TObjectList borrowing;
    borrowing.SetOwnsObjects(false);
    borrowing.Add(&a);
    // Neither Clear nor the destructor of a non-owning list destroys a, so the counter stays at 5.
    borrowing.Clear();
    borrowing.Add(&a);
  }
  EXPECT_EQ(destroyed, 5);
}

// Every slot must hold an Item, because each one is cast without a check.
std::vector<int> Keys(const TObjectList& list) {
  std::vector<int> keys;
  for (int i = 0; i < list.Count(); ++i)
    keys.push_back(static_cast<Item*>(list.Items(i))->key);
  return keys;
}

TEST(SortedObjectListTest, AddPlacesInOrderAndAlwaysReturnsZero) {
  // Add returns 0 whatever the position, and the owning list deletes these Items at the end of the
  // test.
  KeyList list(RejectDuplicate);
  for (int key : {5, 1, 9, 3, 7})
    EXPECT_EQ(list.Add(new Item(key)), 0) << key;
  EXPECT_EQ(Keys(list), (std::vector<int>{1, 3, 5, 7, 9}));
  // probe is a separate object, so IndexOf matches by Compare and not by identity.
  Item probe(7);
  EXPECT_EQ(list.IndexOf(&probe), 3) << "an item with an equal key";
  probe.key = 4;
  EXPECT_EQ(list.IndexOf(&probe), -1);
  int index = -1;
  // When Find fails it still sets index to the insertion point: key 4 belongs after 1 and 3, at
  // index 2.
  EXPECT_FALSE(list.Find(&probe, index));
  EXPECT_EQ(index, 2);
  // Put is refused, so probe never becomes owned by the list.
  EXPECT_EQ(MessageOf<EListError>([&] { list.Put(0, &probe); }),
            "Cannot <Put> an Object in a sorted list!");
}

TEST(SortedObjectListTest, DuplicateModes) {
  // Keys 1, 2, 3 are stored (the 2 as `first`); then a second 2 (`second`) is inserted.
  for (TDuplicates mode : {IgnoreDuplicate, AcceptDuplicate, RejectDuplicate}) {
    KeyList list(mode);
    list.SetOwnsObjects(false);
    Item one(1), first(2), three(3), second(2);
    for (Item* item : {&one, &first, &three})
      list.Add(item);
    // The index passed to Insert is not where the item lands: in the AcceptDuplicate case, second
    // ends up at index 1, placed by its key.
    switch (mode) {
      case IgnoreDuplicate:
        EXPECT_FALSE(list.Insert(0, &second));
        EXPECT_EQ(list.Count(), 3);
        break;
      case AcceptDuplicate:
        EXPECT_TRUE(list.Insert(0, &second));
        EXPECT_EQ(list.Items(1), &second) << "in front of the equal key";
        EXPECT_EQ(list.Items(2), &first);
        break;
      case RejectDuplicate:
        // In reject mode Add throws, and the count stays at 3.
        EXPECT_EQ(MessageOf<EListError>([&] { list.Add(&second); }), "Duplicate Object index");
        EXPECT_EQ(list.Count(), 3);
        break;
    }
  }
}

TEST(SortedObjectListTest, AComparisonWithoutEqualityPlacesNewcomersBehind) {
  NeverEqualList list(AcceptDuplicate);
  list.SetOwnsObjects(false);
  Item a(1), b(1), c(1);
  // Because equal keys compare as -1, each newcomer goes after the items already in place, so the
  // insertion order a, b, c is kept. KeyList under AcceptDuplicate instead puts the newcomer in
  // front of the equal key.
  for (Item* item : {&a, &b, &c})
    list.Add(item);
  EXPECT_EQ(list.Items(0), &a);
  EXPECT_EQ(list.Items(1), &b);
  EXPECT_EQ(list.Items(2), &c);
}

}  // namespace
}  // namespace archive
