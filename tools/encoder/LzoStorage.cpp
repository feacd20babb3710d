#include "tools/encoder/LzoStorage.h"

#include <lzo/lzo1x.h>

#include <stdexcept>

namespace sample_encoder {

std::vector<uint8_t> LzoCompressBest(const std::vector<uint8_t>& bytes) {
    if (lzo_init() != LZO_E_OK) throw std::runtime_error("lzo: cannot initialise");
    // LZO's worst case: the input plus a sixteenth, 64 and 3 bytes.
    std::vector<uint8_t> out(bytes.size() + bytes.size() / 16 + 64 + 3);
    std::vector<uint8_t> work(LZO1X_999_MEM_COMPRESS);
    lzo_uint length = out.size();
    if (lzo1x_999_compress(bytes.data(), bytes.size(), out.data(), &length, work.data()) != LZO_E_OK)
        throw std::runtime_error("lzo: compression failed");
    out.resize(length);
    return out;
}

}  // namespace sample_encoder
