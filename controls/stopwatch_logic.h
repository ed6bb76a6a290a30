// The stop-watch's window-free part: the elapsed time on a monotonic clock,
// its 576-hour limit, its text and the layout of the text and the buttons.
#pragma once

#include <cstdint>
#include <string>

namespace stopwatchlogic {

// The elapsed time never reaches 576 hours: at this many milliseconds it is 0.
constexpr uint32_t kLimit = 2073600000u;
inline uint32_t Limited(uint32_t ms) { return ms >= kLimit ? 0 : ms; }

// "hhh:mm:ss", milliseconds dropped.
std::string Text(uint32_t ms);

// Layout flags.
constexpr int kButtonsLeft = 1;
constexpr int kSideBySide = 8;

struct Box {
    int left, top, right, bottom;
};
struct Placement {
    int startX, startY;  // start/stop button
    int resetX, resetY;  // reset button
    Box text;            // the text rectangle
};
// W, H the client size, bw, bh the button size.
Placement Place(int flags, int w, int h, int bw, int bh);

// Elapsed time on a monotonic millisecond clock: every start and tick keeps
// the reading, every tick and the stop add the difference.
class Watch {
public:
    bool running() const { return running_; }
    uint32_t elapsed() const { return elapsed_; }
    void Set(uint32_t ms) { elapsed_ = Limited(ms); }
    void Start(uint64_t now);
    void Stop(uint64_t now);
    // Returns true when the elapsed time changed.
    bool Tick(uint64_t now);

private:
    uint32_t elapsed_ = 0;
    uint64_t last_ = 0;
    bool running_ = false;
};

}  // namespace stopwatchlogic
