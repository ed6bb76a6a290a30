// DDECLIENT service topic [command ...]: a console DDE client for tests.
// Connects to any service and topic through CVNDDE, carries out the
// commands given as arguments (each argument one command) or, without any,
// one command a line from standard input, and prints every answer and every
// advised datum as text and hex. The commands are listed in script.h.
// Exit code: 0 when every command succeeded, 1 when one failed, 2 for a
// usage error or no conversation.
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/cvndde.h"
#include "tools/ddeclient/script.h"

namespace {

// Advised data that no wait command has counted yet.
int g_data_seen = 0;

// Shows the same bytes twice, escaped and in hex, so a trailing NUL or a control character can be
// seen.
void PrintData(const char* what, const std::string& item, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    std::printf("%s %s: %zu bytes\n", what, item.c_str(), size);
    std::printf("  text: \"%s\"\n", ddeclient::EscapeText(p, size).c_str());
    std::string hex = ddeclient::HexLines(p, size);
    size_t start = 0;
    // HexLines ends each line with a newline, so the search finds one for each line. Twenty bytes
    // give two lines; no bytes give an empty string and the loop is skipped.
    while (start < hex.size()) {
        size_t end = hex.find('\n', start);
        std::printf("  hex:  %s\n", hex.substr(start, end - start).c_str());
        start = end + 1;
    }
    // Flushed at once so that a program reading the output through a pipe gets each answer as it
    // comes.
    std::fflush(stdout);
}

// Advised data is printed and then counted in g_data_seen, from which the wait command draws.
// Other codes are ignored but also answered with 1.
LONG WINAPI ClientProc(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR item, UINT, const void* data,
                       DWORD length) {
    if (code == CVNDDE_DATA) {
        PrintData("data", std::string(topic) + "." + item, data, length);
        ++g_data_seen;
    }
    return 1;
}

// Handles what is queued now and returns without blocking; the waiting is done in the wait
// command.
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// What the commands of one run share. The registration lasts for the whole run, while the topic
// command replaces the conversation, so conv can be 0 after a failed connect. The format applies
// to poke, request and the advise commands; execute keeps to CF_TEXT.
struct Session {
    CVNDDESERVICE me = 0;
    CVNDDECONV conv = 0;
    std::string service;
    std::string topic;
    UINT format = CF_TEXT;
};

void Report(const std::string& what, DWORD result) {
    if (result == CVNDDE_OK) std::printf("%s: ok\n", what.c_str());
    else std::printf("%s: error %lu\n", what.c_str(), static_cast<unsigned long>(result));
    std::fflush(stdout);
}

// Carries out one command; false when it failed.
bool Run(Session& s, const ddeclient::Command& c, bool* quit) {
    using ddeclient::Verb;
    switch (c.verb) {
    case Verb::kNone: return true;
    case Verb::kQuit: *quit = true; return true;
    case Verb::kFormat:
        if (lstrcmpiA(c.item.c_str(), "text") == 0 || lstrcmpiA(c.item.c_str(), "CF_TEXT") == 0)
            s.format = CF_TEXT;
        else
            s.format = RegisterClipboardFormatA(c.item.c_str());
        std::printf("format %s: %u\n", c.item.c_str(), s.format);
        // RegisterClipboardFormatA gives 0 on failure, which makes the command fail. The 0 stays
        // in the session until another format command.
        return s.format != 0;
    case Verb::kTopic:
        // The old conversation ends before the new one is tried. If the connect fails, conv
        // becomes 0 and main has nothing to disconnect; the current format is kept.
        if (s.conv) DDEDISCONNECT(s.conv);
        s.topic = c.item;
        s.conv = DDECONNECT(s.me, 1, s.service.c_str(), s.topic.c_str(), 0);
        std::printf("connect %s %s: %s\n", s.service.c_str(), s.topic.c_str(), s.conv ? "ok" : "no answer");
        return s.conv != 0;
    case Verb::kExecute: {
        DWORD r = DDETRANSACTION(s.conv, CVNDDE_EXECUTE, nullptr, CF_TEXT, const_cast<uint8_t*>(c.data.data()),
                                 static_cast<DWORD>(c.data.size()));
        // The data holds at least its NUL, so the subtraction cannot go below zero: an execute
        // without text has size 1 and prints as an empty string.
        Report("execute \"" + ddeclient::EscapeText(c.data.data(), c.data.size() - 1) + "\"", r);
        return r == CVNDDE_OK;
    }
    case Verb::kPoke:
    case Verb::kPokeHex: {
        // Both forms send the data just as ParseCommand built it, a text with its NUL and hex
        // digits as bare bytes.
        DWORD r = DDETRANSACTION(s.conv, CVNDDE_POKE, c.item.c_str(), s.format, const_cast<uint8_t*>(c.data.data()),
                                 static_cast<DWORD>(c.data.size()));
        Report("poke " + c.item, r);
        return r == CVNDDE_OK;
    }
    case Verb::kRequest: {
        DWORD r = DDETRANSACTION(s.conv, CVNDDE_REQUEST, c.item.c_str(), s.format, nullptr, 0);
        if (r != CVNDDE_OK) {
            Report("request " + c.item, r);
            return false;
        }
        // Sized from the result of the request just made, with one byte to spare, so the buffer is
        // not empty even for an empty result. The count that DDECOPYRESULT returns, not the buffer
        // size, is what gets printed.
        std::vector<uint8_t> buf(DDELASTRESULT() + 1);
        DWORD n = DDECOPYRESULT(buf.data(), static_cast<DWORD>(buf.size()));
        PrintData("request", c.item, buf.data(), n);
        return true;
    }
    case Verb::kAdvise:
    case Verb::kUnadvise: {
        DWORD r = DDETRANSACTION(s.conv, c.verb == Verb::kAdvise ? CVNDDE_ADVISE : CVNDDE_UNADVISE,
                                 c.item.c_str(), s.format, nullptr, 0);
        Report(std::string(c.verb == Verb::kAdvise ? "advise " : "unadvise ") + c.item, r);
        return r == CVNDDE_OK;
    }
    case Verb::kWait: {
        // at most about 30 seconds
        for (int i = 0; i < 600 && g_data_seen < c.count; ++i) {
            // No handles are given, so this sleeps until a message arrives or 50 ms have passed;
            // 600 turns of 50 ms make the 30 seconds. Data counted earlier ends the loop before
            // any sleep.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            Pump();
        }
        bool ok = g_data_seen >= c.count;
        // Only the awaited number is taken off: with 5 seen, "wait 3" leaves 2 and a following
        // "wait 2" succeeds at once. After a timeout the count stays as it is.
        if (ok) g_data_seen -= c.count;
        std::printf("wait %d: %s\n", c.count, ok ? "ok" : "timed out");
        std::fflush(stdout);
        return ok;
    }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: DDECLIENT service topic [command ...]\n");
        return 2;
    }
    Session s;
    s.service = argv[1];
    s.topic = argv[2];
    // ClientProc is handed over here, before any conversation exists, so it is in place for the
    // first advised datum.
    s.me = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), nullptr, nullptr, 0, nullptr, ClientProc, nullptr);
    if (!s.me) {
        std::fprintf(stderr, "DDECLIENT: DDE could not be started\n");
        return 2;
    }
    s.conv = DDECONNECT(s.me, 1, s.service.c_str(), s.topic.c_str(), 0);
    std::printf("connect %s %s: %s\n", s.service.c_str(), s.topic.c_str(), s.conv ? "ok" : "no answer");
    std::fflush(stdout);
    if (!s.conv) {
        // The registration has succeeded by now, so this early exit has to undo it.
        DDEUNREGISTERSERVICE(s.me);
        return 2;
    }

    bool all_ok = true;
    bool quit = false;
    // Parses and carries out one command. A bad line or a failed command only clears all_ok and
    // the script goes on; the exit code reports it at the end.
    auto one = [&](const std::string& line) {
        ddeclient::Command c;
        std::string error;
        if (!ddeclient::ParseCommand(line, &c, &error)) {
            std::printf("%s\n", error.c_str());
            all_ok = false;
            return;
        }
        if (!Run(s, c, &quit)) all_ok = false;
        // Lets data that came in during the command be printed before the next one starts.
        Pump();
    };
    if (argc > 3) {
        // Each argument is one whole command, so one with blanks has to be quoted in the shell.
        // Standard input is not read in this case.
        for (int i = 3; i < argc && !quit; ++i) one(argv[i]);
    } else {
        std::string line;
        while (!quit && std::getline(std::cin, line)) one(line);
    }
    // After a failed topic command there is no conversation left to end.
    if (s.conv) DDEDISCONNECT(s.conv);
    std::printf("disconnect: ok\n");
    DDEUNREGISTERSERVICE(s.me);
    return all_ok ? 0 : 1;
}
