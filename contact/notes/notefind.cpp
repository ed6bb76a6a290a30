// Find and replace in a note window through CVNDLG's modeless dialogs, and
// the notepads' shared tool state: the find and replace texts and options
// (kept for every notepad of the program), the open dialog and the macro
// call that waits for the run's end. While a run is open the contact frame
// is disabled; the run ends on Close, on a search that finds nothing, or
// when its note window goes.
#include <windows.h>

#include <cstring>
#include <string>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/program.h"
#include "contact/card/services.h"
#include "contact/notes/logic/notetools.h"
#include "contact/notes/noteres.h"
#include "contact/notes/notes.h"
#include "contact/notes/notetoolstate.h"
#include "platform/cvndlg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

HWND FrameOfNote(HWND note) { return CardGetFrame(NoteFrameCard(GetParent(GetParent(note)))); }

// Ends the run: the frame enabled again, the options kept, the dialog
// closed and a waiting macro call answered.
void EndRun(NoteToolsShared& s) {
    if (s.findNote && IsWindow(s.findNote)) EnableWindow(FrameOfNote(s.findNote), TRUE);
    else if (Program().frame) EnableWindow(Program().frame, TRUE);
    if (s.block.dialog && IsWindow(s.block.dialog)) {
        READFINDDIALOG(&s.block);
        s.options = s.block.options;
        ENDFINDDIALOG(&s.block);
    }
    s.block.dialog = nullptr;
    s.findWindow = nullptr;
    s.findNote = nullptr;
    if (s.findWaits) {
        s.findWaits = false;
        MacroAnswerLater(s.findCall, 0);
    }
}

// Searches from the caret; a search that finds nothing ends the run.
int Search(HWND note, notes::NoteBuffer& b, NoteToolsShared& s) {
    int found = notes::NoteFindForward(b, s.findText, s.block.options);
    if (!found) EndRun(s);
    NoteWindowUpdate(note);
    return found;
}

}  // namespace

NoteToolsShared& NoteShared() {
    if (!Program().noteTools) Program().noteTools = new NoteToolsShared;
    return *Program().noteTools;
}

void NoteToolsFree() {
    delete Program().noteTools;
    Program().noteTools = nullptr;
}

bool NoteToolsTranslateMessage(MSG* msg) {
    NoteToolsShared* s = Program().noteTools;
    if (!s) return false;
    for (HWND w : {s->findWindow, s->spellWindow})
        if (w && IsWindow(w) && IsDialogMessageA(w, msg)) return true;
    return false;
}

void NoteToolsWindowGone(HWND note) {
    NoteToolsShared* s = Program().noteTools;
    if (!s) return;
    if (s->findNote == note) EndRun(*s);
    if (s->spellNote == note) NoteSpellEnd(note);
}

void NoteSetFindTexts(const std::string* find, const std::string* replace) {
    NoteToolsShared& s = NoteShared();
    if (find) lstrcpynA(s.findText, find->c_str(), static_cast<int>(notes::kFindTextMax + 1));
    if (replace) lstrcpynA(s.replaceText, replace->c_str(), static_cast<int>(notes::kFindTextMax + 1));
}

int NoteFindOpen(HWND note, bool replace) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    NoteToolsShared& s = NoteShared();
    if (!b || s.findWindow) return 0;
    HWND frame = FrameOfNote(note);
    EnableWindow(frame, FALSE);
    s.title = TextLoad(replace ? IDS_REPLACE_TITLE : IDS_FIND_TITLE);
    s.block = {};
    s.block.title = s.title.c_str();
    s.block.findText = s.findText;
    s.block.replaceText = replace ? s.replaceText : nullptr;
    s.block.maxLength = static_cast<WORD>(notes::kFindTextMax);
    s.block.options = s.options;
    b->marked = false;
    NoteWindowUpdate(note);
    HWND dialog = replace ? REPLACEDIALOG(note, &s.block) : FINDDIALOG(note, &s.block);
    if (!dialog) {
        EnableWindow(frame, TRUE);
        return 0;
    }
    s.findWindow = dialog;
    s.findNote = note;
    if (replace) MacroRecordEvent(1169, "***");
    else MacroRecordEvent(1168, "**");
    return 1;
}

void NoteFindWaitForEnd(uint16_t callId) {
    NoteToolsShared& s = NoteShared();
    s.findWaits = true;
    s.findCall = callId;
}

int NoteFindCommand(HWND note, UINT id) {
    NoteToolsShared& s = NoteShared();
    if (s.findNote && IsWindow(s.findNote)) note = s.findNote;
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    if (!b || !s.findWindow) return 0;
    notes::NotePageFileOpen(*b);
    int result = 1;
    switch (id) {
    case CVNFIND_NEXT:
        READFINDDIALOG(&s.block);
        if (b->marked) notes::NoteBufferSeek(*b, b->anchor);
        result = Search(note, *b, s);
        break;
    case CVNFIND_REPLACE:
        READFINDDIALOG(&s.block);
        if (!b->read_only && !notes::NoteBufferCaretProtected(*b) &&
            !notes::NoteFindMatchAt(*b, s.findText, s.block.options)) {
            result = 0;  // nothing to replace at the caret: the run goes on
            break;
        }
        result = notes::NoteReplaceOne(*b, s.findText, s.replaceText, s.block.options);
        if (!result) EndRun(s);
        NoteWindowUpdate(note);
        break;
    case CVNFIND_REPLACEALL: {
        READFINDDIALOG(&s.block);
        HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        notes::NoteReplaceAll(*b, s.findText, s.replaceText, s.block.options);
        SetCursor(old);
        EndRun(s);
        NoteWindowUpdate(note);
        break;
    }
    case CVNFIND_CLOSE: EndRun(s); break;
    case CVNFIND_HELP:
        if (Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, s.block.replaceText ? 8048 : 8047);
        break;
    default: result = 0; break;
    }
    notes::NotePageFileClose(*b);
    if (!result && !Program().playing) MessageBeep(0);
    return result;
}

}  // namespace contact
