// CVNTOOLS: the tools library of the suite (CVNTOOLS.DLL in the Windows tree).
//
// What it holds and how it works inside:
//
//  Dates.  A day number is a signed 32-bit count of days: 0 is 1 January of
//  the year 1 in the Gregorian calendar carried backwards, 726,467 is Monday
//  1 January 1990. Conversions are closed formulas (400-year cycles of
//  146,097 days), valid for the years 1 to 9999. Weekdays from DAYOFWEEK
//  count 0 Monday .. 6 Sunday. A time of day is a signed 16-bit count of
//  minutes after midnight, -1 for none. Date 0 means "no date" to callers:
//  STRDATE writes an empty text for it.
//
//  Formats.  Texts follow one CVNINTL record (date order, separators, 12- or
//  24-hour clock, am/pm texts, number and currency settings). The library
//  keeps a current record per process: in the Windows tree it is read from
//  the user's locale on first use and again by INTERNATIONALTIMECHANGE;
//  natively it starts as month-day-year, "/", ":", 12-hour clock. Tests and
//  the converter install their own with SETINTLSETTINGS, or pass one to the
//  *INTL variants. Texts are at most CVN_TEXT_MAX - 1 characters plus NUL,
//  so a 64-byte buffer always suffices (names: 40).
//
//  STRDATE forms: 0 short ("01/02/1990" in the user's order and separator,
//  four-digit year), 1 long ("Thu 02/01/1990": weekday abbreviation and the
//  short form), 2 full ("Thursday, February 1, 1990" in the user's order).
//  PARSEDATE reads every form it writes (a leading weekday name is skipped,
//  month names are understood) and relative dates ("+3W", "-1M", "*+1Y").
//
//  Clock.  Every program and control reads time through this library only:
//  CVNTICKS (monotonic milliseconds, for every elapsed time) and
//  CVNGETWALLTIME (the local date and time and the UTC seconds, for TODAY,
//  NOW and clock displays). SETCVNCLOCK installs replacements (tests); a null
//  pointer restores the real source. The clock lives only here because each
//  DLL has its own statics.
//
//  Numbers, buffers, bitmaps.  Number and currency texts follow the same
//  record. Text buffers grow in memory (std::string inside); handles of
//  buffers and help stacks are kept in a set, so a stale handle is refused
//  rather than used. Packed bitmaps from outside are checked field by field
//  (CHECKPACKEDDIB) against the bytes given before anything draws them. The
//  row store keeps the table control's rows in memory lists.
//
//  Windowed part (Windows tree only, under _WIN32): the three-dimensional
//  drawing routines (face 0xC0C0C0, shadow 0x808080, highlight white,
//  outline black, drawn as one-pixel strips), flicker-free painting through
//  memory device contexts, bitmaps, DIBs and metafiles, dialog centring, the
//  help stack over WinHelp (replaceable for tests), the status window with
//  progress and Cancel, the tip text window and the text and date input
//  dialogs (templates built in memory: the DLL has no resources). Its window
//  classes are registered with the DLL's instance on first use.
//
// Every function is extern "C" with the Win32 calling convention (CVNAPI) and
// exported by name from CVNTOOLS.DLL. The window-free part includes no
// windows.h and is built natively too.
#pragma once

#include <stdint.h>
#include <time.h>

#if defined(_WIN32)
#define CVNAPI __stdcall
#else
#define CVNAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ------------------------------------------------------------------ limits

enum {
    CVN_TEXT_MAX = 64,       // every text of this library fits 64 bytes with NUL
    CVN_NAME_MAX = 40,       // day and month names fit 40 bytes with NUL
    CVN_DAY_MAX = 3652058,   // 31 December 9999
    CVN_NO_TIME = -1,        // a time of day that is not set
};

// STRDATE forms.
enum { DATE_FORM_SHORT = 0, DATE_FORM_LONG = 1, DATE_FORM_FULL = 2 };

// Date orders of CVNINTL.dateOrder.
enum { DATE_ORDER_DMY = 0, DATE_ORDER_MDY = 1, DATE_ORDER_YMD = 2 };

// ------------------------------------------------------ international record

// The international settings record (70 bytes; controls copy it whole and
// hand it back). Texts are NUL-terminated within their fields.
typedef struct CVNINTL {
    int16_t dateOrder;         // DATE_ORDER_*
    int16_t clock24;           // nonzero: 24-hour clock
    int16_t hourLeadingZero;   // nonzero: hours always two digits
    int16_t dayLeadingZero;    // nonzero: day and month two digits in the short form
    int16_t reserved1;
    int16_t reserved2;
    char dateSep[4];           // date separator, e.g. "/"
    char timeSep[4];           // time separator, e.g. ":"
    char am[9];                // morning text, e.g. "am"
    char pm[9];                // afternoon text, e.g. "pm"
    char currency[8];          // currency symbol, e.g. "$"
    int16_t currencyPosition;  // 0 prefix, 1 suffix, 2 prefix + blank, 3 suffix + blank
    int16_t currencyDigits;    // decimals of an amount
    char decimalSep[4];        // e.g. "."
    char thousandSep[4];       // e.g. ","; empty for none
    int16_t numberDigits;      // default decimals of a number
    int16_t numberLeadingZero; // nonzero: "0.5", else ".5"
    int16_t negativeCurrency;  // 0 "($1.00)", 1 "-$1.00"
    char reserved3[6];
} CVNINTL;

#ifdef __cplusplus
static_assert(sizeof(CVNINTL) == 70, "CVNINTL is a 70-byte record");
#endif

// The current record of this process; SETINTLSETTINGS replaces it (null
// restores the system's settings).
void CVNAPI GETINTLSETTINGS(CVNINTL* out);
void CVNAPI SETINTLSETTINGS(const CVNINTL* settings);
// Rereads the system's settings (after WM_WININICHANGE for "intl") unless a
// record was installed with SETINTLSETTINGS.
void CVNAPI INTERNATIONALTIMECHANGE(void);
// The built-in defaults (month-day-year, "/", ":", 12-hour, "am"/"pm", "$").
void CVNAPI DEFAULTINTLSETTINGS(CVNINTL* out);

// ------------------------------------------------------------------- clock

// Local date and time read from the wall clock.
typedef struct CVNWALLTIME {
    int16_t year;        // with century
    int16_t month;       // 1-12
    int16_t day;         // 1-31
    int16_t hour;        // 0-23
    int16_t minute;      // 0-59
    int16_t second;      // 0-59
    int16_t millisecond; // 0-999
    int16_t reserved;
    int64_t utcSeconds;  // seconds since 1 January 1970 UTC
} CVNWALLTIME;

typedef uint64_t(CVNAPI* CVNTICKSPROC)(void);
typedef void(CVNAPI* CVNWALLTIMEPROC)(CVNWALLTIME* out);

// Installs a monotonic source and a wall clock; a null pointer restores the
// real one for that part.
void CVNAPI SETCVNCLOCK(CVNTICKSPROC ticks, CVNWALLTIMEPROC wallTime);
// Monotonic milliseconds since an arbitrary start: the only base for elapsed
// times (stop-watch, action timer, waits).
uint64_t CVNAPI CVNTICKS(void);
// The local date and time now.
void CVNAPI CVNGETWALLTIME(CVNWALLTIME* out);

// Today's day number and the time of day in minutes (0-1439).
int32_t CVNAPI TODAY(void);
int16_t CVNAPI NOW(void);

// ---------------------------------------------------------- calendar logic

// 1 when the year is a leap year of the Gregorian calendar.
int CVNAPI ISLEAPYEAR(int year);
// Days of a month (1-12) of a year; 0 for a month out of range.
int CVNAPI DAYSINMONTH(int month, int year);
// 1 when day, month and year name a day of the years 1 to 9999.
int CVNAPI DATEISVALID(int day, int month, int year);
// The day number of a date. A month outside 1-12 carries into the year, a
// day outside the month runs into the months beside it (31 February is
// 3 March, day 0 is the last of the month before). -1 when the result lies
// outside the years 1 to 9999.
int32_t CVNAPI DATETOJULIAN(int day, int month, int year);
// Splits a day number; a number outside 0..CVN_DAY_MAX is clamped first.
void CVNAPI DATEFROMJULIAN(int32_t dayNumber, int* day, int* month, int* year);
// 0 Monday .. 6 Sunday.
int CVNAPI DAYOFWEEK(int32_t dayNumber);
// 1 on a Saturday or a Sunday, else 0: the weekend of every program.
int CVNAPI ISWEEKEND(int32_t dayNumber);
// Days of the month that holds the day.
int CVNAPI MONTHDAYS(int32_t dayNumber);
// One month or year later or earlier: the same day of the month, or the last
// day of the target month when it is shorter. The result always lies in the
// target month (never beyond 1 January 1 or 31 December 9999).
int32_t CVNAPI NEXTMONTH(int32_t dayNumber);
int32_t CVNAPI PREVMONTH(int32_t dayNumber);
int32_t CVNAPI NEXTYEAR(int32_t dayNumber);
int32_t CVNAPI PREVYEAR(int32_t dayNumber);
// Week number in the year, weeks starting on firstWeekday (0 Monday .. 6
// Sunday): week 1 is the first week with at least four days in January, so
// with Monday this is the ISO 8601 week. Days of a week that belongs to the
// next or the previous year get that year's number (1, or 52/53).
int CVNAPI WEEKNO(int32_t dayNumber, int firstWeekday);
// Moon phase: 1 new moon, 2 first quarter, 3 full moon, 4 last quarter on
// the day of that phase (mean lunation), else 0.
int CVNAPI LUNARPHASE(int32_t dayNumber);
// The date as a C library broken-down time (tm_mday, tm_mon 0-11, tm_year
// since 1900, tm_wday 0 Sunday, tm_yday); the time fields are 0.
void CVNAPI DATETOTM(int32_t dayNumber, struct tm* out);

// ------------------------------------------------------------------- names

// Full and three-letter weekday names (0 Monday .. 6 Sunday) and month names
// (0 January .. 11 December); out must hold CVN_NAME_MAX bytes. A number
// out of range writes an empty text. Each returns out.
char* CVNAPI DAYNAME(int weekday, char* out);
char* CVNAPI DAYSHORTNAME(int weekday, char* out);
char* CVNAPI MONTHNAME(int month, char* out);
char* CVNAPI MONTHSHORTNAME(int month, char* out);

// ------------------------------------------------------------ date texts

// Writes the date in a form (DATE_FORM_*) of the current settings; day 0
// or a number out of range writes an empty text. out holds CVN_TEXT_MAX
// bytes. Returns out.
char* CVNAPI STRDATE(int32_t dayNumber, char* out, int form);
char* CVNAPI STRDATEINTL(const CVNINTL* intl, int32_t dayNumber, char* out, int form);

// Reads a typed date in the current settings. Absolute dates: up to three
// groups of digits in the date order ("/", ".", "-" or the settings'
// separator between them; a run of digits is cut after two for a day or a
// month and after four for a year, so "010290" reads as 01/02/90 and
// "19900201" in year-month-day order as 1990/02/01; day and month alone mean
// this year), a two-digit year is 19xx, a leading weekday
// name is skipped and a month name stands for the month group. Relative
// dates hold "+", "-", "*" or one of the units D, W, M, Y: a sign, a count
// and a unit (default day) from today, or from *dayNumber when the text
// holds "*". Returns 1 and sets *dayNumber for a valid date; returns 0 and
// sets *dayNumber to 0 otherwise (an empty text is not a date, nor is
// 1 January of the year 1, day 0, which callers keep for "no date").
int CVNAPI PARSEDATE(const char* text, int32_t* dayNumber);
int CVNAPI PARSEDATEINTL(const CVNINTL* intl, const char* text, int32_t* dayNumber);

// The eight date keys of the date fields, upper case: today "T", clear "C",
// next day "N", previous day "P", then four further characters allowed in a
// typed date besides digits, "/", "-", "+" and "*": the user's date
// separator (or "." when that is "/" or "-") and the relative units "W",
// "M", "Y" (a count alone is days). out holds 8 bytes (no NUL).
void CVNAPI GETDATECHARS(char* out);

// ------------------------------------------------------------ time texts

// The time of day in the current settings' clock ("9:05am", "09:05" for
// the 24-hour clock); -1 or a value outside 0-1439 writes an empty text.
// out holds CVN_TEXT_MAX bytes. Returns out.
char* CVNAPI STRTIME(int16_t minutes, char* out);
char* CVNAPI STRTIMEINTL(const CVNINTL* intl, int16_t minutes, char* out);
// A short form for column heads: on the hour "9am" or "09:00", else as
// STRTIME.
char* CVNAPI STRSHORTTIME(int16_t minutes, char* out);
// Reads a typed time ("9:30p", "21:30", "930", "9 pm"); returns 1 and sets
// *minutes when valid, else 0 and -1.
int CVNAPI PARSETIME(const char* text, int16_t* minutes);
int CVNAPI PARSETIMEINTL(const CVNINTL* intl, const char* text, int16_t* minutes);

// The time of a broken-down local time (tm_hour, tm_min) in a settings
// record, into out of size bytes; returns the length, 0 on failure.
int CVNAPI INTERNATIONALTIMESTRING(const CVNINTL* intl, const struct tm* when, char* out, int size);
// The longest time text of the record, in characters.
int CVNAPI INTERNATIONALTIMELENGTH(const CVNINTL* intl);
// The longest date text of a form (DATE_FORM_*) of the record, in characters.
int CVNAPI INTERNATIONALDATELENGTH(const CVNINTL* intl, int form);

// ------------------------------------------------------- number texts

// A number with decimals places (0-9; another value takes the settings'
// default), the settings' decimal and thousands separators, "-" when
// negative: "-1,234.50". A value that is not finite or not below 1e18 in
// size writes an empty text. out holds CVN_TEXT_MAX bytes. Returns out.
char* CVNAPI STRNUMBER(double value, int decimals, char* out);
char* CVNAPI STRNUMBERINTL(const CVNINTL* intl, double value, int decimals, char* out);
// An amount with the settings' currency symbol, place and decimals;
// negative as "-$1.50" or "($1.50)" (CVNINTL.negativeCurrency).
char* CVNAPI STRCURRENCY(double value, char* out);
char* CVNAPI STRCURRENCYINTL(const CVNINTL* intl, double value, char* out);
// Read a number or an amount as the functions above write it (sign or
// parentheses, separators of the settings, blanks; amounts also the
// currency symbol). Return 1 when the whole text is a number, else 0 and
// set *value to 0.
int CVNAPI STRTONUMBER(const char* text, double* value);
int CVNAPI STRTONUMBERINTL(const CVNINTL* intl, const char* text, double* value);
int CVNAPI STRTOCURRENCY(const char* text, double* value);
int CVNAPI STRTOCURRENCYINTL(const CVNINTL* intl, const char* text, double* value);

// ------------------------------------------------- text buffers and helpers

// A growing text buffer (at most CVN_MEMBUF_MAX bytes). _BPUTS appends a
// text and returns the characters appended, _BPUTC one character (not NUL)
// and returns 1; both return 0 when nothing was appended (no room, a stale
// handle). MEMBUFTEXT is the text so far, NUL-terminated, valid until the
// next change.
typedef struct CvnMemBuf* HMEMBUF;
enum { CVN_MEMBUF_MAX = 64 * 1024 * 1024 };
HMEMBUF CVNAPI CREATEMEMBUF(void);
void CVNAPI DESTROYMEMBUF(HMEMBUF buf);
int CVNAPI _BPUTS(HMEMBUF buf, const char* text);
int CVNAPI _BPUTC(HMEMBUF buf, int c);
uint32_t CVNAPI MEMBUFLENGTH(HMEMBUF buf);
const char* CVNAPI MEMBUFTEXT(HMEMBUF buf);
void CVNAPI CLEARMEMBUF(HMEMBUF buf);

// The first place where text occurs in value, without regard to case
// (ASCII letters); null when it does not. An empty text is found at once.
const char* CVNAPI FINDSTRING(const char* value, const char* text);
// Compares at most n characters without regard to case (ASCII letters), like
// strncmp: 0 when they match, -1 or 1 otherwise.
int CVNAPI COMPAREPREFIX(const char* a, const char* b, int n);

// ------------------------------------------------------ packed bitmaps

// What CHECKPACKEDDIB found in a packed device-independent bitmap.
typedef struct CVNDIBINFO {
    uint32_t headerSize;   // 12 (core) or 40 and up
    int32_t width;
    int32_t height;        // negative: rows top-down
    int32_t bitCount;
    uint32_t compression;  // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields
    uint32_t colourCount;  // entries of the colour table
    uint32_t bitsOffset;   // where the pixel rows start
    uint32_t bitsSize;     // bytes of pixel data
} CVNDIBINFO;
enum { CVNDIB_OK = 0, CVNDIB_SHORT = 1, CVNDIB_HEADER = 2, CVNDIB_SIZE = 3 };
// Checks size bytes of a packed bitmap: CVNDIB_OK when the header is sound
// and the colour table and pixels lie within the bytes given; else
// CVNDIB_SHORT (cut off), CVNDIB_HEADER (an unknown or inconsistent header)
// or CVNDIB_SIZE (no pixels, or more than 64 megapixels).
int CVNAPI CHECKPACKEDDIB(const void* data, uint32_t size, CVNDIBINFO* info);

// ------------------------------------------------------------- row store

// An ordered memory list of byte blocks (the table control keeps its rows in
// one). A list holds items in an order the caller decides; each item is a
// block of bytes of a fixed size, zero-filled when it is made. Items are
// addressed by handle (stable for the item's life) and by position (0 =
// first). An item can be detached from its list (kept allocated) and
// attached again, in the same or another list; a free-standing block
// (ALLOCMEMLISTITEM) can be attached like a detached item.
//
// Inside, a list is a vector of item pointers in list order and each item
// knows its position, so position look-up, next and previous are O(1); the
// positions behind an insertion or removal are numbered again when one of
// them is next needed, so filling a list by position costs no renumbering.
// SORTMEMLIST reorders the whole list stably with a caller's comparison.
typedef struct CvnMemList* HMEMLIST;
typedef struct CvnMemItem* HMEMITEM;

// Where INSERTMEMLISTITEM / ATTACHMEMLISTITEM place an item beside the reference.
enum { MEMLIST_AFTER = 1, MEMLIST_BEFORE = 2 };
// Direction of NEXTMEMLISTITEM.
enum { MEMLIST_NEXT = 1, MEMLIST_PREVIOUS = 2 };

// A new empty list; null when memory runs out.
HMEMLIST CVNAPI CREATEMEMLIST(void);
// Frees the list and every item still in it (detached items stay the caller's).
void CVNAPI DESTROYMEMLIST(HMEMLIST list);
// A new zero-filled item of size bytes at the end of the list; null on failure.
HMEMITEM CVNAPI ADDMEMLISTITEM(HMEMLIST list, uint32_t size);
// A new item after (MEMLIST_AFTER) or before (MEMLIST_BEFORE) the reference;
// a null reference adds at the end. Null on failure or a foreign reference.
HMEMITEM CVNAPI INSERTMEMLISTITEM(HMEMLIST list, HMEMITEM ref, uint32_t size, int where);
// The item's bytes; the pointer stays valid until the item is freed.
void* CVNAPI LOCKMEMLISTITEM(HMEMITEM item);
void CVNAPI UNLOCKMEMLISTITEM(HMEMITEM item);
// Unlinks and frees an item of the list; 0 when it is not in the list.
int CVNAPI DELETEMEMLISTITEM(HMEMLIST list, HMEMITEM item);
// The item after (MEMLIST_NEXT) or before (MEMLIST_PREVIOUS) item; with a null
// item the first (or last) one; null at the end.
HMEMITEM CVNAPI NEXTMEMLISTITEM(HMEMLIST list, HMEMITEM item, int direction);
// Unlinks an item and keeps it allocated; 0 when it is not in the list.
int CVNAPI DETACHMEMLISTITEM(HMEMLIST list, HMEMITEM item);
// Links a detached or free-standing item before (MEMLIST_BEFORE) or after the
// reference, or at the end with a null reference; 0 when the item is in a list.
int CVNAPI ATTACHMEMLISTITEM(HMEMLIST list, HMEMITEM ref, HMEMITEM item, int where);
// Frees a detached or free-standing item; 0 when it is still in a list.
int CVNAPI FREEMEMLISTITEM(HMEMITEM item);
// A free-standing zero-filled block of size bytes, in no list; null on failure.
HMEMITEM CVNAPI ALLOCMEMLISTITEM(uint32_t size);
// The item's size in bytes (0 for null).
uint32_t CVNAPI MEMLISTITEMSIZE(HMEMITEM item);

// Counting and positions.
uint32_t CVNAPI MEMLISTCOUNT(HMEMLIST list);
// The item at position pos, null out of range.
HMEMITEM CVNAPI MEMLISTITEMAT(HMEMLIST list, uint32_t pos);
// The item's position in the list, -1 when it is not in it.
int32_t CVNAPI MEMLISTPOSITION(HMEMLIST list, HMEMITEM item);
// Links a detached or free-standing item at position pos (at the end when
// pos is the count or more); 0 when the item is in a list.
int CVNAPI ATTACHMEMLISTITEMAT(HMEMLIST list, uint32_t pos, HMEMITEM item);
// Stable sort: compare(a, b, context) < 0 when a's bytes go before b's.
typedef int (CVNAPI* MEMLISTCOMPARE)(const void* a, const void* b, void* context);
void CVNAPI SORTMEMLIST(HMEMLIST list, MEMLISTCOMPARE compare, void* context);
// Reverses the order of the items.
void CVNAPI REVERSEMEMLIST(HMEMLIST list);

#ifdef __cplusplus
}  // extern "C"
#endif

// ------------------------------------------------------------ windowed part
#if defined(_WIN32)
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Colours of the three-dimensional look.
#define CVN_FACE RGB(0xC0, 0xC0, 0xC0)
#define CVN_SHADOW RGB(0x80, 0x80, 0x80)
#define CVN_HIGHLIGHT RGB(0xFF, 0xFF, 0xFF)
#define CVN_OUTLINE RGB(0, 0, 0)

// Rectangles are Windows rectangles: right and bottom are outside. None of
// the routines changes the objects selected into the device context.
//
// Raised rectangle: filled with the face, white top and left edge, dark grey
// bottom and right edge (one pixel each). Dented: the edges the other way.
void CVNAPI DRAWRAISEDRECT(HDC dc, const RECT* rect);
void CVNAPI DRAWDENTEDRECT(HDC dc, const RECT* rect);
// The edges alone, without the fill.
void CVNAPI RAISERECT(HDC dc, const RECT* rect);
void CVNAPI SINKRECT(HDC dc, const RECT* rect);
// A raised frame width pixels wide inside the rectangle: the raised edge
// outside, the face inside it; the middle is left alone.
void CVNAPI DRAWRAISEDFRAME(HDC dc, const RECT* rect, int width);
// A black outline with a raised edge inside it; the middle is left alone.
void CVNAPI DRAWFRAMEBOX(HDC dc, const RECT* rect);
// Two-pixel lines of length pixels from (x, y): raised is white then dark
// grey (below, or right of, the first), dented dark grey then white.
void CVNAPI DRAWRAISEDHLINE(HDC dc, int x, int y, int length);
void CVNAPI DRAWRAISEDVLINE(HDC dc, int x, int y, int length);
void CVNAPI DRAWDENTEDHLINE(HDC dc, int x, int y, int length);
void CVNAPI DRAWDENTEDVLINE(HDC dc, int x, int y, int length);

// Memory device context over a rectangle of a target DC: drawing into the
// returned DC at the rectangle's coordinates lands in a memory bitmap that
// BITBLTMEMDC copies to the target. When no memory DC can be made,
// CREATEMEMDC returns the target itself (direct is set) and BITBLTMEMDC does
// nothing, so callers draw the same way either way.
typedef struct MEMDCSTATE {
    HDC target;
    HDC memory;
    HBITMAP bitmap;
    HBITMAP oldBitmap;
    RECT rect;
    POINT oldOrigin;
    int direct;
} MEMDCSTATE;
HDC CVNAPI CREATEMEMDC(MEMDCSTATE* state, HDC target, const RECT* rect);
BOOL CVNAPI BITBLTMEMDC(MEMDCSTATE* state);
void CVNAPI DELETEMEMDC(MEMDCSTATE* state);

// A bitmap at its own size at the rectangle's top-left corner, clipped to the
// rectangle (SRCCOPY). The masked form leaves the pixels where the
// monochrome mask is white as they were.
BOOL CVNAPI DRAWBITMAP(HDC dc, HBITMAP bitmap, const RECT* rect);
BOOL CVNAPI DRAWBITMAPMASKED(HDC dc, HBITMAP bitmap, HBITMAP mask, const RECT* rect);

// A packed device-independent bitmap stretched into the rectangle, from a
// global block or from size bytes of memory; the bitmap is checked first
// (CHECKPACKEDDIB) and a damaged one is not drawn (FALSE).
BOOL CVNAPI DRAWDIB(HDC dc, HGLOBAL dib, const RECT* rect);
BOOL CVNAPI DRAWDIBMEMORY(HDC dc, const void* dib, DWORD size, const RECT* rect);
// An enhanced metafile played into the rectangle, clipped to it.
BOOL CVNAPI DRAWMETAFILE(HDC dc, HENHMETAFILE metafile, const RECT* rect);
// Description callback of the picture file dialogs: writes what a picture
// file holds ("Bitmap 640 x 480, 24-bit colour") into text (at least 81
// bytes) and returns nonzero; 0 and an empty text for a file it cannot read.
BOOL CVNAPI DRAWIMAGE(const char* path, char* text);

// Moves a window by (dx, dy), or grows it by (dx, dy) keeping its top-left
// corner; a child in its parent's coordinates. repaint: redraw it.
BOOL CVNAPI OFFSETWINDOW(HWND hwnd, int dx, int dy, BOOL repaint);
BOOL CVNAPI INFLATEWINDOW(HWND hwnd, int dx, int dy, BOOL repaint);

// Text window for tips: a bordered pop-up in the tip colours (COLOR_INFOBK,
// COLOR_INFOTEXT) width pixels wide and as high as the text wrapped to that
// width in the font (null: the GUI font). It is placed over the owner's
// client corner and shown without activation unless CVNTEXTWIN_HIDDEN; it
// takes no mouse input. The caller moves it and destroys it.
enum { CVNTEXTWIN_HIDDEN = 1 };
HWND CVNAPI CREATETEXTWINDOW(HINSTANCE instance, HWND owner, HFONT font, const char* text, int width,
                             UINT flags);

// Centres a dialog over its owner (or the screen without one), kept on the
// screen's work area.
void CVNAPI CENTRECHILDWINDOW(HWND dialog);

// Help stack of a program: created once at start-up for the frame and the
// help file (a bare name is looked for in the program directory), destroyed
// at exit. Every dialog pushes its context on WM_INITDIALOG and pops it when
// it ends; its Help button shows the current one. The handle is a HANDLE so
// that other libraries can carry it; stale handles are refused.
HANDLE CVNAPI CREATEHELPSTACK(HWND frame, const char* helpFile);
void CVNAPI DESTROYHELPSTACK(HANDLE stack);  // HELP_QUIT when help was shown
BOOL CVNAPI PUSHHELPCONTEXT(HANDLE stack, DWORD context);
// Drops the current context; returns the one that is current now (0 none).
DWORD CVNAPI POPHELPCONTEXT(HANDLE stack);
DWORD CVNAPI GETHELPCONTEXT(HANDLE stack);
// Opens the help file at the context (HELP_CONTEXT); 0 means the current
// one, and with none the contents (HELP_CONTENTS). Returns WinHelp's answer.
BOOL CVNAPI SHOWHELPCONTEXT(HANDLE stack, DWORD context);
// Replaces the WinHelp call (tests record what would be shown); null
// restores WinHelpA. Returns the replacement before.
typedef BOOL(CVNAPI* CVNWINHELPPROC)(HWND frame, const char* file, UINT command, ULONG_PTR data);
CVNWINHELPPROC CVNAPI SETWINHELPPROC(CVNWINHELPPROC proc);

// Status window: a captioned pop-up owned by owner with a text (up to three
// lines, "\n" breaks), a progress bar with its percentage and, when asked,
// a Cancel button (IDCANCEL; Esc and the close box do the same). It is made
// hidden: callers centre it (CENTRECHILDWINDOW), show it and disable the
// owner themselves. DIDSTATUSWINDOWCANCEL handles the window's waiting
// messages, then answers nonzero once Cancel was pressed. Calls with a
// window that is not a status window do nothing and answer 0.
HWND CVNAPI CREATESTATUSWINDOW(HINSTANCE instance, HWND owner, BOOL withCancel);
BOOL CVNAPI SETSTATUSTEXT(HWND status, const char* text);
BOOL CVNAPI SETSTATUSSCALE(HWND status, int percent);  // clamped to 0-100
BOOL CVNAPI DIDSTATUSWINDOWCANCEL(HWND status);
void CVNAPI DESTROYSTATUSWINDOW(HWND status);
// Messages a status window answers: its text (wParam buffer size, lParam
// buffer; returns the length) and its percentage; RESUME forgets a pressed
// Cancel (the user chose to go on) and enables the button again.
#define CVNSTATUS_GETTEXT (WM_USER + 1)
#define CVNSTATUS_GETSCALE (WM_USER + 2)
#define CVNSTATUS_RESUME (WM_USER + 3)

// A copy of a text buffer with its NUL in a new moveable global block, as
// the clipboard takes it for CF_TEXT; null on failure. The buffer stays.
HGLOBAL CVNAPI MEMBUFTOGLOBAL(HMEMBUF buf);

// Input dialogs, centred over the owner. With a help stack and a nonzero
// context the dialog has a Help button and pushes the context while it is
// up. Control ids (for tests): prompt, edit, the date's reading, Help.
enum { CVNINPUT_PROMPT = 101, CVNINPUT_EDIT = 100, CVNINPUT_READING = 102, CVNINPUT_HELP = 998 };
// Style of CVNGETSTR: capitalisation in the low bits (0 as typed, 1 upper
// case, 2 lower case, 3 first letter of each word) and hidden typing.
enum {
    CVNGETSTR_CASEMASK = 0x0003,
    CVNGETSTR_UPPER = 1,
    CVNGETSTR_LOWER = 2,
    CVNGETSTR_WORDS = 3,
    CVNGETSTR_HIDDEN = 0x0800,
};
// Text input: the buffer holds the starting text and receives the typed one
// on OK. At most maxLength characters are typed; the buffer must hold
// maxLength + 1 bytes. selectAll selects the starting text, else the caret
// follows it. Returns 1 on OK, 0 on Cancel or when the dialog cannot be made
// (the buffer is then unchanged).
int CVNAPI CVNGETSTR(HWND owner, HANDLE help, DWORD helpContext, const char* prompt, const char* caption,
                     char* buffer, int maxLength, UINT style, BOOL selectAll);
// Date input: starts with *dayNumber (0 none) and writes the typed date on
// OK (0 for an empty field); a text that is not a date beeps and keeps the
// dialog up. Returns 1 on OK, 0 on Cancel.
int CVNAPI CVNGETDATE(HWND owner, HANDLE help, DWORD helpContext, const char* prompt, const char* caption,
                      int32_t* dayNumber);

#ifdef __cplusplus
}  // extern "C"
#endif
#endif  // _WIN32
