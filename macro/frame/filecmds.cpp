// The File commands on a macro window.
#include "macro/frame/filecmds.h"

#include <cstring>
#include <new>
#include <vector>

#include "common/textload.h"
#include "macro/engine/macfile.h"
#include "macro/engine/osfile.h"
#include "macro/frame/codeview.h"
#include "macro/frame/frame.h"
#include "macro/frame/logic/settings.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/program.h"
#include "macro/frame/resource.h"
#include "platform/cvndlg.h"
#include "platform/cvnmsg.h"
#include "platform/cvnworld.h"

namespace zmacro {

namespace {

// Carries out the File commands by moving macros between disk and a macro window's document.
// Opening reads into a separate document, and Show copies it into the window only when reading
// succeeded, so a failed read leaves the old text in place. Commands that replace the text at the
// user's request first call MacFileAskSave, which may lead into MacFileSave and from there into
// MacFileSaveAs. The window state adds readOnly, which blocks saving, and foundAt, the path to
// write to when the file lay somewhere other than its shown name.
constexpr size_t kFileNameSize = 81;   // the file dialogs' name buffers
constexpr DWORD kStyleOldMacro = 0x141;
constexpr DWORD kStyleNotMacro = 0x841;
constexpr DWORD kStyleAskSave = 0x210;

// Works in place on the counted bytes, so an empty string passes through unchanged.
std::string Upper(std::string s) {
    CharUpperBuffA(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// The document shown after Open or a load: copied from what was read,
// titled, editable or not, shown from line 0.
// `foundAt` is where the file lies when that is not the name.
bool Show(HWND w, const MacroDocument& read, const std::string& name, bool readOnly,
          const std::string& foundAt = "") {
    MacroWindowState* s = GetMacroWindowState(w);
    // The copy comes first: if it fails, name, foundAt and readOnly still belong to the old
    // document.
    if (!s || !s->document || !MacDocCopy(*s->document, read)) return false;
    s->document->file_name = name;
    s->foundAt = foundAt;
    s->readOnly = readOnly;
    MacWindowUpdateTitle(w);
    MacViewRestart(w);
    return true;
}

// After both names failed: says why, unless the reader already did.
void ExplainUnreadable(HWND w, const std::string& given, const std::string& second) {
    std::string file = MacFileNameWithExt(given);
    // The second path is examined only when the given one does not exist and the second does; the
    // message still shows the name as it was given.
    if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES && !second.empty() &&
        GetFileAttributesA(MacFileNameWithExt(second).c_str()) != INVALID_FILE_ATTRIBUTES)
        file = MacFileNameWithExt(second);
    const std::string shown = Upper(MacFileNameWithExt(given));
    std::vector<uint8_t> header;
    // The old-macro test gets the header only when it was read in full; a shorter file goes on to
    // MACVALID.
    const bool haveHeader = MacReadFile(file, MacroFileHeader::kSize, &header) && header.size() == MacroFileHeader::kSize;
    if (haveHeader && MacDocIsOldMacro(header.data()))
        _CVNMESSAGEBOXSIMPLE(w, kStyleOldMacro, TextLoad(IDS_LOAD_CAPTION), TextLoad(IDS_OLD_MACRO), shown.c_str());
    else if (!MACVALID(file.c_str()))
        _CVNMESSAGEBOXSIMPLE(w, kStyleNotMacro, TextLoad(IDS_LOAD_CAPTION), TextLoad(IDS_NOT_MACRO), shown.c_str());
}

}  // namespace

std::string MacFilesPath() {
    char folder[kMacFilesPathMax + 1] = "";
    GETCVNPROFILESTRING(kMacSection, "sFilesPath", "", folder, sizeof folder);
    return folder;
}

std::string MacFileTitle(const MacroDocument& doc) {
    return doc.file_name.empty() ? std::string(TextLoad(IDS_UNTITLED)) : doc.file_name;
}

int MacFileNew(HWND w) {
    MacroDocument* doc = MacWindowDocument(w);
    if (!doc || !MacFileAskSave(w)) return 0;
    MacDocReset(*doc);
    // A new macro is editable even if the window last showed a read-only one, and clearing foundAt
    // keeps Save from writing to the earlier file.
    GetMacroWindowState(w)->readOnly = false;
    GetMacroWindowState(w)->foundAt.clear();
    MacWindowUpdateTitle(w);
    MacViewRestart(w);
    Program().untouched = false;
    return 1;
}

int MacFileOpen(HWND w) {
    MacroDocument* doc = MacWindowDocument(w);
    if (!doc || !MacFileAskSave(w)) return 0;
    const std::string folder = MacFilesPath();
    char name[kFileNameSize] = "";
    const FileTypeHandlers* type = MacFileTypeAcquire();
    const BOOL chosen = SELFILE(GetActiveWindow(), Program().helpStack, HELP_OPEN, TextLoad(IDS_OPEN_TITLE),
                                folder.c_str(), name, type);
    MacFileTypeRelease();
    if (!chosen) return 0;
    MacroDocument read(Program().env);
    // The password is known only after reading, so it is checked second. Failing it here refuses
    // the open, while MacFileOpenByName shows the macro read-only.
    if (!MacDocReadFile(read, name) || !MacPasswordCheck(w, read, true) || !Show(w, read, name, false)) {
        CVNREFUSEDKEY();
        return 0;
    }
    MacFrameAddRecentFile(Program().frame, name);
    Program().untouched = false;
    return 1;
}

void MacFileOpenRecent(HWND w, int slot) {
    if (slot < 0 || slot >= kMacRecentSlots || !MacFileAskSave(w)) return;
    const std::string name = Program().recent[slot];
    if (!name.empty()) MacFileOpenByName(w, name.c_str(), true);
}

// Does not ask about unsaved changes; MacFileOpenRecent does so before calling. The given name is
// tried first, then the same name joined to the macro folder.
int MacFileOpenByName(HWND w, const char* name, bool askPassword) {
    if (!MacWindowDocument(w) || !name || !*name) return 0;
    const std::string given = name;
    char folder[MAX_PATH] = "";
    lstrcpynA(folder, MacFilesPath().c_str(), sizeof folder);
    std::string second;
    // Stays empty when no folder is set or FIXPATH answers 0, and then the given name is the only
    // one tried.
    if (folder[0] && FIXPATH(folder, sizeof folder)) second = std::string(folder) + given;

    MacroDocument read(Program().env);
    std::string foundAt;
    if (!MacDocReadFile(read, given)) {
        if (second.empty() || !MacDocReadFile(read, second)) {
            CVNREFUSEDKEY();
            ExplainUnreadable(w, given, second);
            return 0;
        }
        foundAt = second;   // the name stays as given; Save writes where it was found
    }
    // With askPassword false a protected macro is never granted, so it opens read-only without a
    // prompt.
    const bool granted = MacPasswordCheck(w, read, askPassword) != 0;
    return Show(w, read, given, !granted, foundAt) ? 1 : 0;
}

int MacFileSave(HWND w) {
    MacroWindowState* s = GetMacroWindowState(w);
    if (!s || !s->document || s->readOnly) return 0;
    if (s->document->file_name.empty()) return MacFileSaveAs(w);
    // A macro given as a bare name but read from the macro folder is written back there, not to
    // the current directory.
    const int written = MacDocWriteFile(*s->document, s->foundAt.empty() ? s->document->file_name : s->foundAt);
    if (!written) CVNREFUSEDKEY();
    Program().untouched = false;
    return written;
}

int MacFileSaveAs(HWND w) {
    MacroWindowState* s = GetMacroWindowState(w);
    if (!s || !s->document || s->readOnly) return 0;
    MacroDocument& doc = *s->document;
    const std::string folder = MacFilesPath();
    char name[kFileNameSize] = "";
    char description[kMacDescriptionMax + 1] = "";
    // lstrcpynA cuts to the buffer and always ends with a NUL, so the dialog starts with at most
    // 80 characters of the name.
    lstrcpynA(name, doc.file_name.c_str(), sizeof name);
    lstrcpynA(description, doc.description.c_str(), sizeof description);
    const FileTypeHandlers* type = MacFileTypeAcquire();
    const BOOL chosen = NEWFILE(GetActiveWindow(), Program().helpStack, HELP_SAVEAS, TextLoad(IDS_SAVEAS_TITLE),
                                folder.c_str(), name, description, 1, type);
    MacFileTypeRelease();
    if (!chosen) return 0;
    int written = 0;
    // The description typed in the file dialog is the starting text here. Cancelling this second
    // dialog keeps the document's name and writes nothing.
    if (MacInfoDialog(w, doc, description) == 1) {
        doc.file_name = name;
        // From now on the file lies where its name says, so later saves follow file_name.
        s->foundAt.clear();
        MacWindowUpdateTitle(w);
        written = MacDocWriteFile(doc, name);
        if (!written) CVNREFUSEDKEY();
    }
    MacFrameAddRecentFile(Program().frame, name);
    Program().untouched = false;
    return written;
}

int MacFileAskSave(HWND w) {
    MacroDocument* doc = MacWindowDocument(w);
    if (!doc || !doc->modified) return 1;
    const std::string title = MacFileTitle(*doc);
    switch (_MESSAGEBOXHELP(w, Program().helpStack, HELP_ASKSAVE, kStyleAskSave, TextLoad(IDS_ASKSAVE_CAPTION),
                            TextLoad(IDS_ASKSAVE), title.c_str())) {
    // The save's own answer is passed on: if it fails, or a Save as for an untitled macro is
    // cancelled, the caller stops and the text is kept.
    case IDYES: return MacFileSave(w);
    case IDNO: return 1;
    default: return 0;
    }
}

// Saves without asking; having no document or no changes counts as success.
int MacFileSaveIfModified(HWND w) {
    MacroDocument* doc = MacWindowDocument(w);
    return doc && doc->modified ? MacFileSave(w) : 1;
}

int MacFileDescription(HWND w) {
    MacroDocument* doc = MacWindowDocument(w);
    return doc && MacInfoDialog(w, *doc) == 1;
}

// No password grants at once; a password with ask false refuses at once, without a dialog.
int MacPasswordCheck(HWND owner, const MacroDocument& doc, bool ask) {
    if (doc.password.empty()) return 1;
    if (!ask) return 0;
    PasswordBlock block = {};
    block.title = TextLoad(IDS_PASSWORD_TITLE);
    block.prompt = TextLoad(IDS_PASSWORD_PROMPT);
    // Points into the document's own string, so the document must stay unchanged while the dialog
    // is open.
    block.expected = doc.password.c_str();
    block.maxLength = static_cast<WORD>(kMacPasswordMax);
    block.tries = 1;
    block.hidden = 1;
    return PASSWORDDIALOG(owner, &block) ? 1 : 0;
}

}  // namespace zmacro
