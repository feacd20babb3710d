#pragma once
// The step as the user feels it: from the key press to the new picture
// painted in the real window (offscreen Qt), each case in a fresh process of
// this binary, so that no case starts from a warmed heap.

// When argv asks for one of the child modes, runs it and returns its exit
// status; otherwise returns -1.
int RunViewerStepChild(int argc, char** argv);

// Writes the inputs and registers the step and start-up benchmarks (each
// iteration a fresh process) and their references.
void RegisterViewerStepBenchmarks();

// The step table: each case against its reference, and the page faults.
void PrintViewerStepSummary(const class MedianTimeReporter& reporter);
