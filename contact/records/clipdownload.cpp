// Records added to a card's database from a clip file or the clipboard:
// File > Clipfile Download (1141), Edit > Paste (1223), the execute-string
// commands ClipfileDownload and PasteRecord, macro functions 1130 and 1201
// and the RECSEL topic's download. One run: the rights test, the source
// read into memory, the optional keyword, the optional merge/purge through
// a temporary database, the stream or "CSV" walk (logic/clipdownload.h)
// under the frame's progress window, the events and the frame's counts.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/dbtransfer.h"
#include "contact/card/frame.h"
#include "contact/card/frameutil.h"
#include "contact/card/history.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/services.h"
#include "contact/card/settings.h"
#include "contact/card/logic/menurules.h"
#include "contact/card/logic/textcase.h"
#include "contact/records/clipdownloadres.h"
#include "contact/records/logic/clipdownload.h"
#include "contact/records/logic/filetypes.h"
#include "contact/records/logic/mergepurge.h"
#include "contact/records/mergepurge.h"
#include "contact/records/records.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

using namespace clip;

// Brings records from a clip file or the clipboard into the card's database. The menu, macro,
// command step and RECSEL entries all end in ClipDownload, which checks the rights and then takes
// a DownloadRun through Load, Choose, Walk and Finish; a step that fails skips the ones after it.
// With a merge, Walk fills a temporary database and Finish merges it into the card's; otherwise
// records go straight in and the open windows are told of them. The frame's record and contact
// counts carry the result to the macro answers.
constexpr int kClipRightWord = 0, kClipRightBit = 8;
constexpr int kPasteEvent = 1130, kDownloadEvent = 1201;
constexpr int kPasteStep = 24, kDownloadStep = 100;
// Length without the closing zero; a definition buffer that a run writes back into needs 81 bytes.
constexpr size_t kDefinitionMax = 80;

enum class Kind { kFile, kRecords, kCsv };

// An argument text: null or a first byte 255 asks the user, an empty text
// means none.
bool Asks(const char* text) { return !text || static_cast<uint8_t>(text[0]) == 255; }

std::string Formatted(UINT id, const char* a, const char* b = "") {
    // wsprintfA writes at most 1024 bytes, the closing zero included, so longer names are cut and
    // cannot pass the end.
    char text[1024];
    wsprintfA(text, TextLoad(id), a, b);
    return text;
}

// The macro answers read these counts back through CountAnswer. A frame without state is passed
// over.
void KeepFrameCounts(HWND frame, int32_t records, int32_t contacts) {
    if (FrameState* f = GetFrameState(frame)) {
        f->groupRecords = records;
        f->groupContacts = contacts;
    }
}

// Puts .CLP on the base of the name, whatever extension was given; a name that yields no base is
// used unchanged.
std::string ClipName(const char* given) {
    char base[MAX_PATH] = "";
    if (!FILENAMEPATHBASE(given, base) || !*base) return given;
    return std::string(base) + ".CLP";
}

// Starts in the folder kept under sCLPPath and stores the folder of the chosen file there for the
// next time; a cancel leaves the setting alone. name needs room for MAX_PATH bytes.
bool AskClipFile(HWND card, char* name) {
    char folder[MAX_PATH] = "";
    GETCVNPROFILESTRING(kContactSection, "sCLPPath", "", folder, sizeof folder);
    const FileTypeHandlers* type = ClipTypeTableAcquire();
    const BOOL chosen = SELFILE(card, Program().helpStack, HELP_CD_SELECT, TextLoad(IDS_CD_SELECT), folder, name, type);
    // Released before the result is looked at, so a cancel gives the type table back too.
    ClipTypeTableRelease();
    if (!chosen) return false;
    char chosenFolder[MAX_PATH] = "";
    if (FILENAMEPATH(name, chosenFolder)) WRITECVNPROFILESTRING(kContactSection, "sCLPPath", chosenFolder);
    return true;
}

// An empty file is read without error and gives no bytes; the header test in LoadFile then has to
// turn it down.
bool ReadWhole(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

// The data of one clipboard format, copied; false when it is not there.
bool ReadClipboard(UINT format, ClipReader* r) {
    HANDLE h = GetClipboardData(format);
    const void* p = h ? GlobalLock(h) : nullptr;
    if (!p) return false;
    const bool ok = r->Load(static_cast<const uint8_t*>(p), GlobalSize(h));
    GlobalUnlock(h);
    return ok;
}

// What a run reads: the bytes, where they came from and how to add them.
struct Source {
    Kind kind = Kind::kFile;
    ClipReader reader;
    // Set when the clipboard holds one record to paste: no keyword, merge or progress window then,
    // and the card goes to the new record at the end.
    bool single = false;
    // The announced number of records, or of lines for CSV; the walk gets it and the progress is
    // measured against it.
    uint32_t total = 0;
    // Clipboard data keeps this 1; a clip file sets it from its header flags.
    int unpackFlag = 1;
    std::string path;         // clip file
    std::string description;  // clip file's, for its history event
};

// 1 loaded, 0 refused or failed (after its error box), -1 nothing to add.
int LoadFile(HWND card, const char* given, Source* s, std::string* usedName) {
    char name[MAX_PATH] = "";
    if (given && *given) lstrcpynA(name, given, sizeof name);
    else if (!AskClipFile(card, name)) return 0;
    *usedName = name;
    s->path = ClipName(name);
    std::vector<uint8_t> bytes;
    if (!ReadWhole(s->path, &bytes)) {
        _OOPS(TextLoad(IDS_CD_NOT_CLIP), s->path.c_str());
        return 0;
    }
    // The header must pass this test before its count, flags and description are read from the
    // bytes.
    if (!ClipHeaderValid(bytes.data(), bytes.size())) {
        _OOPS(TextLoad(IDS_CD_NOT_CLIP), s->path.c_str());
        return 0;
    }
    s->total = codec::get<ClipFileHeader::Count>(bytes.data());
    // A file with no records is no error: ClipDownload returns TRUE for it without asking
    // anything.
    if (s->total == 0) return -1;
    s->kind = Kind::kFile;
    s->unpackFlag = ClipHeaderFlagsOf(bytes.data()).packedExtended ? 1 : 0;
    s->description = ClipHeaderDescription(bytes.data(), bytes.size());
    // The history event needs a name for its source, so the file's own name stands in for a
    // missing description.
    if (s->description.empty()) {
        char base[MAX_PATH] = "";
        FILENAMEPATHBASE(s->path.c_str(), base);
        s->description = base;
    }
    if (!s->reader.Load(bytes.data(), bytes.size())) return 0;
    // Leaves the reader at the first record, where the walk begins.
    s->reader.Seek(static_cast<int32_t>(ClipFileHeader::kSize), ClipReader::Origin::kStart);
    return 1;
}

bool LoadClipboard(HWND frame, Source* s) {
    if (!OpenClipboard(frame)) return false;
    const UINT records = RegisterClipboardFormatA("CVNRECORDS"), csv = RegisterClipboardFormatA("CSV");
    bool ok = false;
    // The records format is looked for first, so CSV is used just when CVNRECORDS is not offered.
    if (IsClipboardFormatAvailable(records)) {
        s->kind = Kind::kRecords;
        ok = ReadClipboard(records, &s->reader);
    } else if (IsClipboardFormatAvailable(csv)) {
        s->kind = Kind::kCsv;
        ok = ReadClipboard(csv, &s->reader);
    }
    // The reader has its own copy by now, so the clipboard is released before the data is looked
    // at.
    CloseClipboard();
    if (!ok) return false;
    if (s->kind == Kind::kRecords) {
        uint8_t head[RecordsHead::kSize];
        // A block too short for its head is refused. Reading the head also moves the reader on to
        // the first record.
        if (s->reader.Read(head, sizeof head) != sizeof head) return false;
        s->single = codec::get<RecordsHead::Single>(head) == 1;
        s->total = codec::get<RecordsHead::Count>(head);
    } else {
        s->total = s->reader.CountLines();
    }
    return true;
}

// The merge the run asked for: the definition and its temporary database.
struct Merge {
    bool on = false;
    MergePurgeDefinition definition;
    HDB temp = nullptr;
    // Discards the temporary database when a run ends before its merge, as after a cancelled walk.
    ~Merge() {
        if (temp) DISCARD_DB(temp);
    }
};

// 1 go on, 0 the run ends.
int ChooseMerge(HWND card, HDB db, char* definition, Merge* m) {
    if (!Asks(definition)) {
        if (!*definition) return 1;
        if (!MergePurgeLoadDefinition(&m->definition, definition)) return 0;
        // A definition whose sort field is not indexed in this database ends the run before
        // records are read.
        if (!MergePurgeSortFieldIndexed(db, m->definition)) return 0;
        m->on = true;
        return 1;
    }
    // GetActiveWindow gives null when this thread has no active window; the card then owns the
    // dialogs.
    HWND owner = GetActiveWindow();
    if (!owner) owner = card;
    const int answer = MergePurgeAskOnImport(owner, db, TextLoad(IDS_CD_TITLE));
    if (answer == 0) return 0;
    // 0 cancels the run and 2 asks for a merge; other answers go on without one.
    if (answer != 2) return 1;
    std::string used;
    if (!MergePurgeRun(owner, db, &m->definition, TextLoad(IDS_CD_MERGE_TITLE), &used)) return 0;
    // Hands the chosen name back so that RecordEvent can record it. From the menu definition is
    // null and the name goes unrecorded.
    if (definition) lstrcpynA(definition, used.c_str(), static_cast<int>(kDefinitionMax + 1));
    m->on = true;
    return 1;
}

// The download's event on each record added from a stream: into the
// card's database through the world library, or straight into the
// temporary database that is merged afterwards.
void LogDownloaded(HWND card, HDB target, bool merging, uint32_t record, const std::string& text) {
    // At level 0 the card logs no download events.
    if (CardWord(card, kSlotLevel) == 0) return;
    if (!merging) {
        HistoryLogCreate(card, static_cast<int32_t>(record), text.c_str(), 2);
        return;
    }
    std::unique_ptr<HistoryEventBlock> e = HistoryNewEvent(card);
    if (!e) return;
    e->setRecord(static_cast<int32_t>(record));
    e->setContact(0);
    e->setKind(kHistoryCreate);
    e->setSubkind(2);
    e->setText(text);
    HistoryStoreEvent(target, e->bytes());
}

// One download into a card's database.
class DownloadRun {
public:
    DownloadRun(HWND frame, HWND card, bool fromFile)
        : frame_(frame), card_(card), db_(CardGetDatabase(card)), fromFile_(fromFile) {}

    // The source: 1 loaded, 0 refused or failed, -1 nothing to add.
    int Load(const char* file) {
        if (fromFile_) return LoadFile(card_, file, &source_, &fileName_);
        return LoadClipboard(frame_, &source_) ? 1 : 0;
    }
    // The keyword and the merge, unless a single record is pasted.
    bool Choose(char* keyword, char* definition) {
        if (source_.single) return true;
        if (!Asks(keyword)) {
            // A given keyword is cut to kKeywordMax and put in capitals; a picked one is taken as
            // the dialog returns it.
            keyword_ = ToUpperAnsi(std::string(keyword).substr(0, kKeywordMax));
        } else {
            char picked[kKeywordMax + 1] = "";
            if (SelKeywordDialog(frame_, card_, TextLoad(IDS_CD_KEYWORD), picked) != 1) return false;
            keyword_ = picked;
            // Written back for the caller, whose buffer must hold kKeywordMax + 1 bytes.
            if (keyword) lstrcpynA(keyword, picked, sizeof picked);
        }
        if (!ChooseMerge(card_, db_, definition, &merge_)) return false;
        if (!merge_.on) return true;
        merge_.temp = DbCreateTempCopy(db_, 1);  // no merge history naming the temporary file
        if (!merge_.temp) _OOPS("%s", TextLoad(IDS_CD_NO_TEMP));
        return merge_.temp != nullptr;
    }
    // The walk, under the progress window unless a single record is pasted.
    bool Walk() {
        // Declared outside the block so that the progress window lasts until Walk returns, error
        // boxes included.
        std::optional<ProgressScope> progress;
        if (!source_.single) {
            progress.emplace(frame_, TRUE);
            if (!progress->window()) return false;
            ProgressShow(frame_, TRUE);
        }
        HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        // With a merge the card's database is untouched during the walk and changes first in
        // Finish.
        HDB target = merge_.on ? merge_.temp : db_;
        const bool stream = source_.kind != Kind::kCsv;
        result_ = stream ? ClipDownloadStream(target, source_.reader, source_.total, Options(), Hooks(target))
                         : ClipDownloadCsv(target, source_.reader, source_.total, Options(), Hooks(target));
        if (progress) ProgressSetText(frame_, "");
        SetCursor(cursor);
        // Refused records are reported but do not fail the run; the status alone decides that.
        if (result_.refused) {
            char text[256];
            wsprintfA(text, TextLoad(IDS_CD_REFUSED), static_cast<long>(result_.refused));
            _OOPS("%s", text);
        }
        if (result_.status == DownloadStatus::kDamaged) {
            const std::string from = fromFile_ ? source_.path : std::string(TextLoad(IDS_CD_FROM_CLIPBOARD));
            _OOPS("%s", Formatted(IDS_CD_DAMAGED, from.c_str(), ClipDamageText(result_.damage)).c_str());
        }
        // A damaged or stopped walk returns false, so Finish is skipped and a temporary database
        // is dropped unmerged.
        return result_.status == DownloadStatus::kDone;
    }
    // After a walk that succeeded: the pasted record shown, or the merge.
    bool Finish() {
        // lastRecord is 0 when nothing was added, and the card then stays where it is.
        if (source_.single && result_.lastRecord) {
            SearchGotoRecordCard(card_, static_cast<int32_t>(result_.lastRecord),
                                 static_cast<int32_t>(result_.firstContact));
            CardRefreshRecord(card_);
        }
        if (!merge_.on) return true;
        const bool merged = DbMergeDatabase(frame_, card_, db_, merge_.temp, merge_.definition, !fromFile_);
        DISCARD_DB(merge_.temp);
        // Set to null so that Merge's destructor does not discard the database a second time.
        merge_.temp = nullptr;
        return merged;
    }
    void RecordEvent(const char* definition) const {
        // An empty keyword, and a definition that was not used for a merge, are recorded as null.
        const char* kw = keyword_.empty() ? nullptr : keyword_.c_str();
        const char* def = merge_.on && definition && *definition ? definition : nullptr;
        if (fromFile_) MacroRecordEvent(kDownloadEvent, "*sSS", fileName_.c_str(), kw, def);
        else MacroRecordEvent(kPasteEvent, "*SS", kw, def);
    }
    // The closing box of a clipboard selection that was not merged.
    void Report() const {
        if (source_.single || fromFile_ || merge_.on) return;
        char text[256];
        wsprintfA(text, TextLoad(IDS_CD_DONE), static_cast<long>(result_.records), static_cast<long>(result_.contacts));
        _MESSAGEBOXHELP(frame_, Program().helpStack, HELP_CD_DONE, CVNMB_STYLE(CVNMB_OK | 0x0800, 0),
                        TextLoad(IDS_CD_TITLE), "%s", text);
    }
    void KeepCounts() const {
        KeepFrameCounts(frame_, static_cast<int32_t>(result_.records), static_cast<int32_t>(result_.contacts));
    }

private:
    DownloadOptions Options() const {
        DownloadOptions o;
        o.unpackFlag = source_.unpackFlag;
        o.stamp = source_.kind == Kind::kFile;  // a clip file's records are new here; pasted ones keep theirs
        if (o.stamp) o.now = CardStampNow();
        o.keyword = keyword_;
        // A card without the ANSI setting gets the program's translation table for its texts.
        if (!CardWord(card_, kSlotAnsi)) o.ansiToOem = Program().ansiToOem;
        return o;
    }
    // The hooks hold copies of the handles and flags. A single record gets no progress hook, and a
    // merge no contact hook.
    DownloadHooks Hooks(HDB target) {
        DownloadHooks h;
        HWND frame = frame_, card = card_;
        const bool withProgress = !source_.single, merging = merge_.on, stream = source_.kind != Kind::kCsv;
        if (withProgress)
            h.progress = [frame](uint32_t done, uint32_t total) {
                // A total of 0 would divide by zero. The product is taken in 64 bits, since
                // 42,949,673 * 100 no longer fits in 32; 3 of 8 gives 37, and more records than
                // announced stay at 100.
                if (total) ProgressSetPercent(frame, static_cast<int>(std::min<uint64_t>(100, done * 100ull / total)));
                return ProgressPoll(frame) != 0;
            };
        const std::string eventText = source_.kind == Kind::kFile
                                          ? Formatted(IDS_CD_EVENT_FILE, source_.description.c_str())
                                          : std::string(TextLoad(IDS_CD_EVENT_CLIPBOARD));
        h.recordAdded = [=](uint32_t record, const cvndb::RecordImage& image) {
            if (withProgress) ProgressSetText(frame, image.slot[0]);
            // Windows are told just of records in the card's own database; numbers in the
            // temporary one mean nothing to them.
            if (!merging) {
                // The block is freed as soon as the broadcast returns, so a receiver must not keep
                // the pointer.
                auto r = std::make_unique<SyncRecordRewritten>();
                r->db = target;
                COPY_RECORDBUFFER(&r->record, &image);
                CLEAR_CONTACTBUFFER(&r->contact);
                r->recordId = static_cast<int32_t>(record);
                r->contactId = 0;
                CardBroadcast(frame, nullptr, kCardCountsChanged, reinterpret_cast<WPARAM>(card),
                              reinterpret_cast<LPARAM>(r.get()));
            }
            // CSV rows get no history event.
            if (stream) LogDownloaded(card, target, merging, record, eventText);
        };
        if (!merging)
            h.contactAdded = [=](uint32_t record, uint32_t contact, const cvndb::ContactImage& image) {
                auto r = std::make_unique<SyncContactImage>();
                r->db = target;
                COPY_CONTACTBUFFER(&r->contact, &image);
                r->recordId = static_cast<int32_t>(record);
                r->contactId = static_cast<int32_t>(contact);
                CardBroadcast(frame, nullptr, kCardContactsChanged, reinterpret_cast<WPARAM>(card),
                              reinterpret_cast<LPARAM>(r.get()));
            };
        return h;
    }

    HWND frame_, card_;
    HDB db_;
    bool fromFile_;
    Source source_;
    std::string fileName_, keyword_;
    Merge merge_;
    // Keeps its starting values if the run ends before Walk, and KeepCounts then stores those.
    DownloadResult result_;
};

}  // namespace

BOOL ClipDownload(HWND frame, HWND card, const char* file, char* keyword, char* definition, bool fromFile,
                  bool events) {
    // A frame that already shows a progress window is busy with a run, so a second one is refused.
    if (!CardIsCardWindow(card) || !CardGetDatabase(card) || ProgressWindowOf(frame)) return FALSE;
    if (!HasRight(Program().rights, kClipRightWord, kClipRightBit) || CardWord(card, kSlotReadOnly)) return FALSE;
    // Cleared before loading, so a run that ends early does not leave the counts of the one
    // before. The refusals above leave them alone.
    KeepFrameCounts(frame, 0, 0);
    DownloadRun run(frame, card, fromFile);
    const int loaded = run.Load(file);
    if (loaded <= 0) return loaded < 0;
    const bool ok = run.Choose(keyword, definition) && run.Walk() && run.Finish();
    // Recorded once a source was loaded, even if the run then failed or was cancelled.
    if (events) run.RecordEvent(definition);
    if (ok) run.Report();
    // Kept after a failed walk too, so the frame shows how far it came.
    run.KeepCounts();
    return ok;
}

BOOL ClipDownloadMenu(HWND frame, HWND card) { return ClipDownload(frame, card, nullptr, nullptr, nullptr, true, true); }

BOOL ClipPasteRecord(HWND frame, HWND card) { return ClipDownload(frame, card, nullptr, nullptr, nullptr, false, true); }

// Records no macro event. The caller's keyword and definition buffers may be written to, so they
// must have the full lengths that Texts uses.
BOOL ClipDownloadForRecSel(HWND frame, HWND card, char* file, char* keyword, char* definition) {
    return ClipDownload(frame, card, file, keyword, definition, true, false);
}

namespace {

// The keyword and definition buffers of a call, each as long as a run may
// write back into it.
struct Texts {
    char keyword[kKeywordMax + 1] = "";
    char definition[kDefinitionMax + 1] = "";
    Texts(const std::string& k, const std::string& d) {
        lstrcpynA(keyword, k.c_str(), sizeof keyword);
        lstrcpynA(definition, d.c_str(), sizeof definition);
    }
};

MacroAnswer CountAnswer(HWND frame, bool ran) {
    MacroAnswer a;
    a.type = MacroValueType::kNumber;
    const FrameState* f = GetFrameState(frame);
    // The frame may still hold counts of an earlier run, so a run that was refused or failed
    // answers 0 without reading them.
    a.number = ran && f ? f->groupRecords : 0;
    return a;
}

MacroAnswer PasteRecord(const MacroCall& c) {
    if (!CardIsCardWindow(c.card)) return CountAnswer(c.frame, false);
    // Missing arguments become empty texts, which mean none, so a macro is asked nothing unless it
    // passes a text starting with byte 255.
    Texts t(c.Text(1, ""), c.Text(2, ""));
    return CountAnswer(c.frame, ClipDownload(c.frame, c.card, nullptr, t.keyword, t.definition, false, true));
}

MacroAnswer ClipfileDownload(const MacroCall& c) {
    if (!CardIsCardWindow(c.card)) return CountAnswer(c.frame, false);
    const std::string file = c.Text(1, "");
    Texts t(c.Text(2, ""), c.Text(3, ""));
    // An empty name would open the file dialog in LoadFile; a macro gets 0 instead.
    if (file.empty()) return CountAnswer(c.frame, false);
    return CountAnswer(c.frame, ClipDownload(c.frame, c.card, file.c_str(), t.keyword, t.definition, true, true));
}

const CardMacroFunction kFunctions[] = {
    {1130, "MacroPasteRecord", "css", 80, PasteRecord},
    {1201, "MacroClipfileDownload", "csss", 80, ClipfileDownload},
};

}  // namespace

// The result points into the constant table and must not be freed; an unknown number gives null.
const CardMacroFunction* FindClipDownloadMacroFunction(uint16_t number) {
    auto it = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                           [number](const CardMacroFunction& f) { return f.number == number; });
    return it == std::end(kFunctions) ? nullptr : &*it;
}

// nullopt says that the step is not one of these two, while false says that it was tried and
// failed. The download step reads three texts: file, keyword and definition.
std::optional<bool> ClipDownloadRunCommandStep(int step, HWND frame, HWND card, const std::string* texts) {
    // Passes null for keyword and definition, so pasting a selection asks the user for both.
    if (step == kPasteStep) return ClipPasteRecord(frame, card) != 0;
    if (step != kDownloadStep) return std::nullopt;
    if (texts[0].empty()) return false;
    Texts t(texts[1], texts[2]);
    return ClipDownload(frame, card, texts[0].c_str(), t.keyword, t.definition, true, true) != 0;
}

}  // namespace contact
