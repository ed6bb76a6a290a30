// The current international settings of the process, and small text helpers.
#include <cctype>
#include <cstring>
#include <mutex>

#include "platform/cvntools/internal.h"

namespace cvntools {

// Keeps one process-wide record of international settings behind a mutex, along with the small
// text copy and compare helpers. The record is filled when first needed, and readers receive a
// copy, so a later change does not alter a record already handed out. A record installed by a
// caller stays in force through system change notices until SETINTLSETTINGS is called with null,
// which returns to the system's values.
void CopyText(char* out, size_t size, const char* text) {
    if (size == 0) return;
    size_t n = text ? std::strlen(text) : 0;
    // Cuts the text to leave room for the NUL: with size 4, "12345" is stored as "123".
    if (n >= size) n = size - 1;
    if (n) std::memcpy(out, text, n);
    out[n] = '\0';
}

bool EqualNoCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
        // The characters matched, so a NUL in a is a NUL in b too; stopping here keeps a large n
        // from reading past the ends.
        if (a[i] == '\0') return true;
    }
    return true;
}

#if !defined(_WIN32)
void ReadSystemIntl(CVNINTL* out) { DEFAULTINTLSETTINGS(out); }
#endif

namespace {

struct Current {
    std::mutex lock;
    CVNINTL intl{};
    bool loaded = false;     // intl holds a record
    bool installed = false;  // the record came from SETINTLSETTINGS
};

Current& State() {
    // Built on the first call, so the mutex exists before anyone locks it, even during static
    // initialisation.
    static Current state;
    return state;
}

}  // namespace
}  // namespace cvntools

using namespace cvntools;

extern "C" {

void CVNAPI DEFAULTINTLSETTINGS(CVNINTL* out) {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    out->dateOrder = DATE_ORDER_MDY;
    out->clock24 = 0;
    out->hourLeadingZero = 0;
    out->dayLeadingZero = 1;
    CopyText(out->dateSep, sizeof out->dateSep, "/");
    CopyText(out->timeSep, sizeof out->timeSep, ":");
    CopyText(out->am, sizeof out->am, "am");
    CopyText(out->pm, sizeof out->pm, "pm");
    CopyText(out->currency, sizeof out->currency, "$");
    out->currencyPosition = 0;
    out->currencyDigits = 2;
    CopyText(out->decimalSep, sizeof out->decimalSep, ".");
    CopyText(out->thousandSep, sizeof out->thousandSep, ",");
    out->numberDigits = 2;
    out->numberLeadingZero = 1;
    out->negativeCurrency = 1;
}

void CVNAPI GETINTLSETTINGS(CVNINTL* out) {
    if (!out) return;
    Current& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.loaded) {
        // Runs with the lock held, so ReadSystemIntl must not call the locking functions here;
        // DEFAULTINTLSETTINGS takes no lock and can be used.
        ReadSystemIntl(&s.intl);
        s.loaded = true;
    }
    *out = s.intl;
}

void CVNAPI SETINTLSETTINGS(const CVNINTL* settings) {
    Current& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (settings) {
        s.intl = *settings;
        // Texts from a caller are terminated within their fields.
        s.intl.dateSep[sizeof s.intl.dateSep - 1] = '\0';
        s.intl.timeSep[sizeof s.intl.timeSep - 1] = '\0';
        s.intl.am[sizeof s.intl.am - 1] = '\0';
        s.intl.pm[sizeof s.intl.pm - 1] = '\0';
        s.intl.currency[sizeof s.intl.currency - 1] = '\0';
        s.intl.decimalSep[sizeof s.intl.decimalSep - 1] = '\0';
        s.intl.thousandSep[sizeof s.intl.thousandSep - 1] = '\0';
        s.installed = true;
    } else {
        ReadSystemIntl(&s.intl);
        s.installed = false;
    }
    s.loaded = true;
}

void CVNAPI INTERNATIONALTIMECHANGE(void) {
    Current& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.installed) return;
    ReadSystemIntl(&s.intl);
    s.loaded = true;
}

}  // extern "C"
