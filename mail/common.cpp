/*
 * Helpers shared by the mail windows: item descriptions, column widths, label fitting, item
 * buffers and the row pictures. Texts and bitmaps live in Program(), so callers borrow them and do
 * not free them. Buffers are handed out as a locked pair, and the row pictures are counted by
 * Acquire and Release.
 */
#include "mail/common.h"

#include <algorithm>

#include "controls/cvnctl_table.h"
#include "mail/logic/views.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvntools.h"

namespace zmail {

namespace {

// The order is the first index of the bitmap table and must match what RowPictureOfStatus returns.
const char* const kStateNames[4] = {"NewMail", "OpenMail", "SentMail", "UnsentMail"};
const char* const kStatusNames[3] = {"Inbox1", "Inbox2", "Inbox3"};

bool IsLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

}  // namespace

const char* MailLoadText(UINT id, int slot) { return Program().texts.Load(id, slot); }

std::string MailFilterDescription(const ViewFilter& filter) {
    return FilterDescription(
        filter, [](unsigned id) { return std::string(MailLoadText(id, 0)); },
        [](int32_t day) {
            char text[CVN_TEXT_MAX];
            return std::string(STRDATE(day, text, DATE_FORM_LONG));
        });
}

const char* MailItemDescription(const MailItemHeader* header, const MailItemBody* body, bool phoneForm,
                                HWND subject, HWND caller) {
    const char* format = MailLoadText(IDS_PHONE_FROM, 1);
    std::string d;
    if (header && body) {
        d = ItemDescription(header, body, format);
    } else {
        // Without a stored item the text comes from the open form: the caller field for a phone
        // note, the subject for others. No window leaves the text unset, which differs from an
        // empty field.
        HWND source = phoneForm ? caller : subject;
        std::optional<std::string> text;
        if (source) {
            char buf[TextSlots::kTextSize] = "";
            GetWindowTextA(source, buf, sizeof buf);
            text = buf;
        }
        d = ItemDescriptionOfForm(phoneForm, text, format);
    }
    char* out = Program().texts.shared();
    lstrcpynA(out, d.c_str(), TextSlots::kTextSize);
    return out;
}

void MailStripCarriageReturns(char* text) { StripCarriageReturns(text, IsLeadByte); }

int MailSaveColumnWidths(HWND table, int slot) {
    int w[4];
    for (int i = 0; i < 4; ++i) w[i] = static_cast<int>(SendMessageA(table, TBL_GETCOLWIDTH, static_cast<WPARAM>(i), 0));
    std::string text = FormatColumnWidths(WidthsToSave(w[0], w[1], w[2], w[3]));
    SET_MAILSETTING(slot, reinterpret_cast<LPARAM>(text.c_str()));
    return 1;
}

// *out is written only when the setting exists and parses, so the caller's defaults survive a
// false result.
bool MailReadColumnWidths(int slot, ColumnWidths* out) {
    char text[129] = "";
    if (GET_MAILSETTING(slot, text, sizeof text) <= 0) return false;
    auto w = ParseColumnWidths(text);
    if (!w) return false;
    *out = *w;
    return true;
}

// A point is 1/72 inch: 12 points at 96 pixels per inch give 12 * 96 / 72 = 16 pixels.
int MailPointsToPixels(HDC dc, int points) { return MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72); }

namespace {

RECT RectIn(HWND dialog, HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    // Two points are the rectangle's corners, turned from screen to dialog coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

int MailTextWidth(HWND control) {
    char text[128] = "";
    GetWindowTextA(control, text, sizeof text);
    HDC dc = GetDC(control);
    // A fresh DC does not carry the control's font, so without this the width would be measured in
    // another one.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT need = {0, 0, 0, 0};
    DrawTextA(dc, text, -1, &need, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return need.right;
}

void MailFitLabel(HWND dialog, int label, std::initializer_list<int> beside) {
    HWND w = GetDlgItem(dialog, label);
    if (!w) return;
    const int need = MailTextWidth(w);
    const RECT r = RectIn(dialog, w);
    // If a label 80 wide needs 100, grow is 20: a neighbour at 90 with width 150 moves to 110 with
    // width 130, so its right edge stays at 240. Labels are not shrunk.
    const LONG grow = need - (r.right - r.left);
    if (grow <= 0) return;
    SetWindowPos(w, nullptr, 0, 0, need, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id : beside) {
        HWND b = GetDlgItem(dialog, id);
        if (!b) continue;
        const RECT f = RectIn(dialog, b);
        SetWindowPos(b, nullptr, f.left + grow, f.top, std::max<LONG>(f.right - f.left - grow, 1), f.bottom - f.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// All or nothing: if the body fails, the header made here is released and its outputs are nulled.
// A pair with a null output is skipped.
bool MailAllocItemBuffers(HGLOBAL* header, HGLOBAL* body, DWORD headerSize, DWORD bodySize, void** headerOut,
                          void** bodyOut) {
    auto make = [](HGLOBAL* h, void** p, DWORD size) {
        *h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        if (!*h) return false;
        *p = GlobalLock(*h);
        if (*p) return true;
        GlobalFree(*h);
        *h = nullptr;
        return false;
    };
    if (header && headerOut && !make(header, headerOut, headerSize)) return false;
    if (body && bodyOut && !make(body, bodyOut, bodySize)) {
        if (header && headerOut) {
            GlobalUnlock(*header);
            GlobalFree(*header);
            *header = nullptr;
            *headerOut = nullptr;
        }
        return false;
    }
    return true;
}

void MailFreeItemBuffers(HGLOBAL header, HGLOBAL body, void* headerPointer, void* bodyPointer) {
    if (header) {
        if (headerPointer) GlobalUnlock(header);
        GlobalFree(header);
    }
    if (body) {
        if (bodyPointer) GlobalUnlock(body);
        GlobalFree(body);
    }
}

ItemBuffers::ItemBuffers(bool withBody) {
    ok_ = MailAllocItemBuffers(&header_, withBody ? &body_ : nullptr, MAIL_HEADER_BUFFER,
                               withBody ? MAIL_BODY_BUFFER : 0, &headerPtr_, withBody ? &bodyPtr_ : nullptr);
}

ItemBuffers::~ItemBuffers() {
    // After a failed allocation there is nothing left to free.
    if (ok_) MailFreeItemBuffers(header_, body_, headerPtr_, bodyPtr_);
}

// The first user loads the 16 pictures; later ones only raise the count. Each call needs one
// MailRowBitmapsRelease.
void MailRowBitmapsAcquire(HINSTANCE instance) {
    RowBitmaps& b = Program().bitmaps;
    if (b.uses <= 0) {
        for (int s = 0; s < 4; ++s)
            for (int a = 0; a < 2; ++a)
                for (int m = 0; m < 2; ++m) {
                    // State 1 with attachment and mask gives "OpenMailAttachedMask".
                    std::string name = std::string(kStateNames[s]) + (a ? "Attached" : "") + (m ? "Mask" : "");
                    b.rows[s][a][m] = LoadBitmapA(instance, name.c_str());
                }
        b.uses = 0;
    }
    ++b.uses;
}

void MailRowBitmapsRelease() {
    RowBitmaps& b = Program().bitmaps;
    // The last release also deletes the status pictures; nulled handles let them be loaded again.
    if (--b.uses > 0) return;
    for (auto& s : b.rows)
        for (auto& a : s)
            for (HBITMAP& m : a) {
                if (m) DeleteObject(m);
                m = nullptr;
            }
    for (HBITMAP& p : b.status) {
        if (p) DeleteObject(p);
        p = nullptr;
    }
    b.uses = 0;
}

HBITMAP MailRowBitmap(int status, bool attached, bool mask) {
    return Program().bitmaps.rows[RowPictureOfStatus(status)][attached ? 1 : 0][mask ? 1 : 0];
}

HBITMAP* MailStatusPictures(HINSTANCE instance) {
    RowBitmaps& b = Program().bitmaps;
    // Loaded on first use, and a picture that failed to load is tried again at the next call.
    for (int i = 0; i < 3; ++i)
        if (!b.status[i]) b.status[i] = LoadBitmapA(instance, kStatusNames[i]);
    return b.status;
}

}  // namespace zmail
