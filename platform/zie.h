// The import and export drivers zie_*.dll and what the contact program
// shares with them.
//
// A driver lies in the program directory and exports, WINAPI:
//   CvnImpExpInfo (by name)  fills a 128-byte description buffer, answers
//                            the capability bits (kImports, kExports)
//   ordinal 11, import       (driver module, owner window, ImpExpParams)
//   ordinal 12, export       the same
// The two entries answer nonzero when the driver has taken over (it then
// stays loaded until it asks the program, through suite message code 4, to
// free its module) and 0 when it did not (the program frees it at once).
// The block lives only for the call: a driver that goes on keeps a copy.
//
// ImpExpParams, 3,166 bytes, little-endian, zeroed before it is filled;
// texts NUL-terminated, in the ANSI code page:
//   0     char[145]    database file name
//   145   char[41]     database description
//   186   u16          database level (0, 1 or 2)
//   188   76 x 23      per field: u16 1 for a date field else 0, then
//                      char[21] the field's name
//   1936  22 x 31      the contact field names
//   2618  10 x 21      the notepad names
//   2828  char[81]     first request text (passed through unchanged)
//   2909  char[81]     second request text
//   2990  char[17]     keyword for each imported record; first byte 0xFF:
//                      ask the user
//   3007  char[145]    merge/purge definition file of the import; first
//                      byte 0xFF: ask whether to merge
//   3152  u16          help handle of the contact program (0: none)
//   3154  6 x u16      help contexts of the driver's dialogs
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bytecodec.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zie {

// Capability bits of CvnImpExpInfo; a direction is one of them.
enum : uint16_t { kImports = 0x01, kExports = 0x02 };

constexpr char kInfoEntry[] = "CvnImpExpInfo";
constexpr uint16_t kOrdImport = 11, kOrdExport = 12;
constexpr size_t kDescriptionSize = 128;

struct ImpExpParams {
    using DbFile = codec::Field<0, 145>;
    using DbDescription = codec::Field<145, 41>;
    using DbLevel = codec::Field<186, 2>;
    using Fields = codec::Field<188, 76 * 23>;
    using ContactNames = codec::Field<1936, 22 * 31>;
    using NotepadNames = codec::Field<2618, 10 * 21>;
    using Text1 = codec::Field<2828, 81>;
    using Text2 = codec::Field<2909, 81>;
    using Keyword = codec::Field<2990, 17>;
    using Definition = codec::Field<3007, 145>;
    using HelpHandle = codec::Field<3152, 2>;
    using HelpContexts = codec::Field<3154, 6 * 2>;
    static constexpr size_t kSize = codec::end_of<HelpContexts>;

    // One field's entry: the date flag, then the name.
    static constexpr size_t kFieldEntry = 23, kFieldNameWidth = 21;
    static constexpr size_t kContactNameWidth = 31, kContactNames = 22;
    static constexpr size_t kNotepadNameWidth = 21, kNotepadNames = 10;
    static constexpr uint8_t kAskMark = 0xFF;
};
static_assert(ImpExpParams::kSize == 3166);
static_assert(codec::end_of<ImpExpParams::Fields> == ImpExpParams::ContactNames::offset);
static_assert(codec::end_of<ImpExpParams::NotepadNames> == ImpExpParams::Text1::offset);

// The help contexts the program hands its drivers, in block order.
constexpr uint16_t kDriverHelpContexts[6] = {8200, 8201, 8202, 8205, 8203, 8204};

#ifdef _WIN32
using InfoProc = UINT(WINAPI*)(LPSTR description);
using EntryProc = UINT(WINAPI*)(HMODULE driver, HWND owner, uint8_t* params);
#endif

}  // namespace zie
