// A zlib stream (RFC 1950 around one deflate block of RFC 1951, fixed Huffman codes) that
// codes nothing but repeats of the bytes three back and literals. That is all a filtered
// picture of flat colours needs: a run of a pixel's colour, or of "the same as the row
// above", is a repeat at distance 3. It codes a HUD picture in a fraction of zlib's
// fastest level's time, at about its size for such pictures.
#pragma once

#include <cstddef>
#include <string>

namespace sim {

// The stream of size bytes at data, appended to out.
void AppendRunDeflate(const unsigned char* data, size_t size, std::string& out);

}  // namespace sim
