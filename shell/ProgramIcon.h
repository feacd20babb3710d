#pragma once
#include <QByteArray>
#include <QImage>

#include <vector>

// The program's icon, painted rather than shipped as files so that one
// drawing serves every size: a slate tile holding a mip-map chain, each
// level half the size of the one before.

// The sizes the icon theme receives, in pixels.
const std::vector<int>& ProgramIconSizes();

// Needs no application object.
QImage PaintProgramIcon(int size);

// The icon at one size, PNG encoded.
QByteArray ProgramIconPng(int size);
