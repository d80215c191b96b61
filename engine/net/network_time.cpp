/*
 * Turns each ping answer into a clock offset and a round-trip time; the first is taken whole and
 * later ones are blended in.
 */
#include "engine/net/network_time.h"

#include <algorithm>

namespace survival {

void NetworkTimeEstimate::AddSample(double sentLocal, double serverTime, double receivedLocal) {
    const double rtt = std::max(0.0, receivedLocal - sentLocal);
    // The answer was written half a round trip ago.
    const double offset = serverTime + rtt / 2 - receivedLocal;
    if (samples_ == 0) {
        offset_ = offset;
        rtt_ = rtt;
    } else {
        // With smoothingSamples 10, alpha is 2/11, about 0.18; the max keeps alpha at 1 or below.
        const double alpha = 2.0 / (std::max(1, smoothingSamples) + 1);
        offset_ += alpha * (offset - offset_);
        rtt_ += alpha * (rtt - rtt_);
    }
    ++samples_;
}

}  // namespace survival
