/*
 * Looks up joints and clips by exact name with a plain scan from the front, so the first entry
 * wins when a name occurs twice.
 */
#include "engine/presentation/model_data.h"

namespace survival {

int Skeleton::Find(std::string_view name) const {
    for (std::size_t i = 0; i < joints.size(); ++i)
        if (joints[i].name == name) return static_cast<int>(i);
    return -1;
}

const AnimationClip* ModelData::FindClip(std::string_view name) const {
    for (const AnimationClip& clip : clips)
        if (clip.name == name) return &clip;
    return nullptr;
}

}  // namespace survival
