// The driver's conversation with a record exchange topic.
#include "platform/zie/driver/topictalk.h"

#include <cstring>

namespace zie {

namespace {

// Turns a conversation answered through callbacks into calls that wait. Open registers the client,
// connects and subscribes to the return item; Ask pokes through Tell and then dispatches messages
// until OnClient records a reply or the end. Once ended_ is set, every later poke fails.
constexpr char kService[] = "ZCONTACT";
constexpr char kReturnItem[] = "return";
constexpr char kTalkFormat[] = "CVNTALK";
constexpr DWORD kWaitSliceMs = 100;

}  // namespace

TopicTalk::~TopicTalk() {
    // The conversation is closed before the service it belongs to; a handle left at 0 by a failed
    // Open is skipped.
    if (conv_) DDEDISCONNECT(conv_);
    if (service_) DDEUNREGISTERSERVICE(service_);
}

bool TopicTalk::Open(HINSTANCE module, const char* topic) {
    format_ = RegisterClipboardFormatA(kTalkFormat);
    service_ = DDEREGISTERSERVICE(module, nullptr, nullptr, 0, nullptr, &TopicTalk::OnClient, this);
    if (!format_ || !service_) return false;
    conv_ = DDECONNECT(service_, 1, kService, topic, 0);
    return conv_ && DDETRANSACTION(conv_, CVNDDE_ADVISE, kReturnItem, format_, nullptr, 0) == CVNDDE_OK;
}

LONG WINAPI TopicTalk::OnClient(CVNDDESERVICE service, CVNDDECONV conv, UINT code, LPCSTR, LPCSTR item, UINT,
                                const void* data, DWORD length) {
    auto* self = static_cast<TopicTalk*>(DDEGETUSERDATA(service));
    // Until DDECONNECT has returned, conv_ is 0 and callbacks for the new conversation are
    // ignored.
    if (!self || conv != self->conv_) return 0;
    if (code == CVNDDE_NOTICE) {
        self->ended_ = true;
    } else if (code == CVNDDE_DATA && item && lstrcmpiA(item, kReturnItem) == 0) {
        const auto* p = static_cast<const uint8_t*>(data);
        // Null data yields an empty reply, which still ends the wait.
        self->reply_.assign(p, p + (p ? length : 0));
        self->replied_ = true;
    }
    return 0;
}

bool TopicTalk::Tell(const char* item, const std::vector<uint8_t>& data) {
    if (!conv_ || ended_) return false;
    return DDETRANSACTION(conv_, CVNDDE_POKE, item, format_, const_cast<uint8_t*>(data.data()), static_cast<DWORD>(data.size())) ==
           CVNDDE_OK;
}

bool TopicTalk::Ask(const char* item, const std::vector<uint8_t>& data, std::vector<uint8_t>* reply, DWORD limitMs) {
    // Cleared before the poke, because the reply may arrive during it; the loop below is then
    // skipped.
    replied_ = false;
    reply_.clear();
    if (!Tell(item, data)) return false;
    const ULONGLONG begun = GetTickCount64();
    while (!replied_ && !ended_) {
        // Checked once per wait slice, so the limit can be overrun by about 100 ms.
        if (limitMs && GetTickCount64() - begun > limitMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitSliceMs, QS_ALLINPUT);
        MSG m;
        while (!replied_ && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    // A reply that arrived just before the end still counts.
    if (!replied_) return false;
    *reply = reply_;
    return true;
}

}  // namespace zie
