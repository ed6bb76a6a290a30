// The Preferences dialog's window-free rules: the page table, the radio
// groups' values, the numbers and texts the pages store, the paths the
// Browse buttons give, the field tables of the Display, Docking and view
// pages, the group choice of the people page and the swatch geometry.
// Built natively too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "timemgr/settings/prefs.h"

namespace timemgr {

// One row of the page table: the title's string id, the page's template
// and its help context.
struct PrefPageRow {
    uint16_t title;
    uint16_t templateId;
    uint32_t help;
};
inline constexpr int kPrefPages = 12;
inline constexpr int kPrefDockingPage = 11;
extern const PrefPageRow kPrefPageRows[kPrefPages];

// A text field of the record takes at most this many characters.
inline constexpr size_t kPrefTextMax = 79;
inline constexpr int16_t kPrefIntervalMin = 1;
inline constexpr int16_t kPrefIntervalMax = 480;

// Radio groups: the button a value checks, and the value a checked button
// gives (-1: not a button of the group).
int PrefDefaultViewButton(int value);
int PrefDefaultViewOfButton(int id);
int PrefTabPositionButton(int value);
int PrefTabPositionOfButton(int id);
int PrefUndockButton(int value);
int PrefUndockOfButton(int id);

// A typed number as the pages store it: unsigned decimal, text that is no
// number gives 0, the low 16 bits kept.
int16_t PrefStoredNumber(const char* text);
// A typed time interval: above 480 gives 480, 0 or below (a number above
// 32767 counts as negative) gives 1.
int16_t PrefStoredInterval(const char* text);
// The first 79 characters of a typed text.
std::string PrefStoredText(const char* text);
// Writes a stored text into a record field of size bytes.
void PrefPutText(char* field, size_t size, const char* text);

// A path chosen with a Browse button, for its edit field: the whole path
// with keep_extension, else the path without the last name's extension;
// either way at most 79 characters (a longer path gives "").
std::string PrefBrowsedPath(const char* chosen, bool keep_extension);

// The Display page's seven view tabs (list 385 order): the colour and the
// white-text fields.
inline constexpr int kPrefTabViews = 7;
extern int16_t PrefRecord::* const kPrefTabColourFields[kPrefTabViews];
extern int16_t PrefRecord::* const kPrefTabTextFields[kPrefTabViews];

// The Docking page's eight path categories (list 341 order).
struct PrefDockCategory {
    uint16_t text;     // string id of its name, also the Browse title
    size_t offset;     // of its text field in PrefRecord
    size_t size;       // bytes of the field
    const char* filter;
    bool describe;     // calendars: the file dialog describes them
    bool keepExtension;
};
inline constexpr int kPrefDockCategories = 8;
extern const PrefDockCategory kPrefDockCategoryRows[kPrefDockCategories];
char* PrefDockField(PrefRecord& rec, int category);  // null outside 0..7

// The check boxes every view page shares (Notes, Calendar and legend,
// Delegated, Cancelled, Complete, Incomplete, Group, Repeating): control
// id and field, id 0 where the page has none.
inline constexpr int kPrefViewBoxes = 8;
struct PrefViewPageBoxes {
    uint16_t ids[kPrefViewBoxes];
    int16_t PrefRecord::* fields[kPrefViewBoxes];
};
enum PrefViewPage { kPrefDaily, kPrefWeekly, kPrefMonthly, kPrefYearly, kPrefFree, kPrefPeople, kPrefTasks };
extern const PrefViewPageBoxes kPrefViewPageBoxes[7];

// The choices of the Days lists.
inline constexpr int kPrefDayChoices = 5;
extern const char* const kPrefDayChoiceTexts[kPrefDayChoices];

// The people page's group list: the first name equal to field, case
// ignored, or -1.
int PrefFindGroup(const std::vector<std::string>& names, const char* field);

// Swatch geometry of an owner-drawn colour list item (pixels, right and
// bottom exclusive).
struct PrefRect {
    int left, top, right, bottom;
};
// The sample's frame: the item inset by 4 left and right, 3 top and bottom.
PrefRect PrefSwatchFrame(const PrefRect& item);
// Inside the frame: the palette colour's area, and the light and dark
// halves of a background pair.
PrefRect PrefSwatchInside(const PrefRect& frame);
PrefRect PrefSwatchLightHalf(const PrefRect& frame);
PrefRect PrefSwatchDarkHalf(const PrefRect& frame);
inline constexpr int kPrefSwatchWidth = 64;
inline constexpr int kPrefSwatchHeight = 16;

}  // namespace timemgr
