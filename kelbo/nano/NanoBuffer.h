#pragma once

#include <cstdint>      // for int64_t
#include <cstdlib>      // for malloc, realloc, free
#include <type_traits>  // for is_trivially_copyable

// A growable array of plain records, reused across paths and frames. Growing never throws:
// reserve() answers false when the array cannot hold the request (allocation failed, or the
// request exceeds kMaxBytes), and the caller drops what it wanted to store.
template <typename T>
class NanoBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // Upper bound of one array; a path that needs more is refused rather than exhausting memory.
    static constexpr int64_t kMaxBytes = int64_t(512) * 1024 * 1024;

    explicit NanoBuffer(int initialCapacity)
    {
        m_data = static_cast<T *>(std::malloc(sizeof(T) * size_t(initialCapacity)));
        m_capacity = m_data ? initialCapacity : 0;
    }
    ~NanoBuffer() { std::free(m_data); }
    NanoBuffer(const NanoBuffer &) = delete;
    NanoBuffer &operator=(const NanoBuffer &) = delete;

    T *data() { return m_data; }
    const T *data() const { return m_data; }
    int count() const { return m_count; }
    int capacity() const { return m_capacity; }
    T &operator[](int i) { return m_data[i]; }
    const T &operator[](int i) const { return m_data[i]; }
    T *last() { return m_count > 0 ? m_data + m_count - 1 : nullptr; }

    void clear() { m_count = 0; }
    void setCount(int count) { m_count = count; }

    // Makes room for n more records; grows to count + n + capacity / 2 when full.
    bool reserve(int64_t n)
    {
        if (int64_t(m_count) + n <= m_capacity)
            return true;
        const int64_t wanted = int64_t(m_count) + n + m_capacity / 2;
        if (n < 0 || wanted * int64_t(sizeof(T)) > kMaxBytes)
            return false;
        T *grown = static_cast<T *>(std::realloc(m_data, sizeof(T) * size_t(wanted)));
        if (!grown)
            return false;
        m_data = grown;
        m_capacity = int(wanted);
        return true;
    }

    // Makes room for exactly `total` records from the start, ignoring the current count.
    bool reserveTotal(int64_t total)
    {
        const int saved = m_count;
        m_count = 0;
        const bool ok = reserve(total);
        m_count = saved;
        return ok;
    }

    // Appends one record; false (and nothing stored) when the array cannot grow.
    bool append(const T &value)
    {
        if (!reserve(1))
            return false;
        m_data[m_count++] = value;
        return true;
    }

private:
    T *m_data = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};
