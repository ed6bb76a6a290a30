// The dialog file CORVANE.DLG of the program directory: named modules of
// named dialogs, loaded on first use and kept with a use count.
//
// Format, little-endian:
//   offset 0   16 bytes  "Z6DLG Vers 1.0", 0x1A, 0x00
//   offset 16  16 bits   version 0x0100
//   offset 18  16 bits   module count N
//   offset 20  N x 19    module directory, sorted by name in byte order:
//                        name (9 bytes, NUL-terminated), offset of the
//                        module block from the data area (32 bits), its
//                        size (32 bits, at most 65,535), dialog count (16)
//   20 + 19 N            data area: the module blocks
// A module block is its dialogs one after the other, each:
//   +0   32 bytes  dialog name, NUL-terminated
//   +32  16 bits   size of the rest after these 38 bytes
//   +34  16 bits   not used
//   +36  16 bits   K, element names
//   +38  K x 34    element name (32 bytes, NUL-terminated), element index (16)
//   then 26 bytes  the dialog record: saved screen (4, not read), row, col,
//                  height, width (16 each), colours (32: 0 the first
//                  dialog set, 1 the second), box style, element count n,
//                  focus (16 each), elements (4, not read)
//   then n x 24    the elements: row, col, enabled, hot key, exit code,
//                  kind (16 each), data (32: 0 none, else it follows), up,
//                  down, left, right (16 each)
//   then           each element's data, in element order:
//     texts (kinds 0, 2, 12, 14, 17)  the NUL-terminated text
//     1  8 bytes: rows, columns, characters (32); then when not 0 the
//        characters as a NUL-terminated text of at least rows x columns
//     3  6 bytes: value, label (32); the label text when not 0
//     4  8 bytes: count, current, options (32); when not 0 count x 8
//        bytes of options (selected, hot key, label (32)), then the label
//        text of each option whose label is not 0, in option order
//     5, 7, 8   6 bytes: three 16-bit words
//     6  24 bytes: type, width, decimals, cursor, insert (16 each), value
//        and text (32 each), selecting, anchor, dragging (16 each)
//     9  the nested dialog: its dialog record, elements and their data as
//        above
//     10, 13  18 bytes: rows, width (at most 80), style, cursor, top,
//        count, scroll bar (16 each), items or fetch (32)
//     11  22 bytes: rows, width, style, cursor, scroll bar (16 each), up,
//        down, draw line (32 each); 18 the same and mark (32), 26 bytes
//     15  16 bytes: rows, columns (16 each), draw, event, user value (32)
//     16  44 bytes: rows, columns, box style, capacity (16 each), text,
//        top, cursor (32 each), cursor column, cursor line, insert,
//        length, selecting, dragging (16 each), anchor, cut buffer (32
//        each), cut length, cut buffer there (16 each)
// The size at +32 covers the element names, the dialog record, the
// elements and their data exactly.
//
// A module is decoded field by field into the dialog engine's own records
// (TuiDialog, TuiElement and the kinds' records of dialog.h), which the
// loaded module owns; their pointers to texts point into it. Pointers the
// file cannot hold (values, items, callbacks, editor texts) are null and
// the owner's to fill through DlgGetElementData before the dialog opens.
// Every count, size and offset is checked against the bytes read: a module
// read short, whose dialogs or data run past it or whose records are out
// of range gives "Invalid dialog file" and stays unloaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "dbconvert/tui/dialog.h"
#include "store/file.h"

namespace tui {

struct Tui;

inline constexpr char kDialogFileName[] = "CORVANE.DLG";
inline constexpr uint8_t kDialogFileSignature[16] = {'Z', '6', 'D', 'L', 'G', ' ', 'V', 'e',
                                                     'r', 's', ' ', '1', '.', '0', 0x1A, 0x00};
constexpr uint16_t kDialogFileVersion = 0x0100;

struct DlgFileLayout {
    struct Header {
        using Signature = codec::Field<0, 16>;
        using Version = codec::Field<16, 2>;
        using ModuleCount = codec::Field<18, 2>;
        static constexpr size_t kSize = codec::end_of<ModuleCount>;
    };
    struct ModuleEntry {
        using Name = codec::Field<0, 9>;
        using Offset = codec::Field<9, 4>;
        using Size = codec::Field<13, 4>;
        using DialogCount = codec::Field<17, 2>;
        static constexpr size_t kSize = codec::end_of<DialogCount>;
    };
    struct DialogHead {
        using Name = codec::Field<0, 32>;
        using RestSize = codec::Field<32, 2>;
        using Unused = codec::Field<34, 2>;
        using NameCount = codec::Field<36, 2>;
        static constexpr size_t kSize = codec::end_of<NameCount>;
    };
    struct ElementName {
        using Name = codec::Field<0, 32>;
        using Index = codec::Field<32, 2>;
        static constexpr size_t kSize = codec::end_of<Index>;
    };
    struct Dialog {
        using SavedScreen = codec::Field<0, 4>;
        using Row = codec::Field<4, 2>;
        using Col = codec::Field<6, 2>;
        using Height = codec::Field<8, 2>;
        using Width = codec::Field<10, 2>;
        using Colours = codec::Field<12, 4>;
        using BoxStyle = codec::Field<16, 2>;
        using ElementCount = codec::Field<18, 2>;
        using Focus = codec::Field<20, 2>;
        using Elements = codec::Field<22, 4>;
        static constexpr size_t kSize = codec::end_of<Elements>;
    };
    struct Element {
        using Row = codec::Field<0, 2>;
        using Col = codec::Field<2, 2>;
        using Enabled = codec::Field<4, 2>;
        using HotKey = codec::Field<6, 2>;
        using ExitCode = codec::Field<8, 2>;
        using Kind = codec::Field<10, 2>;
        using Data = codec::Field<12, 4>;
        using Up = codec::Field<16, 2>;
        using Down = codec::Field<18, 2>;
        using Left = codec::Field<20, 2>;
        using Right = codec::Field<22, 2>;
        static constexpr size_t kSize = codec::end_of<Right>;
    };
    // Bytes of the stored records of the kinds with a record of their own.
    static constexpr size_t kCharBlockSize = 8, kCheckBoxSize = 6, kRadioGroupSize = 8, kRadioOptionSize = 8,
                            kWordsSize = 6, kEditFieldSize = 24, kListBoxSize = 18, kListSize = 22,
                            kMarkListSize = 26, kUserSize = 16, kTextEditorSize = 44;
    static constexpr uint32_t kModuleMax = 65535;
};
static_assert(DlgFileLayout::Header::kSize == 20);
static_assert(DlgFileLayout::ModuleEntry::kSize == 19);
static_assert(DlgFileLayout::DialogHead::kSize == 38);
static_assert(DlgFileLayout::ElementName::kSize == 34);
static_assert(DlgFileLayout::Dialog::kSize == 26);
static_assert(DlgFileLayout::Element::kSize == 24);

// One loaded module: its dialogs with their element names, and everything
// their records point to.
struct DlgModule {
    struct ElementName {
        std::string name;
        uint16_t index;
    };
    struct Dialog {
        std::string name;
        std::vector<ElementName> elementNames;
        TuiDialog* dialog = nullptr;
    };
    std::vector<Dialog> dialogs;
    std::vector<std::shared_ptr<void>> owned;
};

// The library's state: the open file, the module table and the data area.
struct DlgFileLibrary {
    struct Slot {
        std::string name;
        uint32_t offset = 0;
        uint32_t size = 0;
        uint16_t dialogCount = 0;
        std::unique_ptr<DlgModule> module;  // null while unloaded
        uint16_t uses = 0;
    };
    store::StoreFile file;
    bool haveTable = false;
    std::vector<Slot> slots;
    uint64_t dataOffset = 0;
};

// Opens the dialog file and reads its directory; 1 when open (also when it
// already was), 0 with its message.
int DlgFileOpen(Tui& tui);
void DlgFileClose(Tui& tui);
// The dialog of that name in the module named by moduleSpec up to its
// first "." (loaded when needed), with one use more; 1, or 0 with its
// message.
int DlgGetDialog(Tui& tui, const char* moduleSpec, TuiDialog** result, const char* dialogName);
// The data of the element of that name in a dialog of a module in use; 1,
// or 0 with its message. reserved is not used.
int DlgGetElementData(Tui& tui, const char* moduleSpec, const void* reserved, const char* dialogName, void** result,
                      const char* elementName);
// One use less; the module goes with its last use. 1, or 0 with its message.
int DlgReleaseModule(Tui& tui, const char* moduleSpec);
// Frees every module in use and sets its use count to 0.
void DlgFreeModules(Tui& tui);
// Writes the module's and the dialog's names at the top-left cell and
// answers the dialog (null when an index is out of range or the module
// does not load); no use is counted.
TuiDialog* DlgShowDialogName(Tui& tui, int moduleIndex, int dialogIndex);

// Decodes a module block; false when it is not a valid one.
bool DlgDecodeModule(const uint8_t* block, size_t size, int dialogCount, DlgModule& module);

}  // namespace tui
