// What the macro manager's in-process tests of the frame share: the message
// boxes of CVNMSG answered by a script and recorded, WinHelp kept quiet, and
// the installation they start on (user ANNA signed in with every right, the
// frame not zoomed, a folder M for macro files).
#pragma once

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "macro/frame/program.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "testsupport/installation.h"

namespace zmacro::frametest {

struct Box {
    int kind;
    std::string caption, text;
    DWORD style, help;
};
inline std::vector<Box> g_boxes;
inline std::deque<int> g_answers;   // the buttons the next boxes are answered with (IDOK when none)

inline int CALLBACK AnswerBoxes(const CvnMsgShown* s, void*) {
    g_boxes.push_back({s->kind, s->caption ? s->caption : "", s->text ? s->text : "", s->style, s->helpContext});
    if (s->kind == CVNMSG_BEEP) return 0;
    if (g_answers.empty()) return IDOK;
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}
inline size_t Beeps() {
    size_t n = 0;
    for (const Box& b : g_boxes) n += b.kind == CVNMSG_BEEP;
    return n;
}
inline std::vector<Box> Shown() {
    std::vector<Box> out;
    for (const Box& b : g_boxes)
        if (b.kind != CVNMSG_BEEP) out.push_back(b);
    return out;
}
inline BOOL CVNAPI NoHelp(HWND, const char*, UINT, ULONG_PTR) { return TRUE; }

// Registers the classes once, installs the box script and the quiet help,
// makes the installation; the folder of macro files is the answer (empty
// when the classes could not be registered).
inline std::string MacTestBegin(testsupport::Installation& inst) {
    static bool registered = MacRegisterClasses(GetModuleHandleA(nullptr));
    if (!registered) return "";
    CvnMsgSetScript(AnswerBoxes, nullptr);
    SETWINHELPPROC(NoHelp);
    g_boxes.clear();
    g_answers.clear();
    inst.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
    inst.SignInAs("ANNA");
    inst.SetProfile("Macro Manager", "iIsZoomed", "0");
    const std::string dir = inst.root() + "\\M";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

}  // namespace zmacro::frametest
