// Scoped locking for the device library: every lock is taken through TLock so that it is released on
// every way out of a block, exceptions included.
#pragma once

namespace Varvik
{
namespace SwToolkit
{

// Empty type: the default lock or policy argument of the toolkit's templates; as a lock it means none.
struct NullType {
};

// Base class that forbids copying and assignment of the classes derived from it.
class NoCopy
{
protected:
    NoCopy() = default;
    ~NoCopy() = default;

public:
    NoCopy(const NoCopy &) = delete;
    NoCopy &operator=(const NoCopy &) = delete;
};

// Holds Mutex (anything with lock() and unlock(), such as Os::TMutex) for the lifetime of the object.
template <class Mutex> class TLock : NoCopy
{
public:
    explicit TLock(Mutex &mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~TLock() { m_mutex.unlock(); }

private:
    Mutex &m_mutex;
};

// No locking: building and destroying the lock does nothing.
template <> class TLock<NullType> : NoCopy
{
public:
    explicit TLock(NullType &) {}
};

} // namespace SwToolkit
} // namespace Varvik
