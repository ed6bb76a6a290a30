// The mail window (class MailFoldWClass): an MDI child that shows either
// the items of one mail folder in a table (folder mode) or one mail item in
// an item form (a note or a phone message, composed or stored). Its state,
// the request its openers fill, the form's and the folder table's routines.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "mail/logic/formlayout.h"
#include "mail/logic/texts.h"
#include "platform/cvnmail.h"
#include "platform/cvntools.h"

namespace zmail {

enum MailWindowMode : int { kModeFolder = 1, kModeItem = 2 };
enum ItemSource : int { kSourceFolder = 0, kSourceInbox = 1, kSourceOutbox = 2 };

// What an opener asks of a new mail window; read only during WM_CREATE.
struct MailWindowRequest {
    int mode = kModeItem;
    int formKind = kFormComposed;  // 4: show `header` and `body`, then as 1
    int readMode = 5;
    int itemType = 0;              // 0 note, 1 phone message
    int openCommand = 0;           // 226 reply, 227 forward, 229 read, 0 none
    HFONT font = nullptr;          // nullptr: the frame's item font
    int source = kSourceFolder;
    const char* keyText = nullptr; // the Inbox or Outbox key
    DWORD itemKey = 0;
    const uint8_t* folderRecord = nullptr;  // 183 bytes, or none
    bool minimised = false;
    int x = -1, y = -1, width = -1, height = -1;  // negative: the default
    MailItemHeader* header = nullptr;  // form kind 4; shown, left as it was
    MailItemBody* body = nullptr;
};
constexpr int kFormShowRecords = 4;

struct ControlSlot {
    HWND window = nullptr;
    WNDPROC previous = nullptr;
    FormRect rect;
};

struct MailWindowState {
    HFONT font = nullptr;
    int lineHeight = 0;
    HWND window = nullptr, mdiClient = nullptr, frame = nullptr;
    int mode = kModeItem;
    int readMode = 5;
    int openCommand = 0;
    int formKind = kFormComposed;
    int itemType = 0;
    ControlSlot slots[kFormSlots];
    int source = kSourceFolder;
    HMAILFOLDER folder = 0;                            // the open folder, 0 none
    uint8_t folderRecord[MAIL_FOLDERRECORD_SIZE] = {};  // its file name names the folder
    DWORD itemKey = 0;
    std::string keyText;
    HMEMLIST attachList = nullptr;
    HICON folderIcon = nullptr, lockIcon = nullptr, itemIcon = nullptr, phoneIcon = nullptr;
    bool fillPending = false;  // created minimised: the table is filled at the first restore
    bool iconic = false;
    RECT rest = {0, 0, 0, 0};
    HWND focusControl = nullptr;
    bool switching = false;
    bool modified = false;
    bool loading = false;  // the form is being filled: changes do not count
    ViewFilter viewFilter;  // folder mode: the items shown
    HANDLE spellSession = nullptr;  // the speller while a check runs
    int spellPosition = 0;          // the word under examination, 0 at the start
    uint32_t contactLink = 0;  // the conversation with the contact program while linked
    uint32_t mergeConversation = 0;  // the merge send's conversation while it runs
    int holds = 0;                   // runs waiting on another program (MailWndHold)
    int afterHold = 0;               // what was asked meanwhile: kAfterHold*
    bool asking = false;             // its close question is open
};

enum : int { kAfterHoldNothing = 0, kAfterHoldClose = 1, kAfterHoldDestroy = 2 };

// Held by a run that waits on another program while the thread's messages
// run (a merge send, a contact fetched or put back, an appointment handed
// over): the window refuses to be destroyed meanwhile. A close asked of the
// window itself (WM_CLOSE, its Cancel, a send's closing rule) follows when
// the last hold ends; a close commanded from outside is refused.
class MailWndHold {
public:
    explicit MailWndHold(MailWindowState& s) : s_(s) { ++s_.holds; }
    ~MailWndHold();
    MailWndHold(const MailWndHold&) = delete;
    MailWndHold& operator=(const MailWndHold&) = delete;

private:
    MailWindowState& s_;
};

// Destroys the window (WM_MDIDESTROY) later, from its own queue; a hold
// then puts it off until the run ends.
void MailWndClose(MailWindowState& s);
// Merge Send (command 233): the merge, its recorded command, then the
// window closes on 515 unless setting 56 keeps it, else the result's text
// is shown. Answers the result's text id.
int MailWndMergeSend(MailWindowState& s);

bool MailWndRegister(HINSTANCE instance);
// Creates a mail window with WM_MDICREATE; nullptr on failure. Size from
// the item window settings (27, 28); position from the request.
HWND MailWndOpen(HINSTANCE instance, HWND mdiClient, const MailWindowRequest& request);
MailWindowState* MailWndState(HWND window);
// MailOpenItemWindow: a new note (kind 0) or phone message (1) being
// composed, in the item font; nullptr when it could not be made.
// With a header and body: an item handed over by another program, shown
// in a composed form.
HWND MailOpenItemWindow(HWND frame, int kind, MailItemHeader* header = nullptr, MailItemBody* body = nullptr);
// Frame message 1092: a handed-over item (a copy of a history event whose
// data is a text and a packed item) opened in an item window; the block is
// freed in every case. False when the event holds no whole item.
bool MailOpenHandedItem(HWND frame, HGLOBAL event);

extern "C" LRESULT CALLBACK MAILFOLDWNDPROC(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK CHILDFTABWNDPROC(HWND control, UINT msg, WPARAM wParam, LPARAM lParam);

// The item form (itemform.cpp).
// Creates the controls of the state's kind, in Tab order, with the font,
// laid out and shown; false after removing what was made.
bool MailWndCreateControls(MailWindowState& s);
// Every control's procedure back, the controls destroyed; the folder table
// stays unless `withTable`.
void MailWndRemoveControls(MailWindowState& s, bool withTable = false);
// Shows or hides the controls of the item form (never the table).
void MailWndShowControls(MailWindowState& s, bool show);
// Rebuilds the controls for another item type or form kind.
bool MailWndSwitchForm(MailWindowState& s, int itemType, int formKind);
void MailWndLayout(MailWindowState& s);
void MailWndMeasureFont(MailWindowState& s);
void MailWndPaint(MailWindowState& s, HDC dc);
HWND MailWndControl(const MailWindowState& s, int id);
// Fills the form from an item's records by the open command's rules.
void ItemShowRecords(MailWindowState& s, MailItemHeader* header, MailItemBody* body);
// The form's windows for the mail store.
MailFormRecord ItemMakeForm(const MailWindowState& s);
MailAttachContext ItemAttachContext(const MailWindowState& s);
// Cut, Copy, Paste: their availability (child message 1086) and running.
bool ItemCanEdit(const MailWindowState& s, int command);
void ItemEdit(MailWindowState& s, int command);
// Message 1062: to the control after (before) `from`, skipping hidden and
// disabled ones, wrapping around.
void MailWndMoveFocus(MailWindowState& s, HWND from, bool next);
// MailWndSetTitle: the caption of any mail window.
void MailWndSetTitle(MailWindowState& s);
// Reads item `key` of the window's folder into its form as a stored item
// (folder mode turns into item mode); false after showing why it could not.
bool MailWndReadFolderItem(MailWindowState& s, DWORD key);

}  // namespace zmail
