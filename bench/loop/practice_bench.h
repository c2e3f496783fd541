#pragma once
// Practice playback (speed and pause after each play) heard through the
// sound server; see practice_bench.cpp. Returns 0 when every goal is met.
int runPracticeBench(bool withMpv);
