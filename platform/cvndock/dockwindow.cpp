// The docking window (class "CvnDockWindow"): the docking state, a status
// line, and the run that asks each program to dock or undock. The run is
// described at the top of platform/cvndock.h.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/suitemsg.h"
#include "platform/cvndock.h"
#include "platform/cvnworld.h"

namespace {

// Runs docking and undocking as a small state machine driven by window messages, with its state in
// a DockState hung on the window. A button calls Start, which collects the participants and calls
// Next; Next sends one request and returns. The answer comes in as WM_COPYDATA, OnAnswer checks it
// and posts kNextStep, and that leads back to Next until Finish ends the run. Start, Next,
// OnAnswer and Finish run on the window's own thread and share the DockState without a lock. Other
// programs reach the window only through messages.
HINSTANCE g_instance = nullptr;

constexpr UINT kQueryCancel = WM_APP + 0x44;  // -> the cancel flag
constexpr UINT kNextStep = WM_APP + 0x45;     // ask the next participant
constexpr int kWidth = 380;
constexpr int kHeight = 170;
// Sets the order in which the programs are asked, and later told of the new state.
constexpr uint32_t kPrograms[] = {kProgramContact, kProgramTimeManager, kProgramMail};

// One entry for each frame, so a program with two open frames is asked twice.
struct Participant {
    uint32_t program;
    HWND frame;
};

// Holds one run at a time. waiting is true only between a request and its answer, and next then
// points at the participant asked. cancel may stay set after a run, so it counts only together
// with running, and Start clears it.
struct DockState {
    bool running = false;
    bool cancel = false;
    uint32_t code = 0;  // suitemsg::kDock or kUndock while running
    std::vector<Participant> participants;
    size_t next = 0;
    bool waiting = false;  // for the answer of participants[next]
};

// Null before WM_NCCREATE has stored the state and again after WM_NCDESTROY, so the window
// procedure must test it.
DockState* State(HWND hwnd) { return reinterpret_cast<DockState*>(GetWindowLongPtrA(hwnd, 0)); }

const char* ProgramName(uint32_t program) {
    switch (program) {
    case kProgramContact: return "the contact manager";
    case kProgramTimeManager: return "the time manager";
    case kProgramMail: return "the mail program";
    default: return "a program";
    }
}

// A program's name at the start of a sentence.
std::string Capitalised(const char* name) {
    std::string s = name;
    // 32 is the distance between small and capital letters in ASCII: 't' (116) becomes 'T' (84).
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 32);
    return s;
}

void SetStatus(HWND hwnd, const std::string& text) { SetDlgItemTextA(hwnd, CVNDOCK_ID_STATUS, text.c_str()); }

// Reads the state anew each time instead of keeping a copy. A state other than 1 or -1 leaves both
// Dock and Undock disabled.
void Refresh(HWND hwnd, const DockState* st) {
    int status = CVNDOCKSTATUS();
    const char* state = status == 1    ? "This workstation is docked."
                        : status == -1 ? "This workstation is undocked."
                                       : "Docking is not in use on this workstation.";
    SetDlgItemTextA(hwnd, CVNDOCK_ID_STATE, state);
    EnableWindow(GetDlgItem(hwnd, CVNDOCK_ID_DOCK), !st->running && status == -1);
    EnableWindow(GetDlgItem(hwnd, CVNDOCK_ID_UNDOCK), !st->running && status == 1);
    SetDlgItemTextA(hwnd, CVNDOCK_ID_CLOSE, st->running ? "Cancel" : "Close");
}

// The single way out of a run. why is shown only when done is false. The run is marked as over
// before any frame is told, so a message handled during the broadcast finds no run in progress.
void Finish(HWND hwnd, DockState* st, bool done, const std::string& why) {
    bool dock = st->code == suitemsg::kDock;
    st->running = false;
    st->waiting = false;
    st->participants.clear();
    if (done) {
        // Stored before the broadcast, so a frame that looks up the state on hearing of the change
        // gets the new value.
        SETCVNDOCKSTATUS(dock ? 1 : -1);
        for (uint32_t program : kPrograms) {
            uint8_t rec[suitemsg::DockChanged::kSize] = {};
            codec::put<suitemsg::DockChanged::Program>(rec, program);
            codec::put<suitemsg::DockChanged::AskingWindow>(rec, suitemsg::WireWindow(hwnd));
            codec::put<suitemsg::DockChanged::StatusWindow>(rec, suitemsg::WireWindow(hwnd));
            codec::put<suitemsg::DockChanged::Refresh>(rec, 0);
            suitemsg::Broadcast(suitemsg::kDockChanged, rec, sizeof rec, program, hwnd);
        }
        SetStatus(hwnd, dock ? "Docking complete." : "Undocking complete.");
    } else {
        SetStatus(hwnd, why);
    }
    Refresh(hwnd, st);
}

// Asks the next participant, or ends the run when none is left.
void Next(HWND hwnd, DockState* st) {
    // A posted step can arrive late, after the run was ended or while a request of a newer run is
    // still out. Both cases are ignored here.
    if (!st->running || st->waiting) return;
    bool dock = st->code == suitemsg::kDock;
    // Tested before the end of the list, so a Cancel during the last participant's turn still
    // leaves the docking state as it was, even if that participant answered 0.
    if (st->cancel) {
        Finish(hwnd, st, false, dock ? "Docking was cancelled." : "Undocking was cancelled.");
        return;
    }
    // With no participants at all this is reached straight from Start, and the state changes
    // without anyone being asked.
    if (st->next >= st->participants.size()) {
        Finish(hwnd, st, true, "");
        return;
    }
    const Participant& p = st->participants[st->next];
    SetStatus(hwnd, std::string(dock ? "Docking " : "Undocking ") + ProgramName(p.program) + "...");
    uint8_t rec[suitemsg::DockRequest::kSize] = {};
    codec::put<suitemsg::DockRequest::Program>(rec, p.program);
    codec::put<suitemsg::DockRequest::AskingWindow>(rec, suitemsg::WireWindow(hwnd));
    codec::put<suitemsg::DockRequest::StatusWindow>(rec, suitemsg::WireWindow(hwnd));
    // Set before sending, because an answer may arrive before Send returns and OnAnswer drops it
    // unless waiting is true.
    st->waiting = true;
    if (!suitemsg::Send(p.frame, st->code, rec, sizeof rec)) {
        st->waiting = false;
        Finish(hwnd, st, false, Capitalised(ProgramName(p.program)) + " could not be reached.");
    }
}

void Start(HWND hwnd, DockState* st, uint32_t code) {
    if (st->running) return;
    // Docking needs the state -1 and undocking needs 1, so a workstation where docking is not in
    // use can do neither.
    int need = code == suitemsg::kDock ? -1 : 1;
    // The state may have changed since the buttons were last set, so it is checked again, and
    // Refresh then corrects the buttons.
    if (CVNDOCKSTATUS() != need) {
        SetStatus(hwnd, need == -1 ? "This workstation is not undocked." : "This workstation is not docked.");
        Refresh(hwnd, st);
        return;
    }
    // Set before the frames are asked, so that another click handled in the meantime cannot start
    // a second run.
    st->running = true;
    st->cancel = false;
    st->code = code;
    st->next = 0;
    st->waiting = false;
    st->participants.clear();
    for (uint32_t program : kPrograms) {
        for (HWND frame : suitemsg::FindFrames(program)) {
            uint8_t rec[suitemsg::DockQuery::kSize] = {};
            codec::put<suitemsg::DockQuery::Program>(rec, program);
            suitemsg::Answer answer;
            // A frame that cannot be reached, does not reply or replies with too few bytes is left
            // out. The size has to be known before a field is read from the reply.
            if (!suitemsg::Send(frame, suitemsg::kDockQuery, rec, sizeof rec, &answer) || !answer.replied ||
                answer.reply.size() < suitemsg::DockQuery::kSize)
                continue;
            // The frame asked takes part when it filled in the field; the
            // requests go to it, never to a window the reply names.
            if (codec::get<suitemsg::DockQuery::Frame>(answer.reply.data()) != 0)
                st->participants.push_back({program, frame});
        }
    }
    // The buttons change to their running state before the first request goes out.
    Refresh(hwnd, st);
    Next(hwnd, st);
}

// Code 10 from the participant the run waits for.
void OnAnswer(HWND hwnd, DockState* st, const uint8_t* data, size_t size) {
    // The size test comes before any field is read. An answer that no request is waiting for is
    // dropped.
    if (!st->running || !st->waiting || size < suitemsg::DockAnswer::kSize) return;
    const Participant& p = st->participants[st->next];
    // A late answer must not move another request on. If a run was stopped while the mail program
    // was busy and a new run now waits for the contact program, the mail program's answer fails
    // the first test.
    if (codec::get<suitemsg::DockAnswer::Program>(data) != p.program ||
        codec::get<suitemsg::DockAnswer::AskingWindow>(data) != suitemsg::WireWindow(hwnd) ||
        codec::get<suitemsg::DockAnswer::Frame>(data) != suitemsg::WireWindow(p.frame))
        return;
    st->waiting = false;
    uint32_t result = codec::get<suitemsg::DockAnswer::Result>(data);
    if (result != 0) {
        std::string text = codec::get_text<suitemsg::DockAnswer::Text>(data);
        static const char* const kResults[] = {"done", "failed", "was cancelled", "refused"};
        // The bound keeps the index inside the table: 3 gives "refused", while 7 reads as
        // "failed". With a text the status becomes, for example, "The mail program refused: busy".
        std::string why = Capitalised(ProgramName(p.program)) + " " + (result < 4 ? kResults[result] : "failed");
        if (!text.empty()) why += ": " + text;
        Finish(hwnd, st, false, why);
        return;
    }
    ++st->next;
    // Posted rather than called, so that the answering program gets its WM_COPYDATA result first.
    // A direct call would hold it up while the next participant is being asked.
    PostMessageA(hwnd, kNextStep, 0, 0);
}

// The positions are in client coordinates, with kWidth and kHeight as the size of the client area;
// the buttons sit 38 pixels above its lower edge. The font is a stock object and is not deleted.
void CreateControls(HWND hwnd) {
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    struct Control {
        const char* cls;
        const char* text;
        DWORD style;
        int id, x, y, w, h;
    };
    const Control controls[] = {
        {"STATIC", "", SS_LEFT | SS_NOPREFIX, CVNDOCK_ID_STATE, 12, 12, kWidth - 24, 18},
        {"STATIC", "", SS_LEFT | SS_NOPREFIX, CVNDOCK_ID_STATUS, 12, 40, kWidth - 24, 54},
        {"BUTTON", "&Dock", BS_PUSHBUTTON | WS_TABSTOP, CVNDOCK_ID_DOCK, 12, kHeight - 38, 90, 26},
        {"BUTTON", "&Undock", BS_PUSHBUTTON | WS_TABSTOP, CVNDOCK_ID_UNDOCK, 108, kHeight - 38, 90, 26},
        {"BUTTON", "Close", BS_PUSHBUTTON | WS_TABSTOP, CVNDOCK_ID_CLOSE, kWidth - 102, kHeight - 38, 90, 26},
    };
    for (const Control& c : controls) {
        // For a child window the menu argument carries the control id, which GetDlgItem and
        // WM_COMMAND use later.
        HWND w = CreateWindowExA(0, c.cls, c.text, WS_CHILD | WS_VISIBLE | c.style, c.x, c.y, c.w, c.h, hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), g_instance, nullptr);
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

LRESULT CALLBACK DockWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DockState* st = State(hwnd);
    switch (msg) {
    // The state is stored here, before WM_CREATE needs it. Leaving by break lets DefWindowProcA
    // return the TRUE without which the window would not be created.
    case WM_NCCREATE:
        st = new DockState;
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(st));
        break;
    case WM_CREATE:
        CreateControls(hwnd);
        Refresh(hwnd, st);
        return 0;
    case WM_NCDESTROY:
        // The last message a window gets. Clearing the slot keeps State from handing out the
        // deleted pointer.
        delete st;
        SetWindowLongPtrA(hwnd, 0, 0);
        break;
    case WM_COMMAND:
        if (!st) break;
        switch (LOWORD(wParam)) {
        case CVNDOCK_ID_DOCK: Start(hwnd, st, suitemsg::kDock); return 0;
        case CVNDOCK_ID_UNDOCK: Start(hwnd, st, suitemsg::kUndock); return 0;
        case CVNDOCK_ID_CLOSE:
        case IDCANCEL:
            // Goes through WM_CLOSE, so the button and the title bar's close box follow the same
            // two-stage cancel.
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    case WM_CLOSE:
        if (st && st->running) {
            if (st->cancel) {
                // A second Cancel gives up on a participant that does not answer.
                Finish(hwnd, st, false, st->code == suitemsg::kDock ? "Docking was stopped." : "Undocking was stopped.");
                return 0;
            }
            // The first Cancel only sets the flag. The run goes on until the participant answers
            // or a second Cancel comes, and the window stays open in both cases.
            st->cancel = true;
            SetStatus(hwnd, "Cancelling...");
            return 0;
        }
        DestroyWindow(hwnd);
        return 0;
    case WM_COPYDATA: {
        suitemsg::Received in;
        // Data that is not a suite message goes to DefWindowProcA. Any suite message gets 1, even
        // when its code is of no use here.
        if (!st || !suitemsg::Decode(wParam, lParam, &in)) break;
        if (in.code == suitemsg::kDockAnswer) OnAnswer(hwnd, st, in.data, in.size);
        return 1;
    }
    case kNextStep:
        if (st) Next(hwnd, st);
        return 0;
    case kQueryCancel:
        // The flag left over from an earlier run does not count once that run has ended.
        return st && st->running && st->cancel;
    // Gives the text lines the same background as the window. The brush belongs to the system and
    // must not be deleted.
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool IsDockWindow(HWND hwnd) {
    // Larger than the class name of 13 characters. A longer name is cut to 31 characters and still
    // does not match.
    char name[32];
    return hwnd && IsWindow(hwnd) && GetClassNameA(hwnd, name, sizeof name) &&
           lstrcmpiA(name, CVNDOCK_WINDOW_CLASS) == 0;
}

bool RegisterDockClass() {
    WNDCLASSA wc = {};
    // A second registration under the same name would fail, so an existing class counts as
    // success.
    if (GetClassInfoA(g_instance, CVNDOCK_WINDOW_CLASS, &wc)) return true;
    wc.lpfnWndProc = DockWindowProc;
    // Room for the DockState pointer. Windows sets extra bytes to zero, so State gives null until
    // the pointer is stored.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = g_instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // The + 1 is the Windows convention for naming a system colour in place of a brush handle.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = CVNDOCK_WINDOW_CLASS;
    return RegisterClassA(&wc) != 0;
}

}  // namespace

extern "C" {

HWND WINAPI CREATEDOCKWINDOW(HWND owner, UINT) {
    if (!RegisterDockClass() || !suitemsg::RegisterMessages()) return nullptr;
    // One docking window per process.
    for (HWND w = FindWindowExA(nullptr, nullptr, CVNDOCK_WINDOW_CLASS, nullptr); w;
         w = FindWindowExA(nullptr, w, CVNDOCK_WINDOW_CLASS, nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId()) {
            ShowWindow(w, SW_SHOWNORMAL);
            SetForegroundWindow(w);
            return w;
        }
    }
    RECT r = {0, 0, kWidth, kHeight};
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    // Grows the client size by the frame and caption. left and top become negative, so width and
    // height are taken as differences.
    AdjustWindowRect(&r, style, FALSE);
    return CreateWindowExA(WS_EX_DLGMODALFRAME, CVNDOCK_WINDOW_CLASS, "Docking", style, CW_USEDEFAULT,
                           CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, owner, nullptr, g_instance, nullptr);
}

BOOL WINAPI SETDOCKSTATUSTEXT(HWND window, LPCSTR text) {
    if (!IsDockWindow(window)) return FALSE;
    HWND line = GetDlgItem(window, CVNDOCK_ID_STATUS);
    // A null text clears the line.
    return line && SetWindowTextA(line, text ? text : "");
}

BOOL WINAPI DIDDOCKSTATUSWINDOWCANCEL(HWND window) {
    if (!IsDockWindow(window)) return FALSE;
    DWORD_PTR result = 0;
    // The flag is asked for by message because the DockState pointer means nothing in another
    // process. A window that hangs or takes more than 5 seconds counts as not cancelled, so a
    // polling participant is not blocked for good.
    if (!SendMessageTimeoutA(window, kQueryCancel, 0, 0, SMTO_ABORTIFHUNG, 5000, &result)) return FALSE;
    return result != 0;
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    // The class and its windows are registered and created under the DLL's own instance, not the
    // one of the program that loaded it.
    if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
    return TRUE;
}
