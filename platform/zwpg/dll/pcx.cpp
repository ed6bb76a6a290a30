// ZWPG_PCX.DLL: ordinal 3 reads a PCX file into a moveable global block
// holding a packed DIB; 0 when the file cannot be read.
#include "platform/zwpg/dll/filter.h"
#include "platform/zwpg/pcx.h"

extern "C" HANDLE WINAPI ZWPG_READPICTURE(LPCSTR path) { return zwpg::ReadDibFile(path, zwpg::PcxToPackedDib); }
