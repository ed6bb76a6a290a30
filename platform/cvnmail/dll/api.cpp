// The store calls of CVNMAIL.DLL: post office, records, Inbox and Outbox,
// folders and attachment files.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/cvnmail/dll/forms.h"
#include "platform/cvnmail/dll/library.h"
#include "platform/cvntools.h"

using namespace mail;

namespace {

// The one state of the DLL in this process, made at process attach and deleted at detach. Lib()
// must not be called outside that span.
Library* g_library = nullptr;

// Tells which setting slots hold a text. SET_MAILSETTING depends on it to decide whether its value
// is a pointer or a number, so a slot missing here would have its pointer stored as a number.
bool IsTextSlot(int slot) {
    return slot == 9 || slot == 10 || (slot >= 40 && slot <= 54) || slot == 57 || slot == 58 || slot == 67;
}

std::optional<Header> HeaderOf(const MailItemHeader* h, UINT size) {
    if (h == nullptr) return std::nullopt;
    // Reads no further than the smaller of the caller's size and the size the record states: 1000
    // given and 600 stated reads 600.
    return ReadHeader(h, std::min<size_t>(size, h->size));
}

std::optional<Body> BodyOf(const MailItemBody* b, UINT size) {
    // A missing body counts as an empty one, while a missing header is an error.
    if (b == nullptr) return Body{};
    return ReadBody(b, std::min<size_t>(size, b->size));
}

// Copies the key into the mailbox's own slot and hands out a pointer to it. The pointer is good
// until the next key is handed out for the same handle or the mailbox is closed. An empty key
// becomes null and leaves the slot alone.
LPCSTR HandOutKey(HMAILBOX mb, const std::string& key) {
    if (key.empty()) return nullptr;
    std::string& slot = Lib().keys[mb];
    slot = key;
    return slot.c_str();
}

BOOL ReadItem(HMAILBOX mb, Box box, LPCSTR key, UINT mode, MailItemHeader* header, UINT headerSize,
              MailItemBody* body, UINT bodySize) {
    Mailbox* m = OwnMailbox(mb);
    if (m == nullptr || key == nullptr || header == nullptr) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    Header h;
    Body b;
    // Without a body buffer the body is not asked for.
    int r = m->read(box, key, mode, &h, body ? &b : nullptr);
    if (r != MAIL_OK) return Fail(r), FALSE;
    // WriteHeader and WriteBody give 0 when the record does not fit the caller's buffer.
    if (WriteHeader(h, header, headerSize) == 0) return Fail(MAIL_ERR_TOOLARGE), FALSE;
    if (body && WriteBody(b, body, bodySize) == 0) return Fail(MAIL_ERR_TOOLARGE), FALSE;
    return TRUE;
}

BOOL DeleteItem(HMAILBOX mb, Box box, LPCSTR key) {
    Mailbox* m = OwnMailbox(mb);
    if (m == nullptr || key == nullptr) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    int r = m->remove(box, key);
    return r == MAIL_OK ? TRUE : (Fail(r), FALSE);
}

// Common path of SEND_MAILITEM and SEND_NOTICE: reads the caller's records, lets the post office
// deliver them and reports back the identity and, if wanted, one status per addressee.
int Send(HMAILBOX mb, MailItemHeader* header, UINT headerSize, const MailItemBody* body, UINT bodySize,
         void* status, bool right) {
    if (OwnMailbox(mb) == nullptr) return Fail(MAIL_ERR_ARGUMENT);
    auto h = HeaderOf(header, headerSize);
    auto b = BodyOf(body, bodySize);
    if (!h || !b) return Fail(MAIL_ERR_ARGUMENT);
    std::vector<SendStatus> st;
    Identity id{};
    int r = Lib().po.send(*h, *b, right, &st, &id);
    // The identity goes back into the caller's header whatever the result, because SAVE_SENTITEM
    // later derives the kept copy's identity from it.
    std::memcpy(header->identity, id.data(), id.size());
    // The buffer must have space for one record of MAIL_SENDSTATUS_SIZE bytes for each status the
    // post office returns.
    if (status && right) {
        auto* p = static_cast<uint8_t*>(status);
        for (size_t i = 0; i < st.size(); ++i, p += MAIL_SENDSTATUS_SIZE) {
            codec::put_u16(p, 0, st[i].result);
            codec::put_u16(p, 2, st[i].list);
            // 88 characters leave one byte of the 89-byte field for the NUL.
            codec::put_text(p, 4, 89, st[i].name.substr(0, 88));
        }
    }
    // Set on success too, so a good send clears an earlier error.
    Lib().lastError = r;
    return r;
}

// The kept copy of a sent item carries an identity of its own, derived
// from the sent one, so that a send to oneself and its copy both stay.
Identity KeptIdentity(Identity id) {
    // Flipping fixed bits of the last byte gives the same result each time, 0x00 becoming 0xA5, so
    // saving one sent item twice meets its own first copy and not a new identity.
    id[MAIL_IDENTITY_SIZE - 1] ^= 0xA5;
    return id;
}

// Takes over the folder and gives it the post office's present sync setting. Folder and mailbox
// handles come from one counter, so a number handed out for one kind is not at once in use for the
// other.
HMAILFOLDER NewFolderHandle(std::unique_ptr<Folder> f) {
    f->set_sync_writes(Lib().po.sync_writes());
    uint32_t h = Lib().nextHandle++;
    Lib().folders[h] = std::move(f);
    return h;
}

Folder* FolderOf(HMAILFOLDER h) {
    auto it = Lib().folders.find(h);
    return it == Lib().folders.end() ? nullptr : it->second.get();
}

std::string SignedInLogin() {
    auto me = Lib().world.signed_in();
    return me ? me->login : std::string();
}

// A private folder is only its owner's.
bool MayUse(const FolderBytes& rec) {
    if (codec::get<FolderRec::Private>(rec.data()) == 0) return true;
    std::string login = SignedInLogin();
    // The test for an empty login keeps a private folder with a blank owner from matching when
    // nobody is signed in.
    return !login.empty() && UpperLogin(codec::get_text<FolderRec::Owner>(rec.data())) == UpperLogin(login);
}

// Cuts after the last slash, backslash or colon: C:\A\b.txt and C:b.txt both give b.txt.
std::string FileNameOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

namespace mail {

Library& Lib() { return *g_library; }

// Notes the error and returns it, so callers can write "return Fail(code), value" with the failure
// value their own type needs.
int Fail(int code) {
    g_library->lastError = code;
    return code;
}

// Turns a handle into the signed-in user's mailbox, or null with the error noted. The handle holds
// no mailbox, only the login it was opened under.
Mailbox* OwnMailbox(HMAILBOX handle) {
    auto it = Lib().mailboxes.find(handle);
    if (it == Lib().mailboxes.end()) return Fail(MAIL_ERR_ARGUMENT), nullptr;
    Mailbox* m = nullptr;
    std::string login;
    int r = Lib().po.own(&m, &login);
    if (r != MAIL_OK) return Fail(r), nullptr;
    // After another user has signed in, handles of the earlier one are refused here instead of
    // reaching the new user's mail.
    if (login != it->second.login) return Fail(MAIL_ERR_ARGUMENT), nullptr;
    return m;
}

// Closes the post office's files and lets go of the world once no mailbox handle is open. Calls
// that may run without a handle declare one of these before touching the post office, so it acts
// on every way out.
IdleRelease::~IdleRelease() {
    if (g_library && g_library->mailboxes.empty()) {
        g_library->po.close_all();
        g_library->world.forget();
    }
}

}  // namespace mail

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // The Library comes first because every exported call reaches it through Lib(). If the
        // class registration then fails, Windows follows the FALSE with a detach call, which
        // deletes it again.
        g_library = new Library(instance);
        // The form's address lists: a class for every program of the process.
        if (!RegisterEditList(instance)) return FALSE;
    } else if (reason == DLL_PROCESS_DETACH) {
        delete g_library;
        g_library = nullptr;
    }
    return TRUE;
}

extern "C" {

// Opens the signed-in user's mailbox and returns a handle, or 0 on failure. On a failure with no
// other handle open, the IdleRelease closes again what was opened here.
HMAILBOX WINAPI OPEN_MAILBOX(HWND window) {
    IdleRelease release;
    Mailbox* m = nullptr;
    std::string login;
    int r = Lib().po.own(&m, &login);
    if (r != MAIL_OK) return Fail(r), 0;
    int finished = 0;
    // Sends left unfinished are completed before the handle exists, so the caller's first look
    // already includes them.
    r = Lib().po.finish_pending(&finished);
    if (r != MAIL_OK) return Fail(r), 0;
    uint32_t h = Lib().nextHandle++;
    // The login is kept for the comparison in OwnMailbox.
    Lib().mailboxes[h] = {window, login};
    Lib().world.remember();
    return h;
}

void WINAPI CLOSE_MAILBOX(HMAILBOX mailbox) {
    IdleRelease release;
    // Erased before release runs at the end of the scope, so closing the last mailbox also closes
    // the files.
    Lib().mailboxes.erase(mailbox);
    // Any key pointer handed out for this mailbox ends here.
    Lib().keys.erase(mailbox);
}

int WINAPI COUNT_UNREADMAIL(HMAILBOX mailbox) {
    Mailbox* m = OwnMailbox(mailbox);
    // Failure is -1, since 0 is a valid count.
    int n = -1;
    if (m == nullptr) return -1;
    int r = m->unread(&n);
    return r == MAIL_OK ? n : (Fail(r), -1);
}

LPCSTR WINAPI GET_MAILUSER(void) {
    // Kept in the Library so that the returned pointer outlives the call; the next call replaces
    // the text.
    Lib().userName = SignedInLogin();
    return Lib().userName.empty() ? nullptr : Lib().userName.c_str();
}

int WINAPI GET_MAILERROR(void) { return Lib().lastError; }

LPCSTR WINAPI GET_MAILERRORTEXT(int code) {
    // Code 0 asks for the text of the last error. The texts are literals and must not be freed by
    // the caller.
    if (code == 0) code = Lib().lastError;
    switch (code) {
    case MAIL_OK: return "No error";
    case MAIL_ERR_FAILED: return "The mail store could not be read or written";
    case MAIL_ERR_NOWORLD: return "Nobody is signed in";
    case MAIL_ERR_DAMAGED: return "A mail file is damaged";
    case MAIL_ERR_BUSY: return "The mailbox is in use by another program";
    case MAIL_ERR_NOTFOUND: return "Mail item or folder not found";
    case MAIL_ERR_ARGUMENT: return "Invalid mail handle or record";
    case MAIL_ERR_NORIGHT: return "You have no right to send mail";
    case MAIL_ERR_EXISTS: return "A mail folder of that name exists";
    case MAIL_ERR_NOTOWNER: return "The mail folder is another user's private folder";
    case MAIL_ERR_TOOLARGE: return "The mail item does not fit its buffer";
    case MAIL_ERR_DOCKING: return "The docking state does not allow this";
    case MAIL_ERR_PARTIAL: return "Some addressees could not be reached";
    case MAIL_ERR_PASSWORD: return "Password not valid";
    case MAIL_ERR_NOADDRESSEE: return "There must be at least one addressee";
    case MAIL_ERR_COPY: return "An attachment could not be copied";
    default: return "Unknown mail error";
    }
}

void WINAPI SET_SERVERSTATUS(LPCSTR text) { Lib().serverStatus = text ? text : ""; }

// Gives a setting in one of two ways: with no buffer the result is its number, with a buffer the
// text is copied and the result is its length. Numbers are turned into digits for the buffer, and
// texts are read as a number without one.
LONG WINAPI GET_MAILSETTING(int slot, LPSTR buffer, int maximum) {
    if (slot < 0 || slot > 255) return Fail(MAIL_ERR_ARGUMENT), 0;
    IdleRelease release;
    Mailbox* m = nullptr;
    if (Lib().po.own(&m) != MAIL_OK) return Fail(MAIL_ERR_NOWORLD), 0;
    bool text = false;
    int32_t number = 0;
    std::string value;
    bool set = m->get_setting(slot, &text, &number, &value) == MAIL_OK;
    // An unset slot has no text: its copy is empty, its value 0.
    if (!text) value = set ? std::to_string(number) : std::string();
    // The text "42" gives 42, and a text that does not begin with a number gives 0.
    if (buffer == nullptr) return text ? std::atol(value.c_str()) : number;
    if (maximum <= 0) return 0;
    // Leaves space for the NUL: "12345" with maximum 4 copies "123" and returns 3.
    size_t n = std::min<size_t>(value.size(), static_cast<size_t>(maximum - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return static_cast<LONG>(n);
}

BOOL WINAPI SET_MAILSETTING(int slot, LPARAM value) {
    if (slot < 0 || slot > 255) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    IdleRelease release;
    Mailbox* m = nullptr;
    if (Lib().po.own(&m) != MAIL_OK) return Fail(MAIL_ERR_NOWORLD), FALSE;
    int r;
    // The slot alone decides how value is read, so a caller must pass a string pointer for text
    // slots and a plain number for the others.
    if (IsTextSlot(slot)) {
        const char* t = reinterpret_cast<const char*>(value);
        // Looking at 256 bytes is enough to tell a text of 255, which is taken, from a longer one,
        // which is refused. A null pointer stores an empty text.
        std::string s = t ? std::string(t, strnlen(t, 256)) : std::string();
        if (s.size() > 255) return Fail(MAIL_ERR_ARGUMENT), FALSE;
        r = m->set_setting(slot, true, 0, s);
    } else {
        r = m->set_setting(slot, false, static_cast<int32_t>(value), "");
    }
    return r == MAIL_OK ? TRUE : (Fail(r), FALSE);
}

// Finishes sends left under way and returns how many, or -1 on error.
int WINAPI CHECK_MAILBOX(HMAILBOX mailbox) {
    if (OwnMailbox(mailbox) == nullptr) return -1;
    int finished = 0;
    int r = Lib().po.finish_pending(&finished);
    return r == MAIL_OK ? finished : (Fail(r), -1);
}

BOOL WINAPI COMPACT_MAILBOX(HMAILBOX mailbox) {
    Mailbox* m = OwnMailbox(mailbox);
    return m && m->compact() == MAIL_OK;
}

BOOL WINAPI SET_MAILPROGRAM(int flag) {
    Lib().mailProgram = flag != 0;
    return TRUE;
}

BOOL WINAPI SET_MAILOPTIONS(UINT options, UINT) {
    // Only the lowest bit is read; a call without it switches the override off again.
    Lib().po.set_sync_off((options & 1) != 0);
    return TRUE;
}

// Builds an address record in out and returns what WriteAddress reports. Name and address are read
// up to 4096 bytes each, and either may be null.
UINT WINAPI MAKE_ADDRESS(UINT kind, UINT flags, LPCSTR name, LPCSTR address, MailAddress* out, UINT room) {
    if (kind > MAIL_ADDR_RECIPIENT) return Fail(MAIL_ERR_ARGUMENT), 0;
    Address a;
    a.kind = static_cast<uint16_t>(kind);
    a.flags = static_cast<uint16_t>(flags);
    if (name) a.name = std::string(name, strnlen(name, 4096));
    if (address) a.address = std::string(address, strnlen(address, 4096));
    // An address that names a world user gets that user's id. Groups are left out so that a group
    // sharing a login is not taken for the user.
    if (a.kind != MAIL_ADDR_GROUP && a.address)
        if (auto u = Lib().world.user(*a.address)) a.user = u->id;
    return WriteAddress(a, out, room);
}

UINT WINAPI GET_ADDRESSSIZE(const MailAddress* entry) {
    auto a = ReadAddress(entry, entry ? entry->size : 0);
    // The size is returned only for a record that ReadAddress accepts.
    return a ? entry->size : 0;
}

MailAddress* WINAPI NEXT_ADDRESS(MailAddress* entry) {
    // The size must cover the fixed part, or a zero would keep the walk on one entry for ever, and
    // be a multiple of 8 to keep the next entry aligned. The end of the list is not known here, so
    // the caller must count its entries.
    if (entry == nullptr || entry->size < MAIL_ADDRESS_FIXED || entry->size % 8 != 0) return nullptr;
    return reinterpret_cast<MailAddress*>(reinterpret_cast<uint8_t*>(entry) + entry->size);
}

// Packs the record in its own place. It is read into an Address with its own strings first, so
// overwriting the entry does not disturb its source.
BOOL WINAPI PACK_ADDRESS(MailAddress* entry) {
    auto a = ReadAddress(entry, entry ? entry->size : 0);
    if (!a || AddressSize(*a) > entry->size) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    std::vector<uint8_t> p = PackAddress(*a);
    std::memcpy(entry, p.data(), p.size());
    return TRUE;
}

BOOL WINAPI UNPACK_ADDRESS(MailAddress* entry, UINT capacity) {
    if (entry == nullptr) return FALSE;
    // The capacity bounds both the packed bytes read and the full record written back over them.
    auto a = UnpackAddress(reinterpret_cast<const uint8_t*>(entry), capacity);
    if (!a) return Fail(MAIL_ERR_DAMAGED), FALSE;
    return WriteAddress(*a, entry, capacity) != 0;
}

UINT WINAPI GET_SENDERSIZE(void) {
    auto a = Lib().po.sender();
    return a ? AddressSize(*a) : 0;
}

UINT WINAPI GET_SENDER(MailAddress* out, UINT room) {
    auto a = Lib().po.sender();
    // GET_SENDERSIZE gives 0 in this case without noting an error.
    if (!a) return Fail(MAIL_ERR_NOWORLD), 0;
    return WriteAddress(*a, out, room);
}

// Replaces the record with its packed form in the same buffer. After this it must go through
// UNPACK_ITEMHEADER before it is used as a record again.
BOOL WINAPI PACK_ITEMHEADER(MailItemHeader* header) {
    auto h = header ? ReadHeader(header, header->size) : std::nullopt;
    if (!h) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    std::vector<uint8_t> p = PackHeader(*h);
    // Tested before the copy, so a record that does not fit is left as it was.
    if (p.size() > header->size) return Fail(MAIL_ERR_TOOLARGE), FALSE;
    std::memcpy(header, p.data(), p.size());
    return TRUE;
}

BOOL WINAPI UNPACK_ITEMHEADER(MailItemHeader* header, UINT capacity) {
    if (header == nullptr) return FALSE;
    auto h = UnpackHeader(reinterpret_cast<const uint8_t*>(header), capacity);
    if (!h) return Fail(MAIL_ERR_DAMAGED), FALSE;
    // The unpacked record takes the place of the packed bytes, which are already held in h.
    return WriteHeader(*h, header, capacity) != 0;
}

BOOL WINAPI PACK_ITEMBODY(MailItemBody* body) {
    auto b = body ? ReadBody(body, body->size) : std::nullopt;
    if (!b) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    // Packed into a separate vector first, because b was read from the buffer that is about to be
    // overwritten.
    std::vector<uint8_t> p = PackBody(*b);
    if (p.size() > body->size) return Fail(MAIL_ERR_TOOLARGE), FALSE;
    std::memcpy(body, p.data(), p.size());
    return TRUE;
}

BOOL WINAPI UNPACK_ITEMBODY(MailItemBody* body, UINT capacity) {
    if (body == nullptr) return FALSE;
    auto b = UnpackBody(reinterpret_cast<const uint8_t*>(body), capacity);
    if (!b) return Fail(MAIL_ERR_DAMAGED), FALSE;
    return WriteBody(*b, body, capacity) != 0;
}

DWORD WINAPI CHECKSUM_ITEMHEADER(const MailItemHeader* packed) {
    // The limit is the size of a full header buffer, not one given by the caller, so packed should
    // lie in a buffer of that size.
    return packed ? RecordChecksum(reinterpret_cast<const uint8_t*>(packed), MAIL_HEADER_BUFFER) : 0;
}

DWORD WINAPI CHECKSUM_ITEMBODY(const MailItemBody* packed) {
    return packed ? RecordChecksum(reinterpret_cast<const uint8_t*>(packed), MAIL_BODY_BUFFER) : 0;
}

DWORD WINAPI GET_PACKEDSIZE(const MailItemHeader* header, const MailItemBody* body) {
    auto h = header ? ReadHeader(header, header->size) : std::nullopt;
    auto b = body ? ReadBody(body, body->size) : std::nullopt;
    if (!h || !b) return 0;
    // Adds up the unpacked sizes, while PACK_MAILITEM compares the length actually packed with the
    // room it gets.
    return static_cast<DWORD>(kPackedItemHead + HeaderSize(*h) + BodySize(*b));
}

DWORD WINAPI PACK_MAILITEM(const MailItemHeader* header, const MailItemBody* body, void* out, DWORD room) {
    auto h = header ? ReadHeader(header, header->size) : std::nullopt;
    auto b = body ? ReadBody(body, body->size) : std::nullopt;
    if (!h || !b || out == nullptr) return Fail(MAIL_ERR_ARGUMENT), 0;
    std::vector<uint8_t> p = PackItem(*h, *b);
    // Nothing is written to out when the item is too long.
    if (p.size() > room) return Fail(MAIL_ERR_TOOLARGE), 0;
    std::memcpy(out, p.data(), p.size());
    return static_cast<DWORD>(p.size());
}

// Unpacks an item into two buffers of its own and hands out pointers to them. The Library owns
// both under the address of the packed bytes, and the caller releases them by passing that address
// to FREE_UNPACKEDMAIL.
BOOL WINAPI UNPACK_MAILITEM(const void* packed, DWORD size, MailItemHeader** header, MailItemBody** body) {
    if (packed == nullptr || header == nullptr || body == nullptr) return FALSE;
    Header h;
    Body b;
    if (!UnpackItem(static_cast<const uint8_t*>(packed), size, &h, &b)) return Fail(MAIL_ERR_DAMAGED), FALSE;
    // A repeated call for the same address drops the earlier pair. This comes after the unpacking,
    // so damaged bytes leave the earlier pair in place.
    FREE_UNPACKEDMAIL(packed);
    // At least the usual buffer sizes, so small items still get buffers as large as callers of the
    // other record calls use.
    size_t hs = std::max<size_t>(HeaderSize(h), MAIL_HEADER_BUFFER), bs = std::max<size_t>(BodySize(b), MAIL_BODY_BUFFER);
    void* hb = std::calloc(1, hs);
    void* bb = std::calloc(1, bs);
    if (hb == nullptr || bb == nullptr || !WriteHeader(h, hb, hs) || !WriteBody(b, bb, bs)) {
        // Either pointer may be null here, which free accepts.
        std::free(hb);
        std::free(bb);
        return Fail(MAIL_ERR_FAILED), FALSE;
    }
    Lib().unpacked[packed] = {hb, bb};
    *header = static_cast<MailItemHeader*>(hb);
    *body = static_cast<MailItemBody*>(bb);
    return TRUE;
}

void WINAPI FREE_UNPACKEDMAIL(const void* packed) {
    auto it = Lib().unpacked.find(packed);
    // An address with nothing unpacked is ignored, so a second call does no harm.
    if (it == Lib().unpacked.end()) return;
    std::free(it->second.first);
    std::free(it->second.second);
    Lib().unpacked.erase(it);
}

BOOL WINAPI MATCH_VIEWFILTER(const MailItemHeader* header, const void* filter) {
    auto h = header ? ReadHeader(header, header->size) : std::nullopt;
    if (!h) return FALSE;
    // Without a filter every readable header matches.
    if (filter == nullptr) return TRUE;
    return MatchFilter(*h, ReadFilter(static_cast<const uint8_t*>(filter)));
}

// One step of a walk through the Inbox: null as previous starts it, and each returned key leads to
// the next. Null comes back at the end and on error alike.
LPCSTR WINAPI NEXT_INBOXITEM(HMAILBOX mailbox, LPCSTR previous, UINT view, const void* filter) {
    Mailbox* m = OwnMailbox(mailbox);
    if (m == nullptr) return nullptr;
    std::optional<ViewFilter> f;
    if (filter) f = ReadFilter(static_cast<const uint8_t*>(filter));
    // The result goes into a local string because previous may point into the very slot that
    // HandOutKey rewrites.
    std::string key;
    int r = m->next(kInbox, previous ? previous : "", view, f ? &*f : nullptr, &key);
    if (r != MAIL_OK) return Fail(r), nullptr;
    return HandOutKey(mailbox, key);
}

// Same walk for the Outbox. Both boxes share one key slot per mailbox, so a caller that mixes the
// two walks must copy its keys.
LPCSTR WINAPI NEXT_OUTBOXITEM(HMAILBOX mailbox, LPCSTR previous, UINT view, const void* filter) {
    Mailbox* m = OwnMailbox(mailbox);
    if (m == nullptr) return nullptr;
    std::optional<ViewFilter> f;
    if (filter) f = ReadFilter(static_cast<const uint8_t*>(filter));
    std::string key;
    int r = m->next(kOutbox, previous ? previous : "", view, f ? &*f : nullptr, &key);
    if (r != MAIL_OK) return Fail(r), nullptr;
    return HandOutKey(mailbox, key);
}

BOOL WINAPI READ_INBOXITEM(HMAILBOX mailbox, LPCSTR key, UINT mode, MailItemHeader* header, UINT headerSize,
                           MailItemBody* body, UINT bodySize) {
    return ReadItem(mailbox, kInbox, key, mode, header, headerSize, body, bodySize);
}

BOOL WINAPI READ_OUTBOXITEM(HMAILBOX mailbox, LPCSTR key, UINT mode, MailItemHeader* header, UINT headerSize,
                            MailItemBody* body, UINT bodySize) {
    // The caller's mode is not passed on; Outbox items are read with mode 0.
    return ReadItem(mailbox, kOutbox, key, 0, header, headerSize, body, bodySize);
}

BOOL WINAPI DEL_INBOXITEM(HMAILBOX mailbox, LPCSTR key) { return DeleteItem(mailbox, kInbox, key); }
BOOL WINAPI DEL_OUTBOXITEM(HMAILBOX mailbox, LPCSTR key) { return DeleteItem(mailbox, kOutbox, key); }

int WINAPI SEND_MAILITEM(HMAILBOX mailbox, MailItemHeader* header, UINT headerSize, const MailItemBody* body,
                         UINT bodySize, void* status, DWORD) {
    // SEND_MAILITEM sends with the flag set and can fill the status records; SEND_NOTICE below
    // clears it and reports no statuses.
    return Send(mailbox, header, headerSize, body, bodySize, status, true);
}

int WINAPI SEND_NOTICE(HMAILBOX mailbox, MailItemHeader* header, UINT headerSize, const MailItemBody* body,
                       UINT bodySize, void*, DWORD) {
    return Send(mailbox, header, headerSize, body, bodySize, nullptr, false);
}

// Keeps a copy of a sent item in the Outbox. It has to follow SEND_MAILITEM, which puts the
// identity into the header that the copy's own identity is made from.
LPCSTR WINAPI SAVE_SENTITEM(HMAILBOX mailbox, const MailItemHeader* header, UINT headerSize,
                            const MailItemBody* body, UINT bodySize) {
    Mailbox* m = OwnMailbox(mailbox);
    auto h = HeaderOf(header, headerSize);
    auto b = BodyOf(body, bodySize);
    if (m == nullptr || !h || !b) return Fail(MAIL_ERR_ARGUMENT), nullptr;
    h->identity = KeptIdentity(h->identity);
    // Status and sender are set here, whatever the caller's header says.
    h->status = MAIL_STATUS_SENT;
    h->sender = Lib().po.sender();
    std::string key;
    int r = m->add(kOutbox, *h, *b, &key);
    // A copy that is already there counts as success, so the call may be repeated.
    if (r != MAIL_OK && r != MAIL_ERR_EXISTS) return Fail(r), nullptr;
    return HandOutKey(mailbox, key);
}

LPCSTR WINAPI ADD_OUTBOXITEM(HMAILBOX mailbox, const MailItemHeader* header, UINT headerSize,
                             const MailItemBody* body, UINT bodySize, void*) {
    Mailbox* m = OwnMailbox(mailbox);
    auto h = HeaderOf(header, headerSize);
    auto b = BodyOf(body, bodySize);
    if (m == nullptr || !h || !b) return Fail(MAIL_ERR_ARGUMENT), nullptr;
    std::string key;
    bool sent = false;
    // An item already in the Outbox under this identity is not added again; its key is returned
    // whatever status the header has.
    if (m->find_queued(h->identity, &key, &sent) == MAIL_OK) return HandOutKey(mailbox, key);
    if (h->status != MAIL_STATUS_QUEUED) return nullptr;  // sent items are kept by SAVE_SENTITEM
    h->sender = Lib().po.sender();
    int r = m->add(kOutbox, *h, *b, &key);
    if (r != MAIL_OK && r != MAIL_ERR_EXISTS) return Fail(r), nullptr;
    return HandOutKey(mailbox, key);
}

int WINAPI DOCK_MAIL(HMAILBOX mailbox, UINT, BOOL inbox, BOOL outbox) {
    // The result is 1 for success and otherwise an error code, so callers must compare with 1 and
    // not test for nonzero.
    if (OwnMailbox(mailbox) == nullptr) return Lib().lastError;
    int r = Lib().po.dock(inbox != 0, outbox != 0);
    return r == MAIL_OK ? 1 : Fail(r);
}

int WINAPI UNDOCK_MAIL(HMAILBOX mailbox, UINT, BOOL inbox, BOOL outbox) {
    if (OwnMailbox(mailbox) == nullptr) return Lib().lastError;
    int r = Lib().po.undock(inbox != 0, outbox != 0);
    return r == MAIL_OK ? 1 : Fail(r);
}

int WINAPI COUNT_INTERFACES(HMAILBOX) { return 0; }
int WINAPI COUNT_SENDINTERFACES(HMAILBOX) { return 1; }

// Creates a folder file from the caller's record, which must be as long as FolderBytes, and
// returns an open handle to it.
HMAILFOLDER WINAPI CREATE_FOLDER(void* record, UINT) {
    if (record == nullptr) return Fail(MAIL_ERR_ARGUMENT), 0;
    FolderBytes rec;
    std::memcpy(rec.data(), record, rec.size());
    std::string login = SignedInLogin(), path = FolderPath(rec.data());
    if (login.empty()) return Fail(MAIL_ERR_NOWORLD), 0;
    if (path.empty()) return Fail(MAIL_ERR_ARGUMENT), 0;
    // Clears the reserved bytes at the front, and the next line makes the signed-in user the
    // owner, whatever the record held.
    std::memset(rec.data(), 0, FolderRec::Reserved::width);
    codec::put_text<FolderRec::Owner>(rec.data(), login);
    auto f = std::make_unique<Folder>();
    int r = f->create(path, rec);
    if (r != MAIL_OK) return Fail(r), 0;
    // The caller sees the completed record only when the folder was made.
    std::memcpy(record, rec.data(), rec.size());
    return NewFolderHandle(std::move(f));
}

// Fills in the record of the folder named in it and returns 1 for a private folder, 0 for any
// other and -1 on error.
int WINAPI READ_FOLDERINFO(void* record) {
    if (record == nullptr) return Fail(MAIL_ERR_ARGUMENT), -1;
    FolderBytes given, rec;
    std::memcpy(given.data(), record, given.size());
    Folder f;
    int r = f.open(FolderPath(given.data()));
    if (r == MAIL_OK) r = f.info(&rec);
    if (r != MAIL_OK) return Fail(r), -1;
    // Another user's private folder is reported as not found, whereas OPEN_FOLDER says whose it is
    // not.
    if (!MayUse(rec)) return Fail(MAIL_ERR_NOTFOUND), -1;
    // The stored password stays in the folder.
    codec::put<FolderRec::PasswordLength>(rec.data(), 0);
    std::memset(rec.data() + FolderRec::Password::offset, 0, FolderRec::Password::width);
    // The caller gets back the file name it asked with, not the one stored in the folder.
    std::memcpy(rec.data() + FolderRec::FileName::offset, given.data() + FolderRec::FileName::offset,
                FolderRec::FileName::width);
    std::memcpy(record, rec.data(), rec.size());
    return codec::get<FolderRec::Private>(rec.data()) ? 1 : 0;
}

HMAILFOLDER WINAPI OPEN_FOLDER(void* record, UINT) {
    if (record == nullptr) return Fail(MAIL_ERR_ARGUMENT), 0;
    FolderBytes given, rec;
    std::memcpy(given.data(), record, given.size());
    auto f = std::make_unique<Folder>();
    int r = f->open(FolderPath(given.data()));
    if (r == MAIL_OK) r = f->info(&rec);
    if (r != MAIL_OK) return Fail(r), 0;
    if (!MayUse(rec)) return Fail(MAIL_ERR_NOTOWNER), 0;
    // Only private folders ask for a password, and the owner has to give it as well, since MayUse
    // has already turned everyone else away.
    if (codec::get<FolderRec::Private>(rec.data()) && !SamePassword(rec.data(), given.data()))
        return Fail(MAIL_ERR_PASSWORD), 0;
    return NewFolderHandle(std::move(f));
}

BOOL WINAPI WRITE_FOLDERINFO(HMAILFOLDER folder, void* record, UINT fillBack) {
    Folder* f = FolderOf(folder);
    if (f == nullptr || record == nullptr) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    FolderBytes old, rec;
    if (f->info(&old) != MAIL_OK) return Fail(MAIL_ERR_FAILED), FALSE;
    // Judged by the stored record, so a new record that clears the private mark does not open the
    // way for another user.
    if (!MayUse(old)) return Fail(MAIL_ERR_NOTOWNER), FALSE;
    std::memcpy(rec.data(), record, rec.size());
    // Owner and file name stay the folder's.
    std::memset(rec.data(), 0, FolderRec::Reserved::width);
    std::memcpy(rec.data() + FolderRec::Owner::offset, old.data() + FolderRec::Owner::offset, FolderRec::Owner::width);
    std::memcpy(rec.data() + FolderRec::FileName::offset, old.data() + FolderRec::FileName::offset,
                FolderRec::FileName::width);
    int r = f->set_info(rec);
    if (r != MAIL_OK) return Fail(r), FALSE;
    // fillBack lets the caller see the owner and file name that were kept.
    if (fillBack) std::memcpy(record, rec.data(), rec.size());
    return TRUE;
}

BOOL WINAPI FIND_FOLDER(LPCSTR name, LPCSTR, LPSTR description, int maximum) {
    if (name == nullptr) return FALSE;
    std::string n(name, strnlen(name, MAX_PATH));
    // The bare name must fit the record's file name field with its NUL; the extension is added
    // only afterwards.
    if (n.size() >= FolderRec::FileName::width) return FALSE;
    FolderBytes rec;
    Folder f;
    if (f.open(n + ".fml") != MAIL_OK || f.info(&rec) != MAIL_OK || !MayUse(rec)) return FALSE;
    if (description && maximum > 0) {
        std::string d = codec::get_text<FolderRec::Description>(rec.data());
        // Leaves space for the NUL: maximum 10 copies at most 9 characters.
        d = d.substr(0, static_cast<size_t>(maximum - 1));
        std::memcpy(description, d.c_str(), d.size() + 1);
    }
    return TRUE;
}

DWORD WINAPI NEXT_FOLDERITEM(HMAILFOLDER folder, UINT part, DWORD previous) {
    Folder* f = FolderOf(folder);
    uint32_t key = 0;
    if (f == nullptr) return Fail(MAIL_ERR_ARGUMENT), 0;
    int r = f->next(part, previous, &key);
    // An error also gives 0, so a caller that needs to tell it from the end of the walk must look
    // at GET_MAILERROR.
    return r == MAIL_OK ? key : (Fail(r), 0);
}

BOOL WINAPI READ_FOLDERITEM(HMAILFOLDER folder, UINT part, DWORD key, void* buffer, UINT size) {
    Folder* f = FolderOf(folder);
    if (f == nullptr || buffer == nullptr) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    std::vector<uint8_t> data;
    int r = f->read(part, key, &data);
    if (r != MAIL_OK) return Fail(r), FALSE;
    // The item is read whole before this test, so a buffer that is too small stays untouched.
    if (data.size() > size) return Fail(MAIL_ERR_TOOLARGE), FALSE;
    std::memcpy(buffer, data.data(), data.size());
    return TRUE;
}

DWORD WINAPI ADD_FOLDERITEM(HMAILFOLDER folder, UINT part, const void* record, UINT size) {
    Folder* f = FolderOf(folder);
    if (f == nullptr || record == nullptr) return Fail(MAIL_ERR_ARGUMENT), 0;
    uint32_t key = 0;
    int r = f->add(part, static_cast<const uint8_t*>(record), size, &key);
    return r == MAIL_OK ? key : (Fail(r), 0);
}

BOOL WINAPI DEL_FOLDERITEM(HMAILFOLDER folder, UINT part, DWORD key) {
    Folder* f = FolderOf(folder);
    if (f == nullptr) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    int r = f->remove(part, key);
    return r == MAIL_OK ? TRUE : (Fail(r), FALSE);
}

// Writes a header and body as one pair into a folder, with copies of the attached files when
// directory is given. The directory only switches the copying on; its text is not used.
DWORD WINAPI WRITE_FOLDERITEM(HMAILFOLDER folder, const MailItemHeader* header, UINT headerSize,
                              const MailItemBody* body, UINT bodySize, LPCSTR directory) {
    Folder* f = FolderOf(folder);
    auto h = HeaderOf(header, headerSize);
    // Unlike a send, this needs a body; null is refused.
    auto b = body ? ReadBody(body, std::min<size_t>(bodySize, body->size)) : std::nullopt;
    if (f == nullptr || !h || !b) return Fail(MAIL_ERR_ARGUMENT), 0;
    std::vector<std::pair<std::string, std::string>> copies;
    std::string marker;
    if (directory) {
        // The copies lie beside the folder, where the next writer looks for them.
        std::string stem = f->copy_stem();
        // Makes a file name from the folder's stem, four bytes of a fresh identity and an
        // extension: bytes 01 AB 00 2F give 01AB002F, which with its NUL fills hex.
        auto name = [&](const char* ext) {
            Identity id = Lib().world.new_identity();
            char hex[9];
            std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", id[0], id[1], id[2], id[3]);
            return stem + hex + ext;
        };
        for (Attachment& a : b->attachments) {
            if (a.kind != 0 || !a.fileName) continue;
            // At most four characters with the dot, so .jpeg becomes .jpe.
            std::string ext = std::filesystem::path(*a.fileName).extension().string().substr(0, 4);
            std::string target = name(ext.c_str());
            // The pair must be noted before the next line replaces the source name in the record.
            copies.emplace_back(*a.fileName, target);
            a.fileName = target;
        }
        // The marker is named only when there is something to copy; otherwise it stays empty.
        if (!copies.empty()) marker = name(".PND");
    }
    h->bodyKey = 0;
    uint32_t key = 0;
    // Nothing has been copied yet: write_item gets the records, the list of copies and the marker
    // together, so that it can order the steps itself.
    int r = f->write_item(PackHeader(*h), PackBody(*b), copies, marker, &key);
    return r == MAIL_OK ? key : (Fail(r), 0);
}

BOOL WINAPI DEL_FOLDERITEMPAIR(HMAILFOLDER folder, DWORD headerKey, DWORD bodyKey) {
    Folder* f = FolderOf(folder);
    if (f == nullptr) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    int r = f->remove_pair(headerKey, bodyKey);
    return r == MAIL_OK ? TRUE : (Fail(r), FALSE);
}

// Destroys the Folder; an unknown handle is ignored.
void WINAPI CLOSE_FOLDER(HMAILFOLDER folder) { Lib().folders.erase(folder); }

BOOL WINAPI DELETE_FOLDER(HMAILFOLDER folder, UINT) {
    Folder* f = FolderOf(folder);
    if (f == nullptr) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    FolderBytes rec;
    if (f->info(&rec) != MAIL_OK || !MayUse(rec)) return Fail(MAIL_ERR_NOTOWNER), FALSE;
    // Taken now, because the erase below destroys f.
    std::string path = f->path();
    // The Folder object goes before its file is removed; the handle is gone even if the removal
    // fails.
    Lib().folders.erase(folder);
    bool ok = RemoveFile(path);
    // There may be no journal, so this result does not count.
    RemoveFile(path + ".JNL");
    return ok;
}

int WINAPI COUNT_ATTACHFILES(const MailAttachment* attachments, UINT count) {
    // More than 1024 attachments is taken as a bad count, here and in the calls below.
    if (attachments == nullptr || count > 1024) return 0;
    int n = 0;
    for (UINT i = 0; i < count; ++i) n += attachments[i].kind == 0 && attachments[i].fileName != nullptr;
    return n;
}

// Copies the attached files into a directory under new names and writes the body with those names
// to block. It either does all of it or removes the copies it made.
BOOL WINAPI COPY_ATTACHFILES(const MailItemBody* body, void* block, UINT size, UINT, UINT, LPCSTR directory) {
    auto b = body ? ReadBody(body, std::min<size_t>(size, body->size)) : std::nullopt;
    if (!b || block == nullptr || directory == nullptr) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    std::vector<std::string> made;
    std::string dir = directory;
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
    bool ok = true;
    for (Attachment& a : b->attachments) {
        if (a.kind != 0 || !a.fileName) continue;
        std::string ext = std::filesystem::path(*a.fileName).extension().string();
        Identity id = Lib().world.new_identity();
        char name[32];
        // The name takes at most 14 characters, for example AT01AB002F.TXT.
        std::snprintf(name, sizeof name, "AT%02X%02X%02X%02X%s", id[0], id[1], id[2], id[3], ext.substr(0, 4).c_str());
        std::string target = dir + name;
        // TRUE makes the copy fail if the target exists, so nothing is overwritten and made lists
        // only files created by this call.
        if (!CopyFileA(a.fileName->c_str(), target.c_str(), TRUE)) {
            ok = false;
            break;
        }
        made.push_back(target);
        a.fileName = target;
    }
    // The block is written only after every copy has succeeded.
    if (ok && WriteBody(*b, block, size) == 0) ok = false;
    if (!ok) {
        for (const std::string& m : made) DeleteFileA(m.c_str());
        return Fail(MAIL_ERR_FAILED), FALSE;
    }
    return TRUE;
}

// Deletes the files a body block names. It is meant for a block filled by COPY_ATTACHFILES; given
// the original body it would delete the user's own files.
BOOL WINAPI DEL_ATTACHCOPIES(void* block, UINT size) {
    auto b = block ? ReadBody(static_cast<const MailItemBody*>(block), size) : std::nullopt;
    if (!b) return FALSE;
    for (const Attachment& a : b->attachments)
        if (a.kind == 0 && a.fileName) DeleteFileA(a.fileName->c_str());
    return TRUE;
}

BOOL WINAPI DEL_ATTACHFILES(const MailAttachment* attachments, UINT count, UINT) {
    if (attachments == nullptr || count > 1024) return FALSE;
    for (UINT i = 0; i < count; ++i)
        if (attachments[i].kind == 0 && attachments[i].fileName) DeleteFileA(attachments[i].fileName);
    return TRUE;
}

// Points attachments to another directory, keeping their file names, and returns how many were
// changed.
int WINAPI SET_ATTACHDIR(LPCSTR directory, MailAttachment* attachments, UINT count) {
    if (directory == nullptr || attachments == nullptr || count > 1024) return 0;
    std::string dir = directory;
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    int changed = 0;
    for (UINT i = 0; i < count; ++i) {
        MailAttachment& a = attachments[i];
        if (a.kind != 0 || a.fileName == nullptr) continue;
        std::string old = a.fileName, now = dir + FileNameOf(old);
        // The name is rewritten in its place when it fits there.
        if (now != old && now.size() <= old.size()) {
            std::memcpy(a.fileName, now.c_str(), now.size() + 1);
            ++changed;
        }
    }
    return changed;
}

// Joins string resources into the filter text of the Windows file dialogs. The array must hold 2 *
// count ids, a description and a pattern for each filter.
LPCSTR WINAPI MAKE_FILEFILTER(UINT count, const UINT* ids) {
    if (ids == nullptr || count > 32) return nullptr;
    std::string& out = Lib().filterText;
    out.clear();
    for (UINT i = 0; i < 2 * count; ++i) {
        char text[256];
        int n = LoadStringA(Lib().module, ids[i], text, sizeof text);
        // A string that could not be loaded adds an empty text.
        out.append(text, n > 0 ? static_cast<size_t>(n) : 0);
        out.push_back('\0');
    }
    out.push_back('\0');
    out.push_back('\0');
    // The text belongs to the Library and is good until the next call or FREE_FILEFILTER. It holds
    // NULs, so its length cannot be taken with strlen.
    return out.data();
}

void WINAPI FREE_FILEFILTER(void) { Lib().filterText.clear(); }

BOOL CALLBACK MAIL_DLGHOOK(DWORD helpData) {
    return SHOWHELPCONTEXT(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(helpData)), 0);
}

}  // extern "C"
