// The converter's state: the store key and the error box of its messages.
#include "dbconvert/conv.h"

#include <cstdio>
#include <vector>

#include "common/storekey.h"
#include "dbconvert/tui/boxes.h"

namespace conv {

bool ConvSetStoreKey(Conv& c, std::string_view key) {
    if (key.size() > 15) return false;
    c.env.builtin_key = key.empty() ? std::string(storekey::kDefault) : std::string(key);
    return true;
}

void ConvError(Conv& c, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the pass that writes the text needs its own copy. If
    // measuring fails, n is negative and the buffer holds just a NUL.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    std::string shown(text.data());
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    tui::DlgShowMessage(c.tui, shown.c_str(), tui::TuiMessageBox::kError);
}

void ConvWriteFailed(Conv& c, const char* why) {
    // An empty reason would leave writeFailure empty, which reads as no failure, so callers must
    // pass some text.
    if (c.writeFailure.empty()) c.writeFailure = why;
}

}  // namespace conv
