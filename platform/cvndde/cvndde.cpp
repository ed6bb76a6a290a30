// CVNDDE: services, conversations and transactions over DDEML. The design
// is described at the top of platform/cvndde.h.
#include "platform/cvndde.h"

#include <dde.h>
#include <ddeml.h>

#include <cassert>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Translates the exported calls into DDEML calls, and DDEML's callbacks into the numbered callback
// codes. A registration claims an entry of g_slots, and its index picks the DDEML callback that
// leads through Dispatch back to the same Service. Outgoing calls start from a handle that
// FindService or FindClientConv resolves; incoming ones start from the slot and an HCONV. Both
// directions share the service's list of conversations. Program callbacks can run inside a DDEML
// call, so DDECONNECT and DDEPOSTADVISE look the service up again by id before touching it
// afterwards.
constexpr DWORD kTimeoutMs = 30000;

// Covers both directions. Server-side entries appear at XTYP_CONNECT_CONFIRM and go at
// XTYP_DISCONNECT; client entries are made by DDECONNECT and stay until DDEDISCONNECT or the end
// of the service.
struct Conversation {
    CVNDDECONV id = 0;
    // Null in a client entry once the partner has left, which lets DDETRANSACTION answer
    // "disconnected" instead of "unknown handle".
    HCONV hconv = nullptr;
    bool client = false;  // opened by DDECONNECT (else a client of our service)
    HWND window = nullptr;  // DDEML's window of our side (client conversations)
    std::string topic;
};

// Owned by its entry in g_slots. DDEUNREGISTERSERVICE deletes it, or DllMain for one still
// registered when the library goes.
struct Service {
    CVNDDESERVICE id = 0;
    DWORD inst = 0;
    // Set before the DDEML instance is torn down: lookups then treat the service as unknown and
    // Dispatch ignores its callbacks.
    bool closing = false;
    // Empty for a client-only service. FindServiceByName skips empty names, so several client-only
    // services can exist side by side.
    std::string name;
    HSZ hsz_name = nullptr;
    std::vector<std::string> topics;
    CVNDDESERVERPROC server = nullptr;
    CVNDDECLIENTPROC client = nullptr;
    void* user = nullptr;
    std::vector<Conversation> convs;
    // Empty outside a post; XTYP_ADVREQ then applies no topic filter.
    std::string posting;   // the topic DDEPOSTADVISE announces, while it runs
};

// An entry's index is also its index in kSlotCallbacks, so a service must stay in its slot for as
// long as its DDEML instance lives.
Service* g_slots[CVNDDE_MAX_SERVICES];
// One counter numbers services and conversations alike, so a service handle passed as a
// conversation finds no match.
volatile LONG g_next_id = 0;
// Guards the claiming and freeing of slots; each service is used only on
// the thread that registered it.
CRITICAL_SECTION g_slot_lock;
// One answer for the whole process, not one per conversation. The next successful request with a
// null buffer replaces it; failed requests and requests with a buffer leave it alone.
std::vector<unsigned char> g_last_result;
// Format of the kept answer; it tells DDECOPYRESULT whether the text rules of CopyAnswer apply.
UINT g_last_format = 0;

// The increment is atomic because services on different threads draw from the same counter. Zero
// is skipped on wraparound, since it means "no handle" to callers.
uint32_t NewId() {
    uint32_t id;
    do {
        id = static_cast<uint32_t>(InterlockedIncrement(&g_next_id));
    } while (id == 0);
    return id;
}

Service* FindService(CVNDDESERVICE id) {
    // A slot claimed by DDEREGISTERSERVICE holds a service with id 0 until NewId has run, so 0
    // must not match anything.
    if (id == 0) return nullptr;
    for (Service* s : g_slots)
        if (s && s->id == id && !s->closing) return s;
    return nullptr;
}

Service* FindServiceByName(const std::string& name) {
    for (Service* s : g_slots)
        if (s && !s->closing && !s->name.empty() && lstrcmpiA(s->name.c_str(), name.c_str()) == 0)
            return s;
    return nullptr;
}

// The service and conversation of a client conversation handle.
bool FindClientConv(CVNDDECONV id, Service** svc, Conversation** conv) {
    if (id == 0) return false;
    for (Service* s : g_slots) {
        if (!s || s->closing) continue;
        for (Conversation& c : s->convs) {
            // The client test keeps out the server-side numbers that a server callback receives.
            // The pointer handed back points into the vector and holds only until convs grows or
            // shrinks, so callers copy what they need before calling DDEML.
            if (c.id == id && c.client) {
                *svc = s;
                *conv = &c;
                return true;
            }
        }
    }
    return false;
}

// Null when no entry carries the handle. Server callbacks are then given conversation 0, and
// advised data is acknowledged without reaching the client callback.
Conversation* FindByHconv(Service* s, HCONV h) {
    for (Conversation& c : s->convs)
        if (c.hconv == h) return &c;
    return nullptr;
}

// An empty name passes; callers that need text test for it themselves. The limit matches the
// buffer in QueryString, which holds 255 characters and a NUL.
bool NameOk(LPCSTR name) {
    return name && std::strlen(name) <= CVNDDE_MAX_NAME;
}

std::string QueryString(DWORD inst, HSZ hsz) {
    if (!hsz) return {};
    char buf[CVNDDE_MAX_NAME + 1];
    DWORD n = DdeQueryStringA(inst, hsz, buf, sizeof buf, CP_WINANSI);
    // Keeps the terminator inside the buffer: a count of 256 becomes 255, the last valid index.
    if (n >= sizeof buf) n = sizeof buf - 1;
    buf[n] = 0;
    return std::string(buf, n);
}

// A private copy of a data handle's bytes with one NUL after them.
bool CopyData(HDDEDATA h, std::vector<unsigned char>* out) {
    out->clear();
    if (!h) return false;
    DWORD size = 0;
    LPBYTE p = DdeAccessData(h, &size);
    if (!p) return false;
    // Five bytes of data give a vector of six, and callers pass size() - 1 = 5 as the length. On
    // failure the vector is empty and that subtraction would wrap, so the result must be tested
    // first.
    out->assign(static_cast<size_t>(size) + 1, 0);
    if (size) std::memcpy(out->data(), p, size);
    DdeUnaccessData(h);
    return true;
}

// The registered spelling of a topic of the service, or empty when the
// topic is not served.
const std::string* ServedTopic(const Service& s, const std::string& topic) {
    // The pointer returned leads into s.topics, which is filled at registration and not changed
    // later, so it is good for as long as the service exists. Null means not served.
    for (const std::string& t : s.topics)
        if (lstrcmpiA(t.c_str(), topic.c_str()) == 0) return &t;
    return nullptr;
}

// Frees a DDEML string handle on every way out of a function. The handle is null when the text was
// null or DDEML could not create it, so users test get() where that matters.
class ScopedHsz {
public:
    ScopedHsz(DWORD inst, LPCSTR text) : inst_(inst) {
        if (text) h_ = DdeCreateStringHandleA(inst, text, CP_WINANSI);
    }
    ~ScopedHsz() {
        if (h_) DdeFreeStringHandle(inst_, h_);
    }
    // A copy would free the same handle a second time.
    ScopedHsz(const ScopedHsz&) = delete;
    ScopedHsz& operator=(const ScopedHsz&) = delete;
    HSZ get() const { return h_; }

private:
    DWORD inst_;
    HSZ h_ = nullptr;
};

DWORD MapDdemlCode(UINT e) {
    switch (e) {
    // Callers map a code only after something failed, so "no error" must not come back as 0, which
    // would read as success.
    case DMLERR_NO_ERROR: return CVNDDE_ERR_REFUSED;
    case DMLERR_NOTPROCESSED: return CVNDDE_ERR_REFUSED;
    case DMLERR_BUSY: return CVNDDE_ERR_BUSY;
    case DMLERR_ADVACKTIMEOUT:
    case DMLERR_DATAACKTIMEOUT:
    case DMLERR_EXECACKTIMEOUT:
    case DMLERR_POKEACKTIMEOUT:
    case DMLERR_UNADVACKTIMEOUT: return CVNDDE_ERR_TIMEOUT;
    case DMLERR_MEMORY_ERROR: return CVNDDE_ERR_MEMORY;
    case DMLERR_NO_CONV_ESTABLISHED: return CVNDDE_ERR_DISCONNECTED;
    // DDEML's own codes start at 0x4000 and so cannot be mistaken for the small CVNDDE_ERR_
    // values.
    default: return e;
    }
}

DWORD MapDdemlError(DWORD inst) { return MapDdemlCode(DdeGetLastError(inst)); }

// Wine's DDEML server follows the data of every request with a positive
// WM_DDE_ACK, which the client would take as the answer to its next
// transaction. No transaction of ours is pending when a new one starts, so
// every acknowledgement waiting for our side of the conversation then is
// one of those and is dropped. Its item atom is the one the data carried,
// which DDEML released with the data: only the parameter block is ours.
void DropStaleAcks(HWND window) {
    if (!window) return;
    MSG msg;
    while (PeekMessageA(&msg, window, WM_DDE_ACK, WM_DDE_ACK, PM_REMOVE)) FreeDDElParam(WM_DDE_ACK, msg.lParam);
}

// Wine's DDEML server posts that acknowledgement right behind the data,
// from its own thread, so it may reach our side only after the request
// returned. Waits for it (bounded) and drops it, so that it is not there
// to answer the next transaction.
void DropTrailingAck(HWND window, DWORD bound_ms) {
    if (!window) return;
    const DWORD start = GetTickCount();
    MSG msg;
    // Only peeks; the removal is left to DropStaleAcks, which also frees the parameter block.
    while (!PeekMessageA(&msg, window, WM_DDE_ACK, WM_DDE_ACK, PM_NOREMOVE)) {
        // The unsigned difference stays right when the tick count wraps: a start of 0xFFFFFFF0 and
        // a present 0x10 give 32 ms.
        if (GetTickCount() - start > bound_ms) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
    }
    DropStaleAcks(window);
}

// After a request that was asked twice and answered the second time, the
// first asking's own answer is still on its way: it would be taken as the
// answer to the next request. Waits for it (bounded) and drops it.
void DropLateAnswer(HWND window, DWORD bound_ms) {
    if (!window) return;
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        // Data is looked for before acknowledgements. When both are queued, the data goes here and
        // the acknowledgement is left to DropTrailingAck, which DDETRANSACTION runs soon after.
        if (PeekMessageA(&msg, window, WM_DDE_DATA, WM_DDE_DATA, PM_REMOVE)) {
            UINT_PTR lo = 0, hi = 0;
            if (UnpackDDElParam(WM_DDE_DATA, msg.lParam, &lo, &hi)) {
                HGLOBAL h = reinterpret_cast<HGLOBAL>(lo);
                if (auto* d = static_cast<DDEDATA*>(h ? GlobalLock(h) : nullptr)) {
                    // The receiver frees the block only when the sender set fRelease, and the flag
                    // has to be read while the block is still locked.
                    const bool release = d->fRelease;
                    GlobalUnlock(h);
                    if (release) GlobalFree(h);
                }
                // Nobody has processed this message yet, so its item atom still has to be deleted
                // here, unlike the atom of a stale acknowledgement.
                if (hi) GlobalDeleteAtom(static_cast<ATOM>(hi));
                FreeDDElParam(WM_DDE_DATA, msg.lParam);
            }
            return;
        }
        // An acknowledgement with no data before it also ends the wait, so the full bound is spent
        // only when neither message comes.
        if (PeekMessageA(&msg, window, WM_DDE_ACK, WM_DDE_ACK, PM_NOREMOVE)) {
            DropStaleAcks(window);
            return;
        }
        if (GetTickCount() - start > bound_ms) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
    }
}

// Null when DDEML cannot describe the conversation; the Drop functions then return at once.
HWND ConversationWindow(HCONV h) {
    CONVINFO ci = {};
    ci.cb = sizeof ci;
    if (!DdeQueryConvInfo(h, QID_SYNC, &ci)) return nullptr;
    return ci.hwnd;
}

// ---- the DDEML callback of one slot ---------------------------------------

HDDEDATA ServerRequest(Service* s, Conversation* conv, UINT fmt, HSZ hsz_topic, HSZ hsz_item) {
    if (!s->server) return nullptr;
    std::string topic = QueryString(s->inst, hsz_topic);
    std::string item = QueryString(s->inst, hsz_item);
    const std::string* served = ServedTopic(*s, topic);
    const char* topic_text = served ? served->c_str() : topic.c_str();
    CVNDDECONV conv_id = conv ? conv->id : 0;
    CVNDDESERVICE sid = s->id;
    CVNDDESERVERPROC proc = s->server;
    // The server sees 16 bits, so 0xFFFFC123 reaches it as 0xC123, while the data handle below is
    // made with the full value DDEML asked for.
    UINT16 want = static_cast<UINT16>(fmt & 0xFFFF);
    UINT16 answered = want;
    const void* answer = nullptr;
    LONG n = proc(sid, conv_id, CVNDDE_REQUEST, topic_text, item.c_str(), &answered,
                  static_cast<void*>(&answer), 0, 0, 0);
    HDDEDATA h = nullptr;
    // A server asked for format 1 that writes 13 into the format answers no data, whatever length
    // it returns. Comparing FindService with s keeps s->inst from being read after the callback
    // has unregistered the service.
    if (n > 0 && answer && answered == want && FindService(sid) == s)
        h = DdeCreateDataHandle(s->inst, static_cast<LPBYTE>(const_cast<void*>(answer)),
                                static_cast<DWORD>(n), 0, hsz_item, fmt, 0);
    UINT16 done_format = answered;
    // Sent even when no data handle was made, so each code 3 is paired with a code 9 and the
    // server can release what it prepared.
    proc(sid, conv_id, CVNDDE_REQUESTDONE, topic_text, item.c_str(), &done_format, nullptr, 0, 0, 0);
    return h;
}

HDDEDATA Dispatch(int slot, UINT type, UINT fmt, HCONV hconv, HSZ hsz1, HSZ hsz2, HDDEDATA hdata,
                  ULONG_PTR, ULONG_PTR) {
    Service* s = g_slots[slot];
    // DDEML may still call back while DDEUNREGISTERSERVICE takes the instance down; those calls
    // end here and do not reach the program.
    if (!s || s->closing) return nullptr;
    switch (type) {
    case XTYP_CONNECT: {
        // hsz1 topic, hsz2 service
        std::string service = QueryString(s->inst, hsz2);
        if (lstrcmpiA(service.c_str(), s->name.c_str()) != 0) return nullptr;
        std::string topic = QueryString(s->inst, hsz1);
        const std::string* served = ServedTopic(*s, topic);
        if (!served) return nullptr;
        // Without a server callback, being in the topic table is enough to be accepted.
        if (!s->server) return reinterpret_cast<HDDEDATA>(TRUE);
        UINT16 f = 0;
        // The conversation is passed as 0 because it gets its number only at XTYP_CONNECT_CONFIRM.
        LONG r = s->server(s->id, 0, CVNDDE_CONNECT, served->c_str(), "", &f, nullptr, 0, 0, 0);
        return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(r != 0));
    }
    case XTYP_CONNECT_CONFIRM: {
        if (!FindByHconv(s, hconv)) {
            Conversation c;
            c.id = NewId();
            c.hconv = hconv;
            c.client = false;
            c.topic = QueryString(s->inst, hsz1);
            s->convs.push_back(c);
        }
        return nullptr;
    }
    case XTYP_DISCONNECT: {
        // Topic and number are copied out first, because a server-side entry is already erased
        // when the callback runs. The number stays 0 when no entry had this HCONV, and then nobody
        // is told.
        std::string ended;
        CVNDDECONV ended_id = 0;
        bool was_server_side = false;
        for (size_t i = 0; i < s->convs.size(); ++i) {
            if (s->convs[i].hconv == hconv) {
                ended = s->convs[i].topic;
                ended_id = s->convs[i].id;
                was_server_side = !s->convs[i].client;
                if (was_server_side) s->convs.erase(s->convs.begin() + static_cast<long>(i));
                else s->convs[i].hconv = nullptr;  // the partner left; handle stays known
                break;
            }
        }
        if (was_server_side && s->server) {
            UINT16 f = 0;
            s->server(s->id, ended_id, CVNDDE_NOTICE, "SYSTEM", ended.c_str(), &f, nullptr, 0, 0, 0);
        } else if (ended_id && s->client) {
            s->client(s->id, ended_id, CVNDDE_NOTICE, ended.c_str(), "", 0, nullptr, 0);
        }
        return nullptr;
    }
    case XTYP_REQUEST:
        return ServerRequest(s, FindByHconv(s, hconv), fmt, hsz1, hsz2);
    case XTYP_ADVREQ: {
        // Wine's DdePostAdvise asks for every link on the item, whatever
        // its topic: only the links of the topic announced get data.
        Conversation* c = FindByHconv(s, hconv);
        if (c && !s->posting.empty() && lstrcmpiA(c->topic.c_str(), s->posting.c_str()) != 0) return nullptr;
        return ServerRequest(s, c, fmt, hsz1, hsz2);
    }
    case XTYP_ADVSTART:
    case XTYP_ADVSTOP: {
        // With no server callback a link is accepted, but ServerRequest has no data to give it.
        if (!s->server) return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(type == XTYP_ADVSTART));
        Conversation* c = FindByHconv(s, hconv);
        std::string topic = QueryString(s->inst, hsz1);
        std::string item = QueryString(s->inst, hsz2);
        const std::string* served = ServedTopic(*s, topic);
        UINT16 f = static_cast<UINT16>(fmt & 0xFFFF);
        LONG r = s->server(s->id, c ? c->id : 0, type == XTYP_ADVSTART ? CVNDDE_ADVISE : CVNDDE_UNADVISE,
                           served ? served->c_str() : topic.c_str(), item.c_str(), &f, nullptr, 0, 0, 0);
        return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(r != 0));
    }
    case XTYP_POKE:
    case XTYP_EXECUTE: {
        if (!s->server) return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
        std::vector<unsigned char> data;
        if (!CopyData(hdata, &data)) return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
        Conversation* c = FindByHconv(s, hconv);
        std::string topic = QueryString(s->inst, hsz1);
        // An execute carries no item, so hsz2 is left unread and the server gets an empty text
        // with CF_TEXT as format.
        std::string item = type == XTYP_POKE ? QueryString(s->inst, hsz2) : std::string();
        const std::string* served = ServedTopic(*s, topic);
        UINT16 f = type == XTYP_POKE ? static_cast<UINT16>(fmt & 0xFFFF) : static_cast<UINT16>(CF_TEXT);
        DWORD length = static_cast<DWORD>(data.size() - 1);
        // The bytes belong to this call and are gone when it returns; a server that wants to keep
        // them must copy them.
        LONG r = s->server(s->id, c ? c->id : 0, type == XTYP_POKE ? CVNDDE_POKE : CVNDDE_EXECUTE,
                           served ? served->c_str() : topic.c_str(), item.c_str(), &f, data.data(),
                           length, 0, 0);
        return reinterpret_cast<HDDEDATA>(r ? DDE_FACK : DDE_FNOTPROCESSED);
    }
    case XTYP_ADVDATA: {
        Conversation* c = FindByHconv(s, hconv);
        // Data nobody can receive is acknowledged all the same and then dropped.
        if (!c || !s->client) return reinterpret_cast<HDDEDATA>(DDE_FACK);
        std::vector<unsigned char> data;
        if (!CopyData(hdata, &data)) return reinterpret_cast<HDDEDATA>(DDE_FNOTPROCESSED);
        std::string topic = QueryString(s->inst, hsz1);
        std::string item = QueryString(s->inst, hsz2);
        s->client(s->id, c->id, CVNDDE_DATA, topic.c_str(), item.c_str(), fmt & 0xFFFF, data.data(),
                  static_cast<DWORD>(data.size() - 1));
        return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    // XTYP_WILDCONNECT ends here as well, so a client that leaves service or topic open gets no
    // conversation from this library.
    default:
        return nullptr;
    }
}

// DDEML hands a callback neither its instance nor a user value, so the slot number is compiled
// into the function itself.
template <int N>
HDDEDATA CALLBACK SlotCallback(UINT type, UINT fmt, HCONV hconv, HSZ hsz1, HSZ hsz2, HDDEDATA hdata,
                               ULONG_PTR d1, ULONG_PTR d2) {
    return Dispatch(N, type, fmt, hconv, hsz1, hsz2, hdata, d1, d2);
}

// Position i must hold SlotCallback<i>, and the list must grow with CVNDDE_MAX_SERVICES: a missing
// entry would be a null callback, a misplaced one would reach another service.
const PFNCALLBACK kSlotCallbacks[CVNDDE_MAX_SERVICES] = {
    SlotCallback<0>,  SlotCallback<1>,  SlotCallback<2>,  SlotCallback<3>,
    SlotCallback<4>,  SlotCallback<5>,  SlotCallback<6>,  SlotCallback<7>,
    SlotCallback<8>,  SlotCallback<9>,  SlotCallback<10>, SlotCallback<11>,
    SlotCallback<12>, SlotCallback<13>, SlotCallback<14>, SlotCallback<15>,
};

// Copies an answer into the caller's buffer by the rules of the header;
// *copied receives the number of the answer's bytes copied.
DWORD CopyAnswer(const unsigned char* p, size_t n, UINT format, void* buffer, DWORD size, DWORD* copied) {
    unsigned char* out = static_cast<unsigned char*>(buffer);
    *copied = 0;
    bool text = (format & 0xFFFF) == CF_TEXT;
    // No byte can be written here, not even a NUL. Text counts as cut to nothing and succeeds;
    // other data that is not empty is too large.
    if (size == 0) return n == 0 ? CVNDDE_OK : (text ? CVNDDE_OK : CVNDDE_ERR_TOOLARGE);
    if (text) {
        // The whole answer when it fits with a NUL at its end; else cut.
        size_t k = n;
        bool ends_in_nul = n > 0 && p[n - 1] == 0;
        // The text abc without a NUL needs 4 bytes: with size 4 all 3 are copied and a NUL added,
        // with size 3 only ab and a NUL fit. If the answer brings its own NUL, n is 4 and size 4
        // takes it whole.
        if (ends_in_nul ? n > size : n + 1 > size) k = size - 1;
        std::memcpy(out, p, k);
        // Skipped when the answer's own NUL was copied, as out[k] could then lie one past the
        // buffer. In the other cases k is at most size - 1.
        if (!(ends_in_nul && k == n)) out[k] = 0;
        *copied = static_cast<DWORD>(k);
        return CVNDDE_OK;
    }
    size_t k = n < size ? n : size;
    std::memcpy(out, p, k);
    *copied = static_cast<DWORD>(k);
    return n > size ? CVNDDE_ERR_TOOLARGE : CVNDDE_OK;
}

}  // namespace

extern "C" {

CVNDDESERVICE WINAPI DDEREGISTERSERVICE(HINSTANCE, LPCSTR service, const LPCSTR* topics, int count,
                                        CVNDDESERVERPROC server, CVNDDECLIENTPROC client,
                                        void* userData) {
    if (count < 0 || (count > 0 && !topics)) return 0;
    bool client_only = service == nullptr || *service == 0;
    if (client_only && count != 0) return 0;
    if (!client_only && (!NameOk(service) || FindServiceByName(service))) return 0;
    // Names are checked before anything is allocated or claimed, so a refusal here has nothing to
    // undo.
    for (int i = 0; i < count; ++i)
        if (!NameOk(topics[i]) || !*topics[i]) return 0;
    Service* s = new Service;
    int slot = -1;
    // Search and claim happen under one lock, so two threads registering at once cannot take the
    // same slot.
    EnterCriticalSection(&g_slot_lock);
    for (int i = 0; i < CVNDDE_MAX_SERVICES; ++i) {
        if (!g_slots[i]) {
            slot = i;
            g_slots[i] = s;
            break;
        }
    }
    LeaveCriticalSection(&g_slot_lock);
    if (slot < 0) {
        delete s;
        return 0;
    }

    s->id = NewId();
    if (!client_only) s->name = service;
    for (int i = 0; i < count; ++i) s->topics.push_back(topics[i]);
    s->server = server;
    s->client = client;
    s->user = userData;
    DWORD flags = CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS |
                  (client_only ? APPCMD_CLIENTONLY : APPCLASS_STANDARD);
    // DdeInitializeA creates a new instance only when the id passed in is 0, as inst is in a new
    // Service; any other value would reinitialize an existing one.
    if (DdeInitializeA(&s->inst, kSlotCallbacks[slot], flags, 0) != DMLERR_NO_ERROR) {
        g_slots[slot] = nullptr;
        delete s;
        return 0;
    }
    if (!client_only) {
        s->hsz_name = DdeCreateStringHandleA(s->inst, service, CP_WINANSI);
        if (!s->hsz_name || !DdeNameService(s->inst, s->hsz_name, nullptr, DNS_REGISTER)) {
            // Undone in reverse order: the string handle belongs to the instance and has to go
            // before it.
            if (s->hsz_name) DdeFreeStringHandle(s->inst, s->hsz_name);
            DdeUninitialize(s->inst);
            g_slots[slot] = nullptr;
            delete s;
            return 0;
        }
    }
    return s->id;
}

void WINAPI DDEUNREGISTERSERVICE(CVNDDESERVICE service) {
    for (Service*& s : g_slots) {
        if (!s || s->id != service || service == 0 || s->closing) continue;
        s->closing = true;
        if (s->hsz_name) {
            DdeNameService(s->inst, s->hsz_name, nullptr, DNS_UNREGISTER);
            DdeFreeStringHandle(s->inst, s->hsz_name);
        }
        // Because closing is set, an XTYP_DISCONNECT arriving meanwhile is ignored and cannot
        // erase entries under this loop. Entries whose partner already left have no HCONV to end.
        for (Conversation& c : s->convs)
            if (c.hconv) DdeDisconnect(c.hconv);
        // Must come before the slot is emptied, or a new service in this slot could receive
        // callbacks of the old instance.
        DdeUninitialize(s->inst);
        EnterCriticalSection(&g_slot_lock);
        Service* gone = s;
        s = nullptr;
        LeaveCriticalSection(&g_slot_lock);
        delete gone;
        return;
    }
}

CVNDDECONV WINAPI DDECONNECT(CVNDDESERVICE service, int, LPCSTR server, LPCSTR topic, DWORD) {
    Service* s = FindService(service);
    if (!s || !NameOk(server) || !NameOk(topic) || !*server || !*topic) return 0;
    ScopedHsz hs(s->inst, server);
    ScopedHsz ht(s->inst, topic);
    if (!hs.get() || !ht.get()) return 0;
    HCONV h = DdeConnect(s->inst, hs.get(), ht.get(), nullptr);
    s = FindService(service);  // callbacks ran while connecting
    if (!h) return 0;
    // A callback unregistered the service while DDEML was connecting, so there is no list left to
    // hold the new conversation.
    if (!s) {
        DdeDisconnect(h);
        return 0;
    }
    Conversation c;
    c.id = NewId();
    c.hconv = h;
    c.client = true;
    c.window = ConversationWindow(h);
    c.topic = topic;
    s->convs.push_back(c);
    return c.id;
}

void WINAPI DDEDISCONNECT(CVNDDECONV conv) {
    Service* s = nullptr;
    Conversation* c = nullptr;
    if (!FindClientConv(conv, &s, &c)) return;
    // The entry is erased before DDEML is told, so c is no longer valid below and a disconnect
    // callback finds nothing to report to the client.
    HCONV h = c->hconv;
    for (size_t i = 0; i < s->convs.size(); ++i) {
        if (s->convs[i].id == conv) {
            s->convs.erase(s->convs.begin() + static_cast<long>(i));
            break;
        }
    }
    if (h) DdeDisconnect(h);
}

DWORD WINAPI DDETRANSACTION(CVNDDECONV conv, UINT kind, LPCSTR item, UINT format, void* data,
                            DWORD length) {
    Service* s = nullptr;
    Conversation* c = nullptr;
    if (!FindClientConv(conv, &s, &c)) return CVNDDE_ERR_HANDLE;
    if (!c->hconv) return CVNDDE_ERR_DISCONNECTED;
    // Copied because callbacks during the transaction may change the list or end the service; s
    // and c are not used once it has started.
    HCONV h = c->hconv;
    DWORD inst = s->inst;
    UINT fmt = format & 0xFFFF;
    if (kind != CVNDDE_EXECUTE && (!NameOk(item) || !*item)) return CVNDDE_ERR_ARGUMENT;
    // Null data is allowed with length 0, which makes an empty poke or command.
    if ((kind == CVNDDE_POKE || kind == CVNDDE_EXECUTE) && !data && length) return CVNDDE_ERR_ARGUMENT;

    DWORD result = 0;
    HWND window = c->window;
    DropStaleAcks(window);
    switch (kind) {
    case CVNDDE_REQUEST: {
        ScopedHsz hi(inst, item);
        // A stray acknowledgement that arrives late can still be taken as
        // the answer to a request; a request answered "not processed" is
        // asked once more after dropping what is queued.
        HDDEDATA d = nullptr;
        // Only "not processed" or "no error" leads to a second try; a timeout returns at once and
        // does not wait again. A server that really refuses is therefore asked twice, and its
        // callback sees code 3 twice.
        for (int attempt = 0; attempt < 2 && !d; ++attempt) {
            if (attempt) {
                Sleep(20);
                DropStaleAcks(window);
            }
            d = DdeClientTransaction(nullptr, 0, h, hi.get(), fmt, XTYP_REQUEST, kTimeoutMs, &result);
            if (!d) {
                // Reading the error also resets it in DDEML, so it is fetched once and mapped from
                // the local value.
                UINT e = DdeGetLastError(inst);
                if (e != DMLERR_NOTPROCESSED && e != DMLERR_NO_ERROR) return MapDdemlCode(e);
                if (attempt) return MapDdemlCode(e);
            } else if (attempt) {
                DropLateAnswer(window, 1000);
            }
        }
        // The handle cannot be null here, since a second failure has already returned. The first
        // call gives only the size; the second copies the bytes.
        DWORD size = DdeGetData(d, nullptr, 0, 0);
        std::vector<unsigned char> bytes(size);
        if (size) DdeGetData(d, bytes.data(), size, 0);
        DdeFreeDataHandle(d);
        DropTrailingAck(window, kTimeoutMs);
        if (!data) {
            g_last_result = std::move(bytes);
            g_last_format = fmt;
            return CVNDDE_OK;
        }
        DWORD copied = 0;
        return CopyAnswer(bytes.data(), bytes.size(), fmt, data, length, &copied);
    }
    case CVNDDE_ADVISE:
    case CVNDDE_UNADVISE: {
        ScopedHsz hi(inst, item);
        // Wine's DDEML finds the link of advised data by the data's format
        // read as a signed word, so a registered format (0xC000 and up) is
        // linked sign-extended too, or its data would never arrive.
        const UINT linkFmt = fmt >= 0x8000 ? (fmt | 0xFFFF0000u) : fmt;
        // Start and stop extend the format alike, so a stop names the same link as its start:
        // 0xC02D becomes 0xFFFFC02D in both, and CF_TEXT stays 1.
        HDDEDATA d = DdeClientTransaction(nullptr, 0, h, hi.get(), linkFmt,
                                          kind == CVNDDE_ADVISE ? XTYP_ADVSTART : XTYP_ADVSTOP,
                                          kTimeoutMs, &result);
        return d ? CVNDDE_OK : MapDdemlError(inst);
    }
    case CVNDDE_POKE: {
        ScopedHsz hi(inst, item);
        HDDEDATA d = DdeClientTransaction(static_cast<LPBYTE>(data), length, h, hi.get(), fmt, XTYP_POKE,
                                          kTimeoutMs, &result);
        if (!d) return MapDdemlError(inst);
        // A non-null return means only that the transaction completed; whether the server took the
        // data is in the DDE_FACK bit of result.
        return (result & DDE_FACK) ? CVNDDE_OK : CVNDDE_ERR_REFUSED;
    }
    case CVNDDE_EXECUTE: {
        HDDEDATA d = DdeClientTransaction(static_cast<LPBYTE>(data), length, h, nullptr, CF_TEXT,
                                          XTYP_EXECUTE, kTimeoutMs, &result);
        if (!d) return MapDdemlError(inst);
        return (result & DDE_FACK) ? CVNDDE_OK : CVNDDE_ERR_REFUSED;
    }
    default:
        return CVNDDE_ERR_ARGUMENT;
    }
}

DWORD WINAPI DDEPOSTADVISE(CVNDDESERVICE service, LPCSTR topic, LPCSTR item) {
    Service* s = FindService(service);
    if (!s) return CVNDDE_ERR_HANDLE;
    if (!NameOk(topic) || !NameOk(item) || !*topic || !*item) return CVNDDE_ERR_ARGUMENT;
    // A client-only service has no name and no topics, so it has nothing to announce.
    if (s->name.empty()) return CVNDDE_ERR_HANDLE;
    DWORD inst = s->inst;
    ScopedHsz ht(inst, topic);
    ScopedHsz hi(inst, item);
    // Set before the post because DDEML asks for the data through XTYP_ADVREQ, where Dispatch
    // compares each link's topic with this one.
    s->posting = topic;
    const BOOL posted = DdePostAdvise(inst, ht.get(), hi.get());
    if (FindService(service) == s) s->posting.clear();
    if (!posted) return MapDdemlError(inst);
    return CVNDDE_OK;
}

void* WINAPI DDEGETUSERDATA(CVNDDESERVICE service) {
    Service* s = FindService(service);
    return s ? s->user : nullptr;
}

DWORD WINAPI DDELASTRESULT(void) {
    return static_cast<DWORD>(g_last_result.size());
}

DWORD WINAPI DDECOPYRESULT(void* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    DWORD copied = 0;
    // The result code is dropped: a returned count below DDELASTRESULT shows that the answer was
    // cut. The kept answer stays and can be copied again.
    CopyAnswer(g_last_result.data(), g_last_result.size(), g_last_format, buffer, size, &copied);
    return copied;
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // The lock has to exist before an exported function can be called, since the first
    // registration already enters it.
    if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&g_slot_lock);
    if (reason == DLL_PROCESS_DETACH) {
        for (Service*& s : g_slots) {
            // Frees the records only; DDEML instances and name handles are ended by
            // DDEUNREGISTERSERVICE.
            delete s;
            s = nullptr;
        }
        DeleteCriticalSection(&g_slot_lock);
    }
    return TRUE;
}
