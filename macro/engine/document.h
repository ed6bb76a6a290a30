// The macro document: a macro's reference tables, its code lines, its
// file name and texts and the editing state of the window that shows it.
//
// Code store. The lines lie one after another in `code`, each a MacroLine
// (16-bit line code, 16-bit body length b, b body bytes; macro/engine/code.h),
// so a line occupies b + 4 bytes. `index` holds each line's offset.
// Invariants (checked by MacDocCheckStore, asserted after every change):
//   index[0] = 0 when there are lines; index[i + 1] = index[i] + 4 + body
//   length of line i; the line after the last starts at code.size().
// Limits: at most 16,383 lines, code bytes below 64 KB, a body of at most
// 4,096 bytes (lines are built in a 4,100-byte buffer). An operation past
// them fails with its failure value and changes nothing.
//
// Reference tables (operations in macro/engine/reftables.h): modules,
// object types and system variables the lines use, the macro's variables
// and its labels; each entry starts with its id and reference count.
// MacroDocCounts are the table and code sizes as the macro file keeps them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "macro/engine/value.h"

struct MacroEnv;

// The sixteen count bytes of a macro file.
struct MacroDocCounts {
    uint16_t modules = 0;
    uint16_t objects = 0;
    uint16_t labels = 0;
    uint16_t sysvars = 0;
    uint16_t variables = 0;
    uint16_t lines = 0;
    uint32_t code_bytes = 0;

    struct Layout {
        using Modules = codec::Field<0, 2>;
        using Objects = codec::Field<2, 2>;
        using Labels = codec::Field<4, 2>;
        using SysVars = codec::Field<6, 2>;
        using Variables = codec::Field<8, 2>;
        using Lines = codec::Field<10, 2>;
        using CodeBytes = codec::Field<12, 4>;
        static constexpr size_t kSize = codec::end_of<CodeBytes>;
    };
    static_assert(Layout::kSize == 16);

    void encode(uint8_t* p) const;
    static MacroDocCounts decode(const uint8_t* p);
};

constexpr size_t kMacMaxLines = 16383;
constexpr size_t kMacMaxCode = 65535;      // code bytes stay below 64 KB
constexpr size_t kMacMaxBody = 4096;
constexpr size_t kMacLineBuffer = 4100;    // a line with the largest body
constexpr size_t kMacNameMax = 31;         // variable and label names
constexpr size_t kMacBranchStackMax = 256;

// Table limits: one 64 KB block each; module and object-type references
// hold at most one entry per module or object type of the catalogue.
constexpr size_t kMacMaxLabels = 1724;
constexpr size_t kMacMaxVariables = 1489;
constexpr size_t kMacMaxSysVars = 10922;
constexpr size_t kMacMaxModuleRefs = 524;
constexpr size_t kMacMaxObjectRefs = 744;

struct MacModuleRef {
    int16_t id = 0;
    uint16_t count = 0;
    uint16_t module = 0;    // catalogue number
};
struct MacObjectRef {
    int16_t id = 0;
    uint16_t count = 0;
    uint16_t object = 0;    // catalogue number
};
struct MacSysVarRef {
    int16_t id = 0;         // negative
    uint16_t count = 0;
    uint16_t sysvar = 0;    // catalogue number
};
struct MacVariable {
    int16_t id = 0;
    uint16_t count = 0;
    MacroTypeCode type = mtype::kNone;
    std::string name;
    MacroValue value;       // the run-time value
};
struct MacLabel {
    int16_t id = 0;
    uint16_t count = 0;
    int16_t line = 0;
    std::string name;
};

// An open block or a Gosub waiting for its Return.
struct MacBranchEntry {
    uint8_t action = 0;     // '!' Begin, '<' Gosub
    uint8_t kind = 0;       // condition kind of the line that opened it
    int16_t branch_line = 0;
    int16_t target_line = 0;
    int32_t count = 0;      // passes left of a Repeat
};

struct MacroDocument {
    explicit MacroDocument(MacroEnv& e) : env(&e) {}

    MacroEnv* env;

    std::vector<MacModuleRef> modules;
    std::vector<MacObjectRef> objects;
    std::vector<MacLabel> labels;
    std::vector<MacSysVarRef> sysvars;
    std::vector<MacVariable> variables;
    std::vector<uint32_t> index;
    std::vector<uint8_t> code;

    std::string file_name;     // at most 80 characters; empty: untitled
    std::string description;   // at most 40
    std::string help_line;     // at most 60
    std::string password;      // at most 16; empty: not protected

    bool modified = false;
    bool repaint_all = false;
    int16_t current_line = 0;

    // Variable list settings.
    uint16_t list_module = 0;
    int16_t list_type = 0;
    uint32_t list_last = 0;
    bool list_only_module = false;
    bool list_only_type = false;
    bool list_only_unreferenced = false;

    int16_t label_cache = 0;   // the label found last by its line
    bool labels_only_unreferenced = false;
    uint16_t labels_sort = 1;  // 0 by name, 1 by position

    bool block_selected = false;
    int16_t anchor_line = 0;

    std::vector<MacBranchEntry> branch_stack;

    size_t line_count() const { return index.size(); }
};

constexpr size_t kMacFileNameMax = 80;
constexpr size_t kMacDescriptionMax = 40;
constexpr size_t kMacHelpLineMax = 60;
constexpr size_t kMacPasswordMax = 16;

MacroDocCounts MacDocGetCounts(const MacroDocument& doc);

// Document life.
void MacDocReset(MacroDocument& doc);
// The destination becomes an independent copy of the source's tables,
// lines and texts (not its file name, editing state or branch stack).
int MacDocCopy(MacroDocument& destination, const MacroDocument& source);

// Code store; a line is addressed by its 0-based number.
int64_t MacDocLineOffset(const MacroDocument& doc, int line);   // -1 for a bad line
int MacDocInsertLine(MacroDocument& doc, int line, uint16_t code, size_t body_length, const void* body);
int MacDocInsertLineRecord(MacroDocument& doc, int line, const uint8_t* record, size_t available);
int MacDocDeleteLine(MacroDocument& doc, int line);
int MacDocLineCode(const MacroDocument& doc, int line);     // -1 for line n or a bad line
int MacDocLineLength(const MacroDocument& doc, int line);   // -1 likewise
// The line's MacroLine inside the code bytes (patched in place by callers
// within one operation); null for a bad line.
uint8_t* MacDocLockLine(MacroDocument& doc, int line);
const uint8_t* MacDocLockLine(const MacroDocument& doc, int line);
// Copies the whole line into a buffer of kMacLineBuffer bytes.
int MacDocCopyLine(const MacroDocument& doc, int line, uint8_t* buffer);
// True when the line index and the code bytes keep their invariants.
bool MacDocCheckStore(const std::vector<uint32_t>& index, const std::vector<uint8_t>& code);
