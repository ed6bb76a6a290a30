// The planner's appointments on the clipboard: one entry copied as the
// formats CorvaneAppoint (the AppClipBlock), CF_TEXT ("date time - date
// time" and the text) and Csv; and the blocks a paste reads back.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "timemgr/items/askdlg_win.h"
#include "timemgr/items/records.h"
#include "timemgr/views/itemops.h"

namespace timemgr {

// Puts the entry's appointment on the clipboard for the owner window;
// false when it could not be read or the clipboard refused.
bool AppCopyToClipboard(HWND owner, HGLOBAL entry);

// The shown user's appointments dated from range.from to range.to (group
// items keyed for the user with the view's group switch, never the notes
// of a day) to the clipboard in the three formats, each item's text line
// followed by CR LF, under a status window whose Cancel stops the walk
// (what was gathered still goes); the number copied.
int AppCopyRange(const ItemContext& c, const DateRangeBlock& range);
// COPYAPPOINTRANGE offering from..to, then the copy; a reversed range is
// refused (2228). Nonzero when something was copied.
int AppCopyRangeDialog(const ItemContext& c, int32_t from, int32_t to);

// "date time - date time" on a line, then the item's text (CF_TEXT's
// form, also the body of item notices).
std::string AppItemText(const ClipItem& item);

// What the clipboard holds for a paste, in the order tried.
struct ClipContents {
    std::vector<ClipItem> appointments;  // from CorvaneAppoint (or the format read)
    UINT format = 0;                     // the block format the items came from
    std::string text;                    // CF_TEXT or CF_OEMTEXT, when no appointments
    bool any = false;                    // a usable format was there
    bool damaged = false;                // the first block format there did not read: paste nothing
};
// Reads it for the owner window, nothing when it cannot be opened: the
// items from the first of the block formats given that is there
// (CorvaneAppoint and CorvaneTask share one layout), else the text. When
// that block does not read, nothing else is taken and damaged is set.
ClipContents ClipReadItems(HWND owner, std::initializer_list<UINT> formats);
// For an appointment view: CorvaneAppoint, then CorvaneTask.
ClipContents AppReadClipboard(HWND owner);
// Empties the clipboard and puts the block in the private format, the
// text as CF_TEXT and the csv as "Csv"; false when the block is empty or
// the clipboard cannot be opened.
bool ClipPut(HWND owner, UINT format, const std::vector<uint8_t>& block, const std::string& text,
             const std::string& csv);
// Tells the user that the clipboard's block is damaged (nothing pasted).
void ClipReportDamaged();
// A date as "d/m/y" in the user's date order, as the Csv lines have it.
std::string ClipNumericDate(uint32_t day);

}  // namespace timemgr
