// zmi_macro.dll: the macro manager's own module CVNMACRO (program 0).
//
// The module declares the nine built-in value types as its object types (a
// type name resolves only through a declared type), the system variables
// 900-920, 990 and 991 and the built-in functions 9000-9999 that the macro
// manager serves itself. A function's parameter types follow the letters of
// its argument format: s STRING, i NUMBER, d DATE, t TIME, ? FLAG, m MENU,
// @ DDE, = TOOLBAR. Everything is constant data; the entries only copy it
// into the caller's records.
#include <cstring>

#include "platform/zmi.h"

namespace {

struct ObjectType {
    const char* name;
    const char* title;
};

// The row index is the position CvnObjectInfo takes. Every name TypeOfLetter can return for a
// known letter must have a row here; CURRENCY is the one type without a letter.
constexpr ObjectType kObjects[] = {
    {"STRING", "String"}, {"NUMBER", "Number"}, {"CURRENCY", "Currency"},
    {"DATE", "Date"},     {"TIME", "Time"},     {"FLAG", "Flag"},
    {"MENU", "Menu"},     {"TOOLBAR", "Toolbar"}, {"DDE", "DDE"},
};

struct SystemVariable {
    uint32_t number;
    const char* name;
    const char* type;
};

// Positions and numbers differ because the numbers have gaps: position 8 is variable 920. The last
// two rows have an empty type, which is copied as an empty Type field.
constexpr SystemVariable kVariables[] = {
    {900, "Today", "DATE"},  {901, "Now", "TIME"},    {902, "Error", "FLAG"},
    {903, "Cancel", "FLAG"}, {904, "Yes", "FLAG"},    {905, "No", "FLAG"},
    {906, "User", "STRING"}, {907, "UserText", "STRING"}, {920, "Empty", "STRING"},
    {990, "Stack", ""},      {991, "Scratch", ""},
};

// One built-in function with its parameters. The letters decide how many parameters there are;
// names and defaults are matched to them by index, so the three must be kept in step when a
// parameter is added or moved.
struct Function {
    uint32_t key;
    const char* name;
    const char* description;
    const char* letters;      // one per parameter
    // Five places, the same as ZMI_MAX_PARAMS. Places a row doesn't fill are null pointers, which
    // Text writes as empty texts.
    const char* params[5];    // parameter names
    // Defaults are texts whatever the parameter's type: a NUMBER has "0", and the date of DateText
    // has "Today", the name of variable 900 above.
    const char* defaults[5];  // default texts
    const char* result;       // result type name, "" for none
    // May be filled although result is empty, as for AskYesNoCancel, which has no result type but
    // describes its outcomes.
    const char* resultText;
};

// Rows stand in rising key order, and CvnFunctionId hands them out in that order. The lookup by
// key takes the first match, so a repeated key would hide the later row from CvnFunctionDesc and
// CvnFunctionParams.
constexpr Function kFunctions[] = {
    {9000, "MessageBox", "Shows a message", "ss", {"Caption", "Text"}, {"Message", ""}, "", ""},
    {9001, "Beep", "Sounds the beep", "", {}, {}, "", ""},
    {9002, "AskYesNoCancel", "Asks a question with Yes, No and Cancel", "ss", {"Caption", "Question"},
     {"Question", ""}, "", "[Yes], [No] or [Cancel]"},
    {9003, "AskOkCancel", "Asks a question with OK and Cancel", "ss", {"Caption", "Question"},
     {"Question", ""}, "", "[Cancel] when cancelled"},
    {9004, "InputText", "Asks for a text", "ss", {"Caption", "Prompt"}, {"Enter Text", ""}, "STRING",
     "The text typed"},
    {9005, "InputDate", "Asks for a date", "ss", {"Caption", "Prompt"}, {"Enter Date", ""}, "DATE",
     "The date typed"},
    {9006, "InputTime", "Asks for a time", "ss", {"Caption", "Prompt"}, {"Enter Time", ""}, "TIME",
     "The time typed"},
    {9010, "Left", "The first characters of a text", "si", {"Text", "Count"}, {"", "0"}, "STRING",
     "The left part"},
    {9011, "Right", "The last characters of a text", "si", {"Text", "Count"}, {"", "0"}, "STRING",
     "The right part"},
    {9012, "Mid", "Characters from the middle of a text", "sii", {"Text", "Start", "Count"}, {"", "1", "0"},
     "STRING", "The middle part"},
    {9013, "Length", "The number of characters of a text", "s", {"Text"}, {""}, "NUMBER", "The length"},
    {9014, "Lower", "A text in small letters", "s", {"Text"}, {""}, "STRING", "The text in small letters"},
    {9015, "Upper", "A text in capitals", "s", {"Text"}, {""}, "STRING", "The text in capitals"},
    {9018, "DateText", "A date written by a picture", "ds", {"Date", "Picture"}, {"Today", ""}, "STRING",
     "The date text"},
    {9019, "TimeText", "A time written by a picture", "ts", {"Time", "Picture"}, {"Now", ""}, "STRING",
     "The time text"},
    {9020, "MenuNew", "Makes a new empty menu", "", {}, {}, "MENU", "The menu"},
    {9021, "MenuAddItem", "Adds an item to a menu", "mss", {"Menu", "Text", "Value"}, {"", "", ""}, "", ""},
    {9022, "MenuShow", "Lets the user choose from a menu", "msi", {"Menu", "Caption", "Selected"},
     {"", "", "1"}, "STRING", "The value of the item chosen"},
    {9023, "MenuLoad", "Loads a menu file into a menu", "ms", {"Menu", "File"}, {"", ""}, "", ""},
    {9024, "MenuSave", "Saves a menu into a menu file", "ms", {"Menu", "File"}, {"", ""}, "", ""},
    {9030, "ToolbarLoad", "Loads a tool bar file into a macro tool bar", "=s", {"Toolbar", "File"},
     {"The starting tool bar", ""}, "", ""},
    {9040, "ProfileRead", "Reads a profile setting", "sss", {"File", "Section", "Key"}, {"", "", ""},
     "STRING", "The setting"},
    {9041, "ProfileWrite", "Writes a profile setting", "ssss", {"File", "Section", "Key", "Value"},
     {"", "", "", ""}, "", ""},
    {9042, "ClipboardPut", "Puts a text on the clipboard", "s", {"Text"}, {""}, "", ""},
    {9043, "ClipboardGet", "The text on the clipboard", "", {}, {}, "STRING", "The clipboard text"},
    {9044, "FileAppendLine", "Writes a line to a text file", "s?s", {"File", "Append", "Text"}, {"", "1", ""},
     "", ""},
    {9050, "ProgressOpen", "Opens the progress window", "?", {"Cancel button"}, {"0"}, "", ""},
    {9051, "ProgressClose", "Closes the progress window", "", {}, {}, "", ""},
    {9052, "ProgressText", "Sets the progress window's text", "s", {"Text"}, {""}, "", ""},
    {9053, "ProgressPercent", "Sets the progress bar", "i", {"Percent"}, {"0"}, "", ""},
    {9054, "ProgressCancelled", "Whether Cancel was pressed", "", {}, {}, "FLAG", "4 when cancelled"},
    {9060, "DdeOpen", "Opens a DDE channel", "ss", {"Service", "Topic"}, {"", ""}, "DDE", "The channel"},
    {9061, "DdeClose", "Closes a DDE channel", "@", {"Channel"}, {""}, "", ""},
    {9062, "DdeExecute", "Executes a command on a DDE channel", "@s", {"Channel", "Command"}, {"", ""}, "", ""},
    {9063, "DdePoke", "Pokes a text on a DDE channel", "@ss", {"Channel", "Item", "Text"}, {"", "", ""}, "",
     ""},
    {9064, "DdeRequest", "Requests an item on a DDE channel", "@s", {"Channel", "Item"}, {"", ""}, "STRING",
     "The data"},
    {9070, "SetDecimals", "Sets the decimals of number texts", "i", {"Decimals"}, {"6"}, "", ""},
    {9990, "Run", "Starts a program", "s", {"Command line"}, {""}, "", ""},
    {9999, "Wait", "Waits until Escape or Stop", "", {}, {}, "", ""},
};

// The counts follow the tables, so a new row needs no change elsewhere. They are signed to compare
// directly with the positions callers pass, which may be negative.
constexpr int32_t kFunctionCount = static_cast<int32_t>(sizeof kFunctions / sizeof kFunctions[0]);
constexpr int32_t kObjectCount = static_cast<int32_t>(sizeof kObjects / sizeof kObjects[0]);
constexpr int32_t kVariableCount = static_cast<int32_t>(sizeof kVariables / sizeof kVariables[0]);

// The type name for one letter of a function's format. An unknown letter gives "", yet
// FillFunction still counts it as a parameter, so a new letter needs a case here as well as a
// declared object type.
const char* TypeOfLetter(char c) {
    switch (c) {
    case 's': return "STRING";
    case 'i': return "NUMBER";
    case 'd': return "DATE";
    case 't': return "TIME";
    case '?': return "FLAG";
    case 'm': return "MENU";
    case '@': return "DDE";
    case '=': return "TOOLBAR";
    default: return "";
    }
}

// Accepts null for an empty text, which the unfilled places of a function's name and default
// arrays need.
void Text(uint8_t* p, size_t off, size_t width, const char* text) {
    codec::put_text(p, off, width, text ? text : "");
}
// Takes offset and width from the field type, so a text can't be written with the bounds of
// another field.
template <class F>
void Text(uint8_t* p, const char* text) {
    Text(p, F::offset, F::width, text);
}

// Builds the whole function record for both CvnFunctionDesc and CvnFunctionId, so a function looks
// the same whether asked for by key or by position. The caller must have room for all 255 bytes.
void FillFunction(uint8_t* r, const Function& f) {
    using R = zmi::FunctionRecord;
    // Clearing first leaves Unread and FlagsText, which are not set below, as zeros even in a
    // buffer that held another record.
    std::memset(r, 0, R::kSize);
    codec::put<R::Key>(r, f.key);
    Text<R::Name>(r, f.name);
    Text<R::Description>(r, f.description);
    Text<R::Result>(r, f.result);
    Text<R::ResultText>(r, f.resultText);
    // The parameter count is the length of the format: "sii" gives 3, "" gives 0.
    codec::put<R::Params>(r, static_cast<uint32_t>(std::strlen(f.letters)));
}

// Searches the table from the start; null when no row has the key. The result points into the
// constant table and is not to be freed.
const Function* FindFunction(uint32_t key) {
    for (const Function& f : kFunctions)
        if (f.key == key) return &f;
    return nullptr;
}

}  // namespace

extern "C" {

// With one module, the other entries accept module 0 and answer 0 for any other number.
int32_t ZMIAPI CvnNoModules(void) { return 1; }

// Sets the fields from Program to Functions and leaves the rest of the entry alone, since Index,
// Library and the run-time fields belong to the catalogue. Unlike FillFunction it does not clear
// the record first.
int32_t ZMIAPI CvnModuleInfo(uint8_t* entry, int32_t module) {
    using M = zmi::ModuleRecord;
    if (entry == nullptr || module != 0) return 0;
    codec::put<M::Program>(entry, 0);
    Text<M::ProgramFile>(entry, "ZMACRO.EXE");
    Text<M::Title>(entry, "Macro Manager");
    // Exactly 8 characters, the most a macro file keeps; a longer name would leave the module out
    // of the catalogue.
    Text<M::Service>(entry, "CVNMACRO");
    // Bit 0 stays clear: this module does not need a signed-in user.
    codec::put<M::Flags>(entry, 0);
    // These counts tell the caller which positions to ask for, from 0 to one less than the count.
    codec::put<M::Objects>(entry, kObjectCount);
    codec::put<M::Variables>(entry, kVariableCount);
    codec::put<M::Unused>(entry, 0);
    codec::put<M::Functions>(entry, kFunctionCount);
    return 1;
}

int32_t ZMIAPI CvnObjectInfo(uint8_t* entry, int32_t module, int32_t position) {
    using O = zmi::ObjectRecord;
    // The position indexes the table directly, so both ends are checked before it is used.
    if (entry == nullptr || module != 0 || position < 0 || position >= kObjectCount) return 0;
    Text<O::Name>(entry, kObjects[position].name);
    Text<O::Title>(entry, kObjects[position].title);
    return 1;
}

// Takes the position in the table, not the variable's number; the number goes out in the record.
// Index, Unread and Module are left as the caller had them.
int32_t ZMIAPI CvnVariableInfo(uint8_t* entry, int32_t module, int32_t position) {
    using V = zmi::VariableRecord;
    if (entry == nullptr || module != 0 || position < 0 || position >= kVariableCount) return 0;
    const SystemVariable& v = kVariables[position];
    codec::put<V::Number>(entry, v.number);
    Text<V::Name>(entry, v.name);
    Text<V::Type>(entry, v.type);
    return 1;
}

int32_t ZMIAPI CvnFunctionDesc(uint8_t* record, int32_t module, uint32_t key) {
    // A wrong module or a null record ends up as a null function too, so the one check below
    // covers all three refusals.
    const Function* f = module == 0 && record ? FindFunction(key) : nullptr;
    if (f == nullptr) return 0;
    FillFunction(record, *f);
    return 1;
}

// Lets the caller list the functions without knowing their keys, by counting positions up to the
// module record's function count.
int32_t ZMIAPI CvnFunctionId(uint8_t* record, int32_t module, int32_t position) {
    if (record == nullptr || module != 0 || position < 0 || position >= kFunctionCount) return 0;
    FillFunction(record, kFunctions[position]);
    return 1;
}

// Writes one 147-byte record per parameter, one after another, so the third starts at byte 294.
// Records past the last parameter are not touched; the caller takes the number from Params in the
// function record.
int32_t ZMIAPI CvnFunctionParams(uint8_t* records, int32_t module, uint32_t key) {
    using P = zmi::ParameterRecord;
    const Function* f = module == 0 && records ? FindFunction(key) : nullptr;
    // 0 means an unknown key. A known function without parameters, such as Beep, writes nothing
    // and still answers 1.
    if (f == nullptr) return 0;
    size_t n = std::strlen(f->letters);
    // The second bound keeps the index inside the five-place arrays and the caller's five records,
    // whatever the length of the letters.
    for (size_t i = 0; i < n && i < ZMI_MAX_PARAMS; ++i) {
        uint8_t* r = records + i * P::kSize;
        std::memset(r, 0, P::kSize);
        Text<P::Type>(r, TypeOfLetter(f->letters[i]));
        Text<P::Name>(r, f->params[i]);
        Text<P::Default>(r, f->defaults[i]);
    }
    return 1;
}

}  // extern "C"
