// What the frame offers the mail windows: message boxes and status texts,
// the settings by index, the send right, the title, the windows it holds,
// the window list, and the settings' way to the profile and the store.
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/cvnctl_statusbar.h"
#include "mail/common.h"
#include "mail/frame.h"
#include "mail/logic/menustates.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvnmsg.h"
#include "platform/cvnworld.h"

namespace zmail {

namespace {

// The settings' way to the profile section of the caption text and to the
// mail store's slots.
class FrameSettingsStore final : public SettingsStore {
public:
    // Keeps only the pointer, so the section text must outlive the store; the two users below
    // build the store as a local for one call.
    explicit FrameSettingsStore(const char* section) : section_(section) {}
    int32_t GetInt(const char* key, int32_t def) override { return GETCVNPROFILEINT(section_, key, def); }
    std::string GetText(const char* key, const char* def, int maxChars) override {
        // One extra character leaves room for the terminator. The count the call returns then cuts
        // off the zero-filled tail, and a count of zero or below gives an empty string.
        std::string out(static_cast<size_t>(maxChars) + 1, '\0');
        int n = GETCVNPROFILESTRING(section_, key, def, out.data(), maxChars + 1);
        out.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return out;
    }
    void WriteInt(const char* key, int32_t value) override { WRITECVNPROFILEINT(section_, key, value); }
    void WriteText(const char* key, const char* value) override { WRITECVNPROFILESTRING(section_, key, value); }
    // A slot holding a number is read through the same call as a text slot, but without a buffer:
    // the number is the return value itself.
    int32_t GetSlot(int slot) override { return GET_MAILSETTING(slot, nullptr, 0); }
    std::string GetSlotText(int slot, int maxChars) override {
        std::string out(static_cast<size_t>(maxChars) + 1, '\0');
        LONG n = GET_MAILSETTING(slot, out.data(), maxChars + 1);
        out.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return out;
    }
    void SetSlot(int slot, int32_t value) override { SET_MAILSETTING(slot, value); }
    void SetSlotText(int slot, const char* text) override { SET_MAILSETTING(slot, reinterpret_cast<LPARAM>(text)); }

private:
    const char* section_;
};

// STB_SETPANEFLAGS replaces each four-bit group of flags the given ones touch.
uint32_t ReplaceFlagGroups(uint32_t flags, uint32_t given) {
    // A group that is zero in the given flags is left alone, so a group cannot be cleared this
    // way. With flags 0x21 and given 0x30, the low group stays 1 and the next becomes 3: 0x31.
    for (int shift = 0; shift < 32; shift += 4) {
        uint32_t group = 0xFu << shift;
        if (given & group) flags = (flags & ~group) | (given & group);
    }
    return flags;
}

}  // namespace

// The low word of the style picks the kind of box, with CVNMB_NOTICE standing in for zero, and the
// bits 0x000A are set in the high word whatever the caller passed. Without frame state no box
// appears and the result is -1.
int MailFrameMessageBox(HWND frame, UINT textId, DWORD style) {
    MailFrameState* s = GetFrameState(frame);
    if (!s) return -1;
    DWORD low = LOWORD(style) ? LOWORD(style) : static_cast<DWORD>(CVNMB_NOTICE);
    DWORD high = HIWORD(style) | 0x000A;
    // The text goes through "%s", so a percent sign in the loaded string is not taken for a
    // format.
    return _MESSAGEBOXHELP(frame, s->helpStack, textId, CVNMB_STYLE(low | CVNMB_OK, high), Program().caption, "%s",
                           MailLoadText(textId, 1));
}

void MailFrameSetStatusText(HWND frame, UINT textId) {
    MailFrameState* s = GetFrameState(frame);
    if (!s || !s->statusBar) return;
    char* text = Program().textBuffer;
    // Text 0 and a string that fails to load both leave an empty buffer, which is how callers
    // clear the message.
    if (textId == 0 || LoadStringA(Program().instance, textId, text, sizeof Program().textBuffer) <= 0) text[0] = 0;
    // The frame's own description of the pane is kept in step with what the bar is sent, cut to
    // STB_TEXT_MAX with its terminator.
    lstrcpynA(s->panes[kPaneMessage].text.text, text, STB_TEXT_MAX);
    SendMessageA(s->statusBar, STB_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    // Paints at once, so the text is visible even when the caller goes on with long work and
    // handles no messages, as the Inbox fill does.
    UpdateWindow(s->statusBar);
}

// The pane number is checked before it indexes the array; a bad one is ignored. A nonzero textId
// wins over the text, and with neither a literal is used, so the copy below does not get a null
// pointer.
void MailFrameSetStatusPane(HWND frame, int pane, UINT textId, const char* text) {
    MailFrameState* s = GetFrameState(frame);
    if (!s || !s->statusBar || pane < 0 || pane >= kPanes) return;
    StatusPaneDesc& d = s->panes[pane];
    const char* t = textId ? MailLoadText(textId, 0) : text ? text : "";
    lstrcpynA(d.text.text, t, STB_TEXT_MAX);
    SendMessageA(s->statusBar, STB_SETPANE, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(&d));
}

void MailFrameSetStatusValue(HWND frame, int pane, uint32_t value) {
    MailFrameState* s = GetFrameState(frame);
    if (!s || !s->statusBar || pane < 0 || pane >= kPanes) return;
    // The message carries just the given flags, because the bar replaces the groups by itself. The
    // stored flags need the same replacement done here, or the frame's copy and the bar would
    // drift apart.
    StatusPaneDesc d = {};
    d.flags = value;
    s->panes[pane].flags = ReplaceFlagGroups(s->panes[pane].flags, value);
    SendMessageA(s->statusBar, STB_SETPANEFLAGS, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(&d));
}

// Without frame state the answer is 0, which a caller cannot tell from a setting whose value is 0.
int32_t FrameGetMailPref(HWND frame, int index) {
    MailFrameState* s = GetFrameState(frame);
    return s ? MailPrefGet(s->settings, index) : 0;
}

// The result lies in one buffer shared by the program: the next call overwrites it, so a caller
// that needs the text longer must copy it. Long texts are cut to the buffer, and null means no
// frame state or no text.
const char* FrameGetMailPrefText(HWND frame, int index) {
    MailFrameState* s = GetFrameState(frame);
    const char* t = s ? MailPrefText(s->settings, index) : nullptr;
    if (!t) return nullptr;
    char* out = Program().prefText;
    lstrcpynA(out, t, sizeof Program().prefText);
    return out;
}

bool FrameSetMailPrefText(HWND frame, int index, const char* text) {
    MailFrameState* s = GetFrameState(frame);
    return s && MailPrefSetText(s->settings, index, text);
}

bool FrameSetMailPref(HWND frame, int index, int32_t value) {
    MailFrameState* s = GetFrameState(frame);
    return s && MailPrefSet(s->settings, index, value);
}

bool MailUserMaySend(int command) {
    UserRightsRecord rights = {};
    int32_t user = CURRENT_USER();
    // With user 0 the rights are not looked up; the record stays zeroed and UserMaySend is told
    // that there are none.
    bool has = user != 0 && USER_RIGHTS(user, &rights);
    return UserMaySend(command, has, rights.words[3]);
}

// Builds the title anew from the caption each time, so dock texts do not pile up. A dock status
// other than 1 or -1 adds nothing, leaving the caption, " : " and the user. Without a user the old
// title stays.
void MailFrameSetTitle(HWND frame) {
    LPCSTR user = GET_MAILUSER();
    if (!user) return;
    std::string title = Program().caption;
    int dock = CVNDOCKSTATUS();
    if (dock == 1) title += MailLoadText(IDS_DOCKED, 0);
    else if (dock == -1) title += MailLoadText(IDS_UNDOCKED, 0);
    title += " : ";
    title += user;
    SetWindowTextA(frame, title.c_str());
}

HWND MailActiveChild(HWND frame) {
    MailFrameState* s = GetFrameState(frame);
    return s && s->mdiClient ? reinterpret_cast<HWND>(SendMessageA(s->mdiClient, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

int MailChildType(HWND child) { return child ? static_cast<int>(SendMessageA(child, kChildType, 0, 0)) : 0; }
int MailChildKind(HWND child) { return child ? static_cast<int>(SendMessageA(child, kChildKind, 0, 0)) : 0; }

// Asks the MDI children in turn and stops at the first that answers nonzero, so the ones behind it
// are not asked.
bool MailFrameHeld(HWND frame) {
    MailFrameState* s = GetFrameState(frame);
    if (!s) return false;
    for (HWND c = GetWindow(s->mdiClient, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (SendMessageA(c, kChildHeld, 0, 0)) return true;
    return false;
}

// A null child means the active one. The Inbox and the Outbox are only minimized, yet count as
// success. Folder and item windows are asked to destroy themselves and their answer is passed on;
// other types are destroyed through the MDI client.
bool MailCloseChildWindow(HWND frame, HWND child) {
    MailFrameState* s = GetFrameState(frame);
    if (!s) return false;
    if (!child) child = MailActiveChild(frame);
    if (!child) return false;
    int type = MailChildType(child);
    if (type == kTypeInbox || type == kTypeOutbox) ShowWindow(child, SW_MINIMIZE);
    else if (type == kTypeFolder || type == kTypeItem) return SendMessageA(child, kChildDestroy, 0, 0) != 0;
    else SendMessageA(s->mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    return true;
}

void MailSaveFolderWindows(HWND frame) {
    MailFrameState* s = GetFrameState(frame);
    if (!s) return;
    int slot = kSlotWindowListFirst;
    // Each folder window is given the next slot and returns the one to go on with. Windows with an
    // owner, such as the icon titles of classic MDI, are not children to be listed.
    for (HWND c = GetWindow(s->mdiClient, GW_CHILD); c && slot <= kSlotWindowListLast; c = GetWindow(c, GW_HWNDNEXT))
        if (!GetWindow(c, GW_OWNER) && MailChildType(c) == kTypeFolder)
            slot = static_cast<int>(SendMessageA(c, kChildWindowList, static_cast<WPARAM>(slot), 0));
    // Slots not used this time are overwritten too, or entries of an earlier, longer list would
    // survive.
    for (; slot <= kSlotWindowListLast; ++slot) SET_MAILSETTING(slot, reinterpret_cast<LPARAM>(""));
}

// Loading and saving must name the same section, here the caption, or saved settings would not be
// found again.
void MailFrameLoadSettings(MailFrameState& s) {
    FrameSettingsStore store(Program().caption);
    MailLoadSettings(s.settings, store);
}

void MailFrameSaveSettings(const MailFrameState& s) {
    FrameSettingsStore store(Program().caption);
    MailSaveSettings(s.settings, store);
}

HFONT MailQuickFont(const char* face, int points, bool bold) {
    HDC dc = GetDC(nullptr);
    // A negative height asks CreateFontA for the character height and not the cell height: if the
    // points come to 12 pixels, -12 is passed. The caller owns the font and must delete it.
    int height = -MailPointsToPixels(dc, points);
    ReleaseDC(nullptr, dc);
    return CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

}  // namespace zmail
