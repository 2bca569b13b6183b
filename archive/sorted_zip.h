// The list of an archive's entries, ordered by one of eight sort modes.
#pragma once

#include <cstdint>

#include "archive/lists.h"
#include "archive/zip_records.h"

namespace archive {

enum TZipSortMode : uint8_t {
  ByName = 0,              // Directory + FileName, ascending, ASCII letters without case
  ByFileName = 1,          // FileName, the same way
  ByDirectoryName = 2,     // Directory, the same way
  ByDate = 3,              // newest first
  ByCompressedSize = 4,    // largest first
  ByUnCompressedSize = 5,  // largest first
  ByRate = 6,              // highest compression percentage first
  ByNone = 7,              // disk, then local header offset: the order of the data
};

// A sorted list of TZipHeaderInfo. ByDate and the two size modes never report equality, so an
// entry added after others of the same key goes behind them; the other modes put it in front
// (with AcceptDuplicate).
class TSortedZip : public TSortedObjectList {
 public:
  explicit TSortedZip(TDuplicates duplicates, TZipSortMode mode = ByNone)
      : TSortedObjectList(duplicates), sort_mode_(mode) {}

  TZipSortMode SortMode() const { return sort_mode_; }
  TZipHeaderInfo* Entry(int index) const { return static_cast<TZipHeaderInfo*>(Items(index)); }

  // `a` is the list's entry, `b` the one being placed or looked up.
  int Compare(const TObject* a, const TObject* b) const override;

 private:
  TZipSortMode sort_mode_;
};

}  // namespace archive
