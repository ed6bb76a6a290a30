// Growing text buffers (CREATEMEMBUF, _BPUTS, _BPUTC) and small text
// helpers (FINDSTRING, COMPAREPREFIX).
#include <cctype>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "platform/cvntools/internal.h"

// Hands out growing text buffers as handles and records the live ones in a set; the calls look a
// handle up there before using it, so a null or destroyed one is refused without being
// dereferenced. The lock guards the set and not the text, so callers must not change or destroy a
// buffer while another thread is using it. The search and compare helpers work on plain texts and
// share only the case folding.
struct CvnMemBuf {
    std::string text;  // std::string keeps a NUL after the text
};

namespace {

// Buffers given out and not destroyed: a stale handle is refused.
std::mutex g_lock;
std::set<CvnMemBuf*> g_buffers;

CvnMemBuf* Live(HMEMBUF buf) {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_buffers.count(buf) ? buf : nullptr;
}

int Append(CvnMemBuf* b, const char* text, size_t n) {
    // All or nothing: a text that would pass the limit is refused whole and the buffer keeps what
    // it had.
    if (b->text.size() + n > CVN_MEMBUF_MAX) return 0;
    try {
        b->text.append(text, n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return static_cast<int>(n);
}

unsigned char Lower(char c) { return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

extern "C" {

HMEMBUF CVNAPI CREATEMEMBUF(void) {
    auto* b = new (std::nothrow) CvnMemBuf;
    if (!b) return nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    g_buffers.insert(b);
    return b;
}

void CVNAPI DESTROYMEMBUF(HMEMBUF buf) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_buffers.erase(buf)) return;
    }
    // The erase has already made the handle stale, so a second destroy returns before reaching
    // this.
    delete buf;
}

int CVNAPI _BPUTS(HMEMBUF buf, const char* text) {
    CvnMemBuf* b = Live(buf);
    if (!b || !text) return 0;
    return Append(b, text, std::strlen(text));
}

int CVNAPI _BPUTC(HMEMBUF buf, int c) {
    CvnMemBuf* b = Live(buf);
    // Only the low byte counts, so 0x141 appends "A"; a zero byte is refused because it would end
    // the text early for C string readers.
    if (!b || (c & 0xFF) == 0) return 0;
    char ch = static_cast<char>(c);
    return Append(b, &ch, 1);
}

uint32_t CVNAPI MEMBUFLENGTH(HMEMBUF buf) {
    CvnMemBuf* b = Live(buf);
    return b ? static_cast<uint32_t>(b->text.size()) : 0;
}

const char* CVNAPI MEMBUFTEXT(HMEMBUF buf) {
    CvnMemBuf* b = Live(buf);
    // The pointer belongs to the buffer and may become invalid at the next append, clear or
    // destroy.
    return b ? b->text.c_str() : nullptr;
}

void CVNAPI CLEARMEMBUF(HMEMBUF buf) {
    if (CvnMemBuf* b = Live(buf)) b->text.clear();
}

const char* CVNAPI FINDSTRING(const char* value, const char* text) {
    if (!value || !text) return nullptr;
    if (!*text) return value;
    for (const char* p = value; *p; ++p) {
        size_t i = 0;
        while (text[i] && p[i] && Lower(p[i]) == Lower(text[i])) ++i;
        if (!text[i]) return p;
    }
    return nullptr;
}

int CVNAPI COMPAREPREFIX(const char* a, const char* b, int n) {
    // Two nulls are equal, and a null sorts before a text.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (int i = 0; i < n; ++i) {
        int d = static_cast<int>(Lower(a[i])) - static_cast<int>(Lower(b[i]));
        if (d) return d < 0 ? -1 : 1;
        if (!a[i]) return 0;
    }
    return 0;
}

}  // extern "C"
