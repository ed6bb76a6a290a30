// The controls of an item form without windows: which controls a form of
// each kind has, in their creation (Tab) order, and where the layout puts
// them for a client area, a line height and the measured label widths.
#pragma once

#include <vector>

namespace zmail {

// Control ids of a mail window (each its slot in the window's state).
enum FormControl : int {
    kCtlTable = 1,
    kCtlDelete = 3,
    kCtlSend = 5,
    kCtlToButton = 7,
    kCtlCcButton = 8,
    kCtlBccButton = 9,
    kCtlTo = 10,
    kCtlCc = 11,
    kCtlBcc = 12,
    kCtlSubject = 13,
    kCtlCaller = 14,
    kCtlCompany = 15,
    kCtlPhone = 16,
    kCtlPleaseCall = 17,
    kCtlReturned = 18,
    kCtlUrgent = 19,
    kCtlWillCall = 20,
    kCtlText = 21,
    kCtlList = 22,
    kCtlNext = 23,
    kCtlPrevious = 24,
    kCtlSave = 25,
    kCtlSender = 27,
    kCtlReceipt = 28,
    kCtlAttachments = 30,
    kCtlLink = 31,
    kCtlDate = 33,
    kFormSlots = 34,
};

// Form kinds: 1 composed, 2 stored or received (read only), 3 merge note.
enum FormKind : int { kFormComposed = 1, kFormStored = 2, kFormMerge = 3 };

struct FormShape {
    int formKind = kFormComposed;
    bool phone = false;
    int source = 0;  // 0 a folder (or a new item), 1 the Inbox, 2 the Outbox
};

// The controls of a form in creation order, which is the Tab order.
std::vector<int> FormControls(const FormShape& shape);

// Text widths in the window's font of the labels the sums use.
struct FormMeasures {
    int width = 0, height = 0;  // client area
    int lineHeight = 0;         // tmHeight + tmExternalLeading
    int to = 0, cc = 0, bcc = 0, subject = 0, sender = 0, date = 0;
    int receipt = 0;            // "receipt re&quired"
    int link = 0, unlink = 0;   // "Lin&k", "Unlin&k"
    int flags[4] = {};          // "&please call", "&returned", "&urgent", "w&ill call"
};

struct FormRect {
    int id = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const FormRect&) const = default;
};

// The rectangle of every control of the shape (FormControls' ids, in that
// order). Widths never go below 0.
std::vector<FormRect> FormLayout(const FormShape& shape, const FormMeasures& m);

// The rectangle of one id in a layout; nullptr when the form has none.
const FormRect* FindFormRect(const std::vector<FormRect>& layout, int id);

}  // namespace zmail
