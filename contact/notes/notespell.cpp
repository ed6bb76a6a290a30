// The spelling check of a note window through CVNSPELL: word by word over
// a note scope, each unknown word marked and shown in the speller's
// dialog, whose commands (2200-2211) come back through the card and the
// frame. The contact frame is disabled while the check runs; at its end
// the caret returns to where it was and a waiting macro call is answered.
#include <windows.h>

#include <algorithm>
#include <string>

#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/program.h"
#include "contact/card/services.h"
#include "contact/notes/logic/notetools.h"
#include "contact/notes/notes.h"
#include "contact/notes/notetoolstate.h"
#include "platform/cvnspell.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

constexpr int kWordBuffer = 80;

HWND CardOfNote(HWND note) { return NoteFrameCard(GetParent(GetParent(note))); }

// Replaces the marked word; the range's end and the kept caret move with
// the text.
void Replace(notes::NoteBuffer& b, NoteToolsShared& s, const char* text) {
    const int32_t start = std::min(b.anchor, b.caret_offset), end = s.spellEnd;
    if (!notes::NoteReplaceMarkedWord(b, text, &s.spellEnd)) return;
    if (start < s.spellKept) s.spellKept = std::max(start, s.spellKept + (s.spellEnd - end));
}

// Goes on from the caret to the next unknown word: 1 when the speller
// waits at it, 0 when the check ended.
int Next(HWND note, notes::NoteBuffer& b, NoteToolsShared& s) {
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    std::string word;
    bool stopped = false;
    notes::NotePageFileOpen(b);
    while (b.caret_offset < s.spellEnd) {
        word = notes::NoteBufferWordAtCaret(b);
        if (word.empty() || b.anchor >= s.spellEnd) break;
        if (SPELLCHECKWORD(s.speller, word.c_str())) continue;
        char replacement[kWordBuffer] = "";
        if (SPELLAUTOREPLACE(s.speller, word.c_str(), replacement)) {
            Replace(b, s, replacement);
            continue;
        }
        if (word.size() == 1) continue;
        stopped = true;
        break;
    }
    notes::NotePageFileClose(b);
    SetCursor(old);
    if (!stopped) {
        NoteSpellEnd(note);
        return 0;
    }
    NoteWindowUpdate(note);
    if (!SPELLSHOWWORD(s.speller, word.c_str())) {
        NoteSpellEnd(note);
        return 0;
    }
    return 1;
}

void ReplaceWithDialogs(notes::NoteBuffer& b, NoteToolsShared& s, bool all) {
    char word[kWordBuffer] = "", replacement[kWordBuffer] = "";
    SPELLGETWORD(s.speller, word, kWordBuffer);
    SPELLGETREPLACEMENT(s.speller, replacement, kWordBuffer);
    if (all) SPELLCHANGEALL(s.speller, word, replacement);
    notes::NotePageFileOpen(b);
    // Nothing is inserted unless the marked word went.
    Replace(b, s, replacement);
    notes::NotePageFileClose(b);
}

}  // namespace

int NoteSpellStart(HWND note, bool ask, int scope) {
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    NoteToolsShared& s = NoteShared();
    if (!b || s.spellNote) return 0;
    if (ask && !NoteScopeDialog(note, "NOTESPELL", 8028, &scope, nullptr)) return 0;
    HWND card = CardOfNote(note);
    HWND frame = CardGetFrame(card);
    EnableWindow(frame, FALSE);
    s.speller = SPELLOPEN(card);
    if (!s.speller) {
        EnableWindow(frame, TRUE);
        return 0;
    }
    s.spellWindow = SPELLWINDOW(s.speller);
    s.spellNote = note;
    s.spellKept = b->caret_offset;
    notes::NotePageFileOpen(*b);
    notes::NoteRange r = notes::NoteScopeRange(*b, scope);
    MacroRecordEvent(1170, "*?i", 0, scope + 1);
    notes::NoteBufferSeek(*b, r.start);
    notes::NotePageFileClose(*b);
    s.spellStart = r.start;
    s.spellEnd = r.end;
    return Next(note, *b, s);
}

void NoteSpellWaitForEnd(uint16_t callId) {
    NoteToolsShared& s = NoteShared();
    s.spellWaits = true;
    s.spellCall = callId;
}

void NoteSpellCommand(HWND note, UINT id) {
    NoteToolsShared& s = NoteShared();
    if (!s.spellNote || !s.speller) return;
    note = s.spellNote;
    notes::NoteBuffer* b = NoteWindowBuffer(note);
    if (!b) return;
    char word[kWordBuffer] = "";
    switch (id) {
    case 2200: ReplaceWithDialogs(*b, s, false); break;
    case 2201: ReplaceWithDialogs(*b, s, true); break;
    case 2202: break;
    case 2203:
        SPELLGETWORD(s.speller, word, kWordBuffer);
        if (word[0]) SPELLIGNOREALL(s.speller, word);
        break;
    case 2204:
        SPELLGETWORD(s.speller, word, kWordBuffer);
        SPELLADDWORD(s.speller, word);
        break;
    case 2206: NoteSpellEnd(note); return;
    case 2207: SPELLSUGGEST(s.speller); return;
    default:
        if (id >= 2208 && id <= 2211 && Program().helpStack) SHOWHELPCONTEXT(Program().helpStack, 8450 + (id - 2208));
        return;
    }
    Next(note, *b, s);
}

void NoteSpellEnd(HWND note) {
    NoteToolsShared& s = NoteShared();
    if (!s.spellNote) return;
    note = s.spellNote;
    EnableWindow(CardGetFrame(CardOfNote(note)), TRUE);
    if (notes::NoteBuffer* b = NoteWindowBuffer(note)) {
        b->marked = false;
        b->repaint_all = true;
        notes::NotePageFileOpen(*b);
        notes::NoteBufferSeek(*b, s.spellKept);
        notes::NotePageFileClose(*b);
        NoteWindowUpdate(note);
    }
    if (s.speller) SPELLCLOSE(s.speller);
    s.speller = nullptr;
    s.spellWindow = nullptr;
    s.spellNote = nullptr;
    if (s.spellWaits) {
        s.spellWaits = false;
        MacroAnswerLater(s.spellCall, 0);
    }
}

}  // namespace contact
