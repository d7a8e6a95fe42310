#pragma once
// toolkit/forms/: windows and what runs them. The application object (tapplication.h) on a Qt
// application that lets no exception out (tapplicationcore.h), this form class, the button
// (tbutton.h), handlers bound by name (tevent.h), layout scaling for the screen (scaling.h), the
// platform and display check before Qt starts (displayenvironment.h), the texts of titles and error
// boxes (applicationtext.h), what assistive technology reads of a form (formaccessible.h);
// description/ loads the stored descriptions of forms.
//
// A top-level window: position and size, caption, colour and font as its stored description
// gives them, a client area that scrolls when the controls do not fit, and the creation event.
//
// A program's form class derives from TForm, declares its components as Q_PROPERTY fields and
// its event handlers as public slots, and loads its description as the last statement of its
// constructor:
//
//     class TForm1 : public toolkit::TForm {
//         Q_OBJECT
//         Q_PROPERTY(toolkit::TButton* Button1 MEMBER Button1)
//     public:
//         Q_INVOKABLE explicit TForm1(QObject* owner)
//             : TForm(owner) {
//             Load(QStringLiteral(":/forms/TFORM1.json"));
//         }
//
//         toolkit::TButton* Button1 = nullptr;
//
//     public slots:
//         void FormCreate(QObject* Sender);
//         void Button1Click(QObject* Sender);
//     };
//
// Load() applies the description (descriptionloader.h), rescales the layout for the screen and
// then calls DoCreate(), which fires OnCreate with the form as Sender. A description that cannot
// be applied throws DescriptionError out of the constructor. An exception from the creation
// handler is shown by the application's error display and the construction goes on.
//
// Controls (components that are widgets) are the form's own child widgets, at the fixed positions
// their Left, Top, Width and Height give; no widget stands between them and the window, so that
// assistive technology finds them right below it. The window shows a scroll bar exactly when its
// client area is narrower or lower than the controls' extent (ScrollRange()); scrolling moves the
// controls, as a scrolled window's controls move, and resizing the window neither moves nor
// resizes a control while nothing is scrolled.
//
// When the window is first shown, its stored position and size are kept where they fit in the
// available area of the screen it is on; elsewhere the size is cut to that area first and the
// window is then moved inside it.

#include "toolkit/base/colour.h"
#include "toolkit/base/tfont.h"
#include "toolkit/forms/tevent.h"

#include <QRect>
#include <QString>
#include <QWidget>

class QScrollBar;

namespace toolkit {

class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(toolkit::TFont* Font READ Font CONSTANT)
    Q_PROPERTY(bool OldCreateOrder READ OldCreateOrder WRITE SetOldCreateOrder)
    Q_PROPERTY(QString OnCreate READ OnCreate WRITE SetOnCreate)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
    Q_PROPERTY(int TextHeight READ TextHeight WRITE SetTextHeight)

public:
    // A form owned by a widget is a window of its own above it; any other owner (the
    // application) leaves the form without a Qt parent, and whoever created it deletes it.
    explicit TForm(QObject* owner);

    // getters:
    // The window's outer frame, in screen pixels: as set until the window is first shown, then
    // the frame the window manager gives it (just the window where there is no frame).
    int Left() const { return BoundsRect().x(); }
    int Top() const { return BoundsRect().y(); }
    int Width() const { return BoundsRect().width(); }
    int Height() const { return BoundsRect().height(); }
    QRect BoundsRect() const;
    // The window title, exactly as set.
    QString Caption() const { return m_caption; }
    // The background; system colours resolve through the application's palette.
    TColor Color() const { return m_color; }
    // The font of the form and of its controls.
    TFont* Font() const { return m_font; }
    // Kept as stored: the creation handler runs after the whole description has been applied
    // either way, since Load() is the last statement of the constructor.
    bool OldCreateOrder() const { return m_oldCreateOrder; }
    QString OnCreate() const { return m_onCreate.Handler(); }
    // The resolution and text height the layout is made for; after Load() has rescaled the
    // layout, those of the screen.
    int PixelsPerInch() const { return m_pixelsPerInch; }
    int TextHeight() const { return m_textHeight; }
    // The controls' extent: the right-most and the bottom-most edge of the visible ones, as they
    // stand when nothing is scrolled.
    QSize ScrollRange() const { return m_range; }
    QScrollBar* HorzScrollBar() const { return m_horzScrollBar; }
    QScrollBar* VertScrollBar() const { return m_vertScrollBar; }

    // setters:
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(const QRect& bounds);
    void SetCaption(const QString& caption);
    void SetColor(TColor color);
    void SetOldCreateOrder(bool oldCreateOrder) { m_oldCreateOrder = oldCreateOrder; }
    void SetOnCreate(const QString& handler) { m_onCreate.SetHandler(handler); }
    void SetPixelsPerInch(int pixelsPerInch) { m_pixelsPerInch = pixelsPerInch; }
    void SetTextHeight(int textHeight) { m_textHeight = textHeight; }

    // reimplemented virtual methods:
    // Shown for the first time, the window is first fitted to the screen (see above).
    void setVisible(bool visible) override;

signals:
    // The window has been closed (its close was accepted).
    void Closed();

protected:
    // Reads the description from a file or resource and applies it, rescales, creates.
    void Load(const QString& fileName);
    // The same for a description given as text; `source` names it in errors.
    void LoadJson(const QByteArray& json, const QString& source = QStringLiteral("description"));
    // The creation event: fires OnCreate. Runs once the description has been applied, before
    // the window is shown.
    virtual void DoCreate();

    // reimplemented virtual methods:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class FormAccessible;

    // The controls, in creation order: the child widgets but the scroll bars and owned windows.
    QList<QWidget*> Controls() const;
    bool IsControl(const QObject* child) const;
    // The controls that have a TabOrder, sorted by it.
    QList<QWidget*> TabControls() const;
    QSize FrameExtra() const;
    void ApplyBounds();
    void CorrectForFrame();
    void ApplyColor();
    void ApplyFont();
    void ScaleToScreen();
    void ArrangeTabOrder();
    void FocusFirstControl();
    void FitToScreen();
    void UpdateScrollRange();
    void LayOutScrollBars();
    void ScrollToBars();

    // Created in the constructor's body, the corner last (see childEvent()); the corner covers
    // the square between the two bars. Declared before m_font, so that they are null when the
    // font's creation reaches childEvent().
    QScrollBar* m_horzScrollBar = nullptr;
    QScrollBar* m_vertScrollBar = nullptr;
    QWidget* m_corner = nullptr;
    TFont* m_font;
    TEvent m_onCreate;
    // The outer frame asked for; BoundsRect() reads the real frame once the window has shown.
    QRect m_bounds{0, 0, 320, 240};
    QString m_caption;
    QSize m_range{0, 0};
    // How far the controls are scrolled.
    QPoint m_scrolled{0, 0};
    bool m_scrolling = false;
    TColor m_color = clBtnFace;
    int m_pixelsPerInch = 96;
    int m_textHeight = 13;
    bool m_oldCreateOrder = false;
    bool m_shown = false;
    bool m_frameCorrected = false;
};

} // namespace toolkit
