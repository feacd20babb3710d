#pragma once
#include "codec/LevelReader.h"
#include "platform/BufferPool.h"

// The codec's byte arrays taken from and given back to a buffer pool, so a
// level's stored bytes reuse the arrays of earlier loads.
class PooledByteArrays final : public ByteArrays {
public:
    explicit PooledByteArrays(BufferPool& pool) : pool_(pool) {}
    ByteArray Acquire(size_t bytes) override {
        PooledBuffer buffer = pool_.Acquire(bytes);
        return {std::move(buffer.Data), buffer.Capacity};
    }
    void Recycle(ByteArray array) override { pool_.Recycle({std::move(array.Data), array.Capacity}); }

private:
    BufferPool& pool_;
};
