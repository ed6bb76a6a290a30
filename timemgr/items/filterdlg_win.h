// The choice of an import or export filter: the libraries ZT_*.DLL of the
// program folder, each asked through its information function (by name
// "AppFilterGetInfo", ordinal 10) for its description and the kinds of
// import and export it supports.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "common/bytecodec.h"

namespace timemgr {

// What a filter's information function fills, 83 bytes.
struct FilterInfoBlock {
    using Description = codec::Field<0, 81>;
    using Flags = codec::Field<81, 2>;
    static constexpr size_t kSize = codec::end_of<Flags>;
};
static_assert(FilterInfoBlock::kSize == 83);
// The information function: fills the block at info.
using FilterInfoProc = void(WINAPI*)(uint8_t* info);

// Nonzero when the library (a plain file name of the program folder)
// supports every one of the flags.
int FilterHasFlags(const std::string& library, uint16_t flags);
// The library's description when it supports the flags, else "".
std::string FilterDescription(const std::string& library, uint16_t flags);

// The Select File Type dialog (FILTERTYPES) on the libraries supporting
// every one of the flags; on OK *library holds the chosen file name (kept
// with no choice). 0 on Cancel, and with no such library after error 2215.
int FilterChooseDialog(HWND owner, std::string* library, uint16_t flags);
extern "C" INT_PTR CALLBACK GETFILTER(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace timemgr
