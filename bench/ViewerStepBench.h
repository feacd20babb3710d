#pragma once
// The step as the user feels it: from the key press to the new picture
// painted in the real window (offscreen Qt), each case in a fresh process of
// this binary, so that no case starts from a warmed heap. Before a case is
// timed, an untimed process of the same steps checks every picture shown
// against the plain decode.
#include <cstdint>
#include <string>
#include <vector>

class TRuvOruraz;

// The top level of a file these benchmarks write (type, a palette count of
// 0, no tag blocks, one level record), decoded by the plain decoders
// (bench/ReferenceDecoders.h) and blended over white by the viewer's rule
// (ImageComposition.h): what the window must show of it at zoom 1.
struct PlainPicture {
    int Width = 0;  // 0: the file is not of that kind
    int Height = 0;
    std::vector<uint8_t> Bgr;  // rows top down, 3 bytes a pixel
};
PlainPicture PlainPictureOf(const std::string& path);

// "" when the window shows `expected`: at zoom 1, the picture composed band
// by band as a paint composes it, and the whole picture Copy takes; else
// what differs.
std::string ShownPictureDifference(const TRuvOruraz& window, const PlainPicture& expected);

// When argv asks for one of the child modes, runs it and returns its exit
// status; otherwise returns -1.
int RunViewerStepChild(int argc, char** argv);

// Writes the inputs and registers the step and start-up benchmarks (each
// iteration a fresh process) and their references.
void RegisterViewerStepBenchmarks();

// The step table: each case against its reference, and the page faults.
void PrintViewerStepSummary(const class MedianTimeReporter& reporter);
