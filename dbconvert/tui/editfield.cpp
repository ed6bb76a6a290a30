// Kind 6, the one-line edit field: text, integer, date, real, hidden, time,
// control-character and fixed-length fields.
//
// The text types edit their value in place (char[width + 1]); the number,
// date and time types edit a text buffer from the store's pool that holds
// the formatted value and turn it back into the value when the field is
// left. Every edit works on a copy of the text that is written back within
// the field's width, so no key can write past the buffer.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbconvert/tui/boxes.h"
#include "dbconvert/tui/dialog.h"
#include "dbconvert/tui/kinds.h"
#include "dbconvert/tui/tui.h"

namespace tui {
namespace {

// DlgEditPrepare gives date and time fields these widths, whatever width their record came with.
constexpr uint16_t kDateWidth = 14, kTimeWidth = 7;
// With its NUL a typed date takes 14 bytes, which fits the 16 that BufferSize gives a date.
constexpr int kMaxTyped = 13;  // characters of a typed date
// PutScrap cuts longer texts to this many characters.
constexpr size_t kScrapMax = 255;

// Also decides who owns f.text: for these types it is a pool buffer that DlgEditPrepare takes and
// DlgEditRelease frees, for the others it is the value's own memory.
bool Buffered(const TuiEditField& f) {
    return f.editType == kEditInteger || f.editType == kEditDate || f.editType == kEditReal ||
           f.editType == kEditTime;
}

// Bytes of the text buffer of a buffered type. An integer's buffer holds
// the field's width and its NUL, and at least any 16-bit number.
uint32_t BufferSize(const TuiEditField& f) {
    // An integer field of width 3 gets 10 bytes, one of width 12 gets 13. Date and time sizes are
    // fixed because their texts do not depend on the field's width.
    switch (f.editType) {
        case kEditInteger: return std::max<uint32_t>(10, f.width + 1u);
        case kEditDate: return 16;
        case kEditReal: return f.width + 2u;
        case kEditTime: return 9;
        default: return f.width + 1u;
    }
}

int TextLength(const TuiEditField& f) {
    if (!f.text) return 0;
    // NUL is an ordinary character in a fixed-length field, so its length cannot be found by
    // searching for one.
    if (f.editType == kEditFixed) return f.width;
    return static_cast<int>(strnlen(f.text, f.width));
}

// The cursor may stand just after the text, but not beyond the last cell: in a width of 10, a text
// of 3 allows position 3 and a full text position 9.
int CursorLimit(const TuiEditField& f) { return std::max(0, std::min(TextLength(f), f.width - 1)); }

// Writes the value into the buffer. For the text types it does nothing, as their text already is
// the value.
void FormatValue(Tui& tui, TuiEditField& f) {
    if (!f.text || !f.value) return;
    const uint32_t size = BufferSize(f);
    switch (f.editType) {
        case kEditInteger: std::snprintf(f.text, size, "%d", *static_cast<int16_t*>(f.value)); break;
        case kEditDate: DateText(tui.dates, *static_cast<int32_t*>(f.value), f.text); break;
        case kEditReal:
            // Right-aligned in the field: 3.5 with width 8 and 2 decimals becomes four blanks and
            // "3.50".
            std::snprintf(f.text, size, "%*.*f", f.width, f.decimals, *static_cast<double*>(f.value));
            break;
        case kEditTime: TimeTextWithSep(tui.dates, f.text, *static_cast<int16_t*>(f.value)); break;
        default: break;
    }
}

// The text of a field as a string; a fixed-length field's is always width
// bytes.
std::string TextOf(const TuiEditField& f) { return std::string(f.text, TextLength(f)); }

void StoreText(TuiEditField& f, std::string s) {
    // A fixed-length field is filled up with NULs to exactly width bytes, and no terminator is
    // written after them.
    if (f.editType == kEditFixed) {
        s.resize(f.width, '\0');
        std::memcpy(f.text, s.data(), f.width);
        return;
    }
    // Cut first, so the copy with its NUL takes at most width + 1 bytes.
    if (s.size() > f.width) s.resize(f.width);
    std::memcpy(f.text, s.c_str(), s.size() + 1);
}

void PutScrap(Tui& tui, const std::string& text) {
    DlgHookPutScrap(tui, text.substr(0, kScrapMax).c_str());
}

// Number fields take the number their text starts with.
void Commit(Tui& tui, TuiEditField& f) {
    // Turns the buffer back into the value for integers and reals, then formats it again so the
    // field shows what was stored. Text types return unchanged, their text being the value
    // already.
    if (!f.value) return;
    if (f.editType == kEditInteger) {
        // Reading stops at the first character that is no part of a number, so "12ab" gives 12 and
        // an empty text 0. The clamp makes 40000 into 32767 where a plain cast would wrap.
        const long n = std::strtol(f.text, nullptr, 10);
        *static_cast<int16_t*>(f.value) = static_cast<int16_t>(std::clamp<long>(n, INT16_MIN, INT16_MAX));
    } else if (f.editType == kEditReal) {
        *static_cast<double*>(f.value) = std::strtod(f.text, nullptr);
    } else {
        return;
    }
    FormatValue(tui, f);
    // The new text may be shorter than the typed one, so the cursor is brought back within it.
    f.cursor = static_cast<uint16_t>(CursorLimit(f));
}

// ------------------------------------------------------- text-like types

class TextEdit {
public:
    // Works on a copy of the text and cursor for the length of one event. The field must have a
    // text by now, which EventEdit checks.
    TextEdit(Tui& tui, TuiEditField& f) : tui_(tui), f_(f), s_(TextOf(f)), cursor_(f.cursor) {}
    // Writes the copy back on whichever path Event returns, so the key handling needs no store of
    // its own.
    ~TextEdit() {
        StoreText(f_, s_);
        f_.cursor = static_cast<uint16_t>(cursor_);
    }

    TuiEventCode Event(bool hit, int col, TuiEventCode code);

private:
    int Length() const { return static_cast<int>(s_.size()); }
    // The rule of CursorLimit, applied to the copy being edited.
    int Limit() const { return std::max(0, std::min(Length(), f_.width - 1)); }
    bool Fixed() const { return f_.editType == kEditFixed; }
    // The selection's first and last position, false when it is empty.
    bool Selection(int& lo, int& hi) const {
        // Both ends are part of the selection, the cursor's cell included. With anchor 2, cursor 5
        // and 5 characters the range is 2 to 4, as the cursor stands behind the text; in an empty
        // text hi is -1 and the answer false.
        if (!f_.selecting) return false;
        lo = std::min<int>(cursor_, f_.anchor);
        hi = std::min(std::max<int>(cursor_, f_.anchor), Length() - 1);
        return lo <= hi;
    }
    void Erase(int at, int n) {
        s_.erase(at, n);
        // What moved left is made up with NULs at the end, so a fixed-length text keeps its width.
        if (Fixed()) s_.resize(f_.width, '\0');
    }
    void Type(char c, bool insert) {
        // Inserting into a full field pushes the last character out: "ABCD" of width 4 with X
        // typed at position 1 becomes "AXBC". Otherwise the character under the cursor is
        // replaced, or the text grows by one at its end.
        if (insert) {
            s_.insert(s_.begin() + cursor_, c);
            if (Length() > f_.width) s_.resize(f_.width);
        } else if (cursor_ < Length()) {
            s_[cursor_] = c;
        } else if (Length() < f_.width) {
            s_.push_back(c);
        }
        // The cursor stops on the last cell, so further typing in a full field goes on changing
        // that one.
        if (cursor_ < f_.width - 1) ++cursor_;
    }
    // Commits (through the field), then answers the code.
    TuiEventCode Leave(TuiEventCode code) {
        // Commit reads the field and not the copy, so the copy has to be stored first.
        StoreText(f_, s_);
        f_.cursor = static_cast<uint16_t>(cursor_);
        Commit(tui_, f_);
        // Commit may have formatted the number anew. Without this reload the destructor would put
        // the typed text back over it.
        s_ = TextOf(f_);
        cursor_ = f_.cursor;
        return code;
    }
    void StartSelection() {
        // An anchor already set is kept, so repeated Shift keys stretch one selection instead of
        // starting another.
        if (!f_.selecting) {
            f_.selecting = 1;
            f_.anchor = static_cast<uint16_t>(cursor_);
        }
    }
    int Acceptable(TuiEventCode code) const;
    bool ControlKey(TuiEventCode code);
    TuiEventCode Move(TuiEventCode code);

    Tui& tui_;
    TuiEditField& f_;
    std::string s_;
    int cursor_;
};

int TextEdit::Acceptable(TuiEventCode code) const {
    // For control-text and fixed-length fields, codes in this range are typed as their low byte
    // instead of leaving the field.
    const bool ctrlCode = code >= EvCtrl('A') && code <= 0xE020;
    switch (f_.editType) {
        // Only the character is judged, not its place in the number; Commit takes what strtod can
        // read.
        case kEditReal: return (code >= '0' && code <= '9') || code == '-' || code == '.' ? code : -1;
        case kEditControlText:
            // 0 is left out here because a NUL would end the text, while a fixed-length field can
            // hold one.
            if (code >= 1 && code <= 255) return code;
            return ctrlCode ? code & 0xFF : -1;
        case kEditFixed:
            if (code <= 255) return code;
            return ctrlCode ? code & 0xFF : -1;
        // Integer fields come here too and accept any character from 32 to 255; Commit keeps the
        // number at the front.
        default: return code >= 32 && code <= 255 ? code : -1;
    }
}

// Ctrl+Y, X, P, K and C of the text, integer, real and hidden types.
bool TextEdit::ControlKey(TuiEventCode code) {
    // Answers true when the key was used up; Event then goes no further.
    int lo, hi;
    switch (code) {
        case EvCtrl('Y'):
            s_.clear();
            cursor_ = 0;
            return true;
        case EvCtrl('X'):
            // Switches selecting on and off. While it is on the plain cursor keys stretch the
            // selection as well, since it runs from the anchor to wherever the cursor is.
            if (f_.selecting) f_.selecting = 0;
            else StartSelection();
            return true;
        case EvCtrl('P'):
            // Pasted text is inserted even in overwrite mode, and Type holds the result to the
            // field's width.
            for (const char* p = DlgHookGetScrap(tui_); *p; ++p) Type(*p, true);
            return true;
        case EvCtrl('K'):
            if (Selection(lo, hi)) {
                // The characters go to the scrap before they are erased. Without a selection the
                // whole text is cut instead.
                PutScrap(tui_, s_.substr(lo, hi - lo + 1));
                Erase(lo, hi - lo + 1);
                cursor_ = lo;
            } else {
                PutScrap(tui_, s_);
                s_.clear();
                cursor_ = 0;
            }
            f_.selecting = 0;
            return true;
        case EvCtrl('C'):
            if (Selection(lo, hi)) PutScrap(tui_, s_.substr(lo, hi - lo + 1));
            else PutScrap(tui_, s_);
            f_.selecting = 0;
            return true;
        default:
            return false;
    }
}

// Left, Right, Home and End, plain or with Shift.
TuiEventCode TextEdit::Move(TuiEventCode code) {
    // Answers 0 when the cursor could be placed. Left at the first position and Right at the last
    // one leave the field and hand the key back to the caller.
    switch (code) {
        case EvHome:
        case EvShiftHome: cursor_ = 0; return 0;
        case EvEnd:
        case EvShiftEnd: cursor_ = Limit(); return 0;
        case EvLeft:
        case EvShiftLeft:
            if (cursor_ == 0) return Leave(code);
            --cursor_;
            return 0;
        // Right and Shift+Right.
        default:
            if (cursor_ >= Limit()) return Leave(code);
            ++cursor_;
            return 0;
    }
}

TuiEventCode TextEdit::Event(bool hit, int col, TuiEventCode code) {
    // Control-text and fixed-length fields skip ControlKey, so that keys such as Ctrl+Y can be
    // typed into them as characters.
    const bool plainText = f_.editType != kEditControlText && f_.editType != kEditFixed;
    if (plainText && ControlKey(code)) return 0;
    int lo, hi;
    switch (code) {
        // Must come before the default case, where a fixed-length field would take code 0 as a
        // character.
        case 0: return 0;
        case EvBackspace:
            // In a fixed-length field the key enters character 8; elsewhere it erases to the left
            // and does nothing at the start.
            if (Fixed()) Type(8, f_.insertMode != 0);
            else if (cursor_ > 0) Erase(--cursor_, 1);
            return 0;
        case EvCtrlBackspace:
            if (Fixed()) {
                Type(127, f_.insertMode != 0);
            } else {
                // Erases from the cursor to the start of the next word: "one two" with the cursor
                // at 0 becomes "two".
                int end = cursor_;
                while (end < Length() && s_[end] != ' ') ++end;
                while (end < Length() && s_[end] == ' ') ++end;
                Erase(cursor_, end - cursor_);
            }
            return 0;
        case EvHome:
        case EvEnd:
        case EvLeft:
        case EvRight: return Move(code);
        case EvShiftHome:
        case EvShiftEnd:
        case EvShiftLeft:
        case EvShiftRight:
            // The anchor has to be set before the cursor moves, or the starting cell would be
            // missing from the selection.
            StartSelection();
            return Move(code);
        // Steps over blanks and then over the word before them: from the end of "one two",
        // position 7, to position 4.
        case EvCtrlLeft:
            while (cursor_ > 0 && s_[cursor_ - 1] == ' ') --cursor_;
            while (cursor_ > 0 && s_[cursor_ - 1] != ' ') --cursor_;
            return 0;
        case EvCtrlRight: {
            int at = cursor_;
            while (at < Length() && s_[at] != ' ') ++at;
            while (at < Length() && s_[at] == ' ') ++at;
            // The end of a text that fills the field lies one past the last cell, so the position
            // is held to Limit.
            cursor_ = std::min(at, Limit());
            return 0;
        }
        case EvIns: f_.insertMode = f_.insertMode ? 0 : 1; return 0;
        case EvDel:
            if (Selection(lo, hi)) {
                Erase(lo, hi - lo + 1);
                // The old cursor may lie behind the shortened text, so it moves to where the
                // selection began.
                cursor_ = lo;
                f_.selecting = 0;
            } else if (cursor_ < Length()) {
                Erase(cursor_, 1);
            }
            return 0;
        case EvAltSpace:
            // A fixed-length field takes this key as a NUL; the other types leave with it.
            if (!Fixed()) return Leave(code);
            Type('\0', f_.insertMode != 0);
            return 0;
        case EvLeftClick:
        case EvRightClick:
            f_.dragging = 0;
            if (!hit || col <= 0) return Leave(code);
            // Column 0 is the opening bracket, hence the minus one. A click behind the text goes
            // to its end: with 3 characters in a width of 10, column 8 gives position 3.
            cursor_ = std::min({Length(), col - 1, f_.width - 1});
            return 0;
        case EvLeftDouble:
        case EvRightDouble:
            f_.dragging = 0;
            // A double click inside the field commits it and is reported as Enter.
            return Leave(hit ? EvEnter : code);
        case EvLeftHeld:
        case EvRightHeld:
            if (!hit || col <= 0) return Leave(code);
            cursor_ = std::min({Length(), col - 1, f_.width - 1});
            // The first held event of a drag sets the anchor; later ones move only the cursor,
            // which stretches the selection between them.
            if (!f_.dragging) {
                f_.dragging = 1;
                f_.selecting = 1;
                f_.anchor = static_cast<uint16_t>(cursor_);
            }
            return 0;
        case EvLeftUp:
        // Ends the drag but keeps the selection, so that it can be copied or cut.
        case EvRightUp: f_.dragging = 0; return 0;
        default: {
            const int c = Acceptable(code);
            // A key the type has no use for commits the field and goes back to the caller.
            if (c < 0) return Leave(code);
            Type(static_cast<char>(c), f_.insertMode != 0);
            return 0;
        }
    }
}

// ---------------------------------------------------------------- dates

void ShowDate(Tui& tui, TuiEditField& f) {
    DateText(tui.dates, *static_cast<int32_t*>(f.value), f.text);
    // In a date field the cursor counts the characters typed so far; 0 means the text shows the
    // stored value.
    f.cursor = 0;
}

// Day number 0 stands for no date and is shown as an empty text.
void ClearDate(TuiEditField& f) {
    *static_cast<int32_t*>(f.value) = 0;
    f.text[0] = '\0';
    f.cursor = 0;
}

// Reads the typed text by the tools library's rules; an unreadable text
// leaves no date and is reported.
void StoreTypedDate(Tui& tui, TuiEditField& f) {
    const CVNINTL intl = DateSettingsIntl(tui.dates);
    int32_t& value = *static_cast<int32_t*>(f.value);
    int32_t n = value;  // the base of "*"
    // The parser works on a copy of the number, so the value changes only by the line below, to
    // the result or to 0.
    const int ok = PARSEDATEINTL(&intl, f.text, &n);
    value = ok ? n : 0;
    ShowDate(tui, f);
    if (!ok) DlgErrorBox(tui, "%s", "");
}

// Keys either build up a typed text or act on the value at once. A typed text becomes a date only
// when a key not used here arrives.
TuiEventCode DateEvent(Tui& tui, TuiEditField& f, TuiEventCode code) {
    int32_t& value = *static_cast<int32_t*>(f.value);
    // The switch sees letters in upper case, while the caller gets back the code as it came.
    const TuiEventCode key = code < 256 ? static_cast<TuiEventCode>(store::StoreCharUpper(tui.lang, code)) : code;
    const int typed = f.cursor;
    auto append = [&](char c) {
        // The first character typed replaces the date on show; later ones are added to it, and
        // past 13 they are ignored.
        if (typed == 0) f.text[0] = '\0';
        if (typed < kMaxTyped) {
            const size_t n = std::strlen(f.text);
            f.text[n] = c;
            f.text[n + 1] = '\0';
            f.cursor = static_cast<uint16_t>(typed + 1);
        }
    };
    switch (key) {
        case 'D':
        case 'W':
        case 'M':
        case 'Y':
            // These letters can only continue a typed text. As the first key they are not for the
            // field and go back to the caller.
            if (typed == 0) break;
            append(static_cast<char>(key));
            return 0;
        case '*':
        case '+':
        case '-':
        case '.':
        case '/':
        case ':':
            append(static_cast<char>(key));
            return 0;
        case EvBackspace:
            if (typed > 0) {
                f.text[std::strlen(f.text) - 1] = '\0';
                f.cursor = static_cast<uint16_t>(typed - 1);
            }
            return 0;
        case 'P':
            // There is no day before 1, and no date to step back from at 0; the key is then handed
            // back.
            if (value <= 1) return code;
            --value;
            ShowDate(tui, f);
            return 0;
        case 'N':
            if (value <= 0) return code;
            // On the last day the value stays as it is, but the key still counts as used.
            if (value < CVN_DAY_MAX) ++value;
            ShowDate(tui, f);
            return 0;
        case 'T':
        case EvHome:
            value = tui.events.today;
            ShowDate(tui, f);
            return 0;
        case 'B':
        case EvCtrl('Y'):
            ClearDate(f);
            return 0;
        case 'C':
        case EvShiftF9:
            // 0 from the picker means no choice was made, and the field is left alone.
            if (const int32_t picked = DlgHookPickDate(tui, value)) {
                value = picked;
                ShowDate(tui, f);
            }
            return 0;
        case EvCtrl('C'):
        case EvCtrl('K'): {
            char text[kDateTextLength + 1];
            // Copies the stored date in its text form, not a text still being typed.
            DlgHookPutScrap(tui, DateText(tui.dates, value, text));
            if (key == EvCtrl('K')) ClearDate(f);
            return 0;
        }
        case EvCtrl('P'): {
            const std::string kept = DateKeepChars(DlgHookGetScrap(tui)).substr(0, kMaxTyped);
            std::memcpy(f.text, kept.c_str(), kept.size() + 1);
            value = 0;
            // The pasted characters count as typed ones, so they are read as a date when the field
            // is left. An empty paste leaves the field without a date.
            f.cursor = static_cast<uint16_t>(kept.size());
            return 0;
        }
        default:
            if (key >= '0' && key <= '9') {
                append(static_cast<char>(key));
                return 0;
            }
            break;
    }
    // Reached with a key the field has no use for: a pending text is stored first, then the key is
    // passed on.
    if (typed > 0) StoreTypedDate(tui, f);
    return code;
}

// ---------------------------------------------------------------- times

int TimeNumber(const char* two) {
    // Blanks are skipped rather than read as zeros in place: "1 " and " 1" both give 1, two blanks
    // give 0.
    int n = 0;
    for (int i = 0; i < 2; ++i)
        if (two[i] >= '0' && two[i] <= '9') n = n * 10 + (two[i] - '0');
    return n;
}

// Hours and minutes of the layout (blanks read as 0); a layout with no digit
// at all is no time.
void StoreTime(TuiEditField& f) {
    // Hours stand at positions 0 and 1, minutes at 3 and 4, and the a or p at 5. The value is
    // minutes since midnight: 1:30 with p gives (1 + 12) x 60 + 30 = 810. No time is stored as -1.
    const char* t = f.text;
    const bool blank = t[0] == ' ' && t[1] == ' ' && t[3] == ' ' && t[4] == ' ';
    int hours = TimeNumber(t), minutes = TimeNumber(t + 3);
    if (t[5] == 'p' && hours < 12) hours += 12;
    *static_cast<int16_t*>(f.value) = static_cast<int16_t>(blank ? -1 : hours * 60 + minutes);
}

void TimeStep(TuiEditField& f, int step) {
    int c = f.cursor + step;
    // Position 2 is the separator and is stepped over in both directions: from 1 to 3, and from 3
    // to 1. At the outer positions 0 and 4 the cursor stays.
    if (c == 2) c += step;
    f.cursor = static_cast<uint16_t>(std::clamp(c, 0, 4));
}

void BlankTime(TuiEditField& f) {
    std::memcpy(f.text, kBlankTimeLayout, sizeof kBlankTimeLayout);
    f.cursor = 0;
}

TuiEventCode TimeEvent(Tui& tui, TuiEditField& f, TuiEventCode code) {
    // Edits the layout in place, character for character, so its length does not change. The value
    // is left alone until a key not used here ends the edit.
    switch (code) {
        case EvHome: f.cursor = 0; return 0;
        case EvEnd: f.cursor = 4; return 0;
        case EvLeft:
            // At the first position the key is not used: the time is stored and the key goes back
            // to the caller. Right does the same at position 4.
            if (f.cursor == 0) break;
            TimeStep(f, -1);
            return 0;
        case EvRight:
            if (f.cursor >= 4) break;
            TimeStep(f, 1);
            return 0;
        case EvSpace:
        case EvDel: f.text[f.cursor] = ' '; return 0;
        case 'A':
        // Only the two letters change; StoreTime applies them to the hours later.
        case 'a': std::memcpy(f.text + 5, "am", 2); return 0;
        case 'P':
        case 'p': std::memcpy(f.text + 5, "pm", 2); return 0;
        case 'B':
        case 'b':
        case EvCtrl('Y'): BlankTime(f); return 0;
        case EvCtrl('C'): DlgHookPutScrap(tui, f.text); return 0;
        case EvCtrl('K'):
            DlgHookPutScrap(tui, f.text);
            BlankTime(f);
            return 0;
        case EvCtrl('P'): TimeParseText(DlgHookGetScrap(tui), f.text); return 0;
        default:
            if (code >= '0' && code <= '9') {
                f.text[f.cursor] = static_cast<char>(code);
                TimeStep(f, 1);
                return 0;
            }
            break;
    }
    // The one place where the layout becomes the value.
    StoreTime(f);
    return code;
}

}  // namespace

// Makes a field ready to draw and edit: gives it its text, formats the value and resets the
// editing state. It has to run before EventEdit, which ignores a field without a text.
void DlgEditPrepare(Tui& tui, TuiEditField& f) {
    if (f.editType == kEditDate) f.width = kDateWidth;
    if (f.editType == kEditTime) f.width = kTimeWidth;
    if (Buffered(f)) {
        f.text = static_cast<char*>(store::StoreMemAlloc(tui.pool, BufferSize(f)));
        // The field goes on with a null text; it then counts as empty, and FormatValue and
        // EventEdit leave it alone.
        if (!f.text) DlgHookNoMemory(tui);
        FormatValue(tui, f);
    } else {
        // Editing then works directly on the owner's memory, and DlgEditRelease must not free it.
        f.text = static_cast<char*>(f.value);
    }
    // A cursor position brought along by the record may lie behind the present text.
    if (f.cursor > TextLength(f)) f.cursor = static_cast<uint16_t>(CursorLimit(f));
    if (f.editType == kEditDate) f.cursor = 0;  // nothing typed yet
    // The cursor may not rest on the separator, nor behind the last minute digit.
    if (f.editType == kEditTime && f.cursor == 2) f.cursor = 3;
    if (f.editType == kEditTime && f.cursor > 4) f.cursor = 4;
    f.selecting = 0;
    f.anchor = 0;
    f.dragging = 0;
}

void DlgEditRelease(Tui& tui, TuiEditField& f) {
    // Only the buffer goes; a text not yet committed is not turned into a value here. The pointer
    // is cleared below, so a second call does nothing.
    if (Buffered(f) && f.text) store::StoreMemFree(tui.pool, f.text);
    if (Buffered(f)) f.text = nullptr;
}

void DlgEditRefresh(Tui& tui, TuiEditField& f) { FormatValue(tui, f); }

void DlgRefreshFields(Tui& tui, TuiDialog& d) {
    // Goes over this dialog's own elements and does not enter nested dialogs.
    for (int i = 0; i < d.elementCount; ++i)
        if (d.elements[i].kind == KindEdit && d.elements[i].data)
            DlgEditRefresh(tui, *static_cast<TuiEditField*>(d.elements[i].data));
}

void DlgPlaceEditCursor(Tui& tui, const TuiDialog& d, const TuiElement& e) {
    const auto* f = static_cast<const TuiEditField*>(e.data);
    ScrCursorShape(tui.screen, f->insertMode ? kCursorBlock : kCursorUnderline);
    // Has to hit the cell where DrawEdit puts the character at the cursor, one column right of the
    // opening bracket.
    ScrSetCursor(tui.screen, d.col + e.col + 2 + f->cursor, d.row + e.row + 1);
}

namespace kinds {

uint16_t DrawEdit(Tui& tui, const TuiDialog& d, const TuiElement& e, bool focused, bool enabled) {
    auto* f = static_cast<TuiEditField*>(e.data);
    // Drawing also changes state: a field that has lost the focus drops its selection and any
    // drag.
    if (!focused) {
        f->selecting = 0;
        f->dragging = 0;
    }
    const uint16_t attr = DlgElementColour(d, false, enabled, false);
    const uint16_t selected = d.colours->focused;
    const int x = ScreenCol(d, e), y = ScreenRow(d, e), length = TextLength(*f);
    // Both ends are included, as in TextEdit::Selection, so what is highlighted is what gets cut
    // or copied.
    const int lo = std::min(f->cursor, f->anchor), hi = std::max(f->cursor, f->anchor);
    ScrPutChar(tui.screen, x, y, '[', attr);
    // The full width is drawn, with blanks behind the text, so characters of a longer earlier text
    // disappear.
    for (int i = 0; i < f->width; ++i) {
        uint8_t ch = ' ';
        uint16_t a = attr;
        if (i < length) {
            ch = static_cast<uint8_t>(f->text[i]);
            if (f->editType == kEditHidden) {
                // One X for each character: the text is hidden, its length is not.
                ch = 'X';
            } else if (f->editType == kEditFixed && ch == 0) {
                // A NUL gets a visible mark of its own, which tells it from a blank; the attribute
                // keeps only its high four bits.
                ch = 0xF9;
                a = attr & 0xF0;
            }
            // Comes last so that the selection colour also wins over the one for NUL marks.
            if (f->selecting && i >= lo && i <= hi) a = selected;
        }
        ScrPutChar(tui.screen, x + 1 + i, y, ch, a);
    }
    ScrPutChar(tui.screen, x + 1 + f->width, y, ']', attr);
    return attr;
}

TuiEventCode EventEdit(Tui& tui, bool hit, int col, int, TuiEventCode code, void* data) {
    auto* f = static_cast<TuiEditField*>(data);
    // The handlers below use both pointers without a test. A field without a value, or one not
    // prepared, hands its keys back.
    if (!f->text || !f->value) return code;
    switch (f->editType) {
        case kEditDate: return DateEvent(tui, *f, code);
        case kEditTime: return TimeEvent(tui, *f, code);
        default: {
            // Lives for this one event: the result is worked out first, then the destructor writes
            // the text and cursor back to the field.
            TextEdit edit(tui, *f);
            return edit.Event(hit, col, code);
        }
    }
}

}  // namespace kinds
}  // namespace tui
