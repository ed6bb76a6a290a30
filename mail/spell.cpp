// The spelling check of an item window (commands 220 and 2200-2211).
#include "mail/spell.h"

#include <string>

#include "controls/cvnctl_editbox.h"
#include "mail/common.h"
#include "mail/frame.h"
#include "mail/logic/formlayout.h"
#include "mail/logic/wordwalk.h"
#include "mail/mailtable.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvnspell.h"
#include "platform/cvntools.h"

namespace zmail {

namespace {

// The message text control's word messages.
class EditBoxText : public SpellText {
public:
    explicit EditBoxText(HWND box) : box_(box) {}
    int NextWord(int position) override { return static_cast<int>(Send(EB_NEXTWORD, position, 0)); }
    int WordLength(int position) override { return static_cast<int>(Send(EB_WORDLENGTH, position, 0)); }
    // The buffer starts empty, so a position where the control writes nothing gives an empty word.
    std::string Word(int position) override {
        char word[kSpellWordMax + 1] = "";
        Send(EB_GETWORD, position, reinterpret_cast<LPARAM>(word));
        return word;
    }
    void Select(int position) override { Send(EB_SELECTWORD, position, 0); }
    void ReplaceSelection(const std::string& text) override {
        Send(EB_REPLACESELECTION, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }

private:
    // Messages are sent synchronously, which lets the callers pass pointers to local buffers and
    // to the text of a string.
    LRESULT Send(UINT msg, int wParam, LPARAM lParam) {
        return SendMessageA(box_, msg, static_cast<WPARAM>(wParam), lParam);
    }
    HWND box_;
};

class SpellerWords : public SpellWords {
public:
    explicit SpellerWords(HANDLE speller) : speller_(speller) {}
    bool Known(const std::string& word) override { return SPELLCHECKWORD(speller_, word.c_str()) != FALSE; }
    // No value means that the speller has no replacement; an empty string is a replacement too,
    // one that removes the word.
    std::optional<std::string> AutoReplacement(const std::string& word) override {
        char replacement[kSpellWordMax + 1] = "";
        if (!SPELLAUTOREPLACE(speller_, word.c_str(), replacement)) return std::nullopt;
        return std::string(replacement);
    }

private:
    HANDLE speller_;
};

// Reads the word from the dialog, not from the message text, so the commands act on what the
// speller holds at that moment.
std::string DialogWord(HANDLE speller) {
    char word[kSpellWordMax + 1] = "";
    SPELLGETWORD(speller, word, sizeof word);
    return word;
}

std::string DialogReplacement(HANDLE speller) {
    char text[kSpellWordMax + 1] = "";
    SPELLGETREPLACEMENT(speller, text, sizeof text);
    return text;
}

// MailSpellReplace: the selected word of the message text.
void Replace(MailWindowState& s, const std::string& text) {
    SendMessageA(MailWndControl(s, kCtlText), EB_REPLACESELECTION, 0, reinterpret_cast<LPARAM>(text.c_str()));
    s.modified = true;
}

}  // namespace

UINT MailSpellCheckStart(MailWindowState& s) {
    // A second start while a check runs leaves that check and its position alone.
    if (s.spellSession || !MailWndControl(s, kCtlText)) return IDS_DONE;
    // The frame is disabled for as long as the check runs, so the text can't be edited under the
    // walk between two dialog commands. Each way out has to enable it again: the failure below, or
    // MailSpellCheckEnd.
    EnableWindow(s.frame, FALSE);
    s.spellSession = SPELLOPEN(s.window);
    if (!s.spellSession) {
        EnableWindow(s.frame, TRUE);
        return IDS_NO_SPELLER;
    }
    Program().modeless = SPELLWINDOW(s.spellSession);
    s.spellPosition = 0;
    // When no unknown word is found, MailSpellCheckNext has already ended the session, so nothing
    // is left to close here.
    return MailSpellCheckNext(s) ? IDS_DONE : IDS_NO_SPELLING_ERROR;
}

bool MailSpellCheckNext(MailWindowState& s) {
    if (!s.spellSession) return false;
    std::string word;
    {
        Hourglass wait;
        EditBoxText text(MailWndControl(s, kCtlText));
        SpellerWords words(s.spellSession);
        // The walk goes on from spellPosition and hands back the word it stopped at. The session
        // stays open while the dialog waits for a command.
        if (SpellWalk(text, words, s.spellPosition, word)) {
            SPELLSHOWWORD(s.spellSession, word.c_str());
            return true;
        }
    }
    MailSpellCheckEnd(s);
    return false;
}

// May be called when no check runs, and a second call does nothing, since the session handle is
// cleared on the first.
void MailSpellCheckEnd(MailWindowState& s) {
    if (!s.spellSession) return;
    SPELLCLOSE(s.spellSession);
    s.spellSession = nullptr;
    s.spellPosition = 0;
    Program().modeless = nullptr;
    // The frame has to be enabled before the focus is set, as a window inside a disabled parent
    // can't take it.
    EnableWindow(s.frame, TRUE);
    if (IsWindow(s.window)) SetFocus(s.window);
}

// Cases that break move the walk on to the next unknown word; those that return leave it where it
// stands. Once the session has ended, late commands are dropped.
void MailSpellCommand(MailWindowState& s, int command) {
    HANDLE speller = s.spellSession;
    if (!speller) return;
    switch (command) {
    case 2200: {  // MailSpellChange
        DialogWord(speller);
        Replace(s, DialogReplacement(speller));
        break;
    }
    case 2201: {  // MailSpellChangeAll
        const std::string word = DialogWord(speller);
        const std::string replacement = DialogReplacement(speller);
        // The pair is given to the speller for the rest of the check, while the occurrence now
        // selected is still replaced by hand.
        SPELLCHANGEALL(speller, word.c_str(), replacement.c_str());
        Replace(s, replacement);
        break;
    }
    // Nothing is recorded, so the walk just passes this one occurrence.
    case 2202: break;
    case 2203: {  // MailSpellIgnoreAll
        const std::string word = DialogWord(speller);
        if (!word.empty()) SPELLIGNOREALL(speller, word.c_str());
        break;
    }
    case 2204:  // MailSpellAddWord
        SPELLADDWORD(speller, DialogWord(speller).c_str());
        break;
    // Returns instead of breaking, because the session is gone and there is no walk to continue.
    case 2206: MailSpellCheckEnd(s); return;
    case 2207: SPELLSUGGEST(speller); return;
    default:  // 2208-2211: help
        if (MailFrameState* f = GetFrameState(s.frame); f && f->helpStack) SHOWHELPCONTEXT(f->helpStack, CMD_SPELL);
        return;
    }
    MailSpellCheckNext(s);
}

}  // namespace zmail
