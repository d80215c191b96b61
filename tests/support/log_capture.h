#pragma once
// Captures the log lines written while it lives, for tests that check a log text.

#include <memory>
#include <string>
#include <vector>

namespace spdlog::sinks {
template <class Mutex>
class ringbuffer_sink;
}

namespace survival::test {

class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    /// Every captured message (without time and level).
    std::vector<std::string> lines() const;
    /// True when some captured message contains `text`.
    bool Contains(const std::string& text) const;
    /// How many captured messages contain `text`.
    int Count(const std::string& text) const;

  private:
    std::shared_ptr<void> sink_;
};

}  // namespace survival::test
