/*
 * Turns JSON text into values and converts the parser's exceptions into an error line and an empty
 * result. ParseJsonLines cuts its text into lines and hands each to ParseJson, while the
 * json_detail helpers serve the templates and macros of the header.
 */
#include "engine/core/json.h"

#include <charconv>
#include <stdexcept>

#include "engine/core/log.h"

namespace engine {
namespace json_detail {

// to_chars writes the fewest digits that identify the float, and reading them as a double gives
// the nearest double to that short text. The cast back confirms that no value was changed on the
// way.
double ShortestDouble(float value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    double shortest = 0;
    if (ec == std::errc() && std::from_chars(text, end, shortest).ec == std::errc() &&
        static_cast<float>(shortest) == value)
        return shortest;
    return value;  // NaN, infinities: JSON has no text for them anyway
}

void ThrowNotObject(const char* type) {
    throw std::invalid_argument(std::string(type) + " must be a JSON object");
}

void ReportError(std::string_view what, std::string_view message) {
    Log::Error(std::string(what) + ": " + std::string(message));
}

}  // namespace json_detail

std::optional<Json> ParseJson(std::string_view text, std::string_view what) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        json_detail::ReportError(what, e.what());
        return std::nullopt;
    }
}

std::optional<std::vector<JsonLine>> ParseJsonLines(std::string_view text, std::string_view what) {
    std::vector<JsonLine> lines;
    int number = 0;
    while (!text.empty()) {
        // Blank lines are counted too, so the number matches what a text editor shows.
        ++number;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Lines ending in "\r\n" leave the '\r' behind after the split.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        std::optional<Json> value =
            ParseJson(line, std::string(what) + ": line " + std::to_string(number));
        // One bad line discards the values already gathered.
        if (!value)
            return std::nullopt;
        lines.push_back({number, std::move(*value)});
    }
    return lines;
}

}  // namespace engine
