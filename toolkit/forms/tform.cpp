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
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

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
    , m_font(new TFont(this)) {
    FormAccessible::Install();
    m_horzScrollBar = new QScrollBar(Qt::Horizontal, this);
    m_vertScrollBar = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {m_horzScrollBar, m_vertScrollBar}) {
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus);
        connect(bar, &QScrollBar::valueChanged, this, &TForm::ScrollToBars);
    }
    m_corner = new QWidget(this); // the last of the form's own widgets: see childEvent()
    m_corner->setAutoFillBackground(true);
    m_corner->hide();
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
    UpdateScrollRange();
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
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (IsControl(watched)) {
            UpdateScrollRange();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// A child is added while it is being constructed: whether it is a control is asked when its
// geometry changes. The form's own widgets, created before m_corner is set, are not watched.
void TForm::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (m_corner == nullptr || !event->child()->isWidgetType()) {
        return;
    }
    if (event->added()) {
        event->child()->installEventFilter(this);
        // Controls are stacked in creation order; the scroll bars stay above them all.
        m_horzScrollBar->raise();
        m_vertScrollBar->raise();
        m_corner->raise();
    }
    if (event->added() || event->removed()) {
        UpdateScrollRange();
    }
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
    LayOutScrollBars();
    CorrectForFrame();
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        ArrangeTabOrder();
        FocusFirstControl();
    }
    UpdateScrollRange();
    CorrectForFrame();
}

// Before Qt creates the window: asked where the frame is while it is being created and framed,
// Qt may take a passing answer for good, and place and size the window by it.
void TForm::setVisible(bool visible) {
    if (visible && !m_shown) {
        FitToScreen();
    }
    QWidget::setVisible(visible);
}

// A wheel turned over the form, or over a control that does not take it, scrolls.
void TForm::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = m_vertScrollBar->isHidden() ? m_horzScrollBar : m_vertScrollBar;
    if (!bar->isHidden()) {
        QCoreApplication::sendEvent(bar, event);
    }
}

QList<QWidget*> TForm::Controls() const {
    QList<QWidget*> controls;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (IsControl(child)) {
            controls.append(child);
        }
    }
    return controls;
}

bool TForm::IsControl(const QObject* child) const {
    return child->parent() == this && child->isWidgetType() && child != m_horzScrollBar &&
           child != m_vertScrollBar && child != m_corner &&
           !static_cast<const QWidget*>(child)->isWindow();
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

// What the window manager's frame adds to the window; nothing until the frame is known (while
// the window is mapped, its frame may for a moment read as one pixel).
QSize TForm::FrameExtra() const {
    return (frameGeometry().size() - size()).expandedTo(QSize(0, 0));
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

// Before the window is first created: its frame brought inside the available area of the screen
// under the frame's centre, or of the window's own screen where no screen is there. At a
// fractional device pixel ratio the area's edges, the frame's position and the frame's extents
// each round to whole device pixels: two pixels less on the right and at the bottom keep the
// frame within the screen all the same.
void TForm::FitToScreen() {
    const QScreen* screen = QGuiApplication::screenAt(m_bounds.center());
    if (screen == nullptr) {
        screen = this->screen();
    }
    const qreal ratio = screen->devicePixelRatio();
    const int slack = ratio == std::round(ratio) ? 0 : 2;
    const QRect fitted =
        FittedBounds(m_bounds, screen->availableGeometry().adjusted(0, 0, -slack, -slack));
    if (fitted != m_bounds) {
        SetBounds(fitted);
    }
}

void TForm::UpdateScrollRange() {
    if (m_scrolling) {
        return; // the controls move together; the range stays
    }
    QSize range(0, 0);
    for (const QWidget* control : Controls()) {
        if (!control->isHidden()) {
            const QRect bounds = control->geometry().translated(m_scrolled);
            range =
                range.expandedTo(QSize(bounds.x() + bounds.width(), bounds.y() + bounds.height()));
        }
    }
    m_range = range;
    LayOutScrollBars();
}

// A bar where the controls reach beyond the client area; the other one too where the first one
// takes the room they needed.
void TForm::LayOutScrollBars() {
    const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool horizontal = m_range.width() > width();
    bool vertical = m_range.height() > height();
    vertical = vertical || (horizontal && m_range.height() > height() - thickness);
    horizontal = horizontal || (vertical && m_range.width() > width() - thickness);
    const QSize view(width() - (vertical ? thickness : 0), height() - (horizontal ? thickness : 0));
    m_horzScrollBar->setGeometry(0, view.height(), view.width(), thickness);
    m_vertScrollBar->setGeometry(view.width(), 0, thickness, view.height());
    m_corner->setGeometry(view.width(), view.height(), thickness, thickness);
    m_horzScrollBar->setRange(0, std::max(0, m_range.width() - view.width()));
    m_vertScrollBar->setRange(0, std::max(0, m_range.height() - view.height()));
    m_horzScrollBar->setPageStep(std::max(1, view.width()));
    m_vertScrollBar->setPageStep(std::max(1, view.height()));
    m_horzScrollBar->setVisible(horizontal);
    m_vertScrollBar->setVisible(vertical);
    m_corner->setVisible(horizontal && vertical);
}

void TForm::ScrollToBars() {
    const QPoint scrolled(m_horzScrollBar->value(), m_vertScrollBar->value());
    const QPoint by = m_scrolled - scrolled;
    m_scrolled = scrolled;
    m_scrolling = true;
    for (QWidget* control : Controls()) {
        control->move(control->pos() + by);
    }
    m_scrolling = false;
}

} // namespace toolkit
