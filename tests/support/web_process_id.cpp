// The browser build's tests run under node, where the C library's getpid() is the same number
// in every process. Tests name their temporary folders after it and run in parallel, so they get
// node's real process id here.
#include <emscripten.h>
#include <sys/types.h>

// clang-format off
EM_JS(int, driftwoodNodeProcessId, (), {
    return (typeof process !== 'undefined' && process.pid) ? process.pid : 42;
});
// clang-format on

extern "C" pid_t getpid(void) {
    return driftwoodNodeProcessId();
}
