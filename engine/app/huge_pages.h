#pragma once

#include <optional>
#include <string>

namespace survival::app {

/// The GLIBC_TUNABLES value that also asks malloc for transparent huge pages, given the current
/// one (null when unset); nothing when the current value already decides about them.
std::optional<std::string> TunablesWithHugePages(const char* current);

/// Starts the program again with malloc's heap on transparent huge pages, unless the
/// environment already decides about them (GLIBC_TUNABLES=glibc.malloc.hugetlb=0 turns them
/// off). Returns only when the program goes on as it is.
void UseHugePagesForHeap(char** argv);

}  // namespace survival::app
