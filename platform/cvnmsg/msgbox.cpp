// CVNMSG.DLL: error and message boxes over MessageBoxIndirectA, with a
// process-wide script that answers the boxes in tests.
#include "platform/cvnmsg.h"

#include "platform/cvntools.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns printf-style calls into message boxes. The variadic box functions pass a va_list to their
// V forms, which format into a stack buffer, work out the Win32 flags and end in Show. Show hands
// the finished description to the installed script or, without one, calls MessageBoxIndirectA. For
// a box with Help it also publishes a HelpBox through a thread-local pointer and hooks window
// creation, so that the new dialog can be subclassed and its Help button handled without closing
// it. The script and its data are process-wide; the help state belongs to one thread.
constexpr int kTextSize = 1024;

CVNMSGSCRIPT g_script = nullptr;
void* g_scriptData = nullptr;

// The box with a Help button that is coming up in this thread: its help
// stack and context, and the hook that catches its creation.
struct HelpBox {
    HANDLE stack = nullptr;
    DWORD context = 0;
    HHOOK hook = nullptr;
    // Set once the box has been subclassed, so a further dialog created while it is up keeps its
    // own window procedure.
    bool subclassed = false;
};
// Points at a local of Show and is non-null only while a box with Help is up in this thread.
thread_local HelpBox* t_helpBox = nullptr;

const char kOldProcProp[] = "CvnMsgOldProc";

HINSTANCE g_instance = nullptr;

int FormatV(char* out, int size, const char* format, va_list args)
{
    // With no room even for the terminator nothing is written; otherwise out is a valid string
    // from here on, whatever happens next.
    if (out == nullptr || size <= 0)
        return 0;
    out[0] = '\0';
    if (format == nullptr)
        return 0;
    int n = std::vsnprintf(out, static_cast<size_t>(size), format, args);
    if (n < 0) {
        out[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the whole text would have had, so a cut text must report what
    // fits: 26 letters into 16 bytes give n = 26 and a result of 15.
    return n < size ? n : size - 1;
}

void ShowHelp()
{
    if (t_helpBox != nullptr && t_helpBox->stack != nullptr)
        SHOWHELPCONTEXT(t_helpBox->stack, t_helpBox->context);
}

// F1 in the box.
void CALLBACK HelpCallback(LPHELPINFO)
{
    ShowHelp();
}

// The Help button of the box: shows the help and leaves the box up.
LRESULT CALLBACK HelpBoxProc(HWND box, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto old = reinterpret_cast<WNDPROC>(GetPropA(box, kOldProcProp));
    // Swallowing the command keeps it from the dialog's own procedure, so the box stays up and
    // waits for a real answer.
    if (msg == WM_COMMAND && LOWORD(wParam) == IDHELP) {
        ShowHelp();
        return 0;
    }
    // This is the last message the window gets, so the subclass is undone here. The old procedure
    // was read before its property goes, and the call below still needs it.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropA(box, kOldProcProp);
    }
    return CallWindowProcA(old, box, msg, wParam, lParam);
}

// Runs as the thread's CBT hook while MessageBoxIndirectA creates its windows, and swaps in
// HelpBoxProc on the first dialog it sees.
LRESULT CALLBACK HelpBoxHook(int code, WPARAM wParam, LPARAM lParam)
{
    HelpBox* box = t_helpBox;
    if (code == HCBT_CREATEWND && box != nullptr && !box->subclassed) {
        auto* cbt = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
        const char* cls = cbt->lpcs->lpszClass;
        // A class may be given as an atom instead of a name; testing for that first avoids
        // treating a string pointer as a number. 32770 is the system dialog class.
        if (IS_INTRESOURCE(cls) && LOWORD(reinterpret_cast<ULONG_PTR>(cls)) == 32770) {
            HWND hwnd = reinterpret_cast<HWND>(wParam);
            LONG_PTR old = SetWindowLongPtrA(hwnd, GWLP_WNDPROC,
                                             reinterpret_cast<LONG_PTR>(HelpBoxProc));
            // HelpBoxProc finds the old procedure through this property, so it has to be in place
            // before the window receives its next message.
            SetPropA(hwnd, kOldProcProp, reinterpret_cast<HANDLE>(old));
            box->subclassed = true;
        }
    }
    return CallNextHookEx(box != nullptr ? box->hook : nullptr, code, wParam, lParam);
}

int Show(int kind, HWND owner, HANDLE help, DWORD helpContext, DWORD style, UINT mb,
         const char* caption, const char* text)
{
    if (caption == nullptr)
        caption = "";
    // The script comes before the owner check and so sees the handle as passed. The strings live
    // in the caller's buffer, so a script that keeps them must copy them.
    if (g_script != nullptr) {
        CvnMsgShown shown{kind, owner, caption, text, style, mb, helpContext};
        return g_script(&shown, g_scriptData);
    }
    // MessageBoxIndirectA fails on a window handle that no longer exists; dropping the owner still
    // gets the message shown.
    if (owner != nullptr && !IsWindow(owner))
        owner = nullptr;
    MSGBOXPARAMSA params{};
    params.cbSize = sizeof params;
    params.hwndOwner = owner;
    params.hInstance = g_instance;
    params.lpszText = text;
    params.lpszCaption = caption;
    params.dwStyle = mb;
    params.dwContextHelpId = helpContext;
    if (mb & MB_HELP)
        params.lpfnMsgBoxCallback = HelpCallback;
    if (!(mb & MB_HELP))
        return MessageBoxIndirectA(&params);
    HelpBox box;
    box.stack = help;
    box.context = helpContext;
    // The message box runs its own message loop, in which another box with Help can come up;
    // saving the outer pointer lets it be put back afterwards.
    HelpBox* previous = t_helpBox;
    t_helpBox = &box;
    // Limited to the current thread, which is where the box is created. It must be set before the
    // call below, since that call returns only when the box has closed.
    box.hook = SetWindowsHookExA(WH_CBT, HelpBoxHook, nullptr, GetCurrentThreadId());
    int result = MessageBoxIndirectA(&params);
    if (box.hook != nullptr)
        UnhookWindowsHookEx(box.hook);
    t_helpBox = previous;
    return result;
}

// Without an active window the error box has no owner to disable, so it is made task modal to
// block the thread's top-level windows instead.
UINT ErrorMb(UINT icon)
{
    return MB_OK | icon | (GetActiveWindow() == nullptr ? MB_TASKMODAL : 0);
}

}  // namespace

extern "C" {

UINT WINAPI CvnMsgStyleToMb(DWORD style)
{
    const WORD low = LOWORD(style);
    const WORD high = HIWORD(style);
    UINT mb = MB_OK;
    // The richest button set wins when several bits are set, and the Cancel bit counts only with
    // Yes and No. For example 0x0248 is question, add Cancel and Yes/No, giving MB_YESNOCANCEL
    // with the question icon.
    if (low & CVNMB_YESNOCANCEL)
        mb = MB_YESNOCANCEL;
    else if (low & CVNMB_YESNO)
        mb = (low & CVNMB_ADDCANCEL) ? MB_YESNOCANCEL : MB_YESNO;
    else if (low & CVNMB_OKCANCEL)
        mb = MB_OKCANCEL;
    // Icons are tested from the most severe down, so error beats notice, warning and question.
    if (low & CVNMB_ERROR)
        mb |= MB_ICONHAND;
    else if (low & CVNMB_NOTICE)
        mb |= MB_ICONASTERISK;
    else if (low & CVNMB_WARNING)
        mb |= MB_ICONEXCLAMATION;
    else if (low & CVNMB_QUESTION)
        mb |= MB_ICONQUESTION;
    if (high & HIWORD(CVNMB_TASKMODAL))
        mb |= MB_TASKMODAL;
    return mb;
}

int __cdecl CVNFORMATTEXT(char* out, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = FormatV(out, size, format, args);
    va_end(args);
    return n;
}

int WINAPI CvnOopsV(const char* format, va_list args)
{
    char text[kTextSize];
    FormatV(text, kTextSize, format, args);
    return Show(CVNMSG_ERROR, GetActiveWindow(), nullptr, 0, 0, ErrorMb(MB_ICONHAND), "Error",
                text);
}

int WINAPI CvnOopsOkV(const char* format, va_list args)
{
    char text[kTextSize];
    FormatV(text, kTextSize, format, args);
    return Show(CVNMSG_ERROROK, GetActiveWindow(), nullptr, 0, 0, ErrorMb(MB_ICONEXCLAMATION),
                "Error", text);
}

int WINAPI CvnMessageBoxHelpV(HWND owner, HANDLE help, DWORD helpContext, DWORD style,
                              const char* caption, const char* format, va_list args)
{
    char text[kTextSize];
    FormatV(text, kTextSize, format, args);
    UINT mb = CvnMsgStyleToMb(style);
    // The Help button needs all three: a stack, a nonzero context and the style's flag. The flag
    // alone is not turned into MB_HELP by CvnMsgStyleToMb.
    if (help != nullptr && helpContext != 0 && (HIWORD(style) & HIWORD(CVNMB_HELP)))
        mb |= MB_HELP;
    return Show(CVNMSG_HELPBOX, owner, help, helpContext, style, mb, caption, text);
}

int WINAPI CvnMessageBoxSimpleV(HWND owner, DWORD style, const char* caption,
                                const char* format, va_list args)
{
    char text[kTextSize];
    FormatV(text, kTextSize, format, args);
    return Show(CVNMSG_SIMPLE, owner, nullptr, 0, style, CvnMsgStyleToMb(style), caption, text);
}

int __cdecl _OOPS(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = CvnOopsV(format, args);
    va_end(args);
    return r;
}

int __cdecl _OOPSOK(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = CvnOopsOkV(format, args);
    va_end(args);
    return r;
}

int __cdecl _MESSAGEBOXHELP(HWND owner, HANDLE help, DWORD helpContext, DWORD style,
                            const char* caption, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = CvnMessageBoxHelpV(owner, help, helpContext, style, caption, format, args);
    va_end(args);
    return r;
}

int __cdecl _CVNMESSAGEBOXSIMPLE(HWND owner, DWORD style, const char* caption,
                                 const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = CvnMessageBoxSimpleV(owner, style, caption, format, args);
    va_end(args);
    return r;
}

void WINAPI CVNREFUSEDKEY(void)
{
    // The script's answer is ignored, as a beep has no button to report.
    if (g_script != nullptr) {
        CvnMsgShown shown{CVNMSG_BEEP, nullptr, "", "", 0, 0, 0};
        g_script(&shown, g_scriptData);
        return;
    }
    MessageBeep(0);
}

CVNMSGSCRIPT WINAPI CvnMsgSetScript(CVNMSGSCRIPT script, void* data)
{
    // Only the old script is returned, not its data, so a caller that reinstates it has to supply
    // the data again.
    CVNMSGSCRIPT previous = g_script;
    g_script = script;
    g_scriptData = data;
    return previous;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_instance = instance;
    return TRUE;
}

}  // extern "C"
