// The rules of the card's field editor on its state (FieldEditorState in
// the card's buffer), without windows: the caret and the selection, typing
// through the character modes, deleting and inserting, case changes, the
// keyword of a word, the date keys and the typed date, the collector of
// typed text for the macro recorder, the horizontal scroll; which fields an
// edit may enter, where the caret starts and how it moves between
// placements and sides; and the "Link" clipboard block.
//
// The editor's text holds at most 255 characters and its NUL; the caret
// and the anchor are character indexes into it (anchor -1: no selection;
// the selection runs between anchor and caret in either order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contact/card/logic/cardbuffer.h"
#include "contact/card/logic/layouts.h"
#include "platform/cvndb.h"

namespace contact {

// Character modes: a field's capitalisation, or no typing at all.
enum CharMode : int16_t { kCaseNone = 0, kCaseUpper = 1, kCaseLower = 2, kCaseWords = 3, kNoTyping = 0x1000 };
constexpr int kEditorMaxText = 255;
constexpr int kDateFieldMaxLength = 32;
constexpr int kCollectorSize = 64;

// --- text ----------------------------------------------------------------------

int EditorLength(const FieldEditorState& e);
bool EditorHasSelection(const FieldEditorState& e);
// The selection's first index and the index after it (both the caret
// without a selection).
int SelectionStart(const FieldEditorState& e);
int SelectionEnd(const FieldEditorState& e);
// Text "", caret 0, no selection, scroll 0.
void EditorEmpty(FieldEditorState& e);
// A field's text into the editor with its maximum length and mode.
void EditorLoad(FieldEditorState& e, std::string_view text, int maxLength, int16_t mode, bool caretAtEnd);

enum class CaretMove { kLeft, kRight, kWordLeft, kWordRight, kHome, kEnd };
// With extend the selection grows from the anchor (set at the caret when
// there is none); without it any selection goes. True when caret or
// selection changed.
bool EditorMoveCaret(FieldEditorState& e, CaretMove move, bool extend);
bool EditorDeleteSelection(FieldEditorState& e);
// Delete: the selection, or else the character after the caret.
bool EditorDeleteForward(FieldEditorState& e);
// Backspace: the selection, or else the character before the caret.
bool EditorDeleteBack(FieldEditorState& e);

// The mode's form of a character typed at a place: 1 upper case; 2 lower
// case unless Shift is held; 3 upper case at the start of the text and
// after a blank or a full stop, else as 2; any other mode unchanged.
char ApplyCharMode(int16_t mode, char c, bool atStart, char previous, bool shift);

enum class TypeOutcome { kTyped, kNoTyping, kFull };
// A typed character (code 32 or more): refused in mode 0x1000; the
// selection goes; the mode applies; inserted at the caret unless the text
// is full.
TypeOutcome EditorTypeChar(FieldEditorState& e, char c, bool shift);
// Inserts at the caret as far as the maximum length allows, without the
// mode; the number of characters inserted.
int EditorInsert(FieldEditorState& e, std::string_view text);
// A pasted text: the selection goes, then each character through the mode
// (control characters as they are) until the text is full. The number of
// characters taken.
int EditorPaste(FieldEditorState& e, std::string_view text);
// Changes the case of the selection, or of the whole text without one,
// from left to right by the mode's rule without Shift.
void EditorChangeCase(FieldEditorState& e, int16_t mode);
// Double click: the run of characters above the blank around the caret.
void EditorSelectWord(FieldEditorState& e);
// The selection, or the whole text without one.
std::string EditorCopyText(const FieldEditorState& e);
// The keyword made of the selection or of the word at the caret (at most
// 16 characters, trailing blanks dropped, upper case); empty for none.
std::string EditorKeyword(const FieldEditorState& e);

// The scroll that puts the caret between the field's left edge and 2
// pixels short of its right edge, moved in steps of 20 pixels.
int ScrollForCaret(int scroll, int caretX, int width);

// --- the typed-text collector -------------------------------------------------------

// Adds a typed character; true when the collection is full (64) and must
// go out now.
bool CollectorAdd(FieldEditorState& e, char c);
// Backspace: true when it only took back the last collected character.
bool CollectorDropLast(FieldEditorState& e);
// The collection, emptied.
std::string CollectorTake(FieldEditorState& e);

// --- dates --------------------------------------------------------------------------

// The date keys (GETDATECHARS, upper case): 0 today, 1 clear, 2 next day,
// 3 previous day, 4-7 further characters of a typed date.
enum class DateChar { kPassOn, kToday, kClear, kNextDay, kPreviousDay, kCommit, kTyped, kSwallowed };
DateChar ClassifyDateChar(char upper, const char keys[8]);
// The day a date key sets from the field's value (today when it is 0).
int32_t DateKeyDay(DateChar key, int32_t value, int32_t today);
// A weekend date set by the user beeps: not 0, another day than before, a
// Saturday or Sunday.
bool DateWarnsWeekend(int32_t before, int32_t after);
// Reading typed text back: an empty text gives 0, a date its day; a text
// that is no date keeps `value` and reports false.
bool ParseTypedDate(std::string_view text, int32_t value, int32_t* out);

// "%03d:%02d:%02d": whole hours, minutes and seconds of the milliseconds.
std::string TimerTotalText(uint32_t ms);

// --- which fields, where the caret goes ----------------------------------------------

struct EditContext {
    int kind = 0;   // 2 record edit, 3 contact edit, 4 search entry, 5 edit from a field
    int state = 0;  // 1 search entry ... 6 group edit
    int level = 0;
    bool restricted = false;
};
bool FieldIsEditable(const cvndb::DbHeader& header, const EditContext& c, int field);
// The field takes menu entries only (no typing).
bool FieldTakesMenuOnly(const cvndb::DbHeader& header, const EditContext& c, int field);
// The mode a field loads with: 0x1000 when it takes menu entries only, its
// capitalisation otherwise (0 for dates).
int16_t FieldCharMode(const cvndb::DbHeader& header, const EditContext& c, int field);
// The field's definition says critical: it must not be left empty.
bool FieldIsCritical(const cvndb::DbHeader& header, int field);

// The placements of the card's sides.
struct SidePlacements {
    const Placement* at = nullptr;
    int count = 0;
};
// The caret placement of a side at the start of an edit: the first
// editable placement searched from the kind's start placement (wrapping
// inside the side); 0 when none is editable.
int StartPlacement(const SidePlacements& side, int sideIndex, int kind, const bool editable[kFieldCount]);

enum class CaretStep { kNext, kPrevious, kPageDown, kPageUp, kDown, kUp };
struct CaretPlace {
    int side = 0;
    int placement = 0;
};
// The next place for a key from `from`: the next or previous editable
// placement across the sides (wrapping round), for PgDn and PgUp also a
// tab stop, for Down and Up along the placements below or above on the
// side. False when there is none.
bool StepCaret(const SidePlacements* sides, int sideCount, CaretPlace from, CaretStep step,
               const bool editable[kFieldCount], const bool tabStop[kFieldCount], CaretPlace* out);

// The "Link" block of a field (from 0): "ZCONTACT", "CVNINFO" and
// "FIELDINFO<n>" with n counted from 1, each with its NUL, and one more NUL.
std::vector<uint8_t> LinkBlock(int field);

}  // namespace contact
