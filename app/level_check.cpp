/*
 * Turns the ride report of a checked level into a verdict and a line of JSON. While the ride runs,
 * LevelRideOver is asked after each frame whether to stop; JudgeLevelRide then reads the final
 * report once. An AI race ridden against several opponents yields one verdict per ride, which
 * CombineOpponentRides folds into one before LevelCheckJson prints it. Nothing is kept between
 * calls: each result depends on the arguments alone.
 */
#include "app/level_check.h"

#include <cmath>

#include "content/level_layout.h"
#include "engine/core/json.h"
#include "races/game_modes.h"

namespace app {
namespace {

std::string ModeName(int level) {
    switch (races::ModeOfLevel(level)) {
        case races::gameModes::parkour:
            return "parkour";
        case races::gameModes::checkpoint:
            return "checkpoint";
        case races::gameModes::AIRace:
            return "ai";
        case races::gameModes::freeRoam:
            break;
    }
    return "free ride";
}

std::string Seconds(float s) {
    return std::to_string(static_cast<int>(std::lround(s))) + " s";
}

}  // namespace

bool LevelRideOver(const RideReport& report, float seconds_after_route) {
    if (report.race && report.race->state == "lost")
        return true;
    // A win is over once its result has given the stars (every result gives at least one).
    if (report.race && report.race->state == "won" && report.race->stars > 0)
        return true;
    // The caller passes 0 until the autopilot completes its route, so an unfinished route never
    // ends the ride here; the run loop's time limit does.
    return seconds_after_route >= kLevelCheckAfterRoute;
}

LevelCheck JudgeLevelRide(int level, const RideReport& report) {
    LevelCheck out;
    out.level = level;
    out.mode = ModeName(level);
    // A report on another level's race counts as no start, so time and stars stay 0 and the mode
    // comes from the level number.
    if (!report.race || report.race->level != level) {
        out.reason = "the level's race did not start";
        return out;
    }
    const RideReport::Race& race = *report.race;
    out.mode = race.mode;
    out.time = race.time;
    out.stars = race.stars;
    if (race.state == "won") {
        out.finished = race.stars > 0;
        if (!out.finished)
            out.reason = "won, but no result followed";
    } else if (race.state == "lost") {
        out.reason = race.mode == "ai" ? "lost: the opponent finished first"
                                       : "lost: the time ran out at " + Seconds(race.time);
    } else if (report.autopilot_route.empty()) {
        out.reason = "no route for the autopilot";
    } else if (report.autopilot_completed) {
        out.reason = "the autopilot reached the end of " + report.autopilot_route +
                     " but the race did not finish";
    } else {
        // Reached when the loop stopped with the race undecided and the route incomplete, as at
        // the time limit.
        out.reason = "still riding after " + Seconds(report.seconds) + ", at node " +
                     std::to_string(report.autopilot_node) + " of " +
                     std::to_string(report.autopilot_nodes) + " of " + report.autopilot_route;
    }
    return out;
}

LevelCheck CombineOpponentRides(const std::vector<LevelCheck>& rides) {
    // Without this, verdict would still be null when dereferenced below.
    if (rides.empty())
        return {};
    const LevelCheck* verdict = nullptr;
    std::string unbeaten;
    int unbeaten_count = 0;
    for (size_t i = 0; i < rides.size(); ++i) {
        const LevelCheck& ride = rides[i];
        if (!ride.finished) {
            unbeaten += (unbeaten.empty() ? "" : ", ") + std::to_string(i);
            ++unbeaten_count;
            // The first failure displaces any win, and later ones only add their index. Rides won,
            // lost, won, lost give ride 1's verdict and "against opponents 1, 3 of 4: ".
            if (!verdict || verdict->finished)
                verdict = &ride;
        } else if (!verdict || (verdict->finished && ride.time > verdict->time)) {
            verdict = &ride;
        }
    }
    LevelCheck out = *verdict;
    if (!out.finished)
        out.reason = (unbeaten_count > 1 ? "against opponents " : "against opponent ") + unbeaten +
                     " of " + std::to_string(rides.size()) + ": " + out.reason;
    return out;
}

std::string LevelCheckJson(const LevelCheck& check) {
    engine::Json j;
    j["level"] = check.level;
    j["mode"] = check.mode;
    j["finished"] = check.finished;
    // Milliseconds are all a race clock shows.
    j["time"] = std::round(static_cast<double>(check.time) * 1000) / 1000;
    j["stars"] = check.stars;
    if (!check.finished) {
        j["reason"] = check.reason;
        return j.dump();
    }
    // The thresholds come from the unrounded time, not the rounded one written above.
    const content::LevelTimes times = content::TimesFromReference(check.level, check.time);
    j["timeFor3Stars"] = times.time3Stars;
    j["timeFor2Stars"] = times.time2Stars;
    j["timeLimit"] = times.time_limit;
    return j.dump();
}

}  // namespace app
