// The appointment entry commands of the planner views (viewentry.h).
#include "timemgr/views/viewentry.h"

#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/links_win.h"
#include "timemgr/settings/macroevents.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/itemclip.h"
#include "timemgr/views/logic/menus.h"
#include "timemgr/views/notes.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/view.h"
#include "timemgr/views/weeklist.h"

namespace timemgr {

namespace {

// The entry when the user may change it with the command.
HGLOBAL Own(const ViewContext& c, HGLOBAL entry, bool not_own, UINT command) {
    // No calendar or no entry ends quietly; the beep is kept for an entry that is there but may
    // not be changed.
    if (!c.calendar || !entry) return nullptr;
    if (!not_own && RightAllows(command, FrameUserRights())) return entry;
    MessageBeep(MB_ICONEXCLAMATION);
    return nullptr;
}

// Link (163) and Linked contact (315).
void OnLink(const ViewContext& c, HGLOBAL entry, bool not_own, bool show, const std::function<void()>& changed) {
    LinkedItem item;
    {
        // The inner braces end the life of e before the calls below, which work on the copied item
        // and not on the entry's block.
        LockedEntry e(entry);
        if (!c.calendar || !e.block()) return;
        // Showing the contact is open for entries that aren't the user's own, since only linking
        // changes the entry.
        if (!show && not_own) {
            MessageBeep(MB_ICONEXCLAMATION);
            return;
        }
        item = {c.calendar, e.block()->recordNumber, e.block()->flags};
    }
    if (show) {
        AppShowLinkedContact(item);
        return;
    }
    AppLinkContact(c.view, item, c.b->shownUser);
    changed();
}

}  // namespace

ViewNewPlace ViewNewPlaceOf(const ViewContext& c) {
    ViewNewPlace p;
    p.date = c.b->shownDate;
    if (c.prefs) {
        p.start = c.prefs->WorkDayStart;
        p.duration = c.prefs->DefaultDuration;
        // A zero or negative DayInterval is passed over, so p keeps the interval it was built
        // with, as it does without prefs.
        if (c.prefs->DayInterval > 0) p.interval = c.prefs->DayInterval;
    }
    return p;
}

// True means that the id belongs to this function, not that the command succeeded: a refused or
// failed command also returns true. False leaves the id to the caller.
bool ViewEntryCommand(const ViewContext& c, UINT id, const ViewEntries& e, const ViewNewPlace& place,
                      const std::function<void()>& changed) {
    PlannerItemOperations& items = PlannerItems();
    const ItemContext ic = ViewItemsOf(c);
    switch (id) {
    case CMD_REPEATING:
        // The event only after a success.
        if (c.calendar && items.InsertRepeating(ic, place.date, place.start, place.duration)) {
            changed();
            MacroAnnounceEvent(1100);
        }
        return true;
    case CMD_RESCHEDULE:
        // The views are told only when Own lets the entry through and the operation succeeds,
        // while the event is announced in either case. Delegate below works the same way.
        if (HGLOBAL entry = Own(c, e.entry, e.notOwn, id); entry && items.Reschedule(ic, entry)) changed();
        MacroAnnounceEvent(1111);
        return true;
    case CMD_DELEGATE:
        if (HGLOBAL entry = Own(c, e.entry, e.notOwn, id); entry && items.Delegate(ic, entry)) changed();
        MacroAnnounceEvent(1113);
        return true;
    case CMD_ALARM:
        // Refilled and told whatever the answer, as Cancel and Done.
        if (HGLOBAL entry = Own(c, e.entry, e.notOwn, id)) items.Alarm(ic, entry);
        changed();
        MacroAnnounceEvent(1115);
        return true;
    case CMD_CANCEL_ITEM:
    case CMD_DONE:
        if (HGLOBAL entry = Own(c, e.entry, e.notOwn, id))
            items.Mark(ic, entry, id == CMD_DONE ? cvnappdb::kFlagComplete : cvnappdb::kFlagCancelled);
        changed();
        MacroAnnounceEvent(id == CMD_DONE ? 1117 : 1116);
        return true;
    // Both ids share OnLink, where the fourth argument chooses between showing the contact and
    // linking one. No event is announced here.
    case CMD_LINK:
    case CMD_LINKED_CONTACT:
        OnLink(c, e.entry, e.notOwn, id == CMD_LINKED_CONTACT, changed);
        return true;
    case CMD_CUT:
    case CMD_COPY: {
        // Cut deletes after the copy, telling only when that succeeded.
        HGLOBAL entry = Own(c, e.clip, e.clipNotOwn, id);
        // The chain stops at the first false: a failed copy never reaches Delete, so the entry
        // isn't lost, and CMD_COPY ends at the id test. It works on e.clip, which the caller fills
        // apart from e.entry.
        if (entry && AppCopyToClipboard(Planner().frame, entry) && id == CMD_CUT && items.Delete(ic, entry)) changed();
        MacroAnnounceEvent(id == CMD_CUT ? 1123 : 1124);
        return true;
    }
    case CMD_PASTE:
        // Paste is given the place's interval, where the repeating entry above takes its duration.
        if (c.calendar && items.Paste(ic, place.date, place.start, place.interval)) changed();
        MacroAnnounceEvent(1125);
        return true;
    default:
        return false;
    }
}

bool ViewDeleteRange(const ViewContext& c, int32_t from, int32_t to) {
    // Unlike Own, this beeps for a missing calendar too.
    if (!c.calendar || !RightAllows(CMD_DELETE, FrameUserRights())) {
        MessageBeep(MB_ICONEXCLAMATION);
        return false;
    }
    // The result of DeleteRange is reduced to whether it was nonzero; a zero gives false without a
    // beep.
    return PlannerItems().DeleteRange(ViewItemsOf(c), from, to) != 0;
}

bool ViewRangeOrSearchCommand(const ViewContext& c, UINT id, const ViewSearchMoves& m) {
    switch (id) {
    case CMD_DELETE_RANGE:
        // The range ends the day before the shown one, so that day's entries stay: with a shown
        // date of 100 it is 0 to 99. The refresh and the event follow only after something was
        // deleted.
        if (ViewDeleteRange(c, 0, c.b->shownDate - 1)) {
            m.changed();
            MacroAnnounceEvent(1107, "d*", {talk::EventValue::Number(0)});
        }
        return true;
    case CMD_COPY_RANGE:
        // The shown date is passed for both dates.
        if (c.calendar) AppCopyRangeDialog(ViewItemsOf(c), c.b->shownDate, c.b->shownDate);
        return true;
    case CMD_SEARCH_TEXT:
        // A result of 0 means nothing was found, so the view stays as it is, though the event
        // still goes out. After a hit show runs before select.
        if (const uint32_t found = PlannerItems().SearchText(ViewItemsOf(c))) {
            m.show();
            m.select(found);
        }
        MacroAnnounceEvent(1150);
        return true;
    case CMD_SEARCH_FREE: {
        const int inserted = PlannerItems().FindFree(ViewItemsOf(c));
        // The view is shown even when nothing was inserted; only the notice to the calendar window
        // depends on the count.
        m.show();
        if (inserted) ViewNotifyItemsChanged(c.view, static_cast<WPARAM>(c.calendar));
        MacroAnnounceEvent(1154);
        return true;
    }
    default:
        return false;
    }
}

void ViewEntryMenuState(const ViewContext& c, HMENU menu, const ViewEntries& e) {
    auto enable = [menu](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    // The user's rights aren't part of this test; Own checks them when the command runs, so an
    // enabled command can still end in a beep.
    const bool own = c.calendar && e.entry && !e.notOwn;
    for (UINT id : {CMD_RESCHEDULE, CMD_DELEGATE, CMD_ALARM, CMD_CANCEL_ITEM, CMD_DONE}) enable(id, own);
    // The notes window's edit keeps the clipboard commands while it has the focus.
    if (!NotesHaveFocus(c.b->notes)) {
        // Cut and Copy go by e.clip and its own flag, as their command does, and not by e.entry.
        for (UINT id : {CMD_CUT, CMD_COPY}) enable(id, c.calendar && e.clip && !e.clipNotOwn);
        const UINT appoint = Planner().appointFormat, task = Planner().taskFormat;
        // A format number of 0 is no format to ask for, so the planner's two formats are tested
        // only when set. Plain text in either character set is enough to enable Paste.
        const bool usable = (appoint && IsClipboardFormatAvailable(appoint)) ||
                            (task && IsClipboardFormatAvailable(task)) || IsClipboardFormatAvailable(CF_TEXT) ||
                            IsClipboardFormatAvailable(CF_OEMTEXT);
        enable(CMD_PASTE, c.calendar && usable);
    }
    const uint16_t rights = FrameUserRights();
    enable(CMD_REPEATING, c.calendar != 0);
    // Both link commands need a link store as well as an entry. Linking also asks for an own entry
    // and the right, while showing the contact does not, which matches OnLink's ownership test.
    const bool links = c.calendar && e.entry && Items().linkStore;
    enable(CMD_LINK, links && !e.notOwn && RightAllows(CMD_LINK, rights));
    enable(CMD_LINKED_CONTACT, links);
}

}  // namespace timemgr
