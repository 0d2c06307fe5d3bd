/*
 * Stores scene builders by index; registering an index again replaces its entry, and an unknown
 * index has an empty name.
 */
#include "engine/scene/scene_manager.h"

namespace engine {

void SceneManager::Register(int index, std::string name, SceneBuilder builder) {
    scenes_[index] = {std::move(name), std::move(builder)};
}

const std::string& SceneManager::Name(int index) const {
    static const std::string none;
    auto it = scenes_.find(index);
    return it != scenes_.end() ? it->second.name : none;
}

}  // namespace engine
