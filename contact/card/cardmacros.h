// The macro functions of the cards, their databases, fields, panes and
// search steps: a worker per function number that takes its arguments
// already unpacked by the function's argument format and gives the answer
// code with its value. The macro function dispatcher of the automation
// service finds them here by number, reads the call block into a MacroCall
// by the format and sends the MacroAnswer back.
//
// Format letters: c a card, i a 16-bit integer, s a text (its maximum
// length after the letter's entry in `limits`), d a day number, t a time,
// ? a flag, * a CardStateBlock. A letter whose argument is missing, of the
// wrong type or does not fit leaves the worker's default.
//
// Answer codes: 0 done, 1 bad call, 2 failed (no card, refused, not found),
// 4 cancelled.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace contact {

struct MacroValue {
    bool present = false;
    int32_t number = 0;  // i, d, t, ?
    std::string text;    // s
    HWND card = nullptr; // c: an open card
    std::vector<uint8_t> state;  // *: the bytes of a CardStateBlock as they came
};

struct MacroCall {
    HWND frame = nullptr;
    // The card of the call: the card argument when it names an open card,
    // else the frame's active child.
    HWND card = nullptr;
    std::vector<MacroValue> args;  // one per letter of the format

    bool Has(size_t i) const { return i < args.size() && args[i].present; }
    int Int(size_t i, int fallback) const { return Has(i) ? args[i].number : fallback; }
    std::string Text(size_t i, const std::string& fallback) const { return Has(i) ? args[i].text : fallback; }
};

enum class MacroValueType { kNone, kString, kNumber, kFlag, kCard, kState };

struct MacroAnswer {
    uint16_t code = 0;
    MacroValueType type = MacroValueType::kNone;
    std::string text;
    double number = 0;
    int16_t flag = 0;
    HWND card = nullptr;
    std::vector<uint8_t> state;
    bool later = false;  // answered later with MacroAnswerLater: nothing goes out now
};

using MacroWorker = MacroAnswer (*)(const MacroCall& call);

// An answer of a code alone, and of a number with its code.
inline MacroAnswer MacroCodeAnswer(uint16_t code) {
    MacroAnswer a;
    a.code = code;
    return a;
}
inline MacroAnswer MacroNumberAnswer(double value, uint16_t code) {
    MacroAnswer a = MacroCodeAnswer(code);
    a.type = MacroValueType::kNumber;
    a.number = value;
    return a;
}

struct CardMacroFunction {
    uint16_t number;
    const char* name;
    const char* format;
    int textLimit;  // characters of the s arguments
    MacroWorker worker;
};

// The call id of the macro call that runs now (0 outside one), and the
// answer to a call whose worker answered later.
uint16_t MacroCallId();
void MacroAnswerLater(uint16_t callId, uint16_t code);

// The function of a number, or null.
const CardMacroFunction* FindCardMacroFunction(uint16_t number);
const CardMacroFunction* CardMacroFunctions(size_t* count);

// A field value a macro set and that is not yet stored (CardSetField on a
// card in view mode). The dispatcher stores it before every call but 1122,
// at the end of a macro run and on a SYSTEM-topic request; it is stored on
// the card it was set on.
bool MacroEditIsPending();
HWND MacroEditCard();
void MacroBeginPendingEdit(HWND card);
void MacroFinishPendingEdit();

}  // namespace contact
