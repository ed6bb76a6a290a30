// What the item dialog tests share: message boxes answered OK with their
// texts kept in order, and the controls and item classes a dialog needs.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "platform/cvnmsg.h"
#include "timemgr/items/editors_win.h"

namespace itemtest {

inline std::vector<std::string> g_boxes;

inline int CALLBACK AnswerBoxes(const CvnMsgShown* shown, void*) {
    g_boxes.push_back(shown->text ? shown->text : "");
    return IDOK;
}

// Loads the controls library, registers the item classes and answers the
// boxes while it lives.
class DialogHost {
public:
    DialogHost() : controls_(LoadLibraryA("CVNCTL.DLL")) {
        ready_ = controls_ && timemgr::ItemsRegisterClasses(GetModuleHandleA(nullptr));
        g_boxes.clear();
        CvnMsgSetScript(AnswerBoxes, nullptr);
    }
    ~DialogHost() {
        CvnMsgSetScript(nullptr, nullptr);
        if (controls_) FreeLibrary(controls_);
    }
    DialogHost(const DialogHost&) = delete;
    DialogHost& operator=(const DialogHost&) = delete;
    bool ready() const { return ready_; }

private:
    HMODULE controls_;
    bool ready_ = false;
};

}  // namespace itemtest
