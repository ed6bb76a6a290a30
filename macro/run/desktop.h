// What a run needs of the desktop: the message pump of the interpreter
// loop and the host of the built-ins (boxes, input, clipboard, profile,
// files, the user, the menu dialog, progress window, starting programs,
// DDE channels).
#pragma once

#include <windows.h>

#include <string>

#include "macro/run/logic/builtins.h"
#include "macro/run/logic/runloop.h"
#include "macro/run/logic/runserver.h"
#include "platform/cvndde.h"

namespace zmacro {

// Takes messages as the main loop does (the MDI keys, "MainAccel"); a quit
// message it takes stops the run and is posted again when the run ends.
class MacDesktopPump : public MacRunPump {
public:
    MacDesktopPump(HWND frame, MacRunState& state) : frame_(frame), state_(state) {}
    void poll() override;
    void wait() override;
    void moved(int old_line, int new_line) override;

    void set_window(HWND w) { window_ = w; }
    const MacRunState& state() const { return state_; }
    // Sleeps on the queue until the wait ends (Stop) or Escape; true on
    // Escape.
    bool wait_for_escape();
    // Likewise for a reply, at most `timeout_ms` by the tools library's
    // monotonic clock.
    MacTalkWait wait_for_reply(uint64_t timeout_ms);
    // Posts the quit message a run took, once.
    void repost_quit();

private:
    void take(MSG& m);

    HWND frame_;
    MacRunState& state_;
    HWND window_ = nullptr;
    bool quit_ = false;
    WPARAM quit_code_ = 0;
};

class MacDesktopHost : public MacBuiltinHost {
public:
    MacDesktopHost(HWND frame, MacDesktopPump& pump) : frame_(frame), pump_(pump) {}
    ~MacDesktopHost() override;

    MacBoxAnswer box(MacBox kind, const std::string& caption, const std::string& text) override;
    bool input_text(const std::string& caption, const std::string& prompt, std::string* text) override;
    bool input_date(const std::string& caption, const std::string& prompt, int32_t* day) override;
    bool input_time(const std::string& caption, const std::string& prompt, int16_t* minutes) override;
    void beep() override;
    int32_t today() override;
    int16_t now() override;
    std::string profile_read(const std::string& file, const std::string& section, const std::string& key) override;
    bool profile_write(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& value) override;
    MacClipboard clipboard_put(const std::string& text) override;
    MacClipboard clipboard_get(std::string* text) override;
    bool file_append_line(const std::string& name, bool append, const std::string& text) override;
    bool read_file(const std::string& name, std::vector<uint8_t>* bytes) override;
    bool write_file(const std::string& name, const std::vector<uint8_t>& bytes) override;
    std::string user(int which) override;
    int menu_show(const std::string& caption, const MacroMenu& menu, int selected) override;
    void wait_for_user() override;
    bool launch(const std::string& command_line) override;
    void toolbar_load(uint16_t bar, const std::string& file) override;
    bool progress_open(bool with_cancel) override;
    bool progress_close() override;
    bool progress_text(const std::string& text) override;
    bool progress_percent(int percent) override;
    int progress_cancelled() override;
    bool dde_test(const std::string& service, const std::string& topic) override;
    bool dde_execute(const std::string& service, const std::string& topic, const std::string& command) override;
    bool dde_poke(const std::string& service, const std::string& topic, const std::string& item,
                  const std::string& text) override;
    bool dde_request(const std::string& service, const std::string& topic, const std::string& item,
                     std::string* data) override;

    // The program's own DDE service, from which channel conversations are
    // opened (0: none, every channel call fails).
    void set_dde_service(CVNDDESERVICE service) { dde_service_ = service; }

private:
    HWND frame_;
    MacDesktopPump& pump_;
    HWND progress_ = nullptr;
    CVNDDESERVICE dde_service_ = 0;
};

// The menu dialog MACMENU over the active window: the chosen item's
// 0-based index, -1 when cancelled, -2 when it cannot be shown.
int MacMenuDialog(HWND frame, const std::string& caption, const MacroMenu& menu, int selected);

}  // namespace zmacro
