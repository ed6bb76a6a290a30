// ZWPG_TIF.DLL: ordinal 3 reads a TIFF file into a moveable global block
// holding a packed DIB; 0 when the file cannot be read or is of a kind not
// read, so that the caller tries its next reader.
#include "platform/zwpg/dll/filter.h"
#include "platform/zwpg/tif.h"

extern "C" HANDLE WINAPI ZWPG_READPICTURE(LPCSTR path) { return zwpg::ReadDibFile(path, zwpg::TiffToPackedDib); }
