/*
 * Sends each log line that passes the minimum level to two independent places: stderr, and the
 * innermost live capture. The level, the echo switch and the capture pointer are plain globals
 * shared by the whole process, without a lock. Captures form a chain through previous_, so they
 * must be destroyed in the reverse order of their construction, as scoped objects are.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {
namespace {
LogCapture* g_capture = nullptr;
LogLevel g_minimum = LogLevel::Info;
bool g_echo = true;
const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}
}  // namespace

namespace log {
void write(LogLevel level, std::string_view text) {
    if (level < g_minimum) return;
    // The view need not end in a zero byte, so its length is passed as the precision.
    if (g_echo) std::fprintf(stderr, "[%s] %.*s\n", prefix(level), int(text.size()), text.data());
    if (g_capture) g_capture->lines_.push_back({level, std::string(text)});
}
void info(std::string_view text) {
    write(LogLevel::Info, text);
}
void warning(std::string_view text) {
    write(LogLevel::Warning, text);
}
void error(std::string_view text) {
    write(LogLevel::Error, text);
}
void setMinimumLevel(LogLevel level) {
    g_minimum = level;
}
LogLevel minimumLevel() {
    return g_minimum;
}
void setEcho(bool echo) {
    g_echo = echo;
}
}  // namespace log

LogCapture::LogCapture() : previous_(g_capture) {
    g_capture = this;
}
LogCapture::~LogCapture() {
    g_capture = previous_;
}
bool LogCapture::contains(std::string_view fragment) const {
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}
int LogCapture::count(LogLevel level) const {
    int n = 0;
    for (auto& l : lines_) n += l.level == level;
    return n;
}
}  // namespace engine
