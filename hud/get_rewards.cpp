/*
 * Loads the reward table from a file of JSON lines, or writes a blank template when there is none.
 * GetData and CreateData both go through DataPath and DoesDataExists, and Record gives
 * bounds-checked access to the result.
 */
#include "hud/get_rewards.h"

#include <algorithm>

#include "engine/app_services.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/world.h"

namespace hud {

WHEELIE_JSON_FIELDS(RewardClass, levelName, completionReward, secondaryReward, tertiaryReward,
                    timeFor3Stars, timeFor2Stars)

const RewardClass* GetRewards::Record(int level) const {
    if (level < 0 || level >= static_cast<int>(allRewards.size()))
        return nullptr;
    return &allRewards[static_cast<size_t>(level)];
}

std::string GetRewards::DataPath() const {
    const engine::AppServices* app = world().Get<engine::AppServices>();
    if (!app || app->raw_data_path().empty())
        return {};
    // A file name that cannot be joined inside the folder gives an empty path, which
    // DoesDataExists treats as no file.
    return engine::files::JoinInside(app->raw_data_path(), rewardDataFileName).value_or("");
}

bool GetRewards::DoesDataExists() const {
    const std::string path = DataPath();
    return !path.empty() && engine::files::Exists(path);
}

void GetRewards::GetData() {
    allRewards.clear();
    if (!DoesDataExists()) {
        engine::Log::Error("Cannot load game data, creating template!");
        CreateData();
        return;
    }
    const std::string path = DataPath();
    std::optional<std::string> text = engine::files::Read(path);
    // The table was already cleared, so an unreadable file leaves it empty.
    if (!text)
        return;
    int line = 0;
    // Each pass takes the text up to the next line feed or the end. For "a\nb" the ranges are 0 to
    // 1 and 2 to 3, then begin becomes 4 and the loop ends; a final line feed adds no empty
    // record.
    for (size_t begin = 0; begin < text->size();) {
        size_t end = text->find('\n', begin);
        if (end == std::string::npos)
            end = text->size();
        ++line;
        std::optional<RewardClass> record =
            engine::ParseRecord<RewardClass>(std::string_view(*text).substr(begin, end - begin),
                                             path + ": line " + std::to_string(line));
        if (!record)
            return;
        allRewards.push_back(std::move(*record));
        begin = end + 1;
    }
}

bool GetRewards::CreateData() {
    // An existing file is never overwritten, and the loaded table stays as it is.
    if (DoesDataExists())
        return true;
    const std::string path = DataPath();
    if (path.empty()) {
        engine::Log::Error("Data template not created: there is no data folder for " +
                           rewardDataFileName);
        return false;
    }
    // A negative count would turn into a huge size_t, so it is raised to 0 first.
    std::vector<RewardClass> records(static_cast<size_t>(std::max(0, totalLevels)));
    for (size_t i = 0; i < records.size(); ++i)
        records[i].levelName = "Level" + std::to_string(i + 1);
    const std::string text = engine::ToJsonLines(records);
    engine::Log::Info(text);
    // An installed game's data folder is read-only: authoring writes into a source tree's.
    if (!engine::files::Write(path, text)) {
        engine::Log::Error("Data template not created: " + path +
                           " cannot be written (is the data folder read-only?)");
        return false;
    }
    allRewards.clear();
    engine::Log::Info("Created Data Template!");
    return true;
}

}  // namespace hud
