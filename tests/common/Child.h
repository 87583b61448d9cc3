#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <source_location>

// A window's control by its object name, as the window's own code names it.
// Controls of a dialog the window owns (a search window over its dialog) are
// that dialog's, not the window's. A name that is missing, of another type or
// given twice stops the test there: a lookup that quietly took the wrong
// control would test nothing.
template <class T>
T* Child(const QObject* Window, const QString& Name, std::source_location Where = std::source_location::current())
{
    const auto* owner = qobject_cast<const QWidget*>(Window);
    QList<T*> found;
    for (T* control : Window->findChildren<T*>(Name)) {
        const auto* widget = qobject_cast<const QWidget*>(control);
        if (!owner || !widget || widget->window() == owner->window())
            found << control;
    }
    if (found.size() != 1)
        qFatal("%s:%u: %lld controls named %s of the type asked for in %s", Where.file_name(), Where.line(),
               static_cast<long long>(found.size()), qPrintable(Name), qPrintable(Window->objectName()));
    return found.first();
}

// The control Name with an index appended, for arrays of controls ("lblSwVersion1").
template <class T>
T* Child(const QObject* Window, const QString& Name, int Index,
         std::source_location Where = std::source_location::current())
{
    return Child<T>(Window, Name + QString::number(Index), Where);
}
