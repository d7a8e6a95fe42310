#pragma once
// A push button with a click event. It is drawn as the default button while it has the focus,
// and Enter, Return and Space click it as the mouse does: once per press (a key held down and
// repeating clicks once), Space on release. Esc does nothing.

#include "toolkit/forms/tevent.h"

#include <QPushButton>
#include <QString>

namespace toolkit {

class TButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(QString OnClick READ OnClick WRITE SetOnClick)

public:
    // A 75 x 25 button at the top-left corner of its owner's client area (see OwnerWidget()).
    Q_INVOKABLE explicit TButton(QObject* owner);

    // getters:
    // Position and size in pixels within the owner's client area.
    int Left() const { return geometry().x(); }
    int Top() const { return geometry().y(); }
    int Width() const { return geometry().width(); }
    int Height() const { return geometry().height(); }
    // The text; "&" marks the next character as the mnemonic, "&&" stands for "&".
    QString Caption() const { return text(); }
    // The place in the form's tab order; the form sorts its controls by it.
    int TabOrder() const { return m_tabOrder; }
    QString OnClick() const { return m_onClick.Handler(); }

    // setters:
    void SetLeft(int left) { move(left, Top()); }
    void SetTop(int top) { move(Left(), top); }
    void SetWidth(int width) { resize(width, Height()); }
    void SetHeight(int height) { resize(Width(), height); }
    void SetCaption(const QString& caption) { setText(caption); }
    void SetTabOrder(int tabOrder) { m_tabOrder = tabOrder; }
    void SetOnClick(const QString& handler) { m_onClick.SetHandler(handler); }

    // actions:
    // Runs the OnClick handler with this button as Sender, as a click does. Exceptions from the
    // handler pass on to the caller.
    void Click();

protected:
    // reimplemented virtual methods:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A click by mouse or key: runs Click(); what it throws goes to the application's error
    // display, so that no exception unwinds Qt's button code.
    void HandleClicked();

    TEvent m_onClick;
    int m_tabOrder = 0;
};

} // namespace toolkit
