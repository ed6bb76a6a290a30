// The block commands on a macro window: Cut, Copy, Paste and Delete block
// with the program's block store, the text listing on the clipboard, and
// Write block and Read block through macro files. The rules are
// macro/edit/logic/block.h; a paste (or Read block) that cannot take the
// whole block leaves the window's macro as it was.
#include <optional>

#include "common/textload.h"
#include "macro/edit/edit.h"
#include "macro/edit/editres.h"
#include "macro/edit/logic/block.h"
#include "macro/engine/macfile.h"
#include "macro/frame/codeview.h"
#include "macro/frame/filecmds.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/program.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"

namespace zmacro {

namespace {

constexpr size_t kFileNameSize = 81;   // the file dialogs' name buffers

MacroDocument* Editable(HWND w) {
    MacroWindowState* s = GetMacroWindowState(w);
    return s && s->document && !s->readOnly ? s->document.get() : nullptr;
}

void ShowAll(HWND w) {
    MacViewUpdateScroll(w);
    MacViewRepaintFrom(w, 0);
}

// Pastes `block` at the current line, after deleting the selected lines;
// when the paste is refused the selection comes back too.
int PasteReplacing(HWND w, MacroDocument& doc, const MacroDocument& block) {
    std::optional<MacroDocument> before;
    if (doc.block_selected) {
        before.emplace(doc);
        MacBlockDelete(w);
    }
    Program().untouched = false;
    if (MacBlockPaste(doc, block)) return 1;
    if (before) doc = std::move(*before);
    return 0;
}

}  // namespace

int MacEditCopy(HWND w) {
    MacroDocument* doc = Editable(w);
    int lo = 0, hi = 0;
    if (!doc || !MacBlockRange(*doc, &lo, &hi) || !Program().blockStore) return 0;
    if (!MacBlockCopy(*doc, lo, hi, *Program().blockStore)) return 0;
    MacBlockToClipboard(Program().frame, *doc);
    return 1;
}

int MacEditCut(HWND w) {
    if (!MacEditCopy(w)) return 0;
    return MacBlockDelete(w);
}

int MacEditPaste(HWND w) {
    MacroDocument* doc = Editable(w);
    if (!doc || !Program().blockStore) return 0;
    PasteReplacing(w, *doc, *Program().blockStore);
    ShowAll(w);
    return 1;
}

int MacBlockDelete(HWND w) {
    MacroDocument* doc = Editable(w);
    int lo = 0, hi = 0;
    if (!doc || !MacBlockRange(*doc, &lo, &hi)) return 0;
    Program().untouched = false;
    const int result = MacBlockDeleteLines(*doc, lo, hi);
    MacViewRepaintFrom(w, lo);
    MacViewUpdateScroll(w);
    return result;
}

int MacBlockToClipboard(HWND frame, MacroDocument& doc) {
    int lo = 0, hi = 0;
    if (!MacBlockRange(doc, &lo, &hi)) return 0;
    HMEMBUF buf = CREATEMEMBUF();
    if (!buf) return 0;
    MacBlockListing(doc, lo, hi, buf);
    if (!OpenClipboard(frame)) {
        DESTROYMEMBUF(buf);
        return 0;
    }
    EmptyClipboard();
    HGLOBAL text = MEMBUFTOGLOBAL(buf);
    if (text && !SetClipboardData(CF_TEXT, text)) GlobalFree(text);
    CloseClipboard();
    DESTROYMEMBUF(buf);
    return text ? 1 : 0;
}

int MacBlockWriteFile(HWND w) {
    MacroDocument* doc = Editable(w);
    if (!doc) return 0;
    MacroDocument block(Program().env);
    const std::string folder = MacFilesPath();
    char name[kFileNameSize] = "";
    char description[kMacDescriptionMax + 1] = "";
    lstrcpynA(name, doc->file_name.c_str(), sizeof name);
    lstrcpynA(description, doc->description.c_str(), sizeof description);
    const FileTypeHandlers* type = MacFileTypeAcquire();
    const BOOL chosen = NEWFILE(w, Program().helpStack, HELP_WRITEBLOCK, TextLoad(IDS_WRITEBLOCK_TITLE),
                                folder.c_str(), name, description, 1, type);
    MacFileTypeRelease();
    int lo = 0, hi = 0;
    if (!chosen || !MacBlockRange(*doc, &lo, &hi) || !MacBlockCopy(*doc, lo, hi, block)) return 0;
    if (MacInfoDialog(w, block) != 1) return 0;
    block.file_name = name;
    return MacDocWriteFile(block, name);
}

int MacBlockReadFile(HWND w) {
    MacroDocument* doc = Editable(w);
    if (!doc) return 0;
    const std::string folder = MacFilesPath();
    char name[kFileNameSize] = "";
    const FileTypeHandlers* type = MacFileTypeAcquire();
    const BOOL chosen = SELFILE(w, Program().helpStack, HELP_READBLOCK, TextLoad(IDS_READBLOCK_TITLE), folder.c_str(),
                                name, type);
    MacFileTypeRelease();
    if (!chosen) return 0;
    // The file is read and its password checked before anything changes.
    MacroDocument block(Program().env);
    if (!MacDocReadFile(block, name) || !MacPasswordCheck(w, block, true)) {
        CVNREFUSEDKEY();
    } else {
        PasteReplacing(w, *doc, block);
    }
    ShowAll(w);
    return 1;
}

}  // namespace zmacro
