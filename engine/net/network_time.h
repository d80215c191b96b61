#pragma once
// The client's estimate of the server's clock: pings every two seconds, and the answers give
// a smoothed offset and round-trip time.

namespace survival {

class NetworkTimeEstimate {
  public:
    /// Seconds between two pings.
    double pingInterval = 2;
    /// Samples the running averages span (exponential smoothing).
    int smoothingSamples = 10;

    /// Feeds one answer: the local time the ping left, the server time in the answer, and the
    /// local time the answer arrived.
    void AddSample(double sentLocal, double serverTime, double receivedLocal);
    /// The server's time now, given the local time now.
    double ServerTime(double localNow) const { return localNow + offset_; }
    double offset() const { return offset_; }
    /// Smoothed round-trip time in seconds.
    double rtt() const { return rtt_; }
    int samples() const { return samples_; }
    void Reset() { *this = NetworkTimeEstimate{}; }

  private:
    double offset_ = 0;
    double rtt_ = 0;
    int samples_ = 0;
};

}  // namespace survival
