// Process-wide instances: the event publishers, the loading and progress managers, FunctorMgr and the
// services of the other subsystems are each held by a TSingleton.
#pragma once

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace Varvik
{
namespace SwToolkit
{

// One instance of T in static storage, created by the first instance() call. The first call may come
// from several threads at once: the creation runs exactly once (function-local static), the others wait
// for it. At program exit the instance is destroyed and its mark cleared; a call after that (from
// another object's exit code) creates a fresh instance, which is destroyed in turn at the end of exit.
// T may keep its constructor private and befriend TSingleton<T>.
template <class T> class TSingleton
{
public:
    static T *instance()
    {
        static Holder s_holder;
        if (!s_created.load(std::memory_order_acquire))
            revive();
        return object();
    }

private:
    struct Holder {
        Holder() { create(); }
        ~Holder() { destroy(); }
    };

    static T *object() { return std::launder(reinterpret_cast<T *>(s_storage)); }

    static void create()
    {
        ::new (static_cast<void *>(s_storage)) T();
        s_created.store(true, std::memory_order_release);
    }

    static void destroy()
    {
        if (s_created.exchange(false, std::memory_order_acq_rel))
            object()->~T();
    }

    // Only reached after the holder was destroyed at exit.
    static void revive()
    {
        std::lock_guard<std::mutex> lock(s_reviveLock);
        if (s_created.load(std::memory_order_acquire))
            return;
        create();
        std::atexit(&TSingleton::destroy);
    }

    alignas(T) static inline unsigned char s_storage[sizeof(T)];
    static inline std::atomic<bool> s_created{false};
    static inline std::mutex s_reviveLock;
};

} // namespace SwToolkit
} // namespace Varvik
