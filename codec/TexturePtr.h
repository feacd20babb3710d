#pragma once
#include <memory>

#include "codec/unTexture.h"

// Releases a texture the way its owner must: ResetTexture, then delete.
struct TextureRelease {
    void operator()(unTexture* texture) const {
        ResetTexture(*texture);
        delete texture;
    }
};

// The owning handle of a texture that unTextureLoader::Load created (or any
// texture made with new). Null when there is none.
using TexturePtr = std::unique_ptr<unTexture, TextureRelease>;
