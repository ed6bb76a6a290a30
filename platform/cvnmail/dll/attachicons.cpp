// Attachments in a printed text: the one embedded at a text position, and
// the icons of the attachment types (32 x 32, monochrome, drawn here: a
// page with a folded corner for a file, a card with a head for a contact, a
// calendar sheet for an appointment).
#include <array>
#include <cstring>

#include "platform/cvnmail/dll/library.h"

namespace {

constexpr int kSide = 32;

// Black pixels on white, one 32-bit row per line (bit 31 leftmost).
class IconPixels {
public:
    void Dot(int x, int y) {
        if (x >= 0 && x < kSide && y >= 0 && y < kSide) rows_[static_cast<size_t>(y)] |= 0x80000000u >> x;
    }
    void Across(int x1, int x2, int y) {
        for (int x = x1; x <= x2; ++x) Dot(x, y);
    }
    void Down(int x, int y1, int y2) {
        for (int y = y1; y <= y2; ++y) Dot(x, y);
    }
    void Frame(int x1, int y1, int x2, int y2) {
        Across(x1, x2, y1);
        Across(x1, x2, y2);
        Down(x1, y1, y2);
        Down(x2, y1, y2);
    }
    // Bytes of a monochrome bitmap: a set bit is white.
    std::array<uint8_t, kSide * 4> Bits() const {
        std::array<uint8_t, kSide * 4> out{};
        for (size_t y = 0; y < rows_.size(); ++y)
            for (size_t i = 0; i < 4; ++i) out[y * 4 + i] = static_cast<uint8_t>(~(rows_[y] >> (24 - 8 * i)));
        return out;
    }

private:
    std::array<uint32_t, kSide> rows_{};
};

void FileIcon(IconPixels& p) {
    p.Across(6, 19, 2);
    p.Across(6, 25, 29);
    p.Down(6, 2, 29);
    p.Down(25, 8, 29);
    for (int i = 0; i <= 6; ++i) p.Dot(19 + i, 2 + i);  // the fold
    p.Down(19, 2, 8);
    p.Across(19, 25, 8);
    for (int y = 12; y <= 24; y += 4) p.Across(10, 21, y);
}

void ContactIcon(IconPixels& p) {
    p.Frame(2, 6, 29, 25);
    p.Frame(7, 10, 11, 14);  // the head
    p.Frame(5, 16, 13, 21);  // the shoulders
    for (int y = 11; y <= 19; y += 4) p.Across(16, 26, y);
}

void AppointIcon(IconPixels& p) {
    p.Frame(3, 4, 28, 28);
    for (int y = 5; y <= 8; ++y) p.Across(4, 27, y);  // the month bar
    for (int x = 9; x <= 23; x += 7) p.Down(x, 2, 4);   // the rings
    for (int y = 13; y <= 23; y += 5) p.Across(3, 28, y);
    for (int x = 9; x <= 22; x += 6) p.Down(x, 9, 28);
}

bool Drawn(UINT type, IconPixels& p) {
    switch (type) {
    case MAIL_ICON_FILE: FileIcon(p); return true;
    case MAIL_ICON_CONTACT: ContactIcon(p); return true;
    case MAIL_ICON_APPOINT: AppointIcon(p); return true;
    default: return false;
    }
}

}  // namespace

extern "C" {

const MailAttachment* WINAPI FIND_TEXTATTACHMENT(const MailItemBody* body, UINT position,
                                                 const MailAttachment* previous) {
    if (!body || !body->attachments || body->attachmentCount == 0) return nullptr;
    // The array, MAIL_ATTACHMENT_FIXED bytes an entry, lies within the body.
    const auto base = reinterpret_cast<uintptr_t>(body);
    const auto first = reinterpret_cast<uintptr_t>(body->attachments);
    const uint64_t count = body->attachmentCount;
    if (first < base + MAIL_BODY_FIXED || first > base + body->size ||
        base + body->size - first < count * MAIL_ATTACHMENT_FIXED)
        return nullptr;
    uint64_t i = 0;
    if (previous) {
        const auto at = reinterpret_cast<uintptr_t>(previous);
        if (at < first || (at - first) % MAIL_ATTACHMENT_FIXED || (at - first) / MAIL_ATTACHMENT_FIXED >= count)
            return nullptr;
        i = (at - first) / MAIL_ATTACHMENT_FIXED + 1;
    }
    for (; i < count; ++i) {
        const auto* a = reinterpret_cast<const MailAttachment*>(first + i * MAIL_ATTACHMENT_FIXED);
        if (a->position == position) return a;
    }
    return nullptr;
}

BOOL WINAPI GET_ATTACHICONSIZE(UINT type, SIZE* size) {
    if (!size || type < MAIL_ICON_FILE || type > MAIL_ICON_APPOINT) return FALSE;
    *size = {kSide, kSide};
    return TRUE;
}

HBITMAP WINAPI GET_ATTACHICON(UINT type) {
    IconPixels p;
    if (!Drawn(type, p)) return nullptr;
    const auto bits = p.Bits();
    return CreateBitmap(kSide, kSide, 1, 1, bits.data());
}

}  // extern "C"
