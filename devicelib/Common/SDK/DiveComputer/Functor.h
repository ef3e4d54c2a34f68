// Units of work that one thread hands to another: the loading thread's queue and FunctorMgr carry them.
#pragma once

namespace Varvik
{
namespace SwToolkit
{

class FunctorAbs
{
public:
    virtual ~FunctorAbs() = default;
    virtual void run() = 0;
};

// Calls owner->method(a1, a2) when run; the result is discarded. The owner is not owned.
template <class Owner, class R, class A1, class A2> class TMemberFunctor2 : public FunctorAbs
{
public:
    using Method = R (Owner::*)(A1, A2);

    TMemberFunctor2(Owner *owner, Method method, A1 a1, A2 a2)
        : m_owner(owner), m_method(method), m_a1(a1), m_a2(a2)
    {
    }

    void run() override { (m_owner->*m_method)(m_a1, m_a2); }

private:
    Owner *m_owner;
    Method m_method;
    A1 m_a1;
    A2 m_a2;
};

} // namespace SwToolkit
} // namespace Varvik
