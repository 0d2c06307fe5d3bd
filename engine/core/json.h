#pragma once
// Records to JSON text and back by field name, keeping the fields in declaration order, and
// files of one JSON object per line. Bad input is logged and reported, never thrown.
//
//   struct Reward { int completionReward = 0; int secondaryReward = 0; };
//   WHEELIE_JSON_FIELDS(Reward, completionReward, secondaryReward)  // next to the type
//
// Fields missing from the text keep their default; fields the record does not name are ignored.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/files.h"

namespace engine {

/// A JSON value whose objects keep their keys in insertion order.
using Json = nlohmann::ordered_json;

namespace json_detail {
/// The double that prints as the float's shortest text (0.1f → 0.1, not 0.10000000149…).
double ShortestDouble(float value);
template <class T>
decltype(auto) Out(const T& value) {
    if constexpr (std::is_same_v<T, float>)
        return ShortestDouble(value);
    else
        return (value);
}
void ThrowNotObject(const char* type);
void ReportError(std::string_view what, std::string_view message);
}  // namespace json_detail

#define WHEELIE_JSON_TO_FIELD(field) j[#field] = ::engine::json_detail::Out(t.field);
#define WHEELIE_JSON_FROM_FIELD(field)           \
    if (auto it = j.find(#field); it != j.end()) \
        it->get_to(t.field);

/// Defines to_json / from_json for a plain record at namespace scope next to the type; works
/// with both engine::Json and nlohmann::json, and for records nested in records or vectors.
#define WHEELIE_JSON_FIELDS(Type, ...)                                                        \
    template <class BasicJson,                                                                \
              std::enable_if_t<::nlohmann::detail::is_basic_json<BasicJson>::value, int> = 0> \
    void to_json(BasicJson& j, const Type& t) {                                               \
        j = BasicJson::object();                                                              \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(WHEELIE_JSON_TO_FIELD, __VA_ARGS__))         \
    }                                                                                         \
    template <class BasicJson,                                                                \
              std::enable_if_t<::nlohmann::detail::is_basic_json<BasicJson>::value, int> = 0> \
    void from_json(const BasicJson& j, Type& t) {                                             \
        if (!j.is_object())                                                                   \
            ::engine::json_detail::ThrowNotObject(#Type);                                     \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(WHEELIE_JSON_FROM_FIELD, __VA_ARGS__))       \
    }

/// JSON text of any value with a to_json; `indent` < 0 gives one line. Invalid UTF-8 in
/// strings comes out as U+FFFD instead of failing.
template <class T>
std::string ToJsonText(const T& value, int indent = -1) {
    Json j = value;
    return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

/// Parses JSON text; nullopt and an error line naming `what` when it is not valid JSON.
std::optional<Json> ParseJson(std::string_view text, std::string_view what = "JSON text");

/// Fills `out` from a JSON value; on a mismatch `out` is left alone, an error line is logged
/// and false is returned.
template <class T>
bool FromJson(const Json& j, T& out, std::string_view what = "JSON text") {
    try {
        T value = j.get<T>();
        out = std::move(value);
        return true;
    } catch (const std::exception& e) {
        json_detail::ReportError(what, e.what());
        return false;
    }
}

/// Parses `text` into `out`; false (and an error line) when the text or a field is bad.
template <class T>
bool FromJsonText(std::string_view text, T& out, std::string_view what = "JSON text") {
    std::optional<Json> j = ParseJson(text, what);
    return j && FromJson(*j, out, what);
}

/// The record parsed from `text`, or nullopt (and an error line).
template <class T>
std::optional<T> ParseRecord(std::string_view text, std::string_view what = "JSON text") {
    T out{};
    if (!FromJsonText(text, out, what))
        return std::nullopt;
    return out;
}

// --- One JSON value per line ---

/// Each value on its own line, each line ending in '\n'.
template <class T>
std::string ToJsonLines(const std::vector<T>& records) {
    std::string text;
    for (const T& r : records) text += ToJsonText(r) + "\n";
    return text;
}

/// One value of a JSON-lines text and the line it stood on (1-based).
struct JsonLine {
    int line = 0;
    Json value;
};

/// The values of the non-blank lines; nullopt and an error line naming `what` and the line
/// number at the first line that is not valid JSON.
std::optional<std::vector<JsonLine>> ParseJsonLines(std::string_view text,
                                                    std::string_view what = "JSON lines");

/// The records of the non-blank lines; nullopt and an error line at the first bad one.
template <class T>
std::optional<std::vector<T>> FromJsonLines(std::string_view text,
                                            std::string_view what = "JSON lines") {
    std::optional<std::vector<JsonLine>> lines = ParseJsonLines(text, what);
    if (!lines)
        return std::nullopt;
    std::vector<T> records(lines->size());
    for (size_t i = 0; i < lines->size(); ++i) {
        const std::string where = std::string(what) + ": line " + std::to_string((*lines)[i].line);
        if (!FromJson((*lines)[i].value, records[i], where))
            return std::nullopt;
    }
    return records;
}

/// Reads a JSON-lines file; nullopt (and an error line) when it cannot be read or parsed.
template <class T>
std::optional<std::vector<T>> ReadJsonLinesFile(const std::string& path) {
    std::optional<std::string> text = files::Read(path);
    if (!text)
        return std::nullopt;
    return FromJsonLines<T>(*text, path);
}

/// Writes a JSON-lines file atomically; false (and an error line) on failure.
template <class T>
bool WriteJsonLinesFile(const std::string& path, const std::vector<T>& records) {
    return files::Write(path, ToJsonLines(records));
}

}  // namespace engine
