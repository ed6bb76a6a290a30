// Contacts fetched from the contact program for an attachment, and
// appointment attachments handed to the time manager. Each call talks over
// a client-only DDE instance of its own, made for the call and ended with
// it, so nothing the partner advises reaches the mail program's frame.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "common/bytecodec.h"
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

// A conversation of a client-only instance, both ended when it goes.
class Conversation {
public:
    Conversation(const char* server, const char* topic) {
        service_ = DDEREGISTERSERVICE(Lib().module, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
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
