/*
 * Reads window options from command-line words into WindowSettings. One pass runs left to right,
 * so a later option overrides an earlier one. A bad size ends the pass, and options read before it
 * stay applied.
 */
#include "engine/render/window.h"

#include <charconv>

namespace engine {
namespace {

// Both halves must be whole decimal numbers from 1 to 16384. "1280x720" splits at index 4 into
// 1280 and 720; "1280x720p" fails because from_chars stops before the end.
bool ParseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    auto read = [](const char* b, const char* e, int& v) {
        auto r = std::from_chars(b, e, v);
        return r.ec == std::errc() && r.ptr == e && v > 0 && v <= 16384;
    };
    const char* s = text.data();
    return read(s, s + x, w) && read(s + x + 1, s + text.size(), h);
}

}  // namespace

bool ParseWindowArgs(const std::vector<std::string>& args, WindowSettings& settings,
                     std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--fullscreen") {
            settings.fullscreen = true;
        } else if (a == "--windowed") {
            settings.fullscreen = false;
        } else if (a == "--resolution" || a.rfind("--resolution=", 0) == 0) {
            std::string value;
            if (a == "--resolution") {
                if (i + 1 >= args.size()) {
                    if (error)
                        *error = "--resolution needs a size like 1280x720";
                    return false;
                }
                // Advancing i consumes the value, so the loop doesn't examine it as an option.
                value = args[++i];
            } else {
                // 13 is the length of "--resolution=".
                value = a.substr(13);
            }
            int w = 0, h = 0;
            if (!ParseSize(value, w, h)) {
                if (error)
                    *error = "bad --resolution '" + value + "', expected WxH such as 1280x720";
                return false;
            }
            settings.width = w;
            settings.height = h;
        }
    }
    return true;
}

}  // namespace engine
