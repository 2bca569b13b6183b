// Unshrink: the LZW variant of method 1. Codes start at 9 bits and grow to at most 13 (8192
// codes); 0-255 stand for themselves, 256 is a control code and new strings take the lowest
// free code from 257 up. Control code 256 is followed by 1 (codes grow one bit) or 2 (partial
// clear: every string that is not the prefix of another one is forgotten and its code freed).
// The data ends when the bit input is exhausted.
#include "archive/decode/decoders.h"

namespace archive {
namespace {

constexpr unsigned kMaxCodes = 8192;
constexpr unsigned kMaxCodeBits = 13;
constexpr unsigned kInitialCodeBits = 9;
constexpr unsigned kControlCode = 256;
constexpr unsigned kFirstFreeCode = 257;
constexpr uint16_t kFreeCode = 0xFFFF;  // prefix mark of a code that holds no string

// The code tables and the output stack, laid out in the window block: 8192 prefixes of 16 bits,
// then 8192 final bytes, then 8192 bytes of stack for spelling out one string backwards.
class CodeTable {
 public:
  explicit CodeTable(uint16_t* words)
      : prefix_(words),
        suffix_(reinterpret_cast<uint8_t*>(words) + 2 * kMaxCodes),
        stack_(suffix_ + kMaxCodes) {
    for (unsigned code = kFirstFreeCode; code < kMaxCodes; ++code)
      prefix_[code] = kFreeCode;
  }

  bool InUse(unsigned code) const { return code < kFirstFreeCode || prefix_[code] != kFreeCode; }

  // Spells out the string of `code` followed by `tail` bytes already on the stack; returns the
  // index of its first byte on the stack, or kMaxCodes when the chain is broken or loops.
  unsigned Spell(unsigned code, unsigned top) {
    while (code >= kFirstFreeCode) {
      if (top == 0 || code >= kMaxCodes || prefix_[code] == kFreeCode) return kMaxCodes;
      stack_[--top] = suffix_[code];
      code = prefix_[code];
    }
    if (top == 0) return kMaxCodes;
    stack_[--top] = static_cast<uint8_t>(code);
    return top;
  }

  uint8_t* Stack() { return stack_; }

  void Add(unsigned code, unsigned prefix, uint8_t suffix) {
    prefix_[code] = static_cast<uint16_t>(prefix);
    suffix_[code] = suffix;
  }

  // The lowest free code at or above `from`, kMaxCodes when there is none.
  unsigned NextFree(unsigned from) const {
    while (from < kMaxCodes && prefix_[from] != kFreeCode)
      ++from;
    return from;
  }

  // Frees every code whose string is not the prefix of another code's string. The stack serves
  // as the table of marks.
  void PartialClear() {
    uint8_t* is_prefix = stack_;
    for (unsigned code = 0; code < kMaxCodes; ++code)
      is_prefix[code] = 0;
    for (unsigned code = kFirstFreeCode; code < kMaxCodes; ++code) {
      if (prefix_[code] != kFreeCode && prefix_[code] >= kFirstFreeCode &&
          prefix_[code] < kMaxCodes) {
        is_prefix[prefix_[code]] = 1;
      }
    }
    for (unsigned code = kFirstFreeCode; code < kMaxCodes; ++code) {
      if (!is_prefix[code]) prefix_[code] = kFreeCode;
    }
  }

 private:
  uint16_t* prefix_;
  uint8_t* suffix_;
  uint8_t* stack_;
};

}  // namespace

void Unshrink(InputPath& in, OutputPath& out, uint16_t* words) {
  CodeTable table(words);
  unsigned code_bits = kInitialCodeBits;
  unsigned next_free = kFirstFreeCode;

  unsigned previous = in.GetBits(code_bits);
  if (in.Overrun() || previous > 0xFF) return;
  uint8_t previous_first = static_cast<uint8_t>(previous);
  out.PutByte(previous_first);

  for (;;) {
    unsigned code = in.GetBits(code_bits);
    if (in.Overrun()) break;
    if (code == kControlCode) {
      unsigned command = in.GetBits(code_bits);
      if (in.Overrun()) break;
      if (command == 1 && code_bits < kMaxCodeBits) {
        ++code_bits;
      } else if (command == 2) {
        table.PartialClear();
        next_free = table.NextFree(kFirstFreeCode);
      } else {
        break;  // not a command this format has
      }
      continue;
    }

    unsigned start;
    if (table.InUse(code)) {
      start = table.Spell(code, kMaxCodes);
    } else {
      // A code that is only being defined now (the encoder used it right away): its string is
      // the previous string followed by that string's first byte.
      table.Stack()[kMaxCodes - 1] = previous_first;
      start = table.Spell(previous, kMaxCodes - 1);
    }
    if (start == kMaxCodes) break;  // corrupt: a broken or looping chain
    uint8_t first = table.Stack()[start];
    for (unsigned i = start; i < kMaxCodes; ++i)
      out.PutByte(table.Stack()[i]);

    if (next_free < kMaxCodes) {
      table.Add(next_free, previous, first);
      next_free = table.NextFree(next_free + 1);
    }
    previous = code;
    previous_first = first;
  }
  out.Flush();
}

}  // namespace archive
