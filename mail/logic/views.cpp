/*
 * Translates between the numberings of one view or sort order: stored setting, view word, menu
 * command, check value and title text id. These are plain lookups without state, so they can be
 * called in any order.
 */
#include "mail/logic/views.h"

#include <algorithm>

namespace zmail {

int InboxViewOfSetting(int s) { return s == 1 ? kViewUnread : s == 2 ? kViewRead : kViewAll; }
int OutboxViewOfSetting(int s) { return s == 1 ? kViewUnsent : s == 2 ? kViewSent : kViewAll; }

int InboxCheckValue(int view) {
    return view == kViewRead ? 229 : view == kViewUnread ? kCmdViewUnread : kCmdViewAll;
}
int OutboxCheckValue(int view) {
    return view == kViewSent ? kCmdViewSent : view == kViewUnsent ? kCmdViewUnsent : kCmdViewAll;
}
int CheckedViewItem(int value) { return value == 229 ? kCmdViewRead : value; }

TitleIds InboxTitleIds(int view) {
    return {598, view == kViewUnread ? 599u : view == kViewRead ? 588u : 602u};
}
TitleIds OutboxTitleIds(int view) {
    return {603, view == kViewUnsent ? 601u : view == kViewSent ? 600u : 602u};
}

// A column outside 1-3 comes back unchanged: 0 stays 0, and 7 gives 7, which is no sort command.
int InboxSortCommand(int column) {
    switch (column) {
    case 1: return kCmdSortSender;
    case 2: return kCmdSortDate;
    case 3: return kCmdSortSubject;
    default: return column;
    }
}
int OutboxSortCommand(int column) { return column == 1 ? kCmdSortRecipient : InboxSortCommand(column); }

// Sender and recipient share column 1 because each box table has a single name column there.
int SortColumnOfCommand(int command) {
    switch (command) {
    case kCmdSortSender:
    case kCmdSortRecipient: return 1;
    case kCmdSortDate: return 2;
    case kCmdSortSubject: return 3;
    default: return 0;
    }
}

int ClampSortColumn(int column) { return std::clamp(column, 1, 3); }

int RowPictureOfStatus(int status) {
    switch (status) {
    case 3: return kPictureNew;
    case 1: return kPictureUnsent;
    case 2: return kPictureSent;
    default: return kPictureOpen;
    }
}

}  // namespace zmail
