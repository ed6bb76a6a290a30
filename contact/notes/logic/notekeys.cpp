// The note window's key table and the recording of typing (notekeys.h).
#include "contact/notes/logic/notekeys.h"

#include <cstring>

namespace notes {

namespace {

// Maps keys to function numbers and command names through one table, and turns typing into
// recorder events. Typed characters wait in the buffer until Emit appends them as one event and
// empties the typed text. NoteKeyEvents flushes them before it adds a key's own event, so the
// recorded order is the order of typing.
enum class Ctrl { kNo, kYes, kEither };

struct KeyRow {
    int vk;
    Ctrl ctrl;
    int number;
    const char* command;
};

constexpr KeyRow kKeys[] = {
    {kVkUp, Ctrl::kEither, 1180, "NoteUp"},
    {kVkDown, Ctrl::kEither, 1181, "NoteDown"},
    {kVkLeft, Ctrl::kNo, 1182, "NoteLeft"},
    {kVkRight, Ctrl::kNo, 1183, "NoteRight"},
    {kVkBack, Ctrl::kEither, 1184, "NoteBackspace"},
    {kVkDelete, Ctrl::kEither, 1185, "NoteDelete"},
    {kVkLeft, Ctrl::kYes, 1186, "NoteWordLeft"},
    {kVkRight, Ctrl::kYes, 1187, "NoteWordRight"},
    {kVkHome, Ctrl::kNo, 1188, "NoteStartLine"},
    {kVkEnd, Ctrl::kNo, 1189, "NoteEndLine"},
    {kVkPrior, Ctrl::kNo, 1190, "NotePgUp"},
    {kVkNext, Ctrl::kNo, 1191, "NotePgDn"},
    {kVkPrior, Ctrl::kYes, 1192, "NoteStartFile"},
    {kVkNext, Ctrl::kYes, 1193, "NoteEndFile"},
    {kVkHome, Ctrl::kYes, 1194, "NoteTopView"},
    {kVkEnd, Ctrl::kYes, 1195, "NoteEndView"},
    {kVkReturn, Ctrl::kEither, 1196, "NoteReturn"},
    {kVkTab, Ctrl::kEither, 1197, nullptr},
};

void Emit(NoteBuffer& b, std::vector<NoteEvent>& out) {
    // The array has 65 bytes, so even with 64 characters pending the terminator fits, at index 64.
    b.typed[b.typed_count] = 0;
    out.push_back({kNoteFnTypedText, std::string(b.typed, static_cast<size_t>(b.typed_count)), false});
    b.typed_count = 0;
    b.typed[0] = 0;
}

}  // namespace

int NoteKeyFunction(int vk, bool ctrl) {
    for (const KeyRow& k : kKeys) {
        if (k.vk != vk) continue;
        // Ctrl+Left passes over the plain Left row (1182), whose Ctrl state differs, and goes on
        // to the row for 1186.
        if (k.ctrl == Ctrl::kEither || (k.ctrl == Ctrl::kYes) == ctrl) return k.number;
    }
    return 0;
}

const char* NoteKeyCommandName(int number) {
    for (const KeyRow& k : kKeys)
        if (k.number == number) return k.command;
    return nullptr;
}

int NoteKeyFunctionOfCommand(const char* name) {
    if (!name) return 0;
    // The Tab row has no command name and must be skipped before the string compare.
    for (const KeyRow& k : kKeys)
        if (k.command && std::strcmp(k.command, name) == 0) return k.number;
    return 0;
}

void NoteTypedChar(NoteBuffer& b, char c, std::vector<NoteEvent>& out) {
    if (b.typed_count >= kTypedMax) Emit(b, out);  // never more than 64 pending
    b.typed[b.typed_count++] = c;
    if (b.typed_count == kTypedMax) Emit(b, out);
}

void NoteTypedFlush(NoteBuffer& b, std::vector<NoteEvent>& out) {
    if (b.typed_count > 0) Emit(b, out);
}

void NoteKeyEvents(NoteBuffer& b, int number, bool shift, std::vector<NoteEvent>& out) {
    // With nothing pending, a Backspace goes on below and is recorded as an event of its own.
    if (number == kNoteFnBackspace && b.typed_count > 0) {
        b.typed[--b.typed_count] = 0;
        return;
    }
    NoteTypedFlush(b, out);
    out.push_back({number, {}, shift});
}

}  // namespace notes
