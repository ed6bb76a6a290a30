// The inserts of macro functions and execute strings (servicestate.h): the
// record built window-free (logic/macrocall.h) and stored in the active
// calendar window's calendar; a linked item also goes to the contact
// program (its texts, the history event) and into the link store.
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "platform/cvnlink.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "timemgr/automation/servicestate.h"
#include "timemgr/items/contacttalk_win.h"
#include "timemgr/items/links_win.h"
#include "timemgr/items/records.h"
#include "timemgr/views/planner.h"

namespace timemgr {

namespace {

// The history event to the contact program's frames and the link into
// the link store.
void TellContactProgram(bool appointment, const automation::ItemInsert& in, uint32_t number, const std::string& text,
                        const ActiveCalendar& cal) {
    automation::LinkedContact c;
    c.recordNumber = DdeRequestProRecNo();
    c.contactNumber = DdeRequestConRecNo();
    std::vector<char> line(text.size() + 1);
    AppFlattenText(line.data(), line.size(), text.c_str());
    const std::vector<uint8_t> event = automation::BuildLinkedHistoryEvent(
        c, appointment ? automation::kHistoryAppointment : automation::kHistoryTask, in.date,
        static_cast<int16_t>(appointment ? in.start : 0), cal.block->shownUser, line.data());
    HISTORYEVENT(nullptr, event.data());
    const CVNLINKSTORE store = Planner().linkStore;
    if (!store) return;
    c.database = DdeRequestDbLink();
    c.proid = DdeRequestProId();
    c.conid = DdeRequestConId();
    const auto link = automation::BuildLinkedItemLink(c, appointment ? 1 : 0, number, cal.block->shownUser,
                                                      appointment ? in.date : in.completion,
                                                      static_cast<int16_t>(appointment ? in.start : 0));
    CVNADDLINK(store, link.data());
}

uint32_t StoreAppointment(const ActiveCalendar& cal, const PrefRecord& prefs, const automation::ItemInsert& in,
                          const std::string& text) {
    const char* setBy = in.variant == automation::kLinked ? cal.block->signedInUser : cal.block->shownUser;
    std::optional<AppImage> rec = automation::BuildInsertedAppointment(
        in, cal.block->shownUser, setBy, {prefs.AlarmNew != 0, prefs.AlarmLead});
    if (!rec) return 0;
    WRITE_APPNOTES(cal.calendar, rec->data(), text.c_str());
    AppNewId(rec->data());
    return ADD_APP(cal.calendar, rec->data(), 1);
}

uint32_t StoreTask(const ActiveCalendar& cal, const automation::ItemInsert& in, const std::string& text) {
    AppImage rec = automation::BuildInsertedTask(in, cal.block->shownUser, cal.block->shownUser);
    WRITE_TODONOTES(cal.calendar, rec.data(), text.c_str());
    TaskNewId(rec.data());
    return ADD_TODO(cal.calendar, rec.data(), 1);
}

}  // namespace

uint32_t AutomationInsertItem(const ActiveCalendar& cal, const PrefRecord& prefs, bool appointment,
                              const automation::ItemInsert& in, std::string text) {
    if (!cal.present() || !cal.calendar) return 0;
    // A start outside the day is refused before the contact program is asked.
    if (appointment && (in.start < 0 || in.start > automation::kLastMinute)) return 0;
    const bool linked = in.variant == automation::kLinked;
    if (linked) AppAppendContactText(&text);
    const uint32_t number = appointment ? StoreAppointment(cal, prefs, in, text) : StoreTask(cal, in, text);
    if (number && linked) TellContactProgram(appointment, in, number, text, cal);
    return number;
}

}  // namespace timemgr
