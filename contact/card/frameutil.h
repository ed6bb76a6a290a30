// Frame utilities of the contact program: status-bar texts, the About box,
// local memory blocks and the progress window of long operations.
#pragma once

#include <windows.h>

#include <cstddef>

namespace contact {

void FrameSetStatusText(HWND frame, const char* text);
void FrameSetStatusTextById(HWND frame, UINT id);
void FrameAbout(HWND frame);

void* LocalBlockAlloc(size_t bytes);
void LocalBlockFree(void* block);

// Progress window of an owner (the frame or another window of the program).
// While it is open the owner is disabled; ProgressClose enables it again.
HWND ProgressOpen(HWND owner, BOOL withCancel);
void ProgressClose(HWND owner);
void ProgressShow(HWND owner, BOOL show);
// 0 once the user pressed Cancel; otherwise 1 after pumping waiting messages.
int ProgressPoll(HWND owner);
void ProgressSetText(HWND owner, const char* text);
void ProgressSetPercent(HWND owner, int percent);
// Forgets a pressed Cancel when the user chose to go on.
void ProgressResume(HWND owner);
// The progress window of an owner, or 0.
HWND ProgressWindowOf(HWND owner);

// Closes the owner's progress window when it leaves scope, so that every way
// out of an operation (errors and cancels too) enables the owner again.
class ProgressScope {
public:
    ProgressScope(HWND owner, BOOL withCancel) : owner_(owner), window_(ProgressOpen(owner, withCancel)) {}
    ~ProgressScope() { ProgressClose(owner_); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    HWND window() const { return window_; }

private:
    HWND owner_;
    HWND window_;
};

}  // namespace contact
