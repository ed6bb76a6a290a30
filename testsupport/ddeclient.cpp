// DDECLIENT.EXE driven by the program tests (ddeclient.h).
#include "testsupport/ddeclient.h"

#include <cstdio>

#include "testsupport/testsupport.h"

namespace testsupport {

std::string DdeClient(const std::string& service, const std::string& topic, const std::string& lines, int* code) {
    std::string out;
    int c = RunCaptured("\"" + ProgramDir() + "\\DDECLIENT.EXE\" " + service + " " + topic, lines, &out);
    if (code) *code = c;
    std::string t;
    for (char ch : out)
        if (ch != '\r') t += ch;
    return t;
}

// `n` counts from zero. The result is empty when there are too few occurrences, no byte count
// after the head, or fewer hex bytes than that count.
std::optional<Bytes> DdeShown(const std::string& out, const std::string& head, int n) {
    size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        at = out.find(head + ": ", i ? at + 1 : 0);
        if (at == std::string::npos) return std::nullopt;
    }
    size_t count = 0;
    if (std::sscanf(out.c_str() + at + head.size() + 2, "%zu bytes", &count) != 1) return std::nullopt;
    Bytes b;
    size_t line = out.find('\n', at);
    while (b.size() < count && line != std::string::npos) {
        size_t next = out.find('\n', line + 1);
        // On a last line without a newline, `next` is npos; the length is then huge, substr takes
        // the rest, and the loop ends.
        std::string l = out.substr(line + 1, next - line - 1);
        line = next;
        if (l.rfind("  hex:  ", 0) != 0) continue;
        // The prefix takes 8 characters and 6 more are skipped, so the first pair of digits is at
        // 14, the next at 17 and so on.
        for (size_t p = 8 + 6; p + 1 < l.size() && b.size() < count; p += 3)
            b.push_back(static_cast<uint8_t>(std::stoi(l.substr(p, 2), nullptr, 16)));
    }
    return b.size() == count ? std::optional(b) : std::nullopt;
}

std::string Hex(const Bytes& b) {
    std::string s;
    char two[3];
    for (uint8_t x : b) {
        std::snprintf(two, sizeof two, "%02X", x);
        s += two;
    }
    return s;
}

Bytes TalkReply(uint16_t id, uint16_t code, const std::string& type, const Bytes& value) {
    TalkBlock r;
    // The id, code, 17-byte name and length make 23 bytes before the value, so a 5-byte value
    // gives a block of 28.
    r.U16(id).U16(code).Name(type).U16(static_cast<uint16_t>(value.size()));
    r.b.insert(r.b.end(), value.begin(), value.end());
    return r.b;
}

LiveDdeClient::LiveDdeClient(const std::string& service, const std::string& topic) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE inRead = nullptr, outWrite = nullptr;
    if (!CreatePipe(&inRead, &in_, &sa, 0) || !CreatePipe(&out_, &outWrite, &sa, 0)) return;
    // The pipes are created inheritable for the child's ends. If the child also inherited our end
    // of its input, closing in_ would not show it the end of that input.
    SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead;
    si.hStdOutput = si.hStdError = outWrite;
    std::string command = "\"" + ProgramDir() + "\\DDECLIENT.EXE\" " + service + " " + topic;
    started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi_);
    // With our copies of the child's ends closed, its exit breaks the output pipe, and Until stops
    // at the failing peek instead of waiting out its bound.
    CloseHandle(inRead);
    CloseHandle(outWrite);
}

LiveDdeClient::~LiveDdeClient() {
    // Closing the input tells the client to finish; it gets ten seconds before it is terminated.
    // The output pipe stays open until then, so its last writes still have a reader.
    if (in_) CloseHandle(in_);
    if (started_) {
        if (WaitForSingleObject(pi_.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 3);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    if (out_) CloseHandle(out_);
}

void LiveDdeClient::Send(const std::string& line) {
    std::string l = line + "\n";
    DWORD n = 0;
    WriteFile(in_, l.data(), static_cast<DWORD>(l.size()), &n, nullptr);
}

bool LiveDdeClient::Until(const std::string& text, DWORD bound_ms) {
    DWORD start = GetTickCount();
    for (;;) {
        // The search starts behind the previous match, so waiting twice for the same text needs
        // two occurrences. Text already read is found before the time bound is checked.
        size_t at = out_text_.find(text, seen_);
        if (at != std::string::npos) {
            seen_ = at + text.size();
            return true;
        }
        // The unsigned difference stays right when the tick count wraps to zero.
        if (GetTickCount() - start > bound_ms) return false;
        DWORD avail = 0;
        // ReadFile would block on an empty pipe and defeat the bound, so only bytes known to be
        // waiting are read.
        if (!PeekNamedPipe(out_, nullptr, 0, nullptr, &avail, nullptr)) return false;
        if (!avail) {
            Sleep(20);
            continue;
        }
        std::string chunk(avail, '\0');
        DWORD n = 0;
        ReadFile(out_, chunk.data(), avail, &n, nullptr);
        for (size_t i = 0; i < n; ++i)
            if (chunk[i] != '\r') out_text_ += chunk[i];
    }
}

}  // namespace testsupport
