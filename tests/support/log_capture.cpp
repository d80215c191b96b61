/*
 * Hooks a ring-buffer sink into spdlog's default logger for the object's lifetime and searches the
 * messages it holds. Only the newest 10000 are kept, so older ones drop out of the counts.
 */
#include "tests/support/log_capture.h"

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

namespace survival::test {

namespace {
using Sink = spdlog::sinks::ringbuffer_sink_mt;
}

LogCapture::LogCapture() {
    auto sink = std::make_shared<Sink>(10000);
    sink->set_pattern("%v");
    spdlog::default_logger()->sinks().push_back(sink);
    sink_ = sink;
}

LogCapture::~LogCapture() {
    auto& sinks = spdlog::default_logger()->sinks();
    // The header holds the sink as a void pointer; removal goes by address, leaving other sinks
    // attached.
    const auto* mine = static_cast<Sink*>(sink_.get());
    std::erase_if(sinks, [&](const auto& s) { return s.get() == mine; });
}

std::vector<std::string> LogCapture::lines() const {
    return static_cast<Sink*>(sink_.get())->last_formatted();
}

bool LogCapture::Contains(const std::string& text) const {
    return Count(text) > 0;
}

int LogCapture::Count(const std::string& text) const {
    int count = 0;
    for (const auto& line : lines())
        if (line.find(text) != std::string::npos) ++count;
    return count;
}

}  // namespace survival::test
