#pragma once
// What assistive technology sees of a form: a frame (a top-level window) named by its caption,
// exactly as set, whatever Qt makes of "[*]" in the title bar, with the form's controls as its
// children, and its scroll bars while they show. Install() registers the factory that gives every
// TForm this interface; TForm's constructor calls it.

#include <QAccessibleWidget>

namespace toolkit {

class TForm;

class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(TForm* form);

    // Makes Qt's accessibility use this interface for forms; the second and later calls do
    // nothing.
    static void Install();

    // reimplemented virtual methods:
    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QList<QWidget*> Children() const;
};

} // namespace toolkit
