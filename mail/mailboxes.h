// The Inbox and Outbox windows (classes MailInboxWClass and
// MailOutboxWClass): MDI children that live from the frame's deferred
// start-up to its end; closing them only minimises them.
#pragma once

#include <windows.h>

#include <string>

#include "mail/logic/newmail.h"
#include "mail/logic/texts.h"
#include "platform/cvnmail.h"

namespace zmail {

// A change notice (frame message 1068): kind 1 an Inbox item was opened
// (command 229), kind 2 an Outbox item was added, kind 3 an item of the
// folder of `folder` was deleted (231) or added (239, with its records), or
// the folder itself was deleted (204).
struct MailChangeNotice {
    uint16_t kind = 0;
    uint16_t command = 0;
    char key[MAIL_KEY_MAX + 1] = "";
    uint16_t attachmentCount = 0;
    DWORD itemKey = 0;
    uint8_t folder[MAIL_FOLDERRECORD_SIZE] = {};
    const MailItemHeader* header = nullptr;
    const MailItemBody* body = nullptr;
};
enum : uint16_t { kNoticeFolderItem = 3, kNoticeAdded = 239, kNoticeDeleted = 231, kNoticeFolderGone = 204 };
// A kind-3 notice to every window.
void MailNotifyFolder(HWND frame, uint16_t command, DWORD key, const uint8_t* folder,
                      const MailItemHeader* header = nullptr, const MailItemBody* body = nullptr);

bool InboxRegister(HINSTANCE instance);
bool OutboxRegister(HINSTANCE instance);
// Creates the window with WM_MDICREATE; with width and height 0 the system
// places it. state: 1 minimised, 2 maximised.
HWND InboxOpen(HINSTANCE instance, HWND mdiClient, int x, int y, int width, int height, int state);
HWND OutboxOpen(HINSTANCE instance, HWND mdiClient, int x, int y, int width, int height, int state);

extern "C" LRESULT CALLBACK MAILINBOXWNDPROC(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK MAILOUTBOXWNDPROC(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK CHILDITABWNDPROC(HWND table, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK CHILDOTABWNDPROC(HWND table, UINT msg, WPARAM wParam, LPARAM lParam);

// The Inbox's background check step (an idle task; the word is the window).
void InboxBackgroundStep(uintptr_t window);

}  // namespace zmail
