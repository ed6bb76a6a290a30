// Routines every window of the mail program uses: texts by slot, the
// descriptions of a view filter and of an item, line ends, column widths of
// the tables, the pair of item buffers, points to pixels, and the row and
// status pictures.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "mail/logic/columns.h"
#include "mail/logic/texts.h"
#include "platform/cvnmail.h"

namespace zmail {

// MailLoadText: the text of an id through slot 1-8 (kept until the slot is
// reused or a slot-0 load), 0 (the shared buffer; frees every slot) or above
// 8 (an empty text).
const char* MailLoadText(UINT id, int slot);
// The description of a view filter, to follow a window title.
std::string MailFilterDescription(const ViewFilter& filter);
// MailItemDescription: from the two records, or (both null) from the item
// form's subject or caller window; the shared text buffer.
const char* MailItemDescription(const MailItemHeader* header, const MailItemBody* body, bool phoneForm,
                                HWND subject, HWND caller);
void MailStripCarriageReturns(char* text);
// Writes the table's widths into a setting slot ("%d %d %d"); 1.
int MailSaveColumnWidths(HWND table, int slot);
// The widths of a slot when they are valid.
bool MailReadColumnWidths(int slot, ColumnWidths* out);
int MailPointsToPixels(HDC dc, int points);
// The width of a control's text, mnemonic taken out, in its own font.
int MailTextWidth(HWND control);
// A dialog's label made as wide as its text in the font that draws it when
// the text does not fit; the controls beside it move right by as much,
// keeping their right edges.
void MailFitLabel(HWND dialog, int label, std::initializer_list<int> beside);

// MailAllocItemBuffers: zero-filled moveable blocks, locked; a block is made
// only when both its outputs are given. Never leaves a block on failure.
bool MailAllocItemBuffers(HGLOBAL* header, HGLOBAL* body, DWORD headerSize, DWORD bodySize, void** headerOut,
                          void** bodyOut);
void MailFreeItemBuffers(HGLOBAL header, HGLOBAL body, void* headerPointer, void* bodyPointer);

// The buffers of one operation: an 8,192-byte header and, when asked, a
// 65,535-byte body, freed when it ends.
class ItemBuffers {
public:
    explicit ItemBuffers(bool withBody);
    ~ItemBuffers();
    ItemBuffers(const ItemBuffers&) = delete;
    ItemBuffers& operator=(const ItemBuffers&) = delete;
    bool ok() const { return ok_; }
    MailItemHeader* header() const { return static_cast<MailItemHeader*>(headerPtr_); }
    MailItemBody* body() const { return static_cast<MailItemBody*>(bodyPtr_); }

private:
    HGLOBAL header_ = nullptr, body_ = nullptr;
    void* headerPtr_ = nullptr;
    void* bodyPtr_ = nullptr;
    bool ok_ = false;
};

// Row pictures: one use taken at start-up and given back at the end.
void MailRowBitmapsAcquire(HINSTANCE instance);
void MailRowBitmapsRelease();
// By the header's status word: 3 New, 1 Unsent, 2 Sent, any other Open.
HBITMAP MailRowBitmap(int status, bool attached, bool mask);
// The three pictures of the status bar's mail pane.
HBITMAP* MailStatusPictures(HINSTANCE instance);

}  // namespace zmail
