// The class-name test of the class library's objects: whether an object's run-time class is named so,
// letters compared without regard to case. Forms find their components by class name with it, where the
// component's class is not known to them at compile time, and tell chart series apart by it.
#pragma once

#include <QByteArrayView>
#include <QObject>

#include <type_traits>

// Same length and the same letters, ASCII letters compared without regard to case.
inline bool ClassNameEquals(QByteArrayView className, QByteArrayView name)
{
    if (className.size() != name.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (qsizetype i = 0; i < name.size(); ++i)
        if (lower(className[i]) != lower(name[i]))
            return false;
    return true;
}

// True when the object's run-time class name (its meta-object's, so the most derived class that declares
// itself to the meta-object system) equals the name; false for no object.
inline bool ObjectClassNameIs(const QObject *object, QByteArrayView name)
{
    return object != nullptr && ClassNameEquals(QByteArrayView(object->metaObject()->className()), name);
}

// The same for objects that are no QObject but declare their class name themselves (the chart series:
// ClassName() of the most derived class of ours).
template <class T>
requires requires(const T *t)
{
    t->ClassName();
} &&(!std::is_base_of_v<QObject, T>)inline bool ObjectClassNameIs(const T *object, QByteArrayView name)
{
    return object != nullptr && ClassNameEquals(QByteArrayView(object->ClassName()), name);
}
