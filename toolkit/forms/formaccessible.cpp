/*
 * Gives forms an accessible interface whose name falls back to their caption.
 */
#include "toolkit/forms/formaccessible.h"

#include "toolkit/forms/tform.h"

namespace toolkit {
namespace {

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // Qt asks for each class up the object's inheritance chain, so classes derived from TForm
    // match at TForm's turn; null passes the request on.
    if (className == QLatin1String(TForm::staticMetaObject.className())) {
        return new FormAccessible(static_cast<TForm*>(object));
    }
    return nullptr;
}

} // namespace

FormAccessible::FormAccessible(TForm* form)
    : QAccessibleWidget(form, QAccessible::Window) {}

void FormAccessible::Install() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    static_cast<void>(installed);
}

QString FormAccessible::text(QAccessible::Text t) const {
    const auto* form = static_cast<const TForm*>(object());
    // A name set explicitly goes before the caption.
    if (t == QAccessible::Name && form->accessibleName().isEmpty()) {
        return form->Caption();
    }
    return QAccessibleWidget::text(t);
}

} // namespace toolkit
