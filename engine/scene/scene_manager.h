#pragma once
// Scenes by build index: each is a builder that creates the scene's objects in code.

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class World;

/// Progress of a scene loaded over the following frames.
struct SceneLoad {
    int index = -1;
    float progress = 0;  // 0 … 1
    bool is_done = false;
};

using SceneBuilder = std::function<void(World&)>;

class SceneManager {
public:
    void Register(int index, std::string name, SceneBuilder builder);
    bool Has(int index) const { return scenes_.count(index) != 0; }
    const std::string& Name(int index) const;
    /// Build index of the scene loaded last, −1 before any.
    int active() const { return active_; }

private:
    friend class World;
    struct Entry {
        std::string name;
        SceneBuilder builder;
    };
    std::map<int, Entry> scenes_;
    int active_ = -1;
    int pending_ = -1;
    int frames_left_ = 0;
    std::shared_ptr<SceneLoad> pending_load_;
};

}  // namespace engine
