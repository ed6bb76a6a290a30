// Test support for windowed code, shared by every module's tests.
//
//   RecordingParent  a top-level window that keeps what its children send it
//                    and answers with scripted replies.
//   DialogDriver     hooks the creation of dialogs and message boxes in the
//                    thread, runs scripted handlers on them, records what each
//                    one showed and closes unexpected ones.
//   Canvas           a memory bitmap a window or a paint routine draws into,
//                    with pixel readers.
//   Picture / RepaintsWhole / ShowsEveryControl   the render check: what a
//                    window shows stays the same when parts are painted again.
//   Keys             keyboard state and key sequences sent to a window.
//   PumpMessages / WaitFor   running the thread's message queue.
//   ProgramProcess   one of the suite's programs started by a test, ended.
//   HelperProgram    a second program a test talks to, started and ended.
//
// Everything here lives in one thread: the thread that runs the test.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

// ---------------------------------------------------------------- messages

// A readable name for a message number ("WM_COMMAND", "WM_USER+12", "0x0113").
std::string MessageName(UINT msg);

struct RecordedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    // A copy of what lParam pointed to while the message was handled (see
    // RecordingParent::KeepBytes); for WM_COPYDATA the data and its code.
    std::vector<uint8_t> bytes = {};
    ULONG_PTR copy_data_code = 0;

    // Copies the kept bytes into *out; false when fewer were kept.
    template <class T>
    bool Read(T* out) const {
        if (bytes.size() < sizeof(T)) return false;
        std::memcpy(out, bytes.data(), sizeof(T));
        return true;
    }
};

// One expected entry of a recorded sequence; an empty field matches anything.
struct Expected {
    UINT msg;
    std::optional<WPARAM> wParam = std::nullopt;
    std::optional<LPARAM> lParam = std::nullopt;
    // What lParam pointed to, as the parent kept it (RecordingParent::KeepBytes).
    std::optional<std::vector<uint8_t>> bytes = std::nullopt;

    // WM_COMMAND with LOWORD(wParam) id and HIWORD(wParam) code, and lParam
    // when given.
    static Expected Command(int id, int code, std::optional<LPARAM> lParam = std::nullopt);
    // This entry, matching also the kept copy of the record lParam pointed to.
    template <class T>
    Expected Pointing(const T& record) const {
        Expected e = *this;
        const auto* p = reinterpret_cast<const uint8_t*>(&record);
        e.bytes = std::vector<uint8_t>(p, p + sizeof(T));
        return e;
    }
};

// Which recorded messages a comparison looks at; an empty filter takes all.
using MessageFilter = std::function<bool(const RecordedMessage&)>;
// The WM_COMMAND notices of the control with this id; with codes, only
// those of these codes.
MessageFilter NoticesOf(int id, std::vector<int> codes = {});
// The messages of these numbers.
MessageFilter MessagesOf(std::vector<UINT> msgs);

// Compares a recorded sequence (the messages the filter takes) with a
// table, entry by entry and in length. The failure message lists both
// sequences side by side.
::testing::AssertionResult SequenceMatches(const std::vector<RecordedMessage>& got,
                                           const std::vector<Expected>& want,
                                           const MessageFilter& filter = nullptr);

// A WM_COMMAND as a control sends it (Win32 packing).
struct Command {
    int id;
    int code;
    LPARAM lParam;
};

// A top-level window of its own class that records the messages sent or
// posted to it. By default it records WM_COMMAND, WM_NOTIFY, WM_PARENTNOTIFY,
// WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM, WM_DELETEITEM, WM_VKEYTOITEM,
// WM_CHARTOITEM, WM_CTLCOLOR*, WM_HSCROLL, WM_VSCROLL, WM_COPYDATA, WM_TIMER
// and every message >= WM_USER; RecordAll(true) records every message.
// A reply set for a message is returned instead of DefWindowProc's.
// Pointers in lParam are gone once the message returns, so the parent keeps
// a copy of what they point to: the NMHDR of WM_NOTIFY, the records of
// WM_DRAWITEM and WM_MEASUREITEM, the data of WM_COPYDATA, and whatever
// KeepBytes asks for.
class RecordingParent {
public:
    using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

    explicit RecordingParent(int width = 640, int height = 480,
                             DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
    ~RecordingParent();
    RecordingParent(const RecordingParent&) = delete;
    RecordingParent& operator=(const RecordingParent&) = delete;

    HWND hwnd() const { return hwnd_; }

    // Creates a child of this window (WS_CHILD | WS_VISIBLE are added).
    HWND CreateChild(const char* class_name, const char* text, DWORD style, int x, int y,
                     int width, int height, int id, void* create_param = nullptr,
                     DWORD ex_style = 0);

    void RecordAll(bool all) { record_all_ = all; }
    const std::vector<RecordedMessage>& messages() const { return messages_; }
    void Clear() { messages_.clear(); }
    std::vector<RecordedMessage> Messages(UINT msg) const;
    size_t Count(UINT msg) const;
    // Whether msg is one the parent records by default.
    static bool IsRecordedByDefault(UINT msg);

    // WM_COMMAND readers.
    std::vector<Command> Commands() const;
    std::optional<Command> LastCommand() const;
    size_t CountCommands(int code, std::optional<int> id = std::nullopt) const;

    // The recorded sequence, or the part the filter takes, against a table
    // (see SequenceMatches).
    ::testing::AssertionResult Matches(const std::vector<Expected>& want,
                                       const MessageFilter& filter = nullptr) const {
        return SequenceMatches(messages_, want, filter);
    }

    // Replies by message number, and for WM_COMMAND by notification code
    // (a code reply wins over a WM_COMMAND reply).
    void SetReply(UINT msg, LRESULT value);
    void SetReply(UINT msg, Handler handler);
    void SetCommandReply(int code, LRESULT value);
    void SetCommandReply(int code, Handler handler);
    void ClearReplies();

    // Keeps `size` bytes at lParam of each recorded `msg` (when `when` holds
    // for its wParam and lParam, or always); lParam 0 keeps nothing. For
    // example the notice block an edit box passes with WM_COMMAND.
    void KeepBytes(UINT msg, size_t size,
                   std::function<bool(WPARAM, LPARAM)> when = nullptr);

private:
    struct Keep {
        size_t size;
        std::function<bool(WPARAM, LPARAM)> when;
    };
    void Snapshot(RecordedMessage& m) const;

    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Handle(HWND, UINT, WPARAM, LPARAM);

    HWND hwnd_ = nullptr;
    bool record_all_ = false;
    std::vector<RecordedMessage> messages_;
    std::map<UINT, Handler> replies_;
    std::map<int, Handler> command_replies_;
    std::map<UINT, Keep> keep_;
};

// ---------------------------------------------------------------- dialogs

// What a dialog or message box showed when it came up.
struct ShownDialog {
    std::string caption;
    std::vector<std::string> statics;                 // texts of static controls, in order
    std::vector<std::pair<int, std::string>> buttons; // id and text of each button
    bool scripted = false;                            // a script handled it
    int closed_with = 0;                              // the id the default action used

    bool HasStatic(const std::string& text) const;        // exact text of one static
    bool StaticContains(const std::string& part) const;   // part of any static's text
    bool HasButton(int id) const;
};

// A dialog as a script sees it.
class DialogControl {
public:
    explicit DialogControl(HWND dialog) : hwnd_(dialog) {}
    HWND hwnd() const { return hwnd_; }
    HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
    std::string Caption() const;
    std::string Text(int id) const;
    void SetText(int id, const std::string& text) const;
    bool IsChecked(int id) const;
    void SetCheck(int id, bool on) const;
    // Selects the first list or combo entry with this exact text.
    bool SelectString(int id, const std::string& text) const;
    // Clicks a control as the user would: WM_COMMAND BN_CLICKED to the dialog.
    void Click(int id) const;
    void Close(int id) const { Click(id); }

private:
    HWND hwnd_;
};

// Hooks WH_CBT in the calling thread while it lives. Each dialog or message
// box that comes up is recorded; the next queued script whose caption matches
// (an empty caption matches any) runs on it once its controls exist. A box
// no script takes is closed by the default action: Cancel, else No, else OK,
// else its first button; a test therefore never hangs on an unexpected box.
class DialogDriver {
public:
    using Script = std::function<void(DialogControl&)>;

    DialogDriver();
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // Queues a script for the next dialog whose caption equals `caption`.
    void Expect(const std::string& caption, Script script);
    // Queues a click on button `id` of the next box with this caption.
    void ExpectClick(const std::string& caption, int id);

    const std::vector<ShownDialog>& shown() const { return shown_; }
    size_t UnexpectedCount() const;   // boxes the default action closed
    size_t PendingScripts() const { return scripts_.size(); }
    void Clear() { shown_.clear(); }

private:
    struct Queued {
        std::string caption;
        Script script;
    };
    static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK DialogSubclass(HWND, UINT, WPARAM, LPARAM);
    void Run(HWND dialog);

    HHOOK hook_ = nullptr;
    DialogDriver* previous_ = nullptr;
    std::vector<Queued> scripts_;
    std::vector<ShownDialog> shown_;
};

// ---------------------------------------------------------------- pixels

// A 32-bit top-down memory bitmap selected into a memory DC.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = RGB(0xFF, 0x00, 0xFF));
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void Fill(COLORREF colour);
    // Draws the window's client area with WM_PRINTCLIENT (PRF_CLIENT |
    // PRF_ERASEBKGND | PRF_CHILDREN) at the canvas origin.
    void PrintClient(HWND hwnd);
    // Draws the whole window, frame included, with WM_PRINT.
    void PrintWindow(HWND hwnd);
    // Runs a paint routine on the canvas DC.
    void Paint(const std::function<void(HDC)>& paint);

    // The colour at x,y (CLR_INVALID outside).
    COLORREF Pixel(int x, int y) const;
    // Pixels of exactly this colour inside r (clipped to the canvas).
    int Count(const RECT& r, COLORREF colour) const;
    int Count(COLORREF colour) const;
    // Pixels inside r whose colour differs from `colour`.
    int CountOther(const RECT& r, COLORREF colour) const;
    // Saves the canvas as a 24-bit BMP file (for looking at a failure).
    bool SaveBmp(const std::string& path) const;

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
    int width_, height_;
};

// ---------------------------------------------------------------- render check

// The pixels (0x00RRGGBB, top-down rows) of a window's client area as its
// window surface holds them: what the screen shows, children included.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    COLORREF Pixel(int x, int y) const;  // CLR_INVALID outside
    // Pixels that differ from other (all, plus one, when the sizes differ);
    // box, when given, bounds them.
    int Differences(const Picture& other, RECT* box = nullptr) const;
    bool SaveBmp(const std::string& path) const;
};

// Runs the pending paints of the window and reads its client area.
Picture PictureOf(HWND hwnd);
// The rectangles of a w by h client area that RepaintsWhole paints again.
std::vector<RECT> PartialAreas(int w, int h);
// Paints the whole window, then each of PartialAreas again one at a time,
// then shows a child window over its middle and hides it: each picture must
// equal the first. save_prefix, when given, names BMP files of a failure.
::testing::AssertionResult RepaintsWhole(HWND hwnd, const char* save_prefix = nullptr);
// A modal dialog is shown by its message loop once the queue is empty; a
// dialog script runs before that. This shows it as the loop would.
void ShowOpened(HWND dialog);
// Every visible child of the dialog (but those of blank_ids) has at least one
// pixel of a colour other than the dialog's background; CLR_INVALID takes
// the commonest colour of the ground between the children.
::testing::AssertionResult ShowsEveryControl(HWND dialog, COLORREF background = CLR_INVALID,
                                             const std::vector<int>& blank_ids = {});

// Text metrics of a font (the DEFAULT_GUI_FONT or SYSTEM_FONT when null).
TEXTMETRICA MetricsOf(HFONT font);
SIZE TextExtent(HFONT font, const std::string& text);

// ---------------------------------------------------------------- keys

enum Modifiers : unsigned {
    kNoModifiers = 0,
    kShift = 1,
    kCtrl = 2,
    kAlt = 4,
};

// Sets Shift, Ctrl and Alt in the thread's keyboard state (SetKeyboardState)
// while it lives; the former state comes back at its end.
class KeyboardState {
public:
    explicit KeyboardState(unsigned modifiers = kNoModifiers);
    ~KeyboardState();
    void Set(unsigned modifiers);
    KeyboardState(const KeyboardState&) = delete;
    KeyboardState& operator=(const KeyboardState&) = delete;

private:
    BYTE saved_[256];
};

// Sets the modifiers in the keyboard state (no restore).
void SetModifiers(unsigned modifiers);

// Sends WM_KEYDOWN (WM_SYSKEYDOWN with Alt), WM_CHAR when the key makes a
// character (`ch`, or none when 0), WM_KEYUP, with the modifiers held in the
// keyboard state for the length of the sequence.
void SendKey(HWND hwnd, UINT vk, unsigned modifiers = kNoModifiers, char ch = 0);
// Sends each character as WM_KEYDOWN, WM_CHAR, WM_KEYUP, with Shift held for
// characters that need it.
void TypeText(HWND hwnd, const std::string& text);
// The lParam of a key message.
LPARAM KeyLParam(UINT vk, bool up, bool alt);

// ---------------------------------------------------------------- queue

// Dispatches every message waiting in the thread's queue; returns how many.
int PumpMessages();
// Pumps messages until `done` holds or `bound_ms` have passed; returns done().
bool WaitFor(const std::function<bool()>& done, DWORD bound_ms = 5000);

// ---------------------------------------------------------------- clipboard

// The bytes of a clipboard format as GlobalSize gives them (empty when the
// clipboard cannot be opened or holds none); Put empties the clipboard and
// leaves the formats given.
std::vector<uint8_t> ClipboardBytes(UINT format);
void PutOnClipboard(const std::vector<std::pair<UINT, std::vector<uint8_t>>>& formats);

// ---------------------------------------------------------------- programs

// Runs a command line to its end (at most bound_ms) with `input` as its
// standard input; its standard output and error go into *output. Its exit
// code, or -1 when it could not start or did not end in time (it is ended).
int RunCaptured(const std::string& commandLine, const std::string& input, std::string* output,
                DWORD bound_ms = 60000);

// The folder of the running test program, where the suite's programs are built.
std::string ProgramDir();

// A visible or hidden top-level window of another process with exactly this
// caption, or null.
HWND TopWindowOf(DWORD process, const char* caption);
// The lines of a list box, also of another process (asked in wide
// characters so that the texts cross whole); at most 64.
std::vector<std::string> ListLines(HWND list);

// A program of the program directory started by a test with its arguments,
// in `folder` (empty: this process's current folder). One still running
// when the object goes is ended.
class ProgramProcess {
public:
    ProgramProcess() = default;
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool Start(const std::string& program, const std::string& arguments = "", const std::string& folder = "");
    // The same for a program given by its full path (a copied program folder).
    bool StartPath(const std::string& path, const std::string& arguments = "", const std::string& folder = "");
    // True once the program has ended, waiting at most bound_ms.
    bool Ended(DWORD bound_ms);
    // The exit code (STILL_ACTIVE while it runs; 99 when never started).
    DWORD ExitCode();
    HANDLE handle() const { return pi_.hProcess; }

private:
    PROCESS_INFORMATION pi_ = {};
};

// A helper program of the program directory (the tests' current directory),
// started with its arguments and, last, the name of an event it sets once it
// stands; the constructor waits for that, or for the program's end, at most
// a minute. A program still running when the object goes is ended.
class HelperProgram {
public:
    HelperProgram(const std::string& program, const std::string& arguments);
    ~HelperProgram();
    HelperProgram(const HelperProgram&) = delete;
    HelperProgram& operator=(const HelperProgram&) = delete;

    bool started() const { return started_; }
    // Waits for the program to end by itself; its exit code, or -1.
    int WaitExit(DWORD bound_ms = 30000);

private:
    PROCESS_INFORMATION pi_ = {};
    bool started_ = false;
};

}  // namespace testsupport
