// A stand-in of the mail program for the tests: the real frame, started as
// the signed-in user (CVNWORLD_USER on CVNWORLD_PROFILE), that sends the
// Outbox's queued items and is killed right after the first one went out,
// before it is removed from the Outbox. The last argument is the name of an
// event it sets once the frame stands. Exit code 3: nothing was sent.
#include <windows.h>

#include "mail/frame.h"
#include "mail/program.h"

namespace {

void Die(const char*) { TerminateProcess(GetCurrentProcess(), 9); }

void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zmail;
    HWND frame = MailStartInstance(GetModuleHandleA(nullptr), SW_SHOWMINNOACTIVE);
    if (!frame) return 2;
    Pump();
    HWND outbox = reinterpret_cast<HWND>(SendMessageA(frame, kFrameGetOutbox, 0, 0));
    if (argc > 1)
        if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[argc - 1])) {
            SetEvent(ready);
            CloseHandle(ready);
        }
    if (!outbox) return 2;
    Program().afterQueuedSend = Die;
    SendMessageA(outbox, kChildSendQueued, 0, 0);
    DestroyWindow(frame);
    MailEndInstance(GetModuleHandleA(nullptr));
    return 3;
}
