// Diagnostic log: information, warning and error lines to stderr, with a capture for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace log {
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);
/// Lines below this level are dropped (default Info).
void setMinimumLevel(LogLevel level);
LogLevel minimumLevel();
/// Whether lines also go to stderr (default true).
void setEcho(bool echo);
}  // namespace log

/// While alive, every log line is also recorded here (for tests).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    int count(LogLevel level) const;
    void clear() { lines_.clear(); }

  private:
    friend void log::write(LogLevel, std::string_view);
    std::vector<LogLine> lines_;
    LogCapture* previous_;
};

}  // namespace engine
