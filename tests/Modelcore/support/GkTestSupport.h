#ifndef GKTESTSUPPORT_H
#define GKTESTSUPPORT_H

// Test helpers: capture what the kernel's text sink receives and which codes
// reach the host's error callback, for the lifetime of one ReportCapture.

#include "gkos_error.h"

#include <string>
#include <vector>

class ReportCapture {
public:
    ReportCapture()
    {
        s_active = this;
        gkos_SetWriteBufferObserver(&ReportCapture::Sink);
        gkos_SetErrorCallback(&ReportCapture::OnError);
    }
    ~ReportCapture()
    {
        gkos_SetWriteBufferObserver(nullptr);
        gkos_SetErrorCallback(nullptr);
        s_active = nullptr;
    }
    ReportCapture(ReportCapture const&) = delete;
    ReportCapture& operator=(ReportCapture const&) = delete;

    // Everything the sink received, concatenated.
    std::string Text() const
    {
        std::string all;
        for (auto const& p : pieces)
            all += p;
        return all;
    }
    // Number of reports of the given code that reached the error callback.
    int Count(long code) const
    {
        int n = 0;
        for (long c : codes)
            n += (c == code);
        return n;
    }
    void Clear()
    {
        pieces.clear();
        codes.clear();
    }

    std::vector<std::string> pieces; // each text handed to the sink
    std::vector<long> codes;         // each code handed to the error callback

private:
    static void Sink(char const* text)
    {
        if (s_active)
            s_active->pieces.push_back(text ? text : "");
    }
    static void OnError(long code)
    {
        if (s_active)
            s_active->codes.push_back(code);
    }
    static inline ReportCapture* s_active = nullptr;
};

#endif
