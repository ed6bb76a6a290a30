// What the note window does with keys and typing, without the window: the
// key table (virtual key and Ctrl to the worker's function number and its
// command name) and the rule by which typed characters and key workers
// become recorded macro events.
//
// Typed characters gather in the buffer's typed text; they are recorded
// as one event 1153 "*s" when 64 are pending, and before any key worker's
// event or notepad command. A Backspace while characters are pending
// takes the last one off and records nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contact/notes/logic/notebuffer.h"

namespace notes {

// Virtual keys of the table (the Windows values).
enum NoteVirtualKey : int {
    kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23,
    kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkDelete = 0x2E,
};

constexpr int kNoteFnTypedText = 1153;
constexpr int kNoteFnFirstKey = 1180;
constexpr int kNoteFnBackspace = 1184;
constexpr int kNoteFnReturn = 1196;
constexpr int kNoteFnTab = 1197;
constexpr int kNoteFnLastKey = 1197;
constexpr int kTypedMax = 64;

// The worker's function number for a key, 0 when the key is not in the
// table.
int NoteKeyFunction(int vk, bool ctrl);
// The execute-string command name of a key function ("NoteUp" ..
// "NoteReturn"); null for 1197 and numbers outside the table.
const char* NoteKeyCommandName(int number);
// The key function of an execute-string command name (1180-1196), 0 when
// it is none.
int NoteKeyFunctionOfCommand(const char* name);

// One event for the macro recorder: 1153 with text ("*s"), or a key
// function with the Shift flag ("*?").
struct NoteEvent {
    int number = 0;
    std::string text;
    bool shift = false;
    bool operator==(const NoteEvent& o) const {
        return number == o.number && text == o.text && shift == o.shift;
    }
};

// A typed character: appended to the typed text; out gets 1153 when 64
// are pending.
void NoteTypedChar(NoteBuffer& b, char c, std::vector<NoteEvent>& out);
// The pending typed text as 1153, when there is any.
void NoteTypedFlush(NoteBuffer& b, std::vector<NoteEvent>& out);
// The events of a key worker that ran: the pending text first, then the
// key's own event; a Backspace with text pending takes one character off
// instead and records nothing.
void NoteKeyEvents(NoteBuffer& b, int number, bool shift, std::vector<NoteEvent>& out);

}  // namespace notes
