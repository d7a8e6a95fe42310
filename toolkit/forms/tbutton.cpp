#include "toolkit/forms/tbutton.h"

#include "toolkit/base/component.h"
#include "toolkit/forms/tapplication.h"

#include <QKeyEvent>

namespace toolkit {

TButton::TButton(QObject* owner)
    : QPushButton(OwnerWidget(owner)) {
    setGeometry(0, 0, 75, 25);
    // An auto-default button is the default while it has the focus, and Enter and Return click it.
    setAutoDefault(true);
    connect(this, &QAbstractButton::clicked, this, &TButton::HandleClicked);
}

void TButton::Click() {
    m_onClick.Fire(this);
}

void TButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->isAutoRepeat()) {
        event->accept(); // one click per press
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TButton::HandleClicked() {
    try {
        Click();
    } catch (...) {
        Application.HandleException(std::current_exception());
    }
}

} // namespace toolkit
