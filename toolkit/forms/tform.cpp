#include "toolkit/forms/tform.h"

#include "toolkit/base/qtcolour.h"
#include "toolkit/forms/description/descriptionloader.h"
#include "toolkit/forms/formaccessible.h"
#include "toolkit/forms/scaling.h"
#include "toolkit/forms/tapplication.h"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QPalette>
#include <QScrollArea>

#include <algorithm>

namespace toolkit {
namespace {

constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                         Qt::WindowCloseButtonHint;

int TabOrderOf(const QWidget* control) {
    return control->property("TabOrder").toInt();
}

bool TakesTabFocus(const QWidget* control) {
    return (control->focusPolicy() & Qt::TabFocus) != 0 && control->isEnabled() &&
           !control->isHidden();
}

} // namespace

TForm::TForm(QObject* owner)
    : QWidget(qobject_cast<QWidget*>(owner), kWindowFlags)
    , m_scrollArea(new QScrollArea(this))
    , m_client(new QWidget)
    , m_font(new TFont(this)) {
    FormAccessible::Install();
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setWidget(m_client);
    m_client->resize(0, 0);
    m_client->installEventFilter(this);
    connect(m_font, &TFont::Changed, this, &TForm::ApplyFont);
    resize(m_bounds.size()); // placed by the window manager until Left or Top is set
    ApplyColor();
    ApplyFont();
}

QRect TForm::BoundsRect() const {
    return m_shown ? frameGeometry() : m_bounds;
}

void TForm::SetLeft(int left) {
    SetBounds(BoundsRect().translated(left - Left(), 0));
}

void TForm::SetTop(int top) {
    SetBounds(BoundsRect().translated(0, top - Top()));
}

void TForm::SetWidth(int width) {
    QRect bounds = BoundsRect();
    bounds.setWidth(width);
    SetBounds(bounds);
}

void TForm::SetHeight(int height) {
    QRect bounds = BoundsRect();
    bounds.setHeight(height);
    SetBounds(bounds);
}

void TForm::SetBounds(const QRect& bounds) {
    m_bounds = bounds;
    ApplyBounds();
}

void TForm::SetCaption(const QString& caption) {
    m_caption = caption;
    // Qt reads "[*]" as the place of a modification mark; doubled, it stands for itself.
    setWindowTitle(QString(caption).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
}

void TForm::SetColor(TColor color) {
    m_color = color;
    ApplyColor();
}

void TForm::Load(const QString& fileName) {
    LoadJson(ReadDescription(fileName), fileName);
}

void TForm::LoadJson(const QByteArray& json, const QString& source) {
    LoadDescription(this, json, source);
    ScaleToScreen();
    UpdateClientExtent();
    try {
        DoCreate();
    } catch (...) {
        Application.HandleException(std::current_exception());
    }
}

void TForm::DoCreate() {
    m_onCreate.Fire(this);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client) {
        if (event->type() == QEvent::ChildAdded) {
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        }
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
            UpdateClientExtent();
        }
    } else if (watched->parent() == m_client) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            UpdateClientExtent();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange) {
        ApplyColor(); // system colours follow the new palette
        ApplyFont();
    }
    if (event->type() == QEvent::ActivationChange) {
        CorrectForFrame();
    }
    QWidget::changeEvent(event);
}

void TForm::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        emit Closed();
    }
}

void TForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    CorrectForFrame();
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_scrollArea->setGeometry(rect());
    CorrectForFrame();
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        ArrangeTabOrder();
        FocusFirstControl();
    }
    UpdateClientExtent();
    CorrectForFrame();
}

QList<QWidget*> TForm::Controls() const {
    return m_client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

QList<QWidget*> TForm::TabControls() const {
    QList<QWidget*> controls;
    for (QWidget* control : Controls()) {
        if (control->property("TabOrder").isValid()) {
            controls.append(control);
        }
    }
    std::stable_sort(controls.begin(), controls.end(), [](const QWidget* a, const QWidget* b) {
        return TabOrderOf(a) < TabOrderOf(b);
    });
    return controls;
}

// What the window manager's frame adds to the window; nothing until the frame is known.
QSize TForm::FrameExtra() const {
    return frameGeometry().size() - size();
}

void TForm::ApplyBounds() {
    // move() places the frame's corner; resize() sizes the client part inside the frame.
    move(m_bounds.topLeft());
    resize((m_bounds.size() - FrameExtra()).expandedTo(QSize(0, 0)));
}

// Sizes set before the window manager framed the window were taken as the client's: once the
// frame is known, make the outer frame the size asked for.
void TForm::CorrectForFrame() {
    if (m_frameCorrected || !m_shown || FrameExtra().isNull() ||
        windowState() != Qt::WindowNoState) {
        return;
    }
    m_frameCorrected = true;
    ApplyBounds();
}

void TForm::ApplyColor() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(m_color, QGuiApplication::palette()));
    setPalette(palette);
}

void TForm::ApplyFont() {
    setFont(m_font->ToQFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ToQColor(m_font->Color(), QGuiApplication::palette()));
    setPalette(palette);
}

// At a logical resolution other than the layout's, the font follows the resolution and the
// controls follow the font's new text height. logicalDpiY() is in device-independent pixels:
// where the platform scales whole windows by a device pixel ratio it stays at the base 96 and
// nothing needs doing here.
void TForm::ScaleToScreen() {
    const int screenDpi = logicalDpiY();
    if (screenDpi == m_pixelsPerInch || m_pixelsPerInch <= 0 || m_textHeight <= 0) {
        return;
    }
    m_font->SetHeight(ScaledFontHeight(m_font->Height(), screenDpi, m_pixelsPerInch));
    m_font->SetPixelsPerInch(screenDpi);
    const int textHeight = QFontMetrics(m_font->ToQFont()).height();
    for (QWidget* control : Controls()) {
        control->setGeometry(ScaledBounds(control->geometry(), textHeight, m_textHeight));
    }
    m_pixelsPerInch = screenDpi;
    m_textHeight = textHeight;
}

void TForm::ArrangeTabOrder() {
    const QList<QWidget*> controls = TabControls();
    for (qsizetype i = 1; i < controls.size(); ++i) {
        QWidget::setTabOrder(controls[i - 1], controls[i]);
    }
}

// The first control in tab order that takes the focus has it when the window first shows.
void TForm::FocusFirstControl() {
    if (focusWidget() != nullptr) {
        return;
    }
    const QList<QWidget*> controls = TabControls();
    const auto first = std::find_if(controls.begin(), controls.end(), TakesTabFocus);
    if (first != controls.end()) {
        (*first)->setFocus(Qt::TabFocusReason);
    }
}

void TForm::UpdateClientExtent() {
    QSize extent(0, 0);
    for (const QWidget* control : Controls()) {
        if (!control->isHidden()) {
            const QRect bounds = control->geometry();
            extent =
                extent.expandedTo(QSize(bounds.x() + bounds.width(), bounds.y() + bounds.height()));
        }
    }
    m_client->resize(extent);
}

} // namespace toolkit
