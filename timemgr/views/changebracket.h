// One bracket of changes on a calendar (BEGIN_APPCHANGE .. END_APPCHANGE),
// closed on every path.
#pragma once

#include "platform/cvnappdb.h"

namespace timemgr {

class ChangeBracket {
public:
    explicit ChangeBracket(HAPPDB calendar) : calendar_(calendar), ok_(BEGIN_APPCHANGE(calendar) != 0) {}
    ~ChangeBracket() {
        if (ok_) END_APPCHANGE(calendar_);
    }
    ChangeBracket(const ChangeBracket&) = delete;
    ChangeBracket& operator=(const ChangeBracket&) = delete;
    bool ok() const { return ok_; }
    // Ends the bracket now: whether its change was committed.
    bool End() {
        const bool committed = ok_ && END_APPCHANGE(calendar_) != 0;
        ok_ = false;
        return committed;
    }

private:
    HAPPDB calendar_;
    bool ok_;
};

}  // namespace timemgr
