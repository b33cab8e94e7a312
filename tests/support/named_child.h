#pragma once

#include <QObject>
#include <QString>

// The child of `parent` named `name`, of type T, the way a test finds a dialog's fields; the
// test run stops when there is none.
template <typename T>
T* named_child(const QObject& parent, const QString& name) {
    T* child = parent.findChild<T*>(name);
    if (child == nullptr) qFatal("No child named %s", qPrintable(name));
    return child;
}
