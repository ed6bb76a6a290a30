// DDECLIENT.EXE as the program tests drive a service from another process:
// a script run to its end, a client kept running while the test acts, the
// bytes it showed, and talk blocks worked out byte by byte.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// DDECLIENT on `service` and `topic` with one command a line; its output
// without carriage returns.
std::string DdeClient(const std::string& service, const std::string& topic, const std::string& lines,
                      int* code = nullptr);

// The bytes DDECLIENT showed for what `head` introduces ("request ITEM" or
// "data TOPIC.ITEM"), the n-th time; nothing when it did not show them.
std::optional<Bytes> DdeShown(const std::string& out, const std::string& head, int n = 0);

// Bytes as hex digits, for "pokehex".
std::string Hex(const Bytes& b);

// Talk blocks: little-endian words, type names in their 17 bytes.
struct TalkBlock {
    Bytes b;
    TalkBlock& Raw(std::initializer_list<uint8_t> bytes) {
        b.insert(b.end(), bytes);
        return *this;
    }
    TalkBlock& U16(uint16_t v) { return Raw({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); }
    TalkBlock& U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
    TalkBlock& Name(const std::string& name) {
        b.insert(b.end(), name.begin(), name.end());
        b.resize(b.size() + 17 - name.size(), 0);
        return *this;
    }
    TalkBlock& Zeros(size_t n) {
        b.resize(b.size() + n, 0);
        return *this;
    }
    TalkBlock& Text(const std::string& t) {
        b.insert(b.end(), t.begin(), t.end());
        b.push_back(0);
        return *this;
    }
};
// A reply: call id, code, type name, length, value.
Bytes TalkReply(uint16_t id, uint16_t code, const std::string& type = "", const Bytes& value = {});

// DDECLIENT kept running with a conversation of its own: commands are
// written to it one at a time and its output read until a text shows, so
// that the test acts while the conversation stands. Ends with its input.
class LiveDdeClient {
public:
    LiveDdeClient(const std::string& service, const std::string& topic);
    ~LiveDdeClient();
    LiveDdeClient(const LiveDdeClient&) = delete;
    LiveDdeClient& operator=(const LiveDdeClient&) = delete;

    bool started() const { return started_ != FALSE; }
    void Send(const std::string& line);
    // Reads until `text` shows after what earlier calls found.
    bool Until(const std::string& text, DWORD bound_ms = 20000);
    const std::string& out() const { return out_text_; }

private:
    HANDLE in_ = nullptr, out_ = nullptr;
    BOOL started_ = FALSE;
    PROCESS_INFORMATION pi_ = {};
    std::string out_text_;
    size_t seen_ = 0;
};

}  // namespace testsupport
