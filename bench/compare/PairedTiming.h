#ifndef PAIREDTIMING_H
#define PAIREDTIMING_H

// Paired timing of our side and the peer's on a shared machine, where the
// load changes from one second to the next: short bursts of the same work on
// each side are timed in alternation (ours then the peer's, then the peer's
// then ours), each on the thread's own CPU clock, so that time spent
// descheduled does not count. The ratio of each pair is kept and the median
// over the rounds reported, with the median time of each side.

#include <algorithm>
#include <ctime>
#include <vector>

namespace paired_timing {

inline double ThreadNow()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e9 * (double)t.tv_sec + (double)t.tv_nsec;
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Paired {
    double ratio, ours, peer;
};

// burst(peer) runs one burst on one side and returns its time per operation.
template <class Burst>
Paired TimePaired(int rounds, Burst burst)
{
    burst(false); // warm both sides' code and data
    burst(true);
    std::vector<double> ratios, ours, peers;
    for (int r = 0; r < rounds; ++r) {
        double a, b;
        if (r % 2 == 0) {
            a = burst(false);
            b = burst(true);
        } else {
            b = burst(true);
            a = burst(false);
        }
        ratios.push_back(a / b);
        ours.push_back(a);
        peers.push_back(b);
    }
    return {Median(ratios), Median(ours), Median(peers)};
}

} // namespace paired_timing

#endif
