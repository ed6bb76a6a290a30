// Views of the Inbox and Outbox: the start view of a setting, the view word
// the mail store takes, the View menu item the frame checks, the window
// title's text ids, and the sort column as a command.
#pragma once

#include <cstdint>

namespace zmail {

// View words of the mail store (NEXT_INBOXITEM, NEXT_OUTBOXITEM).
enum MailView : int { kViewAll = 0, kViewRead = 1, kViewUnread = 2, kViewSent = 3, kViewUnsent = 4 };

// Commands of the View pop-up.
enum ViewCommand : int {
    kCmdSortRecipient = 242,
    kCmdSortSender = 241,
    kCmdSortDate = 243,
    kCmdSortSubject = 244,
    kCmdFilter = 245,
    kCmdViewAll = 246,
    kCmdViewUnread = 247,
    kCmdViewRead = 248,
    kCmdViewSent = 249,
    kCmdViewUnsent = 250,
};

// iInboxFilter 1 (unread) gives view 2, 2 (read) view 1, anything else all.
int InboxViewOfSetting(int iInboxFilter);
// iOutboxFilter 1 (unsent) gives view 4, 2 (sent) view 3, anything else all.
int OutboxViewOfSetting(int iOutboxFilter);

// What the window tells the frame to check (frame message 1071): the Inbox
// 246 all, 229 read, 247 unread; the Outbox 249 sent, 250 unsent, else 246.
int InboxCheckValue(int view);
int OutboxCheckValue(int view);
// The View item that a check value checks: 229 checks 248 "&Read mail".
int CheckedViewItem(int value);

// Text ids of the title: "Inbox: " / "Outbox: " and the view's name.
struct TitleIds {
    unsigned prefix;
    unsigned view;
};
TitleIds InboxTitleIds(int view);
TitleIds OutboxTitleIds(int view);

// The sort column (1-3) as its command, and back; 0 for none.
int InboxSortCommand(int column);
int OutboxSortCommand(int column);
int SortColumnOfCommand(int command);
// A stored sort column limited to 1..3.
int ClampSortColumn(int column);

// Which of the four row-picture states an item shows.
enum RowPicture : int { kPictureNew = 0, kPictureOpen = 1, kPictureSent = 2, kPictureUnsent = 3 };
// By the header's status word: 3 New, 1 Unsent, 2 Sent, any other Open.
int RowPictureOfStatus(int status);

}  // namespace zmail
