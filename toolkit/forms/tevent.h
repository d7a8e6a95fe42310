#pragma once
// An event of a component (OnClick, OnCreate): the name of its handler and the handler itself.
//
// How a component offers an event: it keeps one TEvent, exposes the handler's name as a QString
// Q_PROPERTY named after the event (READ the TEvent's Handler(), WRITE SetHandler()), and calls
// Fire(this) when the event happens. A handler is a public slot `Name(QObject* Sender)` of the
// form. The stored-description loader checks that the form has it when it reads the name; Fire
// finds it on the sender or the nearest of the sender's QObject ancestors that has it (a control
// lives inside its form, so that is the form) and keeps it for the next time.

#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QString>

namespace toolkit {

class TEvent {
public:
    // getters:
    // The handler's name; empty when the event has none.
    QString Handler() const { return m_handler; }
    bool IsAssigned() const { return !m_handler.isEmpty(); }

    // setters:
    void SetHandler(const QString& name);

    // actions:
    // Calls the handler with `sender` as Sender; does nothing when none is assigned. Exceptions
    // from the handler pass on to the caller. Throws std::runtime_error when neither the sender
    // nor any of its ancestors has the handler.
    void Fire(QObject* sender);

    // The public slot `name(QObject*)` of `object`, or an invalid QMetaMethod.
    static QMetaMethod FindHandler(const QObject* object, const QString& name);

private:
    void Resolve(QObject* sender);

    QString m_handler;
    QPointer<QObject> m_target;
    QMetaMethod m_method;
};

} // namespace toolkit
