#pragma once
#include <QIODevice>

#include "platform/AtomicFileWriter.h"

// A write-only QIODevice over an AtomicFileWriter, so that Qt's image
// writers stream straight into the temporary file.
class AtomicFileDevice : public QIODevice {
public:
    explicit AtomicFileDevice(AtomicFileWriter& writer) : writer_(writer) {}

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    AtomicFileWriter& writer_;
};
