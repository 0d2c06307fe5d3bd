#pragma once
// The money rewards of every level, one record per global level number. For level authoring the
// table can also be loaded from, or a blank template written to, a file of JSON lines in the
// application's data folder.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace hud {

/// One level's rewards; also the shape of one line of the authoring file.
struct RewardClass {
    std::string levelName;
    int32_t completionReward = 0;
    int32_t secondaryReward = 0;
    int32_t tertiaryReward = 0;
    float timeFor3Stars = 0;
    float timeFor2Stars = 0;
};

class GetRewards : public engine::Cloneable<GetRewards> {
public:
    /// File name of the authoring table within the application's data folder.
    std::string rewardDataFileName = "data.json";
    /// Record i belongs to level i; scene data.
    std::vector<RewardClass> allRewards;
    /// Number of records in a written template.
    int32_t totalLevels = 25;

    /// The record of `level`, or null when the table has none for it.
    const RewardClass* Record(int level) const;

    /// The file's path; empty when there is no data folder or the name leaves it.
    std::string DataPath() const;
    /// Whether the file exists.
    bool DoesDataExists() const;
    /// Replaces the table with the file's records, one a line (a last line without a line feed
    /// counts); a bad line stops the load and keeps the records before it. Without a file the
    /// table is emptied and a template is written.
    void GetData();
    /// Writes a template of `totalLevels` blank records when there is no file and empties the
    /// table; where the file cannot be written (a read-only data folder) it says so, writes
    /// nothing and returns false.
    bool CreateData();

    std::string_view type_name() const override { return "GetRewards"; }
};

}  // namespace hud
