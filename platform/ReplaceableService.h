// How a platform service is replaced: each service interface (the clipboard, the user dialogs, ...) has
// one implementation in force, its default until the shell or a test installs another. The services
// belong to the main thread: installing, replacing and using them happens there, so the slot takes no
// lock.
//
// A service declares its slot in its header and defines it beside its default implementation:
//   template <> ServiceSlot<Clipboard> &SlotOf<Clipboard>(); // Clipboard.h
//   template <> ServiceSlot<Clipboard> &SlotOf<Clipboard>()  // Clipboard.cpp
//   {
//       return SlotWithDefault<Clipboard, QtClipboard>();
//   }
// and its users replace it for a scope:
//   platform::MemoryClipboard memory;
//   platform::ScopedService<platform::Clipboard> scoped(memory); // the previous one is back at scope end
#pragma once

namespace platform
{

template <class Service> class ServiceSlot
{
public:
    explicit ServiceSlot(Service &fallback) : m_fallback(fallback), m_current(&fallback) {}
    ServiceSlot(const ServiceSlot &) = delete;
    ServiceSlot &operator=(const ServiceSlot &) = delete;

    // The implementation in force (never null).
    Service &Current() const { return *m_current; }
    // Installs an implementation that the caller keeps alive; nullptr restores the default.
    void Install(Service *service) { m_current = service != nullptr ? service : &m_fallback; }

private:
    Service &m_fallback;
    Service *m_current;
};

// The one slot of a service interface; each service specialises it in its own source file, usually as
// SlotWithDefault.
template <class Service> ServiceSlot<Service> &SlotOf();

// A slot whose default implementation is a Default, made on first use and kept to the end of the program.
template <class Service, class Default> ServiceSlot<Service> &SlotWithDefault()
{
    static Default fallback;
    static ServiceSlot<Service> slot(fallback);
    return slot;
}

// Puts an implementation in force for the object's lifetime and then restores the one that was in force
// before. Scopes nest; they end in the reverse order of their start.
template <class Service> class ScopedService
{
public:
    explicit ScopedService(Service &replacement) : m_previous(&SlotOf<Service>().Current())
    {
        SlotOf<Service>().Install(&replacement);
    }
    ~ScopedService() { SlotOf<Service>().Install(m_previous); }
    ScopedService(const ScopedService &) = delete;
    ScopedService &operator=(const ScopedService &) = delete;

private:
    Service *m_previous;
};

} // namespace platform
