// The built-in functions 9000-9999 and system variables 900-920 of the
// macro manager's own module CVNMACRO.
//
// Arguments come as the evaluated argument values of the call; each is
// taken by the letter of its parameter (s STRING, i NUMBER, d DATE, t TIME,
// ? FLAG, m MENU, @ DDE, = TOOLBAR): an omitted argument leaves the
// built-in's default, the others are converted to the letter's type (MENU,
// DDE and TOOLBAR only taken when the value is one). Texts are cut to 127
// characters unless a built-in takes more. Every built-in answers with one
// reply (a result code and maybe a value); 9999 waits for the user instead.
//
// MENU and DDE values are ids into the program's menu and channel tables;
// each value holds its menu or channel, so it lives while a value names it,
// and a value counts only when its id is in the table and names its own
// block. What needs the desktop
// (boxes, clipboard, profile, files, the user, the menu dialog, the wait)
// goes through a MacBuiltinHost.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "macro/engine/value.h"
#include "macro/run/logic/menu.h"

namespace zmacro {

// Result codes of a reply.
enum MacResultCode : uint16_t {
    kResultOk = 0,
    kResultBadCall = 1,
    kResultFailed = 2,
    kResultCancelled = 4,
    kResultNoMenu = 6,
    kResultYes = 8,
    kResultNo = 16,
    kResultCancelNo = 20,
};

enum class MacBox { kMessage, kYesNoCancel, kOkCancel };
enum class MacBoxAnswer { kOk, kYes, kNo, kCancel };
enum class MacClipboard { kOk, kCannotOpen, kNoText };

class MacBuiltinHost {
public:
    virtual ~MacBuiltinHost() = default;
    virtual MacBoxAnswer box(MacBox kind, const std::string& caption, const std::string& text) = 0;
    // Input boxes: false when cancelled.
    virtual bool input_text(const std::string& caption, const std::string& prompt, std::string* text) = 0;
    virtual bool input_date(const std::string& caption, const std::string& prompt, int32_t* day) = 0;
    virtual bool input_time(const std::string& caption, const std::string& prompt, int16_t* minutes) = 0;
    virtual void beep() = 0;
    virtual int32_t today() = 0;
    virtual int16_t now() = 0;
    // The suite's profile when file is empty.
    virtual std::string profile_read(const std::string& file, const std::string& section, const std::string& key) = 0;
    virtual bool profile_write(const std::string& file, const std::string& section, const std::string& key,
                               const std::string& value) = 0;
    virtual MacClipboard clipboard_put(const std::string& text) = 0;
    virtual MacClipboard clipboard_get(std::string* text) = 0;
    // Appends (or, without append or when the file cannot be opened so,
    // writes anew) the text and CR LF; false when it cannot be opened.
    virtual bool file_append_line(const std::string& name, bool append, const std::string& text) = 0;
    virtual bool read_file(const std::string& name, std::vector<uint8_t>* bytes) = 0;
    virtual bool write_file(const std::string& name, const std::vector<uint8_t>& bytes) = 0;
    // The signed-in user's name (which 0) and the user text (which 1).
    virtual std::string user(int which) = 0;
    // The menu dialog: the chosen item's 0-based index, -1 when cancelled,
    // -2 when the dialog cannot be shown.
    virtual int menu_show(const std::string& caption, const MacroMenu& menu, int selected) = 0;
    // 9999: waits until Escape or Stop.
    virtual void wait_for_user() = 0;
    // 9990: false when nothing could be started.
    virtual bool launch(const std::string& command_line) = 0;
    // 9030: loads the tool-bar file into the bar (0: the one that started
    // the macro); nothing without a bar.
    virtual void toolbar_load(uint16_t bar, const std::string& file) = 0;
    // 9050-9054: the progress window (one at a time). Each answers false
    // when it cannot be opened or none is open; cancelled answers -1 then.
    virtual bool progress_open(bool with_cancel) = 0;
    virtual bool progress_close() = 0;
    virtual bool progress_text(const std::string& text) = 0;
    virtual bool progress_percent(int percent) = 0;
    virtual int progress_cancelled() = 0;
    // 9060-9064: one conversation with the service on the topic for each
    // call, opened and closed again; false when no server answers or the
    // transaction fails. A request gets at most 127 characters of text.
    virtual bool dde_test(const std::string& service, const std::string& topic) = 0;
    virtual bool dde_execute(const std::string& service, const std::string& topic, const std::string& command) = 0;
    virtual bool dde_poke(const std::string& service, const std::string& topic, const std::string& item,
                          const std::string& text) = 0;
    virtual bool dde_request(const std::string& service, const std::string& topic, const std::string& item,
                             std::string* data) = 0;
};

// The channel behind a DDE value: the service and topic it was opened on
// (each use opens a conversation of its own); closing clears them. Copies
// of a value share the channel, so closing it through an argument closes
// the variable's channel too.
struct MacroDdeChannel : MacroValueBlock {
    std::string service, topic;
    std::shared_ptr<MacroValueBlock> copy_for(const std::shared_ptr<MacroValueBlock>& self) const override {
        return self;
    }
};

struct MacBuiltinReply {
    uint16_t code = kResultOk;
    MacroValue value;          // no type: a reply without value
    bool answered = true;      // false: no reply (9999)
};

class MacBuiltins {
public:
    // Serves function `number` with the call's argument values; `omitted`
    // marks the empty arguments. False when the number names no built-in
    // (a bad call).
    bool call(MacroEnv& env, uint32_t number, const std::vector<MacroValue>& args,
              const std::vector<bool>& omitted, MacBuiltinHost& host, MacBuiltinReply* reply);
    // System variables 900-920; false for any other number.
    bool variable(uint32_t number, MacBuiltinHost& host, bool error, bool cancel, bool yes, bool no,
                  MacroValue* out);

    // The menu a MENU value names, or null.
    std::shared_ptr<MacroMenu> menu_of(const MacroValue& v) const;
    // A new MENU value with an empty menu.
    MacroValue new_menu();
    // The channel a DDE value names, or null.
    std::shared_ptr<MacroDdeChannel> channel_of(const MacroValue& v) const;
    // A new DDE value with a channel on these names.
    MacroValue new_channel(const std::string& service, const std::string& topic);

private:
    std::map<uint16_t, std::weak_ptr<MacroMenu>> menus_;
    uint16_t next_menu_ = 0;
    std::map<uint16_t, std::weak_ptr<MacroDdeChannel>> channels_;
    uint16_t next_channel_ = 0;
};

// The text built-ins, as they answer.
std::string MacTextLeft(const std::string& text, int n);
std::string MacTextRight(const std::string& text, int n);
std::string MacTextMid(const std::string& text, int start, int count);

}  // namespace zmacro
