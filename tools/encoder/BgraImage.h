#pragma once
#include "encoder/BgraPicture.h"

namespace sample_encoder {

// The encoder's picture: width x height pixels of 4 bytes (blue, green, red,
// alpha), rows top down, no gaps between rows.
using BgraImage = BgraPicture;

}  // namespace sample_encoder
