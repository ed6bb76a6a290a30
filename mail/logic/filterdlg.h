// The rules of the "View Filter" dialog that need no window: which radio
// button a record opens with, what each button enables, and the record
// the dialog's controls give on OK.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "mail/logic/texts.h"

namespace zmail {

enum FilterControl : int {
    kFilterText = 120,
    kFilterTextLabel = 121,
    kFilterStart = 122,
    kFilterEnd = 123,
    kFilterSender = 124,
    kFilterRecipient = 125,
    kFilterDate = 126,
    kFilterSubject = 127,
    kFilterDisabled = 131,
    kFilterHelp = 140,
};
constexpr unsigned kFilterNameLabel = 120;     // "&Name:"
constexpr unsigned kFilterSubjectLabel = 127;  // "Sub&Ject:"
constexpr int kFilterTextMax = 127;

// The radio button checked for a record's kind; kinds outside 0-4 open as
// "Dis&abled".
int FilterRadioOfKind(int kind);

// What choosing a radio button does to the fields.
struct FilterFields {
    bool textEnabled;
    bool datesEnabled;
    unsigned label;  // text id of label 121
    int focus;       // the control that takes the focus, 0 none
};
FilterFields FilterFieldsOf(int radio);

// The days the two date controls open with: the record's, or a week before
// `today` and `today` where it holds 0.
std::pair<int32_t, int32_t> FilterOpeningDays(const ViewFilter& f, int32_t today);

// The record stored on OK from the checked radio button (0 when none),
// the two date controls (0 when empty) and the edit's text.
ViewFilter FilterFromDialog(int checkedRadio, int32_t start, int32_t end, const std::string& text);

}  // namespace zmail
