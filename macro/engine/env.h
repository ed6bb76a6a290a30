// What the documents and the evaluation of one macro manager share: the
// module catalogue, the server that carries out function calls, system
// variable reads and writes and object conversions, the error box, the
// texts by string id, the text comparison and the number decimals. The
// program keeps one MacroEnv; nothing of the engine lives in statics.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "macro/engine/value.h"

class MacroCatalogue;
struct MacroDocument;
struct MacroCursor;

// A function item of an expression as the evaluator hands it over: the
// function, and the argument expressions one after another at `arguments`
// (`count` of them, inside the bounds of the cursor).
struct MacroFunctionCall {
    uint16_t key = 0;          // the low 16 bits of the function's key
    int16_t module_ref = 0;    // id in the document's module references
    uint16_t count = 0;        // argument expressions
    const uint8_t* arguments = nullptr;
    const uint8_t* end = nullptr;  // the end of the line's body
    int depth = 0;             // nesting of the item
};

// The other side of a run: the servers of the catalogue's modules (over
// DDE, or the macro manager's own built-ins). Each answers true when the
// call went through; false fails the evaluation (and so the line).
class MacroServer {
public:
    virtual ~MacroServer() = default;
    virtual bool call_function(MacroEnv& env, MacroDocument& doc, const MacroFunctionCall& call,
                               MacroValue& result) = 0;
    // System variables by catalogue number.
    virtual bool get_variable(MacroEnv& env, MacroDocument& doc, uint16_t variable, MacroValue& out) = 0;
    virtual bool set_variable(MacroEnv& env, MacroDocument& doc, uint16_t variable, const MacroValue& value) = 0;
    // Converts source (of an object type) to the type of `target`, an empty
    // value of the wanted type; out gets the value as the server typed it.
    virtual bool convert(MacroEnv& env, const MacroValue& target, const MacroValue& source, MacroValue& out) = 0;
};

// String ids of the engine's texts, with the texts they stand for.
enum MacroTextId : int {
    kTextTrue = 123,
    kTextFalse = 124,
    kTextMaxBranches = 6104,
    kTextElseIfWithoutIf = 6105,
    kTextBeginWithoutEnd = 6106,
    kTextEndWithoutBegin = 6107,
    kTextReturnWithoutGosub = 6108,
};
std::string MacDefaultText(int id);

// Without regard to case (ASCII letters); <0, 0, >0.
int MacCompareNoCase(const char* a, const char* b);

struct MacroEnv {
    MacroCatalogue* catalogue = nullptr;
    MacroServer* server = nullptr;
    // Shows an error box with the text.
    std::function<void(const std::string& text)> report;
    std::function<std::string(int id)> text = MacDefaultText;
    std::function<int(const char*, const char*)> compare_text = MacCompareNoCase;
    // Decimals of a NUMBER turned into text: 6 at the start of every run.
    int16_t number_decimals = 6;

    void show(const std::string& message) const {
        if (report) report(message);
    }
};
