// Writing a record's history to a text file: the scope of a run (the
// selected rows or the events that pass a filter), the fields of an event,
// the dialog HISTORYWRITE with its fields and delimiter, and the file.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/suitemsg.h"
#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/historyres.h"
#include "contact/card/historywnd.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/notes/noteres.h"
#include "contact/records/records.h"
#include "controls/cvnctl_table.h"
#include "platform/cvndb.h"
#include "platform/cvndlg.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

// Declared ahead because OptionsDialog hands it to RecordsDialogRun before its definition below.
extern "C" INT_PTR CALLBACK HISTORYWRITEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

using H = suitemsg::HistoryEventHeader;
// Bytes of an event's data read for one line. Longer data is cut here, so a line never carries
// more than this much of an event.
constexpr size_t kListedData = 1024;
// Longest file name without its terminator; name buffers have kNameMax + 1 bytes.
constexpr size_t kNameMax = 260;

// Ties a check box to the option it sets through a pointer to member, so that showing and reading
// walk the same table and cannot drift apart.
struct FieldBox {
    int id;
    bool HistoryWriteOptions::*flag;
};
constexpr FieldBox kFieldBoxes[] = {{IDC_HW_DATE, &HistoryWriteOptions::date},
                                    {IDC_HW_TIME, &HistoryWriteOptions::time},
                                    {IDC_HW_USER, &HistoryWriteOptions::user},
                                    {IDC_HW_CATEGORY, &HistoryWriteOptions::category},
                                    {IDC_HW_TEXT, &HistoryWriteOptions::description}};

}  // namespace

void HistoryShowFieldBoxes(HWND dialog, const HistoryWriteOptions& o) {
    for (const FieldBox& b : kFieldBoxes) CheckDlgButton(dialog, b.id, (o.*b.flag) ? BST_CHECKED : BST_UNCHECKED);
}

// Sets the five flags only; the delimiter is left to the caller, since it comes from radio
// buttons.
void HistoryReadFieldBoxes(HWND dialog, HistoryWriteOptions* o) {
    for (const FieldBox& b : kFieldBoxes) o->*b.flag = IsDlgButtonChecked(dialog, b.id) == BST_CHECKED;
}

namespace {

// Null until OnInitDialog has stored the pointer, which is why the dialog procedure tests it
// before a command.
HistoryWriteOptions* StateOf(HWND dialog) {
    return reinterpret_cast<HistoryWriteOptions*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

BOOL OnInitDialog(HWND dialog, HistoryWriteOptions* o) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(o));
    HistoryShowFieldBoxes(dialog, *o);
    // Counts up from the first radio button, so the identifiers of tab, comma and blank must stay
    // consecutive in that order. The clamp keeps a stray delimiter inside the group: 7 checks the
    // blank button.
    CheckRadioButton(dialog, IDC_HW_TAB, IDC_HW_BLANK, IDC_HW_TAB + std::clamp(o->delimiter, 0, 2));
    CENTRECHILDWINDOW(dialog);
    return TRUE;
}

// The caller's options are changed on OK alone; Cancel leaves them as they were.
BOOL OnCommand(HWND dialog, HistoryWriteOptions& o, int id) {
    switch (id) {
    case IDOK:
        HistoryReadFieldBoxes(dialog, &o);
        o.delimiter = IsDlgButtonChecked(dialog, IDC_HW_TAB) == BST_CHECKED     ? 0
                      : IsDlgButtonChecked(dialog, IDC_HW_COMMA) == BST_CHECKED ? 1
                                                                                : 2;
        // OptionsDialog takes exactly 1 as consent, so other ways out must end with a different
        // value.
        EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL: EndDialog(dialog, 2); return TRUE;
    case IDC_HW_HELP:
        if (Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, 0);
        return TRUE;
    default: return FALSE;
    }
}

bool OptionsDialog(HWND owner, HistoryWriteOptions* o) {
    return RecordsDialogRun("HISTORYWRITE", owner, HISTORYWRITEDLGPROC, reinterpret_cast<LPARAM>(o), 8424) == 1;
}

// The buffer must hold kNameMax + 1 bytes, the size told to the file dialog. It is emptied first,
// so an earlier name cannot pass for a choice.
bool AskFileName(HWND owner, char* name) {
    const std::string title = TextLoad(IDS_HISTORY_WRITE);
    const std::string label = TextLoad(IDS_FILES_OF_TYPE);
    // Pairs of pattern and label, each ended by a zero, with further zeros closing the list. The
    // zeros are added as single characters because a string literal would stop at the first one.
    std::string filters = std::string("*.txt") + '\0' + TextLoad(IDS_TEXT_FILES) + '\0';
    filters += std::string("*.*") + '\0' + TextLoad(IDS_ALL_FILES) + '\0' + '\0' + '\0';
    FileDialogBlock block = {};
    // The block keeps bare pointers, so title, label and filters have to live until FILEDIALOG
    // returns.
    block.title = title.c_str();
    block.path = name;
    block.typeLabel = label.c_str();
    block.filters = filters.c_str();
    block.flags = CVNFD_PATHMUSTEXIST;
    block.pathSize = kNameMax + 1;
    name[0] = 0;
    return FILEDIALOG(owner, &block) && name[0];
}

}  // namespace

extern "C" INT_PTR CALLBACK HISTORYWRITEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    HistoryWriteOptions* o = StateOf(dialog);
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog, reinterpret_cast<HistoryWriteOptions*>(lParam));
    case WM_COMMAND: return o ? OnCommand(dialog, *o, LOWORD(wParam)) : FALSE;
    default: return FALSE;
    }
}

// With a selection the place in the walk is *rowCursor: with rows 2 and 5 selected it goes from -1
// to 2, then to 5, and then the walk ends. In the other modes *rowCursor is not touched, and the
// database calls step from event to event.
uint32_t HistoryScopeEntry(HWND historyFrame, const HistoryFilter& filter, bool first, int* rowCursor) {
    HWND table = HistoryFrameTable(historyFrame);
    HWND card = HistoryFrameCard(historyFrame);
    if (!table || !card) return 0;
    if (filter.mode() == kFilterSelected) {
        if (first) *rowCursor = -1;
        LRESULT row = SendMessageA(table, TBL_GETNEXTSEL, static_cast<WPARAM>(*rowCursor), 0);
        if (row < 0) return 0;
        *rowCursor = static_cast<int>(row);
        return static_cast<uint32_t>(SendMessageA(table, TBL_GETROWDATA, row, 0));
    }
    HDB db = CardGetDatabase(card);
    // The record is locked just long enough to copy its address and is released before the
    // database is read.
    CardRecordBuffer* b = CardLockRecord(card);
    uint32_t record = b ? static_cast<uint32_t>(b->recordAddress) : 0;
    CardUnlockRecord(card);
    // Room for a whole event, as the filter is given the raw bytes of head and data. The buffer is
    // new on each call and carries nothing over to the next.
    std::vector<uint8_t> buf(cvndb::kHistoryHead + cvndb::kHistoryMaxData);
    uint32_t entry = first ? FIRST_HISTORY(db, buf.data(), record, buf.size())
                           : NEXT_HISTORY(db, buf.data(), record, buf.size(), 1);
    while (entry && !HistoryFilterPasses(filter, buf.data())) entry = NEXT_HISTORY(db, buf.data(), record, buf.size(), 1);
    return entry;
}

HistoryLineFields HistoryFieldsOf(const uint8_t* event, size_t bytesRead) {
    HistoryLineFields f;
    // Less than a full head gives empty fields instead of reading past the bytes that were filled.
    if (bytesRead < H::kSize) return f;
    char date[64] = "", time[32] = "";
    STRDATE(static_cast<int32_t>(codec::get<H::Date>(event)), date, 0);
    STRTIME(static_cast<int16_t>(codec::get<H::Time>(event)), time);
    f.date = date;
    f.time = time;
    f.user = codec::get_text<H::User>(event);
    f.category = HistoryCategoryName(static_cast<uint16_t>(codec::get<H::Kind>(event)));
    f.text = HistoryEventText(event, bytesRead);
    return f;
}

// An existing file of that name is emptied at the start. False covers a failed write or close as
// well as a file that could not be made.
bool HistoryWriteFile(HWND historyFrame, const HistoryFilter& filter, const HistoryWriteOptions& options,
                      const char* fileName) {
    HWND card = HistoryFrameCard(historyFrame);
    // Tested before the file is created, so that a window without a card does not empty an
    // existing file.
    if (!card) return false;
    HANDLE file = CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    HDB db = CardGetDatabase(card);
    bool ok = true;
    int cursor = -1;
    std::vector<uint8_t> ev(H::kSize + kListedData);
    for (uint32_t entry = HistoryScopeEntry(historyFrame, filter, true, &cursor); entry && ok;
         entry = HistoryScopeEntry(historyFrame, filter, false, &cursor)) {
        // An event that cannot be read is left out; continue still runs the loop's step, so the
        // walk goes on with the next entry.
        if (READ_HISTORYPART(db, ev.data(), entry, kListedData, 0) != cvndb::kDbOk) continue;
        // DataLength is the event's full length, not what was read: 3000 counts as 1024 here, 200
        // stays 200. As ev is reused, counting too much would bring in bytes of an earlier event.
        size_t read = H::kSize + std::min<size_t>(codec::get<H::DataLength>(ev.data()), kListedData);
        std::string line = HistoryFormatLine(options, HistoryFieldsOf(ev.data(), read));
        DWORD written = 0;
        // WriteFile can succeed with fewer bytes than asked, so the count is compared too.
        ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
             written == line.size();
    }
    // CloseHandle stands first in the condition so that the handle is closed even after a failed
    // write.
    ok = CloseHandle(file) && ok;
    return ok;
}

// Asks for the filter, then the options, then the name if none was given. Leaving any of these
// dialogs without OK ends the run before a file is touched.
bool HistoryWriteToFile(HWND historyFrame, const char* fileName) {
    HWND table = HistoryFrameTable(historyFrame);
    const HistoryFilter* own = HistoryFrameFilter(historyFrame);
    if (!table || !own) return false;
    LRESULT row = SendMessageA(table, TBL_GETCURROW, 0, 0);
    // The dialog works on a copy, so choices for this run do not alter the filter of the list on
    // screen.
    HistoryFilter copy = *own;
    if (!HistoryFilterDialog(historyFrame, std::string(TextLoad(IDS_HISTORY_WRITE)).c_str(), &copy, row > 1, 8423)) return false;
    HistoryWriteOptions options;
    if (!OptionsDialog(historyFrame, &options)) return false;
    char name[kNameMax + 1] = "";
    // Cuts a longer name to kNameMax characters and always terminates it.
    if (fileName) lstrcpynA(name, fileName, sizeof name);
    else if (!AskFileName(historyFrame, name)) return false;
    if (!HistoryWriteFile(historyFrame, copy, options, name)) {
        _OOPS(TextLoad(IDS_CANT_CREATE_FILE), name);
        return false;
    }
    return true;
}

}  // namespace contact
