/*
 * Copies an entry's bytes unchanged, one chunk at a time, until the input returns an empty chunk.
 */
#include "archive/decode/decoders.h"

namespace archive {

void CopyStored(InputPath& in, OutputPath& out, uint8_t* output_block) {
  while (size_t size = in.ReadChunk(output_block))
    out.Write(output_block, size);
}

}  // namespace archive
