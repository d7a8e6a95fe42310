/*
 * Presents a form to Qt's accessibility: the factory wraps it in an interface whose child queries
 * each rebuild the same list, so counts and indexes agree while the form's controls and bars stay
 * unchanged.
 */
#include "toolkit/forms/formaccessible.h"

#include "toolkit/forms/tform.h"

#include <QScrollBar>

namespace toolkit {
namespace {

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // Qt retries with each base class's name, so a class derived from TForm matches here too.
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
    // An accessible name set on the form wins over its caption.
    if (t == QAccessible::Name && form->accessibleName().isEmpty()) {
        return form->Caption();
    }
    return QAccessibleWidget::text(t);
}

int FormAccessible::childCount() const {
    return static_cast<int>(Children().size());
}

QAccessibleInterface* FormAccessible::child(int index) const {
    const QList<QWidget*> children = Children();
    return index >= 0 && index < children.size()
               ? QAccessible::queryAccessibleInterface(children[index])
               : nullptr;
}

int FormAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // A widget outside the list, such as a hidden scroll bar, gives -1 too.
    return child == nullptr
               ? -1
               : static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
}

QList<QWidget*> FormAccessible::Children() const {
    const auto* form = static_cast<const TForm*>(object());
    QList<QWidget*> children = form->Controls();
    // Bars follow the controls: with three controls and only the vertical bar showing, that bar is
    // child 3.
    for (QWidget* bar : {form->HorzScrollBar(), form->VertScrollBar()}) {
        if (!bar->isHidden()) {
            children.append(bar);
        }
    }
    return children;
}

} // namespace toolkit
