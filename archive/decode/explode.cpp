// Explode: method 6. The data starts with two or three Shannon-Fano trees in run-length form:
// a byte giving the number of bytes that follow less one, then bytes each holding a repeat
// count less one (high four bits) and a code length less one (low four bits). Flag bit 2 of the
// entry adds a tree for the literals (256 codes; matches are then at least 3 long, else 2 and
// literals are raw bytes); the length and distance trees have 64 codes each. Flag bit 1 selects
// the 8192-byte dictionary (7 low distance bits sent raw) over the 4096-byte one (6 bits).
//
// Shannon-Fano code words are the complements of the canonical code words for the same
// lengths, so the tables are the canonical ones and are indexed with inverted input bits.
// Each item is a flag bit (1: literal, 0: match) and then the literal, or the low distance
// bits, the high distance bits (distance tree), the length (length tree, 63 followed by a byte
// that is added). There is no end code: decoding stops at the uncompressed size.
#include <array>
#include <cstring>
#include <memory>

#include "archive/decode/decoders.h"
#include "archive/decode/huffman_table.h"

namespace archive {
namespace {

using namespace huffman;

constexpr unsigned kWindowSize = 32768;
constexpr unsigned kLiteralBits = 9;
constexpr unsigned kLengthBits = 7;
constexpr unsigned kSmallDistanceBits = 7;
constexpr unsigned kLargeDistanceBits = 8;
constexpr int64_t kLargeDistanceTableFrom = 200000;  // compressed size beyond which 8 bits pay
constexpr unsigned kLongestLength = 63;              // a length code followed by a byte

// Every tree decodes to its symbol numbers.
constexpr std::array<uint32_t, 256> MakeSymbolPayloads() {
  std::array<uint32_t, 256> payloads{};
  for (unsigned s = 0; s < 256; ++s)
    payloads[s] = Payload(0, 0, s);
  return payloads;
}
constexpr std::array<uint32_t, 256> kSymbolPayloads = MakeSymbolPayloads();

// One tree: its lookup table, or none when the tree was malformed.
class Tree {
 public:
  // Reads a tree of `count` codes in run-length form and lays out its table.
  bool Read(InputPath& in, unsigned count, unsigned root_bits) {
    uint8_t lengths[256];
    unsigned bytes = in.GetBits(8) + 1;
    unsigned filled = 0;
    for (unsigned i = 0; i < bytes; ++i) {
      unsigned byte = in.GetBits(8);
      unsigned repeat = (byte >> 4) + 1;
      if (repeat > count - filled) return false;
      std::memset(lengths + filled, static_cast<int>((byte & 0x0F) + 1), repeat);
      filled += repeat;
    }
    if (filled != count || in.Overrun()) return false;
    size_t size = TableSize(lengths, count, root_bits, Completeness::kRequireComplete);
    if (size == 0) return false;
    table_ = std::make_unique<uint32_t[]>(size);
    root_bits_ = root_bits;
    BuildTable(lengths, count, kSymbolPayloads.data(), root_bits, Completeness::kRequireComplete,
               table_.get(), size);
    return true;
  }

  // Decodes one symbol.
  unsigned Decode(InputPath& in) const {
    in.NeedBits(kMaxCodeBits);
    uint32_t bits = ~in.PeekBits(kMaxCodeBits);
    uint32_t entry = table_[bits & InputPath::LowMask(root_bits_)];
    if (entry & kSubtable) {
      in.DropBits(root_bits_);
      bits >>= root_bits_;
      entry = table_[Value(entry) + (bits & InputPath::LowMask(ExtraBits(entry)))];
    }
    in.DropBits(CodeBits(entry));
    return Value(entry);
  }

 private:
  std::unique_ptr<uint32_t[]> table_;
  unsigned root_bits_ = 0;
};

}  // namespace

void Explode(InputPath& in, OutputPath& out, uint8_t* window, const EntryInfo& entry) {
  const bool literal_tree = (entry.flags & kFlagExplodeLiteralTree) != 0;
  const unsigned low_distance_bits = (entry.flags & kFlagExplode8kDictionary) ? 7 : 6;
  const unsigned min_match = literal_tree ? 3 : 2;
  const unsigned distance_root =
      entry.compressed_size > kLargeDistanceTableFrom ? kLargeDistanceBits : kSmallDistanceBits;

  Tree literals;
  Tree lengths;
  Tree distances;
  if (literal_tree && !literals.Read(in, 256, kLiteralBits)) return;
  if (!lengths.Read(in, 64, kLengthBits) || !distances.Read(in, 64, distance_root)) return;

  // Zeros stand for everything before the start of the output.
  std::memset(window, 0, kWindowSize);
  unsigned pos = 0;
  int64_t left = entry.uncompressed_size;
  auto emit = [&](uint8_t byte) {
    window[pos++] = byte;
    --left;
    if (pos == kWindowSize) {
      out.Write(window, kWindowSize);
      pos = 0;
    }
  };

  while (left > 0) {
    if (in.GetBits(1) != 0) {
      emit(static_cast<uint8_t>(literal_tree ? literals.Decode(in) : in.GetBits(8)));
    } else {
      unsigned low = in.GetBits(low_distance_bits);
      unsigned distance = ((distances.Decode(in) << low_distance_bits) | low) + 1;
      unsigned length = lengths.Decode(in);
      if (length == kLongestLength) length += in.GetBits(8);
      length += min_match;
      if (in.Overrun()) break;
      unsigned from = (pos - distance) & (kWindowSize - 1);
      for (; length > 0 && left > 0; --length) {
        emit(window[from]);
        from = (from + 1) & (kWindowSize - 1);
      }
    }
    if (in.Overrun()) break;
  }
  out.Write(window, pos);
}

}  // namespace archive
