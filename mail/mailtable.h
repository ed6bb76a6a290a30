// The table of the Inbox and the Outbox (CorvaneTableClass, control id 1):
// its layout with the saved column widths, its rows (a picture, a name, the
// date and time, the subject; the item's key as the row text and its kind
// as the row data) and the small services both windows use on it.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>

#include "mail/logic/texts.h"
#include "mail/logic/views.h"
#include "platform/cvnmail.h"

namespace zmail {

constexpr int kTableId = 1;

// Creates the table over the parent's client area with column 1 titled
// `nameTitle` and the widths of the setting slot (25, 20, 55 without valid
// ones), sets its layout and subclasses it with `subclass`, keeping its own
// procedure in *previous. Nothing is left made when it fails.
HWND MailTableCreate(HWND parent, UINT nameTitle, int widthSlot, WNDPROC subclass, WNDPROC* previous);
// Adds the row of an item: the picture of `pictureStatus` (attached when
// the header counts attachments), the name, the header's date and time and
// its subject (text 587 for a phone message); the row's index, -1 when the
// table refused it.
int MailTableAddItem(HWND table, const char* key, const MailItemHeader* header, const char* name,
                     int pictureStatus);
// The five-column table of a folder window (the picture, sender,
// recipients, date, subject; sorted by sender), subclassed like the above.
HWND MailFolderTableCreate(HWND parent, WNDPROC subclass, WNDPROC* previous);
// A folder item's row: the opened picture, the sender's and the first
// recipient's name, the date and time and the subject; the row's data is
// the item's key. The row's index, -1 when the table refused it.
int MailFolderTableAddItem(HWND table, DWORD key, const MailItemHeader* header);
// A mail window made with WM_MDICREATE; with width and height 0 the
// system places it. state: 1 minimised, 2 maximised.
HWND MailChildOpen(const char* className, HWND mdiClient, int x, int y, int width, int height, int state);
// The key of a row: its text when 1 to 127 characters long, else "".
std::string MailTableKey(HWND table, int row);
// The key after (or before) the row with this key, wrapping at the ends;
// without a key, the row after (before) row 0; "" when none.
std::string MailTableNeighbourKey(HWND table, const char* key, bool next);
// The row count as "%d Item" / "%d Items" in the frame's status pane 1.
void MailShowRowCount(HWND frame, HWND table);
// Child message 1062: the focus to the first child, or to the sibling after
// (next) or before `from`, wrapping around.
void MailMoveFocus(HWND window, HWND from, bool next);
// A sort or view command of a window: its menu id, the id it is recorded
// and asked for by macros and command strings, and its view (-1: a sort by
// the menu command's column).
struct BoxCommand {
    int menu;
    int macro;
    int view;
};
const BoxCommand* BoxCommandOf(std::span<const BoxCommand> table, int id, bool byMacro);
// What the Inbox and the Outbox window keep alike, and what each does its
// own way.
struct BoxWindow {
    HWND self = nullptr;
    HFONT font = nullptr;
    HWND mdiClient = nullptr;
    HWND frame = nullptr;
    HWND table = nullptr;
    WNDPROC tableProc = nullptr;
    int view = kViewAll;
    ViewFilter filter;
    std::string handedKey;  // the key child messages 1065 and 1066 handed out

    virtual ~BoxWindow() = default;
    virtual void SetView(int view, bool refill) = 0;
    virtual void ApplyFilter(const ViewFilter& filter) = 0;
    // The item of a key, or the selected rows; a result id.
    virtual UINT DeleteSelected(const char* key) = 0;
    virtual std::span<const BoxCommand> Commands() const = 0;
    // Where the window's items live: 1 the Inbox, 2 the Outbox.
    virtual int Source() const = 0;
    // An object property's number, nothing for an unknown property.
    virtual std::optional<double> Property(uint32_t property) = 0;
};
// The window's state: word 0 holds its BoxWindow part.
template <class S>
S* BoxStateOf(HWND w) {
    auto* b = w ? reinterpret_cast<BoxWindow*>(GetWindowLongPtrA(w, 0)) : nullptr;
    return b ? static_cast<S*>(b) : nullptr;
}
// WM_CREATE's common part: the state in word 0, the parent windows and the
// table; false when the table cannot be made.
bool BoxCreate(HWND w, BoxWindow& b, UINT nameTitle, int widthSlot, WNDPROC subclass, int sortSetting);
// WM_DESTROY: the table's own procedure back.
void BoxDestroy(BoxWindow& b);
HMAILBOX BoxMailbox(const BoxWindow& b);
bool BoxIsActive(const BoxWindow& b);
// The window title: the prefix, the view's name and the filter.
void BoxSetTitle(BoxWindow& b, TitleIds ids);
void BoxSetFont(BoxWindow& b, WPARAM font);
// WM_WINDOWPOSCHANGED: the normal placement into the settings from
// firstPlace (x, y, width, height, then the state), the table over the
// client area unless minimised. Answers the placement state.
int BoxWindowPosChanged(BoxWindow& b, const WINDOWPOS* pos, int firstPlace);
// A drag of `source` starts at the cursor (frame message 1074).
void MailStartDrag(HWND frame, HWND source);
// The table's drag start (frame message 1074) and Ctrl key (1085).
void BoxTableNotice(BoxWindow& b, WPARAM wParam, LPARAM lParam);
// Macro and command-string ids 1187-1189: minimise, maximise, restore.
void BoxShow(BoxWindow& b, int command);
// A key for the caller, valid until the next one is handed out.
LRESULT BoxHandOutKey(BoxWindow& b, std::string key);
void BoxSortBy(BoxWindow& b, int column);
// A sort or view command.
void BoxRun(BoxWindow& b, const BoxCommand& c);
// Child message 1079: the one reply of a request.
void BoxMacroRequest(BoxWindow& b, WPARAM type, LPARAM block);
// Child message 1088: a command of a command string with its argument text.
void BoxCommandString(BoxWindow& b, int id, const char* argument);
// Prints the selected items, with the print dialog when `prompt`; the
// result id of the run.
UINT BoxPrintSelected(BoxWindow& b, bool prompt);
// MailPrint's argument text: true when its first argument, blanks
// stripped, is a nonzero number.
bool MailPromptArgument(const char* argument);
// A menu command of the window (Delete, a sort or a view), run and
// recorded; false for any other command.
bool BoxMenuCommand(BoxWindow& b, int id);

// InboxDeleteSelected / OutboxDeleteSelected: the item of a key, or every
// selected row, deleted with `remove` after the question (unless setting
// 29 turns it off); a result id: 499 done, 234 cancelled, 507 nothing
// selected, 503 a delete failed.
UINT BoxDeleteSelected(BoxWindow& b, const char* key, BOOL(WINAPI* remove)(HMAILBOX, LPCSTR));
// InboxSaveSelected / OutboxSaveSelected: every selected row's item
// written into the folder of the folder window `target`, or of one chosen
// in the folder dialog; unless copying, each item then leaves the box. True
// when every selected row was done (the notice 516 shown).
bool BoxSaveSelected(BoxWindow& b, HWND target, bool copy);
// Read (229), Reply (226) or Forward (227) of the current row: an item
// window opened on it. 499, 507 no current row, 234 when the window could
// not be made (its reason already shown).
UINT BoxOpenCurrent(BoxWindow& b, int command);
// The class of a mailbox window: word 0 for its state.
bool BoxRegister(HINSTANCE instance, const char* className, WNDPROC proc, const char* icon);
// The messages both windows answer alike (focus, closing, font, mouse,
// Ctrl key, focus moves, neighbour keys); false for any other message.
bool BoxCommonMessage(BoxWindow& b, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Drops waiting keyboard and mouse input (typed ahead of an operation).
void MailClearInput();
// The hourglass while an operation runs.
class Hourglass {
public:
    Hourglass() : old_(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
    ~Hourglass() { SetCursor(old_); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    HCURSOR old_;
};

}  // namespace zmail
