/*
 * Edits one field's text in a FieldEditorState, without drawing anything. Caret and anchor are
 * offsets into the text, and an anchor of -1 means no selection; typing, pasting and deleting
 * first go through EditorDeleteSelection, so new text takes the selection's place. EditorLoad sets
 * the length limit and the case mode the later calls rely on. The date functions turn keys and
 * typed text into day numbers, where 0 is an empty date. The last part decides from the field
 * definitions and the caller's context which fields can be edited, and walks the caret over the
 * placements of the sides.
 */
#include "contact/card/logic/fieldeditor.h"

#include <cstdio>
#include <cstring>

#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/textcase.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Characters above 127 can be negative as plain char; without this they would compare below the
// blank and pass for control characters.
unsigned char U(char c) { return static_cast<unsigned char>(c); }

int Max(const FieldEditorState& e) {
    int m = e.maxLength;
    return m < 0 ? 0 : m > kEditorMaxText ? kEditorMaxText : m;
}

// Clears the whole buffer first, so nothing of a longer earlier text stays behind the new one.
void SetText(FieldEditorState& e, const std::string& text) {
    std::memset(e.text, 0, sizeof e.text);
    std::memcpy(e.text, text.data(), std::min<size_t>(text.size(), kEditorMaxText));
}

std::string Text(const FieldEditorState& e) { return std::string(e.text, EditorLength(e)); }

void Collapse(FieldEditorState& e) { e.anchor = -1; }

// Inserts one character at the caret; false when the text is full.
bool InsertAtCaret(FieldEditorState& e, char c) {
    int n = EditorLength(e);
    if (n >= Max(e)) return false;
    // Opens a gap of one character; the zero that ends the text is written anew below. The anchor
    // is not adjusted, so callers collapse the selection before or after.
    std::memmove(e.text + e.caret + 1, e.text + e.caret, static_cast<size_t>(n - e.caret));
    e.text[e.caret] = c;
    e.text[n + 1] = 0;
    ++e.caret;
    return true;
}

// A word for the keyword search ends at blanks, control characters, commas and dots;
// EditorSelectWord lets commas and dots belong to the word.
bool WordChar(char c) { return U(c) >= 33 && c != ',' && c != '.'; }

}  // namespace

// --- text ----------------------------------------------------------------------

int EditorLength(const FieldEditorState& e) { return static_cast<int>(strnlen(e.text, kEditorMaxText)); }

bool EditorHasSelection(const FieldEditorState& e) { return e.anchor >= 0 && e.anchor != e.caret; }

// The anchor may lie on either side of the caret; with no anchor, start and end are both the
// caret.
int SelectionStart(const FieldEditorState& e) {
    return e.anchor >= 0 && e.anchor < e.caret ? e.anchor : e.caret;
}

int SelectionEnd(const FieldEditorState& e) {
    return e.anchor >= 0 && e.anchor > e.caret ? e.anchor : e.caret;
}

void EditorEmpty(FieldEditorState& e) {
    std::memset(e.text, 0, sizeof e.text);
    e.caret = 0;
    e.anchor = -1;
    e.scroll = 0;
    e.caretX = e.anchorX = 0;
}

void EditorLoad(FieldEditorState& e, std::string_view text, int maxLength, int16_t mode, bool caretAtEnd) {
    EditorEmpty(e);
    e.maxLength = static_cast<int16_t>(maxLength < 0 ? 0 : maxLength > kEditorMaxText ? kEditorMaxText : maxLength);
    SetText(e, std::string(text.substr(0, static_cast<size_t>(e.maxLength))));
    e.charMode = mode;
    e.caret = static_cast<int16_t>(caretAtEnd ? EditorLength(e) : 0);
}

// Extending drops the anchor at the old caret position if there is none and then moves the caret
// alone; any other move collapses the selection. The result is true when caret or anchor changed,
// so ending a selection counts even if the caret stays.
bool EditorMoveCaret(FieldEditorState& e, CaretMove move, bool extend) {
    const int n = EditorLength(e);
    const int16_t oldCaret = e.caret, oldAnchor = e.anchor;
    if (extend && e.anchor < 0) e.anchor = e.caret;
    int c = e.caret;
    switch (move) {
    case CaretMove::kLeft: c = c > 0 ? c - 1 : 0; break;
    case CaretMove::kRight: c = c < n ? c + 1 : n; break;
    case CaretMove::kHome: c = 0; break;
    case CaretMove::kEnd: c = n; break;
    // Passes the blanks before the caret, then the word: in "ab cd" the caret goes from 3 to 0.
    case CaretMove::kWordLeft:
        while (c > 0 && e.text[c - 1] == ' ') --c;
        while (c > 0 && e.text[c - 1] != ' ') --c;
        break;
    // The mirror case stops at the start of the next word: in "ab cd" the caret goes from 0 to 3.
    case CaretMove::kWordRight:
        while (c < n && e.text[c] != ' ') ++c;
        while (c < n && e.text[c] == ' ') ++c;
        break;
    }
    e.caret = static_cast<int16_t>(c);
    if (!extend) Collapse(e);
    return e.caret != oldCaret || e.anchor != oldAnchor;
}

bool EditorDeleteSelection(FieldEditorState& e) {
    if (!EditorHasSelection(e)) {
        // An anchor equal to the caret selects nothing but is still removed here, so callers go on
        // without an anchor.
        Collapse(e);
        return false;
    }
    const int a = SelectionStart(e), b = SelectionEnd(e), n = EditorLength(e);
    // The extra byte moves the ending zero along: "abcdef" with 1 to 4 selected becomes "aef",
    // caret at 1.
    std::memmove(e.text + a, e.text + b, static_cast<size_t>(n - b + 1));
    e.caret = static_cast<int16_t>(a);
    Collapse(e);
    return true;
}

bool EditorDeleteForward(FieldEditorState& e) {
    if (EditorDeleteSelection(e)) return true;
    const int n = EditorLength(e);
    if (e.caret >= n) return false;
    // The count reaches from the character after the caret to the ending zero.
    std::memmove(e.text + e.caret, e.text + e.caret + 1, static_cast<size_t>(n - e.caret));
    return true;
}

bool EditorDeleteBack(FieldEditorState& e) {
    if (EditorDeleteSelection(e)) return true;
    if (e.caret <= 0) return false;
    --e.caret;
    // The selection was ruled out and the anchor removed above, so this deletes exactly the
    // character stepped over.
    return EditorDeleteForward(e);
}

// Shift keeps a character as typed in the lower and word modes, but has no effect in upper mode.
// In word mode a capital follows the start, a blank or a dot, so "o.k" becomes "O.K".
char ApplyCharMode(int16_t mode, char c, bool atStart, char previous, bool shift) {
    switch (mode) {
    case kCaseUpper: return ToUpperAnsi(c);
    case kCaseLower: return shift ? c : ToLowerAnsi(c);
    case kCaseWords:
        if (atStart || previous == ' ' || previous == '.') return ToUpperAnsi(c);
        return shift ? c : ToLowerAnsi(c);
    default: return c;
    }
}

TypeOutcome EditorTypeChar(FieldEditorState& e, char c, bool shift) {
    // Returns before the deletion, so a refused key leaves the selected text in place.
    if (e.charMode == kNoTyping) return TypeOutcome::kNoTyping;
    EditorDeleteSelection(e);
    // The start and the character before the caret are read after the deletion, since they decide
    // the case in word mode.
    char typed = ApplyCharMode(e.charMode, c, e.caret == 0, e.caret > 0 ? e.text[e.caret - 1] : 0, shift);
    return InsertAtCaret(e, typed) ? TypeOutcome::kTyped : TypeOutcome::kFull;
}

// Puts the text in unchanged, without the case mode, and stops at a zero or when the field is
// full. Selected text is not deleted, only deselected; the result is the number of characters that
// went in.
int EditorInsert(FieldEditorState& e, std::string_view text) {
    int n = 0;
    for (char c : text) {
        if (c == 0 || !InsertAtCaret(e, c)) break;
        ++n;
    }
    Collapse(e);
    return n;
}

int EditorPaste(FieldEditorState& e, std::string_view text) {
    EditorDeleteSelection(e);
    int n = 0;
    for (char c : text) {
        if (c == 0) break;
        // Each character looks at the one just inserted, so "ann lee" becomes "Ann Lee" in word
        // mode. Control characters go in unchanged.
        char put = U(c) < 32 ? c : ApplyCharMode(e.charMode, c, e.caret == 0, e.caret > 0 ? e.text[e.caret - 1] : 0, false);
        if (!InsertAtCaret(e, put)) break;
        ++n;
    }
    return n;
}

void EditorChangeCase(FieldEditorState& e, int16_t mode) {
    int a = 0, b = EditorLength(e);
    if (EditorHasSelection(e)) {
        a = SelectionStart(e);
        b = SelectionEnd(e);
    }
    // Only offset 0 counts as the start, not the start of the selection: selecting "na" in "anna"
    // gives small letters in word mode, because a letter comes before it.
    for (int i = a; i < b; ++i) e.text[i] = ApplyCharMode(mode, e.text[i], i == 0, i > 0 ? e.text[i - 1] : 0, false);
}

// Grows both ways from the caret, so a word that merely touches the caret is taken too. With
// blanks on both sides nothing is selected.
void EditorSelectWord(FieldEditorState& e) {
    const int n = EditorLength(e);
    int a = e.caret, b = e.caret;
    while (a > 0 && U(e.text[a - 1]) > 32) --a;
    while (b < n && U(e.text[b]) > 32) ++b;
    if (a == b) {
        Collapse(e);
        return;
    }
    e.anchor = static_cast<int16_t>(a);
    e.caret = static_cast<int16_t>(b);
}

std::string EditorCopyText(const FieldEditorState& e) {
    if (!EditorHasSelection(e)) return Text(e);
    return std::string(e.text + SelectionStart(e), static_cast<size_t>(SelectionEnd(e) - SelectionStart(e)));
}

std::string EditorKeyword(const FieldEditorState& e) {
    constexpr size_t kKeywordChars = 16;
    std::string word;
    if (EditorHasSelection(e)) {
        int i = SelectionStart(e), end = SelectionEnd(e);
        while (i < end && (U(e.text[i]) < '!' || e.text[i] == ',' || e.text[i] == '.')) ++i;
        // Blanks, commas and dots inside the selection stay in the keyword; a control character or
        // the 16th character ends it.
        for (; i < end && word.size() < kKeywordChars && U(e.text[i]) > 31; ++i) word.push_back(e.text[i]);
    } else {
        const int n = EditorLength(e);
        // Prefers the character after the caret, then the one before: in "Smith, John" with the
        // caret at 5 the comma is passed over for the "h", and the keyword is SMITH.
        int at = e.caret < n && WordChar(e.text[e.caret]) ? e.caret
                 : e.caret > 0 && WordChar(e.text[e.caret - 1]) ? e.caret - 1
                                                                  : -1;
        if (at < 0) return {};
        while (at > 0 && WordChar(e.text[at - 1])) --at;
        for (int i = at; i < n && word.size() < kKeywordChars && WordChar(e.text[i]); ++i) word.push_back(e.text[i]);
    }
    while (!word.empty() && word.back() == ' ') word.pop_back();
    return ToUpperAnsi(word);
}

// Moves the view in steps of 20 until the caret is visible. At width 100 and caret 130, scroll 0
// grows to 40, as 130 - 40 is within 98; a caret then at 30 brings it back to 20.
int ScrollForCaret(int scroll, int caretX, int width) {
    if (scroll < 0) scroll = 0;
    // Bounded: each step moves 20 pixels towards the caret.
    while (caretX - scroll > width - 2 && caretX - scroll > 0) scroll += 20;
    while (scroll > 0 && caretX - scroll < 0) scroll = scroll >= 20 ? scroll - 20 : 0;
    return scroll;
}

// --- the typed-text collector -------------------------------------------------------

bool CollectorAdd(FieldEditorState& e, char c) {
    // A full collector starts again at 0, so the caller has to call CollectorTake when this
    // returns true, or the collected text is lost.
    if (e.typedCount < 0 || e.typedCount >= kCollectorSize) e.typedCount = 0;
    e.typed[e.typedCount++] = c;
    // At the last character this writes index kCollectorSize, so the buffer needs one byte more
    // than that.
    e.typed[e.typedCount] = 0;
    return e.typedCount >= kCollectorSize;
}

bool CollectorDropLast(FieldEditorState& e) {
    if (e.typedCount <= 0 || e.typedCount > kCollectorSize) return false;
    e.typed[--e.typedCount] = 0;
    return true;
}

std::string CollectorTake(FieldEditorState& e) {
    // The count is brought into range before it is used as a length.
    int n = e.typedCount < 0 ? 0 : e.typedCount > kCollectorSize ? kCollectorSize : e.typedCount;
    std::string out(e.typed, static_cast<size_t>(n));
    std::memset(e.typed, 0, sizeof e.typed);
    e.typedCount = 0;
    return out;
}

// --- dates --------------------------------------------------------------------------

DateChar ClassifyDateChar(char upper, const char keys[8]) {
    if (U(upper) < 32) return DateChar::kPassOn;
    if (upper == keys[0]) return DateChar::kToday;
    if (upper == keys[1]) return DateChar::kClear;
    if (upper == keys[2]) return DateChar::kNextDay;
    if (upper == keys[3]) return DateChar::kPreviousDay;
    if (upper == ' ') return DateChar::kCommit;
    // strchr would also find the ending zero, but control characters have already left above.
    if ((upper >= '0' && upper <= '9') || std::strchr("*+-/", upper)) return DateChar::kTyped;
    for (int k = 4; k < 8; ++k)
        if (upper == keys[k]) return DateChar::kTyped;
    return DateChar::kSwallowed;
}

int32_t DateKeyDay(DateChar key, int32_t value, int32_t today) {
    // An empty date steps from today, so the next-day key gives tomorrow.
    int32_t from = value ? value : today;
    switch (key) {
    case DateChar::kToday: return today;
    case DateChar::kClear: return 0;
    case DateChar::kNextDay: return from + 1;
    case DateChar::kPreviousDay: return from - 1;
    default: return value;
    }
}

bool DateWarnsWeekend(int32_t before, int32_t after) {
    // Clearing the date or entering the same day again gives no warning.
    return after != 0 && after != before && DAYOFWEEK(after) >= 5;
}

// Blank text is a valid way to empty the date: day 0 and true. Text that cannot be read gives back
// the old value and false.
bool ParseTypedDate(std::string_view text, int32_t value, int32_t* out) {
    size_t a = text.find_first_not_of(' ');
    if (a == std::string_view::npos) {
        *out = 0;
        return true;
    }
    int32_t day = 0;
    if (!PARSEDATE(std::string(text).c_str(), &day) || day == 0) {
        *out = value;
        return false;
    }
    *out = day;
    return true;
}

// Parts of a second are dropped: 3725900 ms gives 001:02:05.
std::string TimerTotalText(uint32_t ms) {
    const uint32_t hours = ms / 3600000u, rest = ms % 3600000u;
    char text[32];
    std::snprintf(text, sizeof text, "%03u:%02u:%02u", hours, rest / 60000u, (rest % 60000u) / 1000u);
    return text;
}

// --- which fields, where the caret goes ----------------------------------------------

bool FieldIsEditable(const cvndb::DbHeader& h, const EditContext& c, int field) {
    if (!FieldInRange(field, c.level)) return false;
    const cvndb::FieldDef& d = h.config.fields[field];
    bool allowed = false;
    switch (c.kind) {
    case 2:
    case 5: allowed = true; break;
    case 3: allowed = FieldInContact(field); break;
    case 4:
        // At level 0 the index option alone is not enough; the field map must also mark the field
        // with kMapIndexShown.
        allowed = (d.options & cvndb::kFieldIndexed) && (c.level != 0 || (kFieldMap[field].flags & kMapIndexShown));
        break;
    default: return false;
    }
    if (!allowed || !c.restricted) return allowed;
    const bool hidden = d.attributes & kAttrHidden, prot = d.attributes & kAttrProtected;
    switch (c.state) {
    // In state 1 a protected field stays editable; states 3, 5 and 6 shut it as well as hidden
    // ones.
    case 1: return !hidden;
    case 3:
    case 5:
    case 6: return !hidden && !prot;
    default: return true;
    }
}

bool FieldTakesMenuOnly(const cvndb::DbHeader& h, const EditContext& c, int field) {
    if (field < 0 || field >= kFieldCount) return false;
    const cvndb::FieldDef& d = h.config.fields[field];
    // The menu-only option has no effect when the field's menu is switched off, as nothing could
    // then be entered.
    if ((d.options & cvndb::kFieldMenuOnly) && !(d.options & cvndb::kFieldNoMenu)) return true;
    return c.restricted && (d.attributes & kAttrProtected) && (c.state == 3 || c.state == 5 || c.state == 6);
}

int16_t FieldCharMode(const cvndb::DbHeader& h, const EditContext& c, int field) {
    // Tested before the date case, so a menu-only date field refuses typing too.
    if (FieldTakesMenuOnly(h, c, field)) return kNoTyping;
    if (field < 0 || field >= kFieldCount || FieldIsDate(field)) return kCaseNone;
    uint16_t cap = h.config.fields[field].capitalisation;
    // A stored value beyond the known modes counts as no capitalisation.
    return cap <= kCaseWords ? static_cast<int16_t>(cap) : int16_t{kCaseNone};
}

bool FieldIsCritical(const cvndb::DbHeader& h, int field) {
    return field >= 0 && field < kFieldCount && (h.config.fields[field].attributes & kAttrCritical);
}

namespace {

// A null tabStop means that every editable field will do.
bool Takes(const SidePlacements& s, int i, const bool* editable, const bool* tabStop) {
    if (i < 0 || i >= s.count) return false;
    int f = s.at[i].field;
    if (f < 0 || f >= kFieldCount || !editable[f]) return false;
    return !tabStop || tabStop[f];
}

}  // namespace

// Looks for the first editable placement from a preferred one and wraps round: with 5 placements
// and start 3 the order is 3, 4, 0, 1, 2. The result 0 can also mean that none is editable.
int StartPlacement(const SidePlacements& side, int sideIndex, int kind, const bool editable[kFieldCount]) {
    if (side.count <= 0) return 0;
    int start = 0;
    if (kind == 2 || kind == 5) start = sideIndex == 0 ? 0 : 3;
    else if (kind == 3) start = 1;
    if (start >= side.count) start = 0;
    for (int k = 0; k < side.count; ++k) {
        int i = (start + k) % side.count;
        if (Takes(side, i, editable, nullptr)) return i;
    }
    return 0;
}

bool StepCaret(const SidePlacements* sides, int sideCount, CaretPlace from, CaretStep step,
               const bool editable[kFieldCount], const bool tabStop[kFieldCount], CaretPlace* out) {
    if (!sides || sideCount <= 0 || from.side < 0 || from.side >= sideCount) return false;
    if (step == CaretStep::kDown || step == CaretStep::kUp) {
        const SidePlacements& s = sides[from.side];
        int i = from.placement;
        // The links may form a ring that misses the starting placement; the count of placements
        // bounds the walk.
        for (int guard = 0; guard < s.count; ++guard) {
            if (i < 0 || i >= s.count) return false;
            i = step == CaretStep::kDown ? s.at[i].below : s.at[i].above;
            if (i == from.placement) return false;
            if (Takes(s, i, editable, nullptr)) {
                *out = {from.side, i};
                return true;
            }
        }
        return false;
    }
    const bool forward = step == CaretStep::kNext || step == CaretStep::kPageDown;
    // The page steps stop at tab-stop fields, the plain steps at any editable field.
    const bool* stops = step == CaretStep::kPageDown || step == CaretStep::kPageUp ? tabStop : nullptr;
    int total = 0;
    // Counts the placements of all sides, which limits the search to one round; with none at all
    // the loops below are not entered, so their search for a filled side ends.
    for (int s = 0; s < sideCount; ++s) total += sides[s].count > 0 ? sides[s].count : 0;
    int side = from.side, i = from.placement;
    for (int guard = 0; guard < total; ++guard) {
        if (forward) {
            ++i;
            // Goes on past empty sides: from the last placement of side 0 the next step is
            // placement 0 of the next side that has any.
            while (i >= sides[side].count) {
                side = (side + 1) % sideCount;
                i = 0;
                if (sides[side].count > 0) break;
            }
        } else {
            --i;
            while (i < 0) {
                side = (side + sideCount - 1) % sideCount;
                // An empty side gives -1 here, which sends the loop on to the side before it.
                i = sides[side].count - 1;
            }
        }
        // Back at the start after a full round: no other field takes the caret.
        if (side == from.side && i == from.placement) return false;
        if (Takes(sides[side], i, editable, stops)) {
            *out = {side, i};
            return true;
        }
    }
    return false;
}

// Builds three zero-ended strings and one more zero that closes the list; fields count from 1
// here, so field 0 gives FIELDINFO1.
std::vector<uint8_t> LinkBlock(int field) {
    char item[24];
    std::snprintf(item, sizeof item, "FIELDINFO%d", field + 1);
    std::vector<uint8_t> out;
    // The cast gives all three elements one type, without which the list has no common element
    // type.
    for (const char* part : {"ZCONTACT", "CVNINFO", static_cast<const char*>(item)}) {
        out.insert(out.end(), part, part + std::strlen(part));
        out.push_back(0);
    }
    out.push_back(0);
    return out;
}

}  // namespace contact
