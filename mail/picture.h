// Pictures in the message text: a picture file inserted as a picture
// attachment (bitmaps, metafiles, then the graphic filter libraries of the
// program directory), Insert Graphic (217) with its dialog, and drawing an
// embedded picture when the text asks (WM_DRAWITEM). Results are text ids:
// 499 done, 525 no picture, 709 not editable.
#pragma once

#include <windows.h>

#include "mail/mailwindow.h"

namespace zmail {

// The graphic filter libraries, tried in this order after the built-in
// readers; each is loaded from the program directory by full path and
// freed after its call.
extern const char* const kGraphicFilters[3];

UINT ItemInsertGraphicFile(MailWindowState& s, const char* path);
UINT ItemInsertGraphicDialog(MailWindowState& s, bool record);
// The picture dialog's preview: the picture of `path`, read as Insert
// Graphic reads it, fitted into `area` and centred there.
BOOL CALLBACK ItemPreviewPicture(const char* path, HDC dc, const RECT* area);
// Draws the picture node whose id is the record's item id; false when
// there is none.
bool ItemDrawPicture(const MailWindowState& s, const DRAWITEMSTRUCT& d);

}  // namespace zmail
