// The class-name test of the class library's objects: whether an object's run-time class is named so,
// letters compared without regard to case. Forms find their components by class name with it, where the
// component's class is not known to them at compile time.
#pragma once

#include <QByteArrayView>
#include <QObject>

// True when the object's run-time class name (its meta-object's, so the most derived class that declares
// itself to the meta-object system) equals the name, ASCII letters compared without regard to case; false
// for no object.
inline bool ObjectClassNameIs(const QObject *object, QByteArrayView name)
{
    if (object == nullptr)
        return false;
    const QByteArrayView className(object->metaObject()->className());
    if (className.size() != name.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (qsizetype i = 0; i < name.size(); ++i)
        if (lower(className[i]) != lower(name[i]))
            return false;
    return true;
}
