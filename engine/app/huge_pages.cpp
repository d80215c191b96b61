#include "engine/app/huge_pages.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace survival::app {

namespace {

constexpr std::string_view kHugePages = "glibc.malloc.hugetlb";

}  // namespace

std::optional<std::string> TunablesWithHugePages(const char* current) {
    const std::string_view tunables = current ? current : "";
    for (std::size_t begin = 0; begin <= tunables.size();) {
        const std::size_t end = std::min(tunables.find(':', begin), tunables.size());
        const std::string_view entry = tunables.substr(begin, end - begin);
        if (entry.substr(0, entry.find('=')) == kHugePages) return std::nullopt;
        begin = end + 1;
    }
    std::string wanted(tunables);
    if (!wanted.empty()) wanted += ':';
    return wanted.append(kHugePages).append("=1");
}

void UseHugePagesForHeap(char** argv) {
    // The server's tick touches hundreds of objects spread over the heap; on 4 KiB pages most of
    // those touches miss the TLB. malloc reads the setting only when the program starts.
    if (getauxval(AT_SECURE)) return;  // the loader drops the setting: it would start forever
    const auto tunables = TunablesWithHugePages(std::getenv("GLIBC_TUNABLES"));
    if (!tunables || setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Without a way to start again the program runs on small pages, as it would anyway.
}

}  // namespace survival::app
