// Macro files (extension MAC). Little-endian; texts NUL-terminated in
// fixed fields, the bytes after a text's NUL zero.
//
//   MacroFileHeader, 18 bytes: signature "ZWMAC Vers 1.0", 0x1A, NUL (16);
//     version (2): 512, or 256 for the older files without a password
//     (read, never written).
//   MacroInfoBlock: description (41), help line (61), password (17,
//     version 512 only): 119 bytes, 102 in version 256. The password is
//     kept in the clear, as the format has it.
//   MacroDocCounts, 16 bytes: module references m, object-type references
//     o, labels l, system-variable references s, variables v, lines n (2
//     each), code bytes k (4).
//   Sections in this order (the labels come fifth):
//     m x MacroModuleRef   15: id, 0, count, module (DDE service) name (9)
//     o x MacroObjectRef   23: id, 0, count, object-type name (17)
//     s x MacroSysVarRef   19: id (negative), 0, count, module name (9),
//                              the variable's number in its module (4)
//     v x MacroVariableRec 55: id, 0, count, name (32), type name (17)
//     l x MacroLabelRec    40: id, 0, count, line (2, signed), name (32)
//     n x 4                    line index
//     k                        code bytes (written in pieces of 8,192)
// The file ends after the code bytes. Names are resolved through the
// module catalogue, so files move between installations.
//
// The reader checks everything before it keeps anything: the header, the
// counts against the document's limits, that every section is there, ids
// (positive, negative for system variables, each once) and keys (each
// module, object type and system variable once), every name against the
// catalogue (the first one missing is reported with its "Missing macro
// ..." text), the line index (starting at 0, each entry the one before
// plus 4 plus that line's length, the last line ending at the code total)
// and every line (macro/engine/code.h). A label outside the lines is held
// to 0 .. n. A file that fails is refused with 0 and the document is left
// as it was.
//
// The writer writes a temporary file beside the target and puts it in the
// target's place only when it is whole, so a failed save leaves the old
// file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "macro/engine/document.h"

struct MacroFileHeader {
    using Signature = codec::Field<0, 16>;
    using Version = codec::Field<16, 2>;
    static constexpr size_t kSize = codec::end_of<Version>;
};
struct MacroInfoBlock {
    using Description = codec::Field<0, 41>;
    using HelpLine = codec::Field<41, 61>;
    using Password = codec::Field<102, 17>;
    static constexpr size_t kSize = codec::end_of<Password>;
    static constexpr size_t kOldSize = HelpLine::end;
};
struct MacroModuleRef {
    using Id = codec::Field<0, 2>;
    using Reserved = codec::Field<2, 2>;
    using Count = codec::Field<4, 2>;
    using Name = codec::Field<6, 9>;
    static constexpr size_t kSize = codec::end_of<Name>;
};
struct MacroObjectRef {
    using Id = codec::Field<0, 2>;
    using Reserved = codec::Field<2, 2>;
    using Count = codec::Field<4, 2>;
    using Name = codec::Field<6, 17>;
    static constexpr size_t kSize = codec::end_of<Name>;
};
struct MacroSysVarRef {
    using Id = codec::Field<0, 2>;
    using Reserved = codec::Field<2, 2>;
    using Count = codec::Field<4, 2>;
    using Module = codec::Field<6, 9>;
    using Number = codec::Field<15, 4>;
    static constexpr size_t kSize = codec::end_of<Number>;
};
struct MacroVariableRec {
    using Id = codec::Field<0, 2>;
    using Reserved = codec::Field<2, 2>;
    using Count = codec::Field<4, 2>;
    using Name = codec::Field<6, 32>;
    using Type = codec::Field<38, 17>;
    static constexpr size_t kSize = codec::end_of<Type>;
};
struct MacroLabelRec {
    using Id = codec::Field<0, 2>;
    using Reserved = codec::Field<2, 2>;
    using Count = codec::Field<4, 2>;
    using Line = codec::Field<6, 2>;
    using Name = codec::Field<8, 32>;
    static constexpr size_t kSize = codec::end_of<Name>;
};
static_assert(MacroFileHeader::kSize == 18 && MacroInfoBlock::kSize == 119 && MacroInfoBlock::kOldSize == 102);
static_assert(MacroModuleRef::kSize == 15 && MacroObjectRef::kSize == 23 && MacroSysVarRef::kSize == 19);
static_assert(MacroVariableRec::kSize == 55 && MacroLabelRec::kSize == 40);

inline constexpr char kMacSignature[] = "ZWMAC Vers 1.0";
inline constexpr char kMacOldSignature[] = "Z6MAC Vers 1.0";
constexpr uint16_t kMacVersion = 512;
constexpr uint16_t kMacOldVersion = 256;
constexpr size_t kMacPiece = 8192;

// 1 when the signature is "ZWMAC Vers 1.0" and 0x1A (without regard to
// case, up to its NUL) and the version is 256 or 512.
int MacDocCheckHeader(const uint8_t* header);
// 1 when the signature is that of the text-mode generation's macros.
int MacDocIsOldMacro(const uint8_t* header);

// The macro file's bytes of a document; 0 when a text does not fit its
// field or the catalogue cannot name an entry.
int MacFileEncode(const MacroDocument& doc, std::vector<uint8_t>* out);
// Reads a file's bytes into the document's tables, lines and texts; 0 (and
// the document unchanged) when they are refused.
int MacFileDecode(MacroDocument& doc, const uint8_t* bytes, size_t size);

// Write and read by file name (the extension MAC is added when the name
// has none). Write clears the modified flag; read sets the tables, lines
// and texts and clears it.
int MacDocWriteFile(MacroDocument& doc, const std::string& name);
int MacDocReadFile(MacroDocument& doc, const std::string& name);

// The header and information block of a file (for the file dialogs).
struct MacroFileInfo {
    uint16_t version = 0;
    std::string description;
    std::string help_line;
    std::string password;
};
int MacFileReadInfo(const std::string& name, MacroFileInfo* out);

// The name with ".MAC" added when its last part has no extension.
std::string MacFileNameWithExt(const std::string& name);
