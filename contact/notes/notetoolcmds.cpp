// The notepad's tools on a note window: sort, word count, clipboard, make
// keyword and text files. The work itself is in logic/notetools.*; here
// are the progress windows, boxes, the clipboard and the files.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/notes/logic/notetools.h"
#include "contact/notes/noteres.h"
#include "contact/notes/notes.h"
#include "platform/cvndb.h"
#include "platform/cvndlg.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

constexpr char kNotesFormatName[] = "CVNNOTES";
constexpr size_t kProgressFrom = 32;  // a copy longer than this shows progress
// Longest path taken, in characters without the closing zero: a name of 80 passes and one of 81 is
// refused. FileDialog passes one byte more as the size for that zero.
constexpr size_t kNameMax = 80;

// Rights of the user's second rights word.
constexpr int kRightReadFile = 10, kRightWriteFile = 11, kRightKeywords = 13;

// A note window is a child of the MDI client, which is itself a child of the notepad frame, so two
// GetParent steps reach the frame that knows its card.
HWND CardOfNote(HWND note) { return NoteFrameCard(GetParent(GetParent(note))); }
HWND FrameOfNote(HWND note) { return CardGetFrame(CardOfNote(note)); }

// The text resource must hold one string placeholder, which arg fills. Results beyond 511
// characters are cut by snprintf.
std::string Format(UINT id, const char* arg) {
    char text[512];
    std::snprintf(text, sizeof text, TextLoad(id), arg);
    return text;
}

// Keeps the page file open for a tool's run.
class PageScope {
public:
    // Opening in the constructor and closing in the destructor lets a block end or an early return
    // close the page file. The buffer must outlive the scope, as only a reference is kept.
    explicit PageScope(notes::NoteBuffer& b) : b_(b) { notes::NotePageFileOpen(b_); }
    ~PageScope() { notes::NotePageFileClose(b_); }
    // A copy would close the same page file a second time, so copying is ruled out.
    PageScope(const PageScope&) = delete;
    PageScope& operator=(const PageScope&) = delete;

private:
    notes::NoteBuffer& b_;
};

// A progress callback on the frame's window: per cent, false on Cancel.
auto Percent(HWND owner) {
    // The owner is captured by value, so the callback stays usable after Percent has returned.
    return [owner](int percent) {
        ProgressSetPercent(owner, percent);
        return ProgressPoll(owner) != 0;
    };
}

// Applied to names handed in by a caller; a name picked in the file dialog doesn't pass through
// here.
bool NameAcceptable(const char* name) { return std::strlen(name) <= kNameMax && CvnFileNameIsSafe(name); }

// The name buffer needs room for kNameMax + 1 bytes, and the callers here pass MAX_PATH. False
// means cancelled or left empty.
bool FileDialog(HWND owner, char* name, bool reading) {
    // The block holds plain pointers into title, label and filters, so these strings must live
    // until FILEDIALOG returns.
    const std::string title = TextLoad(reading ? IDS_READ_NOTES_TITLE : IDS_WRITE_NOTES_TITLE);
    const std::string label = TextLoad(IDS_FILES_OF_TYPE);
    // The list is made of pairs, pattern then label, each closed by a zero. The zeros are appended
    // as single characters because a C string would end at the first one. Extra zeros close the
    // list.
    std::string filters = std::string("*.txt") + '\0' + TextLoad(IDS_TEXT_FILES) + '\0';
    filters += std::string("*.*") + '\0' + TextLoad(IDS_ALL_FILES) + '\0' + '\0' + '\0';
    FileDialogBlock block = {};
    block.title = title.c_str();
    block.path = name;
    block.typeLabel = label.c_str();
    block.filters = filters.c_str();
    // Reading needs a file that is there; writing only needs its directory, since the file may be
    // new.
    block.flags = static_cast<WORD>(reading ? CVNFD_PATHMUSTEXIST | CVNFD_FILEMUSTEXIST : CVNFD_PATHMUSTEXIST);
    block.pathSize = kNameMax + 1;
    name[0] = 0;
    return FILEDIALOG(owner, &block) && name[0];
}

// Windows gives the same number for the same name throughout a session, so asking again on each
// copy and paste is harmless.
UINT NotesFormat() { return RegisterClipboardFormatA(kNotesFormatName); }

// The clipboard must already be open and emptied by the caller. One byte more than the data is
// allocated for a closing zero, which the text formats require.
bool GiveToClipboard(UINT format, const std::string& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    if (!h) return false;
    auto* p = static_cast<char*>(GlobalLock(h));
    std::memcpy(p, bytes.data(), bytes.size());
    p[bytes.size()] = 0;
    GlobalUnlock(h);
    // Once SetClipboardData succeeds the system owns the block and it must not be freed here.
    // After a failure it is still ours, hence the GlobalFree below.
    if (SetClipboardData(format, h)) return true;
    GlobalFree(h);
    return false;
}

}  // namespace

// ------------------------------------------------------------ sort

int NoteSortRun(HWND note, HWND owner, bool message) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    // A read-only notepad or a caret in protected text refuses the sort before a work file is
    // made.
    if (!b || b->read_only || notes::NoteBufferCaretProtected(*b)) return 0;
    char work[MAX_PATH] = "";
    if (!CVNTEMPFILENAME(work)) {
        _OOPS(TextLoad(IDS_CANT_CREATE_FILE), work);
        return 0;
    }
    // Declared outside the block so that the outcome outlives the progress window and the open
    // page file.
    notes::NoteSortOutcome o;
    {
        ProgressScope progress(owner, TRUE);
        ProgressSetText(owner, TextLoad(IDS_SORT_SCANNING));
        ProgressShow(owner, TRUE);
        // Built after the progress scope and so destroyed before it: the page file is closed
        // first, then the progress window ends.
        PageScope page(*b);
        // The callback runs during the sort and returns false once Cancel is chosen. The reading
        // text takes one number, the sorting text two, n and count.
        o = notes::NoteBufferSortRange(*b, work, [owner](notes::NoteSortPhase phase, int n, int count, int pct) {
            char text[160];
            if (phase == notes::NoteSortPhase::kReading) std::snprintf(text, sizeof text, TextLoad(IDS_SORT_READING), n);
            else if (phase == notes::NoteSortPhase::kSorting)
                std::snprintf(text, sizeof text, TextLoad(IDS_SORT_SORTING), n, count);
            else lstrcpynA(text, TextLoad(IDS_SORT_SCANNING), sizeof text);
            ProgressSetText(owner, text);
            ProgressSetPercent(owner, pct);
            return ProgressPoll(owner) != 0;
        });
    }
    // The work file is deleted whatever the outcome, before the result is looked at.
    FILEDELETE(work);
    if (o.result == notes::NoteSortResult::kNoWorkFile) _OOPS(TextLoad(IDS_CANT_CREATE_FILE), work);
    NoteWindowUpdate(note);
    if (o.result != notes::NoteSortResult::kDone) return 0;
    // Reached only by a finished sort, so a cancelled or failed one leaves no macro event.
    MacroRecordEvent(1158, "**");
    if (message) {
        const std::string caption = TextLoad(IDS_NOTEPAD);
        _MESSAGEBOXHELP(FrameOfNote(note), Program().helpStack, 10, CVNMB_STYLE(CVNMB_OK | CVNMB_NOTICE, 0) | CVNMB_HELP,
                        caption.c_str(), "%s", TextLoad(IDS_SORT_DONE));
    }
    return 1;
}

// The bare sort without a progress callback, box or macro event. It tests neither read_only nor
// the protected caret and doesn't open the page file itself.
int NoteSortEntriesSilently(notes::NoteBuffer& b) {
    char work[MAX_PATH] = "";
    if (!CVNTEMPFILENAME(work)) return 0;
    notes::NoteSortOutcome o = notes::NoteBufferSortRange(b, work, nullptr);
    FILEDELETE(work);
    return o.result == notes::NoteSortResult::kDone ? 1 : 0;
}

// ------------------------------------------------------------ words

int32_t NoteCountWords(HWND note) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    if (!b) return 0;
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    int32_t n = 0;
    {
        // The inner block closes the page file before the cursor is put back and the window is
        // updated.
        PageScope page(*b);
        n = notes::NoteWordCount(*b);
    }
    SetCursor(old);
    NoteWindowUpdate(note);
    return n;
}

int NoteWordCountBox(HWND note) {
    // Recorded ahead of the count, so the event is written even for a window without a buffer,
    // where the count shown is 0.
    MacroRecordEvent(1171, "*");
    const int32_t n = NoteCountWords(note);
    const std::string caption = TextLoad(IDS_WORD_COUNT);
    _MESSAGEBOXHELP(FrameOfNote(note), Program().helpStack, 8132, CVNMB_STYLE(0x101, 0), caption.c_str(),
                    TextLoad(IDS_WORDS_IN_NOTEPAD), static_cast<long>(n));
    return 1;
}

// ------------------------------------------------------------ clipboard

int NoteCopyToClipboard(HWND note, bool record) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    // Copying needs a mark that covers something: with the anchor at the caret the mark is empty.
    if (!b || b->read_only || !b->marked || b->anchor == b->caret_offset) return 0;
    HWND frame = FrameOfNote(note);
    if (!OpenClipboard(frame)) return 0;
    // Emptying makes the frame window the clipboard's owner, which has to happen before data is
    // set.
    EmptyClipboard();
    notes::NoteClipForms forms;
    bool ok = false;
    {
        // The distance counts in either direction. Anchor 100 and caret 132 give 32 and no window;
        // caret 133 gives 33 and shows one.
        const bool show = std::abs(b->anchor - b->caret_offset) > static_cast<int32_t>(kProgressFrom);
        // The optional lets the progress window exist only for long copies and still end with this
        // block.
        std::optional<ProgressScope> progress;
        if (show) {
            progress.emplace(frame, TRUE);
            ProgressSetText(frame, TextLoad(IDS_COPYING_NOTES));
            ProgressShow(frame, TRUE);
        }
        PageScope page(*b);
        // A short copy gets an empty callback, since there is no progress window to poll.
        ok = notes::NoteCopyForms(*b, forms, show ? std::function<bool(int)>(Percent(frame)) : nullptr);
    }
    // Two forms are offered: the notepad's own and plain text in the notepad's character set. If
    // the first can't be set, the second is not tried and the copy counts as failed.
    ok = ok && GiveToClipboard(NotesFormat(), forms.notes) &&
         GiveToClipboard(b->ansi ? CF_TEXT : CF_OEMTEXT, forms.plain);
    CloseClipboard();
    NoteWindowUpdate(note);
    // A cut passes record as false, so it leaves its own event 1160 and no copy event beside it.
    if (ok && record) MacroRecordEvent(1161, "*");
    return ok ? 1 : 0;
}

int NoteCutToClipboard(HWND note) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    // Nothing is deleted unless the copy succeeded. Its checks also cover the read-only notepad
    // and the empty mark.
    if (!b || !NoteCopyToClipboard(note, false)) return 0;
    const int32_t before = std::abs(b->anchor - b->caret_offset);
    int deleted = 0;
    {
        PageScope page(*b);
        // The deletion counts only if the anchor and caret have come together, meaning the block
        // is gone, and if there was a distance beforehand.
        deleted = notes::NoteBufferDeleteBlock(*b) && b->anchor == b->caret_offset && before > 0;
    }
    NoteWindowUpdate(note);
    if (!deleted) return 0;
    MacroRecordEvent(1160, "*");
    return 1;
}

int NotePasteFromClipboard(HWND note) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    if (!b || b->read_only || notes::NoteBufferCaretProtected(*b)) return 0;
    if (!OpenClipboard(FrameOfNote(note))) return 0;
    const UINT own = NotesFormat();
    const UINT plain = b->ansi ? CF_TEXT : CF_OEMTEXT;
    // The notepad's own format wins when present, then plain text in the notepad's character set.
    // With neither, format stays 0 and nothing is pasted.
    UINT format = IsClipboardFormatAvailable(own) ? own : IsClipboardFormatAvailable(plain) ? plain : 0;
    HGLOBAL h = format ? GetClipboardData(format) : nullptr;
    const void* data = h ? GlobalLock(h) : nullptr;
    if (!data) {
        CloseClipboard();
        return 0;
    }
    {
        PageScope page(*b);
        // The data belongs to the clipboard, so it is used before CloseClipboard and is unlocked
        // but never freed. GlobalSize gives the size of the block, which can exceed the text in
        // it. The last argument tells which form the bytes have.
        notes::NotePasteData(*b, static_cast<const uint8_t*>(data), GlobalSize(h), format == own);
    }
    GlobalUnlock(h);
    CloseClipboard();
    NoteWindowUpdate(note);
    MacroRecordEvent(1162, "*");
    return 1;
}

// ------------------------------------------------------------ keyword

int NoteMakeKeywordAt(HWND note, bool interactive) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    HWND card = CardOfNote(note);
    // Making a keyword changes the card's keywords and not the note text, so the card's read-only
    // word is tested here and the buffer's flag is not.
    if (!b || !HasRight(Program().rights, 1, kRightKeywords) || CardWord(card, kSlotReadOnly) != 0) return 0;
    std::string word;
    {
        PageScope page(*b);
        word = notes::NoteKeywordAtCaret(*b);
    }
    NoteWindowUpdate(note);
    if (word.empty()) {
        if (interactive) MessageBeep(0);
        return 0;
    }
    CardRecordBuffer* rb = CardLockRecord(card);
    HDB db = CardGetDatabase(card);
    // A record address of 0 counts as no record to attach a keyword to. This way out unlocks the
    // record too, as do the others below.
    if (!rb || !db || rb->recordAddress == 0) {
        CardUnlockRecord(card);
        return 0;
    }
    const uint32_t record = static_cast<uint32_t>(rb->recordAddress);
    // A keyword the record already has is not added twice. The record is unlocked before the box
    // opens, so it isn't held while the user reads.
    if (FIND_RECORDKEYWORD(db, record, word.c_str())) {
        CardUnlockRecord(card);
        if (interactive) {
            const std::string caption = TextLoad(IDS_KEYWORD_CAPTION);
            _MESSAGEBOXHELP(note, Program().helpStack, 8120, CVNMB_STYLE(0x801, 0), caption.c_str(),
                            TextLoad(IDS_KEYWORD_EXISTS), word.c_str());
        }
        return 0;
    }
    cvndb::KeywordImage k = {};
    k.owner = rb->recordAddress;
    // lstrcpynA cuts a word that is too long for the field and always leaves a closing zero.
    lstrcpynA(k.text, word.c_str(), sizeof k.text);
    const uint32_t id = ADD_KEYWORD(db, &k);
    if (id) rb->keywordId = static_cast<int32_t>(id);
    CardUnlockRecord(card);
    // A keyword the database refused is a failure (no event, no notice).
    if (!id) return 0;
    // The list and indicators are refreshed after the record is unlocked and only when a keyword
    // was added.
    CardFillKeywordList(card);
    CardRepaintIndicators(card);
    if (interactive) {
        const std::string caption = TextLoad(IDS_NOTEPAD);
        _MESSAGEBOXHELP(note, Program().helpStack, 8121, CVNMB_STYLE(0x101, 0), caption.c_str(),
                        TextLoad(IDS_KEYWORD_ADDED), word.c_str());
    }
    MacroRecordEvent(1159, "*");
    return 1;
}

// ------------------------------------------------------------ text files

int NoteWriteText(HWND note, const char* given, bool ask, bool stamps, int scope) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    if (!b || !HasRight(Program().rights, 1, kRightWriteFile)) return 0;
    // The dialog gets the addresses of scope and stamps, so its choices replace the values passed
    // in. Cancelling ends the call before any file is made.
    if (ask && !NoteSaveDialog(note, &scope, &stamps)) return 0;
    // Paints at once what the closed dialog uncovered, before the next dialog or the writing keeps
    // the program busy.
    UpdateWindow(note);
    char name[MAX_PATH] = "";
    if (given && given[0]) {
        if (!NameAcceptable(given)) return 0;
        lstrcpynA(name, given, sizeof name);
    } else if (!FileDialog(note, name, false)) {
        return 0;
    }
    // _lcreat empties a file that already exists, so the earlier contents are gone from this
    // point.
    HFILE file = _lcreat(name, 0);
    if (file == HFILE_ERROR) {
        _OOPS(TextLoad(IDS_CANT_CREATE_FILE), name);
        return 0;
    }
    // The scope is recorded one higher than it is held here: scope 0 is written as 1.
    MacroRecordEvent(1164, "*s?i?", name, 0, scope + 1, stamps ? 1 : 0);
    HWND frame = FrameOfNote(note);
    // Shared by reference with the write callback, which alone turns it false.
    bool written = true;
    {
        ProgressScope progress(frame, TRUE);
        ProgressSetText(frame, Format(IDS_WRITING_NOTES, name).c_str());
        ProgressShow(frame, TRUE);
        PageScope page(*b);
        notes::NoteWriteRange(
            *b, scope, stamps,
            [file, &written](const std::string& piece) {
                // A short write and a failed one both give a count other than the piece's size, so
                // one comparison catches either.
                written = _lwrite(file, piece.data(), static_cast<UINT>(piece.size())) == piece.size();
                return written;
            },
            Percent(frame));
    }
    _lclose(file);
    NoteWindowUpdate(note);
    if (!written) _OOPS(TextLoad(IDS_CANT_CREATE_FILE), name);
    return written ? 1 : 0;
}

int NoteReadText(HWND note, const char* given) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    if (!b || b->read_only || !HasRight(Program().rights, 1, kRightReadFile)) return 0;
    char name[MAX_PATH] = "";
    if (given && given[0]) {
        if (!NameAcceptable(given)) return 0;
        lstrcpynA(name, given, sizeof name);
    } else if (!FileDialog(note, name, true)) {
        return 0;
    }
    UpdateWindow(note);
    HFILE file = _lopen(name, OF_READ);
    if (file == HFILE_ERROR) {
        _OOPS(TextLoad(IDS_CANT_OPEN_FILE), name);
        return 0;
    }
    std::string bytes;
    char piece[4096];
    // _lread gives 0 at the end of the file and HFILE_ERROR on failure. As an unsigned number the
    // latter is huge and would pass the test for more than 0, hence the second test.
    for (UINT got; (got = _lread(file, piece, sizeof piece)) > 0 && got != static_cast<UINT>(HFILE_ERROR);) bytes.append(piece, got);
    // The whole text is in memory by now, so the file is closed before the insertion starts.
    _lclose(file);
    MacroRecordEvent(1163, "*s", name);
    HWND frame = FrameOfNote(note);
    {
        ProgressScope progress(frame, TRUE);
        ProgressSetText(frame, Format(IDS_READING_NOTES, name).c_str());
        ProgressShow(frame, TRUE);
        PageScope page(*b);
        // The page file must be open while text goes in; the callback moves the progress window
        // and reports Cancel.
        notes::NoteInsertFileText(*b, bytes, Percent(frame));
    }
    NoteWindowUpdate(note);
    return 1;
}

}  // namespace contact
