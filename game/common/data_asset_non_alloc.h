#pragma once
// The base of the definition assets (item definitions, recipes): the asset's name, read once
// and kept, since registries and logs ask for it all the time.

#include <string>

namespace survival {

class DataAssetNonAlloc {
  public:
    virtual ~DataAssetNonAlloc() = default;

    /// The asset's name. Read from the asset the first time (or while the kept name is empty
    /// or blank), then served from the cache; a later rename of the asset is not seen.
    const std::string& name() const;

    /// The name the asset was loaded under (its file's or its "name").
    std::string assetName;

  protected:
    /// Reads the name from the asset; the cache calls it only when it has no usable name.
    virtual std::string ReadAssetName() const { return assetName; }

  private:
    mutable std::string cachedName_;
};

/// True when `text` is empty or only white space.
bool IsNullOrWhiteSpace(const std::string& text);

}  // namespace survival
