#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <limits>

// The fuzzer's bytes read as the values the targets take. Numbers come from a mix that reaches
// the edges quickly: small ordinary values, any finite value, and the special ones (0, -0, the
// largest and smallest magnitudes, infinities, NaN) that untrusted input can carry.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size) : m_provider(data, size) {}

    // A broken promise of the unit under test: reported and turned into a finding.
    static void require(bool holds, const char *what)
    {
        if (holds)
            return;
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }

    bool empty() { return m_provider.remaining_bytes() == 0; }
    size_t remaining() { return m_provider.remaining_bytes(); }
    FuzzedDataProvider &provider() { return m_provider; }

    bool flag() { return m_provider.ConsumeBool(); }
    int pick(int lowest, int highest) { return m_provider.ConsumeIntegralInRange(lowest, highest); }

    template <typename T>
    T number()
    {
        using Limits = std::numeric_limits<T>;
        switch (m_provider.ConsumeIntegralInRange(0, 15)) {
        case 0:
            return m_provider.ConsumeFloatingPoint<T>();
        case 1:
            return T(0);
        case 2:
            return -T(0);
        case 3:
            return Limits::max();
        case 4:
            return Limits::lowest();
        case 5:
            return Limits::infinity();
        case 6:
            return -Limits::infinity();
        case 7:
            return Limits::quiet_NaN();
        case 8:
            return Limits::denorm_min();
        case 9:
            return std::ldexp(T(m_provider.ConsumeIntegralInRange(-1024, 1024)),
                              m_provider.ConsumeIntegralInRange(0, 60));
        default:
            // Most values stay within a page so that the geometry does real work.
            return m_provider.ConsumeFloatingPointInRange<T>(T(-2000), T(2000));
        }
    }

    // Text of up to maxLength UTF-16 code units taken as they are, so that byte-order marks,
    // control characters and lone surrogates all occur.
    QString utf16(size_t maxLength)
    {
        const size_t length = m_provider.ConsumeIntegralInRange<size_t>(0, maxLength);
        QString text;
        text.reserve(qsizetype(length));
        for (size_t i = 0; i < length && m_provider.remaining_bytes() >= 2; ++i)
            text.append(QChar(m_provider.ConsumeIntegral<char16_t>()));
        return text;
    }

    // The rest of the input read as UTF-8.
    QString restAsUtf8()
    {
        const std::string bytes = m_provider.ConsumeRemainingBytesAsString();
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }

private:
    FuzzedDataProvider m_provider;
};
