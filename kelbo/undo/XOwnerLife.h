#pragma once

// Whether the owner of a transaction stub still lives, for the steps recorded against it. The
// stub makes it on its first recorded change and ends it when it goes; each step holds a count
// on it, so it outlives both. A weak pointer to the owner tells the same, but costs an atomic
// count and a visit to the object's private data per recorded step, which for a batch of
// property changes (a move of many items) came to a sixth of the recording.
//
// Main thread only, as recording is: stubs in a document record, change and are destroyed there.
class XOwnerLife
{
public:
    XOwnerLife() = default;
    XOwnerLife(const XOwnerLife &) = delete;
    XOwnerLife &operator=(const XOwnerLife &) = delete;

    bool isAlive() const { return m_alive; }
    // The owner is going: steps recorded against it do nothing from now on.
    void end() { m_alive = false; }

    void ref() { ++m_refs; }
    // Drops a count; the last one deletes this.
    void deref();

private:
    ~XOwnerLife() = default;

    int m_refs = 1;
    bool m_alive = true;
};
