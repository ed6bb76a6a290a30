// Upload of a card's records into a clip file or onto the clipboard
// (File > Clipfile Upload, Edit > Copy, Cut and Copy selected, their
// execute strings and macro functions, the RECSEL upload), and the count
// and wipe of clip files. The writing itself is logic/clipupload.h; here
// are the rights, the dialogs, the progress window, the history events,
// the clipboard hand-over and the frame's counts.
#include <windows.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/frame.h"
#include "contact/card/frameutil.h"
#include "contact/card/history.h"
#include "contact/card/program.h"
#include "contact/card/recordops.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/settings.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/menurules.h"
#include "contact/records/clipuploadres.h"
#include "contact/records/logic/clipupload.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/records.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

using clip::ClipFileWriter;
using clip::ClipUploader;
using clip::FileMode;
using clip::FileStatus;

// Macro answer codes. The functions that answer a number give 0 with kDone when an upload fails,
// so there kFailed is left to CountFunction without a card window.
constexpr uint16_t kDone = 0, kFailed = 2;
// Flag bits for RecSelRunDialog. Upload passes 0x01 | 0x10 = 0x11 when the card shows a record and
// 0x01 when it doesn't.
constexpr int kNoSortOrder = 1, kStartInCurrent = 0x10;

bool HasClipRight() { return HasRight(Program().rights, 0, 8); }

// ClipUpload returns just 1 or 0, so the totals of a run travel through the frame's state, where
// FrameRecords picks them up for the macro answers. A window without frame state is skipped
// silently.
void KeepCounts(HWND frame, int32_t records, int32_t contacts) {
    if (FrameState* f = GetFrameState(frame)) {
        f->groupRecords = records;
        f->groupContacts = contacts;
    }
}

int32_t FrameRecords(HWND frame) {
    const FrameState* f = GetFrameState(frame);
    return f ? f->groupRecords : 0;
}

std::string Formatted(UINT id, const char* a, long n = 0) {
    char text[512];
    wsprintfA(text, TextLoad(id), a, n);
    return text;
}

// Maps byte by byte through the program's 256-entry table, so the length never changes. The cast
// to uint8_t matters: a byte 0x84 in a signed char is -124 and would index before the table, while
// the cast makes it 132.
std::string OemToAnsi(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(Program().oemToAnsi[static_cast<uint8_t>(c)]);
    return out;
}

// Plugged into the upload setup as its date formatter. The buffer starts empty, so a day for which
// STRDATE writes nothing gives an empty text.
std::string DayText(int32_t day) {
    char text[32] = "";
    STRDATE(day, text, 0);
    return text;
}

// A field of the database for the progress text, -1 when there is none
// or it is hidden.
int ShownField(HWND card, int field) {
    // The range test has to come before the lookup below, which uses the number as an index into
    // the header's field array.
    if (field < 0 || field >= kFieldCount) return -1;
    const cvndb::DbHeader* h = CardLockHeader(card);
    // A header that cannot be locked counts as hidden, so the field stays out of the progress
    // text. The flag is worked out while the header is locked, as h must not be used after the
    // unlock.
    const bool hidden = !h || (h->config.fields[field].attributes & kAttrHidden);
    CardUnlockHeader(card);
    return hidden ? -1 : field;
}

// The folder kept in sCLPPath, and the chosen file's folder written back.
std::string ClipFolder() {
    char folder[MAX_PATH] = "";
    GETCVNPROFILESTRING(kContactSection, "sCLPPath", "", folder, sizeof folder);
    return folder;
}
void KeepClipFolder(const char* file) {
    char folder[MAX_PATH] = "";
    // A name that FILENAMEPATH cannot split leaves the remembered folder as it was.
    if (FILENAMEPATH(file, folder)) WRITECVNPROFILESTRING(kContactSection, "sCLPPath", folder);
}

// Lets the user pick an existing clip file: 1 chosen.
bool PickClipFile(HWND owner, DWORD help, UINT title, char* name) {
    const std::string folder = ClipFolder();
    // The type table is held just for the time of the dialog and released before the result is
    // tested, so a cancelled dialog releases it too.
    const FileTypeHandlers* type = ClipTypeTableAcquire();
    const BOOL chosen = SELFILE(owner, Program().helpStack, help, TextLoad(title), folder.c_str(), name, type);
    ClipTypeTableRelease();
    if (!chosen) return false;
    KeepClipFolder(name);
    return true;
}

// The clipboard format numbers; registered at start-up, so the names give
// the same numbers here.
UINT RecordsFormat() { return RegisterClipboardFormatA("CVNRECORDS"); }
UINT CsvFormat() { return RegisterClipboardFormatA("CSV"); }

// Copies the bytes into a movable global block, the kind SetClipboardData requires. The caller
// owns the handle until the clipboard accepts it; null means that nothing was allocated or that
// the block could not be locked and was freed again.
HGLOBAL GlobalOf(const std::vector<uint8_t>& bytes) {
    // An empty block still asks for one byte: a movable allocation of size 0 yields a discarded
    // block that GlobalLock cannot lock.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes.size() ? bytes.size() : 1);
    if (!h) return nullptr;
    if (void* p = GlobalLock(h)) {
        if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(h);
        return h;
    }
    GlobalFree(h);
    return nullptr;
}

// Hands the three blocks to the clipboard; true when CVNRECORDS went on it.
bool Publish(HWND owner, ClipUploader& up) {
    if (!OpenClipboard(owner)) return false;
    // Emptying makes the owner window the clipboard owner and drops the previous contents. On
    // failure the clipboard must still be closed, or no other program could open it.
    if (!EmptyClipboard()) {
        CloseClipboard();
        return false;
    }
    bool records = false;
    const struct {
        UINT format;
        std::vector<uint8_t> bytes;
    } blocks[] = {{RecordsFormat(), up.RecordsBlock()}, {CF_TEXT, up.TextBlock()}, {CsvFormat(), up.CsvBlock()}};
    // The formats are placed independently: one that fails is passed over and the rest are still
    // offered. The result depends on the first block alone, so a copy without its text or CSV form
    // still counts as done.
    for (const auto& b : blocks) {
        HGLOBAL h = GlobalOf(b.bytes);
        if (!h) continue;
        // Once this succeeds the system owns the handle and it must not be freed here; after a
        // failure it is still ours.
        if (!SetClipboardData(b.format, h)) {
            GlobalFree(h);
            continue;
        }
        if (b.format == blocks[0].format) records = true;
    }
    CloseClipboard();
    return records;
}

// One upload run's view of the card: the database, its header copy for a
// restricted card and the writer's setup.
struct CardSetup {
    // setup.hidden may point into this copy, so a CardSetup has to outlive the uploader built from
    // it. Both users declare it before the uploader, which is therefore destroyed first.
    std::unique_ptr<cvndb::DbHeader> header;
    clip::UploadSetup setup;
};

// Fills the setup from the card. False means there is no header or no database, and the caller
// must then not use the setup.
bool SetUpFor(HWND card, CardSetup* out) {
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!h) {
        CardUnlockHeader(card);
        return false;
    }
    // Copied while locked, so that the run can consult the header long after the card's lock is
    // gone.
    out->header = std::make_unique<cvndb::DbHeader>(*h);
    CardUnlockHeader(card);
    clip::UploadSetup& s = out->setup;
    s.db = CardGetDatabase(card);
    s.extendedDb = out->header->config.level != 0;
    if (CardWord(card, kSlotRestricted)) s.hidden = out->header.get();
    // The table is set for cards not marked as ANSI; for the others the setup keeps its default
    // and this function asks for no conversion.
    if (!CardWord(card, kSlotAnsi)) s.oemToAnsi = Program().oemToAnsi;
    // ShownField locks the header itself, which is why this comes after the unlock above. A hidden
    // company or name field becomes -1.
    s.companyField = ShownField(card, DbGetCompanyField(card));
    s.nameField = ShownField(card, DbGetNameField(card));
    s.dateText = DayText;
    return s.db != nullptr;
}

// Runs once per uploaded record, through the uploaded hook. If no event can be created the record
// simply gets no history entry; the upload goes on.
void LogUpload(HWND card, uint32_t record, const std::string& text) {
    auto event = HistoryNewEvent(card);
    if (!event) return;
    event->setRecord(static_cast<int32_t>(record));
    event->setKind(kHistoryCopy);
    event->setSubkind(1);
    event->setText(text);
    HISTORYEVENT(card, event->bytes());
}

// The history text of a file run: its description, else its folder and
// name without extension.
std::string FileHistoryText(const ClipFileWriter& file) {
    // The description is held in the OEM character set, as Open is given the ANSI-to-OEM table, so
    // it is turned back for the history. The path needs no such step.
    std::string name = OemToAnsi(file.description());
    if (name.empty()) {
        char base[MAX_PATH] = "";
        name = FILENAMEPATHBASE(file.path().c_str(), base) ? base : file.path();
    }
    return Formatted(IDS_CU_HIST_FILE, name.c_str());
}

void ReportFile(FileStatus status, const std::string& path) {
    // Any status other than the two tested here is reported as a file that cannot be found, so a
    // new status needs its own branch.
    const UINT id = status == FileStatus::kNotClipFile ? IDS_CU_NOT_CLIP
                    : status == FileStatus::kCannotCreate ? IDS_CU_CANT_CREATE
                                                          : IDS_CU_CANT_FIND;
    _OOPS(TextLoad(id), path.c_str());
}

// The file and description of a run: given, or from the dialogs.
bool ChooseFile(HWND card, const char* file, const char* description, bool append, std::string* name,
                std::string* text, FileMode* mode) {
    // A named file bypasses the dialogs and leaves the remembered folder alone. A null description
    // becomes an empty one.
    if (file && *file) {
        *name = file;
        *text = description ? description : "";
        *mode = append ? FileMode::kAppend : FileMode::kReplace;
        return true;
    }
    char chosen[MAX_PATH] = "";
    // Room for the 40 characters allowed in the question below plus the closing zero.
    char desc[41] = "";
    const std::string folder = ClipFolder();
    const FileTypeHandlers* type = ClipTypeTableAcquire();
    const BOOL ok = NEWFILE(card, Program().helpStack, HELP_CU_SELECT, TextLoad(IDS_CU_SELECT), folder.c_str(),
                            chosen, desc, 1, type);
    ClipTypeTableRelease();
    if (!ok) return false;
    // The dialog confirms replacing a file that is there.
    *mode = GetFileAttributesA(clip::ClipFileName(chosen).c_str()) != INVALID_FILE_ATTRIBUTES ? FileMode::kReplace
                                                                                             : FileMode::kNew;
    // Stored before the description is asked for, so the folder is remembered even if that
    // question is cancelled.
    KeepClipFolder(chosen);
    // The description is asked for only if the file is new and the caller passed null. An empty
    // string, as from a macro without a file name, opens the file dialog but skips this question.
    if (*mode == FileMode::kNew && !file &&
        !CVNGETSTR(card, Program().helpStack, HELP_CU_DESCRIPTION, TextLoad(IDS_CU_DESCRIPTION),
                   TextLoad(IDS_CU_DESCRIPTION_CAPTION), desc, 40, 0, TRUE))
        return false;
    *name = chosen;
    *text = desc;
    return true;
}

// The request for one run. A null file and an empty one differ: both open the file dialog, but
// only null also brings the description question for a new file and the closing message with the
// counts.
struct UploadAsk {
    const char* file = nullptr;
    const char* description = nullptr;
    bool append = false, toFile = false, toClipboard = false, events = false, ask = false;
};

// Runs one selected upload in a fixed order: rights, file choice, record lock, selection dialog,
// card setup, opening the file, scan, finish, publish. Everything the user can cancel beforehand
// comes ahead of opening the file, so backing out there leaves the file untouched. Returns 1 if
// the scan and the finish both succeeded.
int Upload(HWND frame, HWND card, const UploadAsk& a) {
    // A frame that already has a progress window is in the middle of a run, so a second one is
    // refused. This comes before the counts are cleared.
    if (!HasClipRight() || !CardIsCardWindow(card) || ProgressWindowOf(frame)) return 0;
    // Cleared first, so a run that is cancelled or fails early doesn't leave the totals of the
    // previous one behind.
    KeepCounts(frame, 0, 0);
    std::string name, description;
    FileMode mode = FileMode::kAppend;
    if (a.toFile && !ChooseFile(card, a.file, a.description, a.append, &name, &description, &mode)) return 0;
    CardRecordBuffer* buffer = CardLockRecord(card);
    if (!buffer) return 0;
    // Releases the record on every return below. The lock must last for the whole run, because the
    // criteria and the current record are both taken from the buffer.
    struct Unlock {
        HWND card;
        ~Unlock() { CardUnlockRecord(card); }
    } unlock{card};
    uint8_t* criteria = CardCriteria(*buffer);
    const UINT title = a.toFile ? IDS_CU_FILE_TITLE : IDS_CU_CLIPBOARD_TITLE;
    if (a.ask) {
        HWND parent = GetActiveWindow() ? GetActiveWindow() : frame;
        const int flags = kNoSortOrder | (CardHasRecord(card) ? kStartInCurrent : 0);
        if (RecSelRunDialog(parent, card, TextLoad(title), criteria, flags) != 1) return 0;
    }
    CardSetup cs;
    if (!SetUpFor(card, &cs)) return 0;
    ClipFileWriter file;
    if (a.toFile) {
        const FileStatus status = file.Open(name, mode, description, Program().ansiToOem);
        if (status != FileStatus::kOk) {
            ReportFile(status, clip::ClipFileName(name));
            return 0;
        }
    }
    // Read after the dialog, which works on the same criteria bytes. It decides between a quiet
    // single-record run and a scan with progress window and closing message.
    const bool current = SelCurrentOnly(criteria);
    // Built once per run. The uploaded hook captures it by reference, so it must stay alive as
    // long as the uploader.
    const std::string logText = a.toFile ? FileHistoryText(file) : TextLoad(IDS_CU_HIST_CLIPBOARD);
    clip::UploadHooks hooks;
    hooks.uploaded = [card, &logText](uint32_t r) { LogUpload(card, r, logText); };
    hooks.poll = [frame] { return ProgressPoll(frame) != 0; };
    if (!current)
        hooks.progress = [frame](uint32_t n, const std::string& company, const std::string& line) {
            char text[512];
            wsprintfA(text, TextLoad(IDS_CU_PROGRESS), static_cast<long>(n), company.c_str(), line.c_str());
            ProgressSetText(frame, text);
        };
    ClipUploader up(cs.setup, hooks, a.toFile ? &file : nullptr, a.toClipboard, false);
    clip::UploadOutcome o;
    if (current) {
        o = up.Scan(criteria, SelContext{cs.setup.db, FrameFormatUserName()},
                    static_cast<uint32_t>(buffer->recordAddress), &buffer->record);
    } else {
        HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        // Without a progress window there is no run: the cursor is restored and the opened file is
        // put back as it was.
        if (!ProgressOpen(frame, TRUE)) {
            SetCursor(cursor);
            file.Abandon();
            return 0;
        }
        ProgressShow(frame, TRUE);
        o = up.Scan(criteria, SelContext{cs.setup.db, FrameFormatUserName()}, 0, nullptr);
        ProgressClose(frame);
        SetCursor(cursor);
    }
    // Finish runs only after a successful scan, so an interrupted run is never completed as if it
    // were whole.
    bool ok = o.ok && up.Finish();
    // A failed run leaves the file as it was before it.
    if (a.toFile && !ok) file.Abandon();
    file.Close();
    // Publish is what empties the clipboard, so calling it only after success keeps the old
    // contents when a run fails.
    if (a.toClipboard && ok) Publish(frame, up);
    // Called ahead of the upload's own event, so that in a recorded macro the selection comes
    // before the upload that uses it.
    RecSelRecordEvents(criteria);
    // 1200 and 1135 are the numbers of the matching entries in kFunctions. The file and
    // description chosen in the dialogs are recorded, so playing the macro back needs no file
    // dialog. A menu run records 0 for append, which plays back as replacing the file.
    if (a.events && a.toFile) MacroRecordEvent(1200, "*ss?", name.c_str(), description.c_str(), a.append ? 1 : 0);
    if (a.events && a.toClipboard) MacroRecordEvent(1135, "*");
    if (!current && !a.file)
        _MESSAGEBOXHELP(frame, Program().helpStack, HELP_CU_DONE, CVNMB_STYLE(CVNMB_OK | CVNMB_NOTICE, 0),
                        TextLoad(title), TextLoad(IDS_CU_DONE), static_cast<long>(o.records),
                        static_cast<long>(o.contacts));
    // Kept after a failed run too; the macro functions read them only when ClipUpload returned 1.
    KeepCounts(frame, o.records, o.contacts);
    return ok ? 1 : 0;
}

// --- macro functions and execute strings --------------------------------------------------------

MacroAnswer Code(uint16_t code) { return MacroCodeAnswer(code); }
MacroAnswer Number(double value, uint16_t code) { return MacroNumberAnswer(value, code); }

MacroAnswer CutFunction(const MacroCall& c) {
    return Code(CardIsCardWindow(c.card) && ClipCutRecord(c.frame, c.card) ? kDone : kFailed);
}
MacroAnswer CopyFunction(const MacroCall& c) {
    return Code(CardIsCardWindow(c.card) && ClipCopyRecord(c.frame, c.card) ? kDone : kFailed);
}
// Answers the number of records copied, fetched from the frame. A failure gives 0 with kDone, so a
// macro cannot tell it from a selection that matched nothing.
MacroAnswer CopySelectedFunction(const MacroCall& c) {
    if (!CardIsCardWindow(c.card) || !ClipCopySelected(c.frame, c.card)) return Number(0, kDone);
    return Number(FrameRecords(c.frame), kDone);
}
// Argument positions follow the signature "css?": 0 is the card, 1 the file, 2 the description and
// 3 the append flag, which defaults to 1. The selection dialog appears unless a macro is being
// played.
MacroAnswer UploadFunction(const MacroCall& c) {
    if (!CardIsCardWindow(c.card)) return Number(0, kDone);
    const std::string file = c.Text(1, ""), description = c.Text(2, "");
    if (!ClipUpload(c.frame, c.card, file.c_str(), description.c_str(), c.Int(3, 1) != 0, true, false, true,
                    !Program().playing))
        return Number(0, kDone);
    return Number(FrameRecords(c.frame), kDone);
}
// The signature is just "s", so the file is argument 0 here. An empty name makes ClipWipe open its
// dialog and ask for confirmation.
MacroAnswer WipeFunction(const MacroCall& c) {
    if (!CardIsCardWindow(c.card)) return Code(kFailed);
    return Code(ClipWipe(c.card, c.Text(0, "").c_str()) ? kDone : kFailed);
}
// Passes a non-null text even when it is empty, so ClipCount may let the user pick a file but
// shows no message box; the macro gets the number instead.
MacroAnswer CountFunction(const MacroCall& c) {
    if (!CardIsCardWindow(c.card)) return Number(0, kFailed);
    return Number(ClipCount(c.card, c.Text(0, "").c_str()), kDone);
}

// The numbers must agree with those given to MacroRecordEvent in this file, or a recorded step
// would play back as another function.
constexpr CardMacroFunction kFunctions[] = {
    {1128, "MacroCutRecord", "c", 0, CutFunction},
    {1129, "MacroCopyRecord", "c", 0, CopyFunction},
    {1135, "MacroCopySelected", "c", 0, CopySelectedFunction},
    {1200, "MacroClipfileUpload", "css?", 80, UploadFunction},
    {1202, "MacroClipfileWipe", "s", 80, WipeFunction},
    {1203, "MacroClipfileCount", "s", 80, CountFunction},
};

// Execute-string steps: CutRecord, CopyRecord, ClipfileUpload, ClipfileWipe.
enum Step : int { kCutStep = 22, kCopyStep = 23, kUploadStep = 99, kWipeStep = 101 };

}  // namespace

int ClipUpload(HWND frame, HWND card, const char* file, const char* description, bool append, bool toFile,
               bool toClipboard, bool events, bool askSelection) {
    UploadAsk a;
    a.file = file;
    a.description = description;
    a.append = append;
    a.toFile = toFile;
    a.toClipboard = toClipboard;
    a.events = events;
    a.ask = askSelection;
    return Upload(frame, card, a);
}

// The append value has no effect here: with a null file the mode comes from the file dialog, as
// new or replace.
int ClipUploadMenu(HWND frame, HWND card) {
    return ClipUpload(frame, card, nullptr, nullptr, false, true, false, true, !Program().playing);
}

int ClipCopySelected(HWND frame, HWND card) {
    return ClipUpload(frame, card, nullptr, nullptr, false, false, true, true, !Program().playing);
}

// Refuses a missing name so that no file dialog can open. It always appends, records no macro
// event and, since a file is given, shows no closing message.
int ClipUploadForRecSel(HWND frame, HWND card, const char* file, int askSelection) {
    if (!file || !*file) return 0;
    return ClipUpload(frame, card, file, "", true, true, false, false, askSelection != 0);
}

// Copies the record in the card's buffer without criteria, selection dialog or progress window.
// After the lock there is no early return, so the single unlock at the end serves all outcomes; a
// new return in between would have to unlock as well.
int ClipCopyCurrent(HWND owner, HWND card) {
    if (!CardIsCardWindow(card) || !CardHasRecord(card)) return 0;
    CardRecordBuffer* buffer = CardLockRecord(card);
    if (!buffer) return 0;
    CardSetup cs;
    int result = 0;
    // A record address of 0 ends the copy with result 0.
    if (SetUpFor(card, &cs) && buffer->recordAddress) {
        const std::string logText = TextLoad(IDS_CU_HIST_CLIPBOARD);
        clip::UploadHooks hooks;
        hooks.uploaded = [card, &logText](uint32_t r) { LogUpload(card, r, logText); };
        ClipUploader up(cs.setup, hooks, nullptr, true, true);
        if (up.WriteOne(static_cast<uint32_t>(buffer->recordAddress), buffer->record) && up.Finish())
            result = Publish(owner, up) ? 1 : 0;
    }
    CardUnlockRecord(card);
    return result;
}

// Records its event only after a successful copy. ClipCutRecord calls ClipCopyCurrent directly
// instead, so a cut is recorded as 1128 alone and not as a copy followed by a cut.
int ClipCopyRecord(HWND frame, HWND card) {
    if (!ClipCopyCurrent(frame, card)) return 0;
    MacroRecordEvent(1129, "*");
    return 1;
}

int ClipCutRecord(HWND frame, HWND card) {
    // The record goes only once its copy is on the clipboard.
    if (!ClipCopyCurrent(frame, card)) return 0;
    // If the deletion doesn't take place, the copy stays on the clipboard, but the result is 0 and
    // nothing is recorded.
    if (!CardDeleteRecord(frame, card, false)) return 0;
    MacroRecordEvent(1128, "*");
    return 1;
}

// Takes the count from the file's header without reading the records. A null file brings dialog
// and message box, an empty one just the dialog, a name neither. 0 can mean an empty file, a
// missing right, a cancelled dialog or an unreadable header.
uint32_t ClipCount(HWND window, const char* file) {
    if (!HasClipRight()) return 0;
    char name[MAX_PATH] = "";
    const bool given = file && *file;
    // Copies at most MAX_PATH - 1 = 259 characters and always ends the text with a zero; a longer
    // name is cut.
    if (given) lstrcpynA(name, file, sizeof name);
    else if (!PickClipFile(window, HELP_CC_SELECT_COUNT, IDS_CC_SELECT_COUNT, name)) return 0;
    uint8_t header[clip::ClipFileHeader::kSize];
    if (!clip::ClipFileReadHeader(clip::ClipFileName(name), header)) return 0;
    const uint32_t count = codec::get<clip::ClipFileHeader::Count>(header);
    if (!file) {
        const std::string d = OemToAnsi(codec::get_text<clip::ClipFileHeader::Description>(header));
        _MESSAGEBOXHELP(window, Program().helpStack, HELP_CC_COUNT, CVNMB_STYLE(CVNMB_OK | CVNMB_NOTICE, 0),
                        TextLoad(IDS_CC_COUNT_TITLE), TextLoad(IDS_CC_COUNT_TEXT), d.c_str(), static_cast<long>(count));
    }
    return count;
}

// A given name is wiped without a question, as macros and execute strings need. With null or an
// empty name the user picks the file and must confirm, seeing its description and record count
// first.
int ClipWipe(HWND window, const char* file) {
    if (!HasClipRight()) return 0;
    char name[MAX_PATH] = "";
    if (file && *file) {
        lstrcpynA(name, file, sizeof name);
    } else {
        if (!PickClipFile(window, HELP_CC_SELECT_WIPE, IDS_CC_SELECT_WIPE, name)) return 0;
        uint8_t header[clip::ClipFileHeader::kSize];
        if (!clip::ClipFileReadHeader(clip::ClipFileName(name), header)) return 0;
        const std::string d = OemToAnsi(codec::get_text<clip::ClipFileHeader::Description>(header));
        if (_MESSAGEBOXHELP(window, Program().helpStack, HELP_CC_WIPE, CVNMB_STYLE(CVNMB_YESNO | CVNMB_QUESTION, 0),
                            TextLoad(IDS_CC_WIPE_TITLE), TextLoad(IDS_CC_WIPE_ASK), d.c_str(),
                            static_cast<long>(codec::get<clip::ClipFileHeader::Count>(header))) != IDYES)
            return 0;
    }
    // Only a file that holds a clip-file header is deleted.
    return clip::ClipFileDelete(clip::ClipFileName(name)) ? 1 : 0;
}

// Null tells the caller that the number belongs to no function here. A found entry lies in the
// static table, so the pointer stays valid and must not be freed.
const CardMacroFunction* FindClipUploadMacroFunction(uint16_t number) {
    for (const CardMacroFunction& f : kFunctions)
        if (f.number == number) return &f;
    return nullptr;
}

// An empty optional means the step is not one of these four, while false means it is but failed.
// Parameters are indexed by position across both arrays: for an upload, texts 0 and 1 are file and
// description and numbers 2 is the append flag, so both arrays must reach that far.
std::optional<bool> ClipUploadRunCommandStep(int step, HWND frame, HWND card, const int32_t* numbers,
                                             const std::string* texts) {
    switch (step) {
    case kCutStep: return ClipCutRecord(frame, card) != 0;
    case kCopyStep: return ClipCopyRecord(frame, card) != 0;
    case kUploadStep:
        return ClipUpload(frame, card, texts[0].c_str(), texts[1].c_str(), numbers[2] != 0, true, false, true,
                          !Program().playing) != 0;
    case kWipeStep: return ClipWipe(card, texts[0].c_str()) != 0;
    default: return std::nullopt;
    }
}

// The result says whether the command belongs here, not whether it worked: a cancelled upload
// still returns true. Count and wipe get a null file, which brings up their dialogs.
bool ClipUploadMenuCommand(HWND frame, HWND card, UINT id) {
    switch (id) {
    case CMD_CLIP_UPLOAD: ClipUploadMenu(frame, card); return true;
    case CMD_CLIP_COUNT: ClipCount(card, nullptr); return true;
    case CMD_CLIP_WIPE: ClipWipe(card, nullptr); return true;
    case CMD_COPY: ClipCopyRecord(frame, card); return true;
    case CMD_CUT: ClipCutRecord(frame, card); return true;
    case CMD_COPY_SELECTED: ClipCopySelected(frame, card); return true;
    default: return false;
    }
}

}  // namespace contact
