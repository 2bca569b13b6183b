// The decoders, one per compression method, each reading through the input path and writing
// through the output path. Corrupt data makes a decoder return early, silently; only the paths
// raise.
#pragma once

#include <cstdint>

#include "archive/decode/input_path.h"
#include "archive/decode/output_path.h"

namespace archive {

// Method 0: copies the data chunk by chunk.
void CopyStored(InputPath& in, OutputPath& out, uint8_t* output_block);

// Method 8: deflate, with a 32768-byte sliding window in `window`.
void Inflate(InputPath& in, OutputPath& out, uint8_t* window);

// Method 1: LZW with 9- to 13-bit codes; the code tables and the output stack live in `words`
// (the window block).
void Unshrink(InputPath& in, OutputPath& out, uint16_t* words);

// Methods 2 to 5: follower sets and the 144 escape; `factor` is 1 to 4. Stops at
// `uncompressed_size` bytes.
void Unreduce(InputPath& in, OutputPath& out, uint8_t* window, int factor,
              int64_t uncompressed_size);

// Method 6: Shannon-Fano trees over an 8192- or 4096-byte dictionary, as the entry's flags say.
// Stops at the entry's uncompressed size.
void Explode(InputPath& in, OutputPath& out, uint8_t* window, const EntryInfo& entry);

}  // namespace archive
