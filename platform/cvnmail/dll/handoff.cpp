// Contacts fetched from the contact program for an attachment and put back
// into its database, and appointment attachments handed to the time
// manager. Each call talks over a client-only DDE instance of its own, made
// for the call and ended with it, so nothing the partner advises reaches
// the mail program's frame.
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <optional>
#include <string>

#include "common/bytecodec.h"
#include "common/talk.h"
#include "platform/cvndde.h"
#include "platform/cvnmail/contacttext.h"
#include "platform/cvnmail/dll/forms.h"
#include "platform/cvnmail/dll/library.h"

using namespace mail;

namespace {

constexpr int kDone = 499;
constexpr int kNoLink = 518;
constexpr int kFailed = 524;
constexpr UINT kContactTextMax = 512;
constexpr DWORD kImportWaitMs = 300000;  // the contact program may ask the user first

// A conversation of a client-only instance, both ended when it goes; the
// client callback, if any, gets the advised data with `user`.
class Conversation {
public:
    Conversation(const char* server, const char* topic, CVNDDECLIENTPROC client = nullptr, void* user = nullptr) {
        service_ = DDEREGISTERSERVICE(Lib().module, nullptr, nullptr, 0, nullptr, client, user);
        if (service_) conv_ = DDECONNECT(service_, 1, server, topic, 0);
    }
    ~Conversation() {
        if (conv_) DDEDISCONNECT(conv_);
        if (service_) DDEUNREGISTERSERVICE(service_);
    }
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;
    CVNDDECONV handle() const { return conv_; }

    // The whole answer of a CF_TEXT request, NULs inside it kept.
    std::optional<std::string> Request(const char* item) const {
        if (DDETRANSACTION(conv_, CVNDDE_REQUEST, item, CF_TEXT, nullptr, 0) != CVNDDE_OK) return std::nullopt;
        std::string out(DDELASTRESULT() + 1, '\0');
        out.resize(DDECOPYRESULT(out.data(), static_cast<DWORD>(out.size())));
        return out;
    }
    bool Execute(const std::string& command) const {
        return DDETRANSACTION(conv_, CVNDDE_EXECUTE, "", CF_TEXT, const_cast<char*>(command.c_str()),
                              static_cast<DWORD>(command.size() + 1)) == CVNDDE_OK;
    }
    bool Poke(const char* item) const {
        char none[1] = "";
        return DDETRANSACTION(conv_, CVNDDE_POKE, item, CF_TEXT, none, sizeof none) == CVNDDE_OK;
    }
    bool Poke(const char* item, UINT format, std::vector<uint8_t> data) const {
        return DDETRANSACTION(conv_, CVNDDE_POKE, item, format, data.data(), static_cast<DWORD>(data.size())) ==
               CVNDDE_OK;
    }
    bool Advise(const char* item, UINT format) const {
        return DDETRANSACTION(conv_, CVNDDE_ADVISE, item, format, nullptr, 0) == CVNDDE_OK;
    }

private:
    CVNDDESERVICE service_ = 0;
    CVNDDECONV conv_ = 0;
};

// An id answer of the contact program ("proid", "conid"): its number, 0
// for the empty answer.
uint32_t IdOf(const std::optional<std::string>& answer) {
    return answer ? static_cast<uint32_t>(std::strtoul(answer->c_str(), nullptr, 10)) : 0;
}

// A locked global block of at least `size` bytes.
class Locked {
public:
    Locked(HGLOBAL h, size_t size) : h_(h) {
        if (h_ && GlobalSize(h_) >= size) p_ = static_cast<uint8_t*>(GlobalLock(h_));
    }
    ~Locked() {
        if (p_) GlobalUnlock(h_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    uint8_t* get() const { return p_; }

private:
    HGLOBAL h_;
    uint8_t* p_ = nullptr;
};

int FetchFrom(const Conversation& c, uint8_t* record, LPSTR text, UINT room, UINT recordId, UINT contactId) {
    using R = MailContactRecordLayout;
    codec::put<R::Conversation>(record, c.handle());
    codec::put<R::Waiting>(record, 1);
    const uint32_t cardRecord = IdOf(c.Request("proid")), cardContact = IdOf(c.Request("conid"));
    if ((recordId && recordId != cardRecord) || (contactId && contactId != cardContact)) return kFailed;
    const auto names = c.Request("fieldname"), values = c.Request("fieldinfo");
    if (!names || !values) return kFailed;
    const std::string composed = ContactText(*names, *values, std::min(room, kContactTextMax));
    if (composed.empty()) return kFailed;
    std::memcpy(text, composed.c_str(), composed.size() + 1);
    codec::put<R::RecordId>(record, cardRecord);
    codec::put<R::ContactId>(record, cardContact);
    return kDone;
}

// The node's bytes in a new file of the temporary folder; its name, or
// nothing.
std::optional<std::string> WriteClip(const MailAttachNode& n) {
    char dir[MAX_PATH] = "", name[MAX_PATH] = "";
    if (!GetTempPathA(sizeof dir, dir) || !GetTempFileNameA(dir, "ZMA", 0, name)) return std::nullopt;
    if (WriteAttachData(n, name)) return std::string(name);
    DeleteFileA(name);
    return std::nullopt;
}

// An import into the contact program: the replies its IMPORT topic advises
// on "return". The caller's contact record holds the conversation and the
// waiting flag, which a reply or the end of the conversation clears.
struct ImportWait {
    uint8_t* record = nullptr;
    std::vector<uint8_t> reply;
    bool ended = false;
};

LONG WINAPI ImportClientProc(CVNDDESERVICE service, CVNDDECONV conv, UINT code, LPCSTR, LPCSTR item, UINT,
                             const void* data, DWORD length) {
    using R = MailContactRecordLayout;
    auto* w = static_cast<ImportWait*>(DDEGETUSERDATA(service));
    if (!w || !w->record || conv != codec::get<R::Conversation>(w->record)) return 0;
    if (code == CVNDDE_NOTICE) {
        w->ended = true;
    } else if (code == CVNDDE_DATA && item && lstrcmpiA(item, "return") == 0 && data) {
        const auto* p = static_cast<const uint8_t*>(data);
        w->reply.assign(p, p + length);
    } else {
        return 0;
    }
    codec::put<R::Waiting>(w->record, 0);
    return 1;
}

// Pokes a request and runs the thread's messages until its reply came;
// the reply, empty when none came.
std::vector<uint8_t> ImportAsk(const Conversation& c, ImportWait& w, UINT format, const char* item,
                               std::vector<uint8_t> block) {
    using R = MailContactRecordLayout;
    w.reply.clear();
    codec::put<R::Waiting>(w.record, 1);
    if (!c.Poke(item, format, std::move(block))) return {};
    const DWORD start = GetTickCount();
    while (codec::get<R::Waiting>(w.record) && !w.ended && GetTickCount() - start < kImportWaitMs) {
        MSG m;
        if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(m.wParam));
                break;
            }
            TranslateMessage(&m);
            DispatchMessageA(&m);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        }
    }
    return w.reply;
}

// The fields of the contact text that the contact program's current
// database has, without its date fields (their values travel as day
// numbers); nothing when it does not answer.
std::optional<std::vector<std::pair<int16_t, std::string>>> FieldsForImport(const std::string& text) {
    Conversation info("ZCONTACT", "CVNINFO");
    if (!info.handle()) return std::nullopt;
    const auto names = info.Request("fieldname"), types = info.Request("fieldtype");
    if (!names || !types) return std::nullopt;
    const std::vector<std::string> type = ContactListTexts(*types);
    auto fields = ContactFields(text, ContactListTexts(*names));
    std::erase_if(fields, [&](const auto& f) {
        return static_cast<size_t>(f.first) < type.size() && type[static_cast<size_t>(f.first)] == "date";
    });
    return fields;
}

int ImportContact(uint8_t* record, const std::string& text, UINT ask, const std::string& keyword,
                  const std::string& mergePurge) {
    using R = MailContactRecordLayout;
    const auto fields = FieldsForImport(text);
    if (!fields) return kNoLink;
    if (fields->empty()) return kFailed;
    std::vector<int16_t> codes;
    std::vector<std::string> values;
    for (const auto& [field, value] : *fields) {
        codes.push_back(field);
        values.push_back(value);
    }
    const std::string asked(1, static_cast<char>(kImportAskUser));
    std::vector<uint8_t> def =
        ImportDefinitionBlock(codes, ask & 1 ? asked : keyword, ask & 2 ? asked : mergePurge);
    if (def.empty()) return kFailed;
    const UINT talkFormat = RegisterClipboardFormatA(talk::kClipboardFormat);
    ImportWait w;
    w.record = record;
    Conversation c("ZCONTACT", "IMPORT", ImportClientProc, &w);
    if (!c.handle()) return kNoLink;
    codec::put<R::Conversation>(record, c.handle());
    if (!c.Advise("return", talkFormat)) return kFailed;
    const std::vector<uint8_t> created = ImportAsk(c, w, talkFormat, "create", std::move(def));
    const uint16_t card = created.size() >= 2 ? codec::get_u16(created.data(), 0) : 0;
    if (card == 0) return kFailed;
    const std::vector<uint8_t> taken = ImportAsk(c, w, talkFormat, "record", ImportRecordBlock(card, values));
    std::vector<uint8_t> destroy(2);
    codec::put_u16(destroy.data(), 0, card);
    c.Poke("destroy", talkFormat, std::move(destroy));
    using Reply = ImportRecordReplyLayout;
    const bool ok = taken.size() >= Reply::kSize && codec::get<Reply::Card>(taken.data()) == card &&
                    codec::get<Reply::Failure>(taken.data()) == 0;
    return ok ? kDone : kFailed;
}

}  // namespace

extern "C" {

int WINAPI FETCH_CONTACT(HWND, HGLOBAL record, LPSTR text, UINT room, UINT recordId, UINT contactId) {
    Locked block(record, MAIL_CONTACTRECORD_SIZE);
    if (!block.get() || !text || room == 0) return kFailed;
    std::memset(block.get(), 0, MAIL_CONTACTRECORD_SIZE);
    text[0] = '\0';
    int result = kNoLink;
    {
        Conversation c("ZCONTACT", "CVNINFO");
        if (c.handle()) result = FetchFrom(c, block.get(), text, room, recordId, contactId);
    }
    codec::put<MailContactRecordLayout::Conversation>(block.get(), 0);
    codec::put<MailContactRecordLayout::Waiting>(block.get(), 0);
    return result;
}

int WINAPI DETACH_CONTACT(HWND, HGLOBAL record, HMEMLIST list, UINT id, UINT ask, LPCSTR keyword,
                          LPCSTR mergePurge) {
    Locked block(record, MAIL_CONTACTRECORD_SIZE);
    const auto nodes = AttachNodes(list);
    const MailAttachNode* n = AttachNodeById(nodes, id);
    if (!block.get() || !n || n->kind != 3 || !n->data) return kFailed;
    std::string text;
    if (const char* p = static_cast<const char*>(GlobalLock(n->data))) {
        text.assign(p, strnlen(p, std::min<SIZE_T>(GlobalSize(n->data), n->dataSize)));
        GlobalUnlock(n->data);
    }
    std::memset(block.get(), 0, MAIL_CONTACTRECORD_SIZE);
    const int result = ImportContact(block.get(), text, ask, keyword ? keyword : "", mergePurge ? mergePurge : "");
    codec::put<MailContactRecordLayout::Conversation>(block.get(), 0);
    codec::put<MailContactRecordLayout::Waiting>(block.get(), 0);
    return result;
}

int WINAPI DETACH_APPOINT(UINT activate, UINT id, const MailAttachContext* ctx) {
    if (!ctx) return kFailed;
    const auto nodes = AttachNodes(ctx->list);
    const MailAttachNode* n = AttachNodeById(nodes, id);
    if (!n || n->kind != 4) return kFailed;
    Conversation c("ZTIME", "COMMAND");
    if (!c.handle()) return kNoLink;
    const std::optional<std::string> clip = WriteClip(*n);
    if (!clip) return kFailed;
    Lib().handoffFiles.push_back(*clip);
    if (!c.Execute("[FileMerge(\"" + *clip + "\")]")) return kFailed;
    if (activate) c.Poke("activate");
    return kDone;
}

}  // extern "C"
