/*
 * Serves an asset's name from a kept copy, refilled through ReadAssetName on each call that finds
 * the copy empty or blank.
 */
#include "game/common/data_asset_non_alloc.h"

#include <algorithm>
#include <cctype>

namespace survival {

bool IsNullOrWhiteSpace(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

const std::string& DataAssetNonAlloc::name() const {
    if (IsNullOrWhiteSpace(cachedName_)) cachedName_ = ReadAssetName();
    return cachedName_;
}

}  // namespace survival
