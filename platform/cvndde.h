// CVNDDE.DLL: the suite's DDE conversation layer over DDEML.
//
// A program registers one service with its table of topics and two
// callbacks: the server callback answers what clients ask of the service,
// the client callback receives the data of items the program advised on as
// a client. The same service handle opens client conversations (DDECONNECT),
// so advised data of those conversations reaches that service's client
// callback. All DDE data travels in DDEML data handles.
//
// Inner working
// -------------
// Each registered service is its own DDEML instance (DdeInitializeA,
// APPCLASS_STANDARD) in a slot of a fixed table of 16 per process; each slot
// has its own DDEML callback, so a transaction always reaches the service
// it belongs to. A service registered with a null name and no topics is a
// client-only instance (APPCMD_CLIENTONLY): it connects and receives advised
// data but serves nothing. The instance lives on the thread that registered
// it; every call and every callback happens on that thread while it
// dispatches messages.
//
// Handles. Service and conversation handles are 32-bit numbers of this
// library (never DDEML's own handles), never 0, never reused within a
// process; a stale or unknown handle is refused with CVNDDE_ERR_HANDLE.
//
// Names. Service, topic and item names are compared without regard to
// case. A client may connect only to a topic of the service's table, and
// the server callback then decides (code 1, nonzero accepts). Names are at
// most 255 characters; longer names are refused.
//
// Formats. Under Wine DDEML hands a server a registered clipboard format
// sign-extended (0xFFFFC02D for 0xC02D); the library compares and passes on
// formats by their low 16 bits only.
//
// Server callback codes (the callback's `code`):
//   1 connect       topic asked for; nonzero accepts.
//   2 notice        topic "SYSTEM", item the topic of a conversation that a
//                   client has just ended; `conv` is that conversation.
//   3 request       *format holds the format asked for; the server writes
//                   the format of its answer there, stores the answer's
//                   address through `data` (a `const void**`) and returns
//                   its length; 0 (or a negative value, or another format)
//                   answers no data. Also used for the data of advised items
//                   after DDEPOSTADVISE.
//   4 advise start  item and format of the new link; nonzero accepts.
//   5 advise stop   item; the result is not used.
//   6 poke          data and its length; nonzero takes the poke.
//   7 execute       data is the command text, item is empty; nonzero takes it.
//   9 request done  follows every code 3 once the answer has been copied
//                   into a DDE data handle; the server may free its answer.
// Data handed to a callback is a private copy with one NUL byte after its
// last byte (not counted in the length), so a text is always terminated.
//
// Client callback codes: 8 data of an advised item (topic, item, format,
// data, length); 2 notice: the server ended the conversation `conv` (topic
// its topic, item empty, no data; the handle stays known until
// DDEDISCONNECT, its transactions answer CVNDDE_ERR_DISCONNECTED). The
// result is not used.
//
// Transactions (DDETRANSACTION kinds): 3 request, 4 advise start (hot
// link), 5 advise stop, 6 poke, 7 execute (item ignored, the data is the
// command text). A request with a buffer copies at most `length` bytes; a
// CF_TEXT answer is always left NUL-terminated inside the buffer (a longer
// text is cut to length - 1 bytes and a NUL), a longer answer in any other
// format fills the buffer and gives CVNDDE_ERR_TOOLARGE. A request with a null buffer keeps the whole
// answer in the library for DDECOPYRESULT; DDELASTRESULT gives its size.
// Synchronous transactions wait at most 30 seconds.
//
// Safety: a data handle is only read through the size DDEML gives for it;
// a missing or unreadable handle is refused, never read past its end.
#pragma once

#include <windows.h>

#include <stdint.h>

typedef uint32_t CVNDDESERVICE;
typedef uint32_t CVNDDECONV;

enum : UINT {
    CVNDDE_CONNECT = 1,
    CVNDDE_NOTICE = 2,
    CVNDDE_REQUEST = 3,
    CVNDDE_ADVISE = 4,
    CVNDDE_UNADVISE = 5,
    CVNDDE_POKE = 6,
    CVNDDE_EXECUTE = 7,
    CVNDDE_DATA = 8,
    CVNDDE_REQUESTDONE = 9,
};

// Error codes of DDETRANSACTION and DDEPOSTADVISE (0 is success). Other
// DDEML failures are returned as DDEML's own DMLERR_ value (0x4000 and up).
enum : DWORD {
    CVNDDE_OK = 0,
    CVNDDE_ERR_HANDLE = 1,     // unknown service or conversation
    CVNDDE_ERR_ARGUMENT = 2,   // bad kind, name too long, missing data
    CVNDDE_ERR_REFUSED = 3,    // the server did not take the transaction
    CVNDDE_ERR_BUSY = 4,       // the server was busy
    CVNDDE_ERR_TIMEOUT = 5,    // no answer in time
    CVNDDE_ERR_NODATA = 6,     // a request was answered without data
    CVNDDE_ERR_TOOLARGE = 7,   // a binary answer did not fit the buffer
    CVNDDE_ERR_MEMORY = 8,     // no memory for the data
    CVNDDE_ERR_DISCONNECTED = 9,  // the partner ended the conversation
};

#define CVNDDE_MAX_SERVICES 16
#define CVNDDE_MAX_NAME 255

typedef LONG(WINAPI* CVNDDESERVERPROC)(CVNDDESERVICE service, CVNDDECONV conv, UINT code,
                                        LPCSTR topic, LPCSTR item, UINT16* format, void* data,
                                        DWORD length, DWORD reserved1, DWORD reserved2);
typedef LONG(WINAPI* CVNDDECLIENTPROC)(CVNDDESERVICE service, CVNDDECONV conv, UINT code,
                                        LPCSTR topic, LPCSTR item, UINT format, const void* data,
                                        DWORD length);

extern "C" {

// Registers `service` with `count` topics (names are copied). Either
// callback may be null. Returns 0 on failure (DDEML refused, the service
// name taken in this process, the table full, a name too long).
CVNDDESERVICE WINAPI DDEREGISTERSERVICE(HINSTANCE instance, LPCSTR service, const LPCSTR* topics,
                                        int count, CVNDDESERVERPROC server,
                                        CVNDDECLIENTPROC client, void* userData);
// Ends the service, its conversations and its DDEML instance.
void WINAPI DDEUNREGISTERSERVICE(CVNDDESERVICE service);

// Opens a client conversation with `server` on `topic`; 0 when no server
// answers. `mode` and `reserved` are not used (callers pass 1 and 0).
CVNDDECONV WINAPI DDECONNECT(CVNDDESERVICE service, int mode, LPCSTR server, LPCSTR topic,
                             DWORD reserved);
void WINAPI DDEDISCONNECT(CVNDDECONV conv);

// One client transaction (kinds above). Returns 0 or an error code.
DWORD WINAPI DDETRANSACTION(CVNDDECONV conv, UINT kind, LPCSTR item, UINT format, void* data,
                            DWORD length);

// Announces new data of `item` on `topic`: every client advised on it gets
// the data that the server callback answers (codes 3 and 9) before this
// returns; links on the same item of other topics get nothing. 0 on success (also when nobody is advised), else an error code.
DWORD WINAPI DDEPOSTADVISE(CVNDDESERVICE service, LPCSTR topic, LPCSTR item);

// The user data given at registration (null for an unknown service).
void* WINAPI DDEGETUSERDATA(CVNDDESERVICE service);

// Size of the answer kept by the last request made with a null buffer.
DWORD WINAPI DDELASTRESULT(void);
// Copies that answer into buffer by the rules of a request with a buffer
// and returns the number of the answer's bytes copied (a NUL the library
// adds to a text is not counted).
DWORD WINAPI DDECOPYRESULT(void* buffer, DWORD size);

}  // extern "C"
