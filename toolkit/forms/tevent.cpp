/*
 * Turns a handler's name into a slot call: Fire() looks the name up through Qt's meta-objects when
 * first needed and keeps the target and method for later calls. SetHandler() drops that pair when
 * the name changes.
 */
#include "toolkit/forms/tevent.h"

#include <stdexcept>

namespace toolkit {

void TEvent::SetHandler(const QString& name) {
    if (name != m_handler) {
        m_handler = name;
        m_target = nullptr;
        m_method = QMetaMethod();
    }
}

void TEvent::Fire(QObject* sender) {
    Q_ASSERT_X(sender != nullptr, "TEvent::Fire", "an event needs its sender");
    if (!IsAssigned()) {
        return;
    }
    // A QPointer also turns null when its object is destroyed, so the search then runs again
    // instead of calling a dead target.
    if (m_target == nullptr) {
        Resolve(sender);
    }
    m_method.invoke(m_target.data(), Qt::DirectConnection, Q_ARG(QObject*, sender));
}

QMetaMethod TEvent::FindHandler(const QObject* object, const QString& name) {
    // The name "Button1Click" becomes "Button1Click(QObject*)", in the normalized form that
    // indexOfSlot() compares.
    const QByteArray signature = QMetaObject::normalizedSignature((name + "(QObject*)").toUtf8());
    const int index = object->metaObject()->indexOfSlot(signature.constData());
    if (index < 0) {
        return {};
    }
    // indexOfSlot() also finds Q_INVOKABLE methods: only a public slot is a handler.
    const QMetaMethod method = object->metaObject()->method(index);
    const bool handler =
        method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public;
    return handler ? method : QMetaMethod();
}

void TEvent::Resolve(QObject* sender) {
    for (QObject* object = sender; object != nullptr; object = object->parent()) {
        if (const QMetaMethod method = FindHandler(object, m_handler); method.isValid()) {
            m_target = object;
            m_method = method;
            return;
        }
    }
    // m_target is still null here, so the next Fire() searches again.
    throw std::runtime_error(QStringLiteral("%1: no handler %2(QObject*) is reachable")
                                 .arg(sender->objectName(), m_handler)
                                 .toStdString());
}

} // namespace toolkit
