// A Link peer for the Link benchmark: a plain application on the Link library
// with Link's own default clock, as other Link applications have it. It
// joins the session, keeps its tempo and a bar of four, and reports its beat
// grid so that another process can place its own onsets on it.
//
//   link_peer [--tempo 120] [--quantum 4]
//
// Standard output, one line each:
//   ready                      Link is on
//   grid <ms> <beat> <bpm> <peers> <playing>
//                              every 10 ms: the peer's beat at a time of the
//                              monotonic clock (CLOCK_MONOTONIC, ms), its tempo
//   tempo-set <ms> <bpm>       a tempo was committed at that time
// Standard input, one command a line: "tempo <bpm>", "quit".

#include <ableton/Link.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <time.h>

namespace {

double monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    double tempo = 120.0;
    double quantum = 4.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--tempo") == 0) tempo = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--quantum") == 0) quantum = std::atof(argv[i + 1]);
    }
    ableton::Link link(tempo);
    link.enableStartStopSync(true);
    link.enable(true);
    std::mutex out;
    {
        std::lock_guard lock(out);
        std::printf("ready\n");
        std::fflush(stdout);
    }

    std::atomic<bool> quit{false};
    std::thread reporter([&] {
        while (!quit) {
            // Link's clock (the raw monotonic clock) told on the monotonic
            // clock: the mean of two readings around Link's.
            const double before = monotonicMs();
            const auto hostTime = link.clock().micros();
            const double after = monotonicMs();
            const auto state = link.captureAppSessionState();
            {
                std::lock_guard lock(out);
                std::printf("grid %.6f %.9f %.9f %zu %d\n", (before + after) / 2,
                            state.beatAtTime(hostTime, quantum), state.tempo(), link.numPeers(),
                            state.isPlaying() ? 1 : 0);
                std::fflush(stdout);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("tempo ", 0) == 0) {
            const double bpm = std::atof(line.c_str() + 6);
            auto state = link.captureAppSessionState();
            const auto now = link.clock().micros();
            const double at = monotonicMs();
            state.setTempo(bpm, now);
            link.commitAppSessionState(state);
            std::lock_guard lock(out);
            std::printf("tempo-set %.6f %.6f\n", at, bpm);
            std::fflush(stdout);
        } else if (line == "quit") {
            break;
        }
    }
    quit = true;
    reporter.join();
    link.enable(false);
    return 0;
}
