// A stand-in import/export filter for the filter choice's tests: its
// information function reports FILTER_DESCRIPTION and FILTER_FLAGS.
#include "timemgr/items/filterdlg_win.h"

extern "C" __declspec(dllexport) void WINAPI AppFilterGetInfo(uint8_t* info) {
    codec::put_text<timemgr::FilterInfoBlock::Description>(info, FILTER_DESCRIPTION);
    codec::put<timemgr::FilterInfoBlock::Flags>(info, FILTER_FLAGS);
}
