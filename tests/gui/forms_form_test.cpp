// TForm and TButton on the offscreen platform: a form laid out like the main window (a control
// that takes no focus where the chart is, a button below it) loaded from a description.
#include "support/named.h"
#include "toolkit/base/colour.h"
#include "toolkit/base/component.h"
#include "toolkit/base/qtcolour.h"
#include "toolkit/forms/description/descriptionerror.h"
#include "toolkit/forms/tapplication.h"
#include "toolkit/forms/tbutton.h"
#include "toolkit/forms/tform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_named::PrintTo;

using toolkit::TButton;

// A control that never takes the focus, as the chart.
class TPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int TabOrder MEMBER TabOrder)

public:
    // Q_INVOKABLE lets the meta-object system call this constructor, which is needed when a class
    // is known only by its name in a description.
    Q_INVOKABLE explicit TPanel(QObject* owner)
        : QWidget(toolkit::OwnerWidget(owner)) {
        setFocusPolicy(Qt::NoFocus);
    }
    // Relative to the parent, so the value changes while the form is scrolled.
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    // Each setter changes one value and keeps the other three, so the order in which a description
    // sets them does not matter: Left 24 then Top 8 ends at 24,8, as does the reverse.
    void SetLeft(int left) { move(left, y()); }
    void SetTop(int top) { move(x(), top); }
    void SetWidth(int width) { resize(width, height()); }
    void SetHeight(int height) { resize(width(), height); }
    // Only stored here; the widget itself does nothing with it.
    int TabOrder = 0;
};

class TTestForm : public toolkit::TForm {
    Q_OBJECT
    Q_PROPERTY(TPanel* Panel1 MEMBER Panel1)
    Q_PROPERTY(toolkit::TButton* Button1 MEMBER Button1)
    Q_PROPERTY(toolkit::TButton* Button2 MEMBER Button2)

public:
    // Loads in this class's own constructor because the form's properties and slots are looked up
    // by name. While the base constructor runs, the object's meta-object is still TForm's, which
    // knows no Button1 or FormCreate. An exception from the load fails the construction.
    TTestForm(QObject* owner, const QByteArray& description)
        : TForm(owner) {
        LoadJson(description);
    }

    // Filled by the load through the property with the object's name. A control that the
    // description leaves out stays null, as Button2 does in MainLayout().
    TPanel* Panel1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    QList<QObject*> clickSenders;
    QList<QObject*> createSenders;
    // Starts as true so that a creation handler which never ran fails the test just as one that
    // ran too late.
    bool visibleAtCreate = true;

public slots:
    // Found by the name in "OnCreate", so it must stay a public slot taking one QObject*; renaming
    // it means changing the description too.
    void FormCreate(QObject* sender) {
        createSenders.append(sender);
        visibleAtCreate = isVisible();
    }
    // Appends one entry per click, so a test can check the number of clicks and their senders
    // together.
    void Button1Click(QObject* sender) { clickSenders.append(sender); }
};

// The main window's layout: the controls reach to 713 x 457.
const char* const kFormProperties = R"(
    "Left": 212, "Top": 127, "Width": 754, "Height": 514, "Caption": "Form1",
    "Color": "clBtnFace", "Font.Charset": "DEFAULT_CHARSET", "Font.Color": "clWindowText",
    "Font.Height": -11, "Font.Name": "MS Sans Serif", "Font.Style": [], "OldCreateOrder": false,
    "OnCreate": "FormCreate", "PixelsPerInch": 96, "TextHeight": 13)";
// Sets the form's extent to the right: 24 + 689 = 713. Its bottom is only 8 + 385 = 393.
const char* const kPanel = R"(
    {"object": "Panel1", "class": "TPanel",
     "properties": {"Left": 24, "Top": 8, "Width": 689, "Height": 385, "TabOrder": 0}})";
// Sets the extent downwards: 416 + 41 = 457. Its right edge is only 288 + 161 = 449.
const char* const kButton = R"(
    {"object": "Button1", "class": "TButton",
     "properties": {"Left": 288, "Top": 416, "Width": 161, "Height": 41, "Caption": "Button1",
                    "TabOrder": 1, "OnClick": "Button1Click"}})";

// Both arguments are pasted in without their outer brackets: the properties as a comma-separated
// list of members, the children as a comma-separated list of objects. Either may be empty.
QByteArray Description(const QByteArray& properties, const QByteArray& children) {
    return R"({"object": "Form1", "class": "TTestForm", "properties": {)" + properties +
           R"(}, "children": [)" + children + "]}";
}

QByteArray MainLayout() {
    return Description(kFormProperties, QByteArray(kPanel) + "," + kButton);
}

class TFormTest : public testing::Test {
protected:
    // The form is built but not shown, so that a test can look at it or change it before the
    // window exists.
    void SetUp() override { form = std::make_unique<TTestForm>(nullptr, MainLayout()); }

    void Show() {
        form->show();
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    std::unique_ptr<TTestForm> form;
};

TEST_F(TFormTest, OpensWithTheStoredOuterGeometry) {
    EXPECT_EQ(form->BoundsRect(), QRect(212, 127, 754, 514));
    Show();
    // The offscreen platform frames windows with 2 pixels a side, as a window manager would.
    const QMargins frame = form->windowHandle()->frameMargins();
    // Without a frame the outer and inner sizes would be equal, and the checks below could not
    // tell which one the form stores. With 2 pixels a side the client area is 750 x 510.
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(form->frameGeometry(), QRect(212, 127, 754, 514));
    EXPECT_EQ(form->size(),
              QSize(754 - frame.left() - frame.right(), 514 - frame.top() - frame.bottom()));
    EXPECT_EQ(form->BoundsRect(), QRect(212, 127, 754, 514));
}

TEST_F(TFormTest, GeometrySetWhileShownIsTheOuterFrame) {
    Show();
    // Set one at a time on a visible window, so each change must keep the earlier ones and count
    // the frame in.
    form->SetWidth(800);
    form->SetHeight(600);
    form->SetLeft(10);
    form->SetTop(20);
    EXPECT_EQ(form->frameGeometry(), QRect(10, 20, 800, 600));
    EXPECT_EQ(form->Width(), 800);
    EXPECT_EQ(form->Top(), 20);
}

TEST_F(TFormTest, CaptionIsTheWindowTitleExactly) {
    // Qt takes "[*]" in a window title as the place of its modified mark and "[*][*]" as a literal
    // "[*]". The second caption holds both forms, so it only comes through whole if the form
    // escapes it.
    for (const QString& caption : {QStringLiteral("Form1"), QStringLiteral("Plot [*] of [*][*] y"),
                                   QString::fromUtf8("Графики")}) {
        form->SetCaption(caption);
        Show();
        EXPECT_EQ(form->Caption(), caption);
        // Reads the title from the platform window, after Qt's own substitution. That window
        // exists only once the form has been shown, hence Show() first; later rounds change the
        // title of a visible window.
        EXPECT_EQ(form->windowHandle()->title(), caption);
    }
}

TEST_F(TFormTest, CreationHandlerRunsOnceBeforeTheWindowShows) {
    // Already true without Show(): the handler runs during construction, with the form itself as
    // sender.
    EXPECT_THAT(form->createSenders, testing::ElementsAre(form.get()));
    EXPECT_FALSE(form->visibleAtCreate);
    EXPECT_EQ(form->objectName(), "Form1");
}

TEST_F(TFormTest, ControlsAreTheFormsOwnChildren) {
    ASSERT_NE(form->Panel1, nullptr);
    ASSERT_NE(form->Button1, nullptr);
    EXPECT_EQ(form->Button1->parentWidget(), form.get());
    EXPECT_EQ(form->Panel1->parentWidget(), form.get());
    EXPECT_EQ(form->Button1->geometry(), QRect(288, 416, 161, 41));
    EXPECT_EQ(form->Button1->text(), "Button1");
    EXPECT_EQ(form->ScrollRange(), QSize(713, 457));
}

struct ColourCase {
    const char* name;
    const char* stored;
    // A function, so that the palette is read when the case runs and the application exists.
    QColor (*expected)();
};

class TFormColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(TFormColourTest, FillsTheClientArea) {
    const QByteArray properties = QByteArray(R"("Color": )") + GetParam().stored;
    TTestForm form(nullptr, Description(properties, kButton));
    form.resize(500, 500); // the button reaches to 449 x 457: no scroll bars
    // grab() renders the form without showing it.
    const QImage image = form.grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 10), GetParam().expected());   // the client area
    EXPECT_EQ(image.pixelColor(490, 490), GetParam().expected()); // beyond it
}

INSTANTIATE_TEST_SUITE_P(Colours, TFormColourTest,
                         testing::Values(ColourCase{"button_face", R"("clBtnFace")",
                                                    [] {
                                                        return QApplication::palette().color(
                                                            QPalette::Button);
                                                    }},
                                         ColourCase{"red", R"("clRed")",
                                                    [] {
                                                        return QColor(255, 0, 0);
                                                    }},
                                         ColourCase{"bgr_number", "8405024",
                                                    [] {
                                                        // The stored number has red in its lowest byte:
                                                        // 8405024 is 0x804020, so blue is 0x80, green 0x40
                                                        // and red 0x20.
                                                        return QColor(0x20, 0x40, 0x80);
                                                    }}),
                         testing_named::CaseName());

struct ScrollCase {
    const char* name;
    // The client size asked for, beyond 713 x 457; a bar's thickness is added where `bar` says.
    int width, height;
    // Adding a bar's thickness to one side makes room for the bar of the other direction. At 712
    // wide and 457 plus a bar high, the horizontal bar leaves exactly 457, so no vertical bar is
    // needed.
    bool widthPlusBar, heightPlusBar;
    bool horizontal, vertical;
};

class TFormScrollTest : public TFormTest, public testing::WithParamInterface<ScrollCase> {};

TEST_P(TFormScrollTest, ScrollBarsAppearExactlyWhenTheControlsDoNotFit) {
    Show();
    const ScrollCase& c = GetParam();
    // Taken from the style, since the thickness differs between styles.
    const int bar = form->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form.get());
    form->resize(c.width + (c.widthPlusBar ? bar : 0), c.height + (c.heightPlusBar ? bar : 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->HorzScrollBar()->isVisible(), c.horizontal);
    EXPECT_EQ(form->VertScrollBar()->isVisible(), c.vertical);
}

// The limits are tested one pixel either way: 713 x 457 shows no bar, 712 or 456 shows one. At 712
// x 457 without the extra height, the horizontal bar leaves less than 457 and brings up the
// vertical one.
INSTANTIATE_TEST_SUITE_P(
    ClientSizes, TFormScrollTest,
    testing::Values(ScrollCase{"exact_fit", 713, 457, false, false, false, false},
                    ScrollCase{"larger", 1000, 800, false, false, false, false},
                    ScrollCase{"one_pixel_narrower", 712, 457, false, true, true, false},
                    ScrollCase{"one_pixel_lower", 713, 456, true, false, false, true},
                    // The horizontal bar takes height, so the vertical one is needed too.
                    ScrollCase{"narrower_without_room_for_the_bar", 712, 457, false, false, true,
                               true},
                    ScrollCase{"smaller_both_ways", 300, 200, false, false, true, true}),
    testing_named::CaseName());

// Scrolled to the end, the right-most and the bottom-most control end just inside what the bars
// leave; scrolled back, every control is where it was. The bars and the corner between them stay
// above the controls.
TEST_F(TFormTest, ScrollingBringsTheRestIntoViewAndBack) {
    Show();
    form->resize(400, 300);
    QCoreApplication::processEvents();
    QScrollBar* vertical = form->VertScrollBar();
    QScrollBar* horizontal = form->HorzScrollBar();
    // Right of the horizontal bar and below the vertical one: the square that neither covers. The
    // panel reaches under it, so what lies on top there matters.
    const QPoint corner(vertical->x() + 2, horizontal->y() + 2);
    for (const QPoint at :
         {vertical->geometry().center(), horizontal->geometry().center(), corner}) {
        // childAt() gives the topmost child at a point, which makes this a check of the stacking
        // order.
        QWidget* top = form->childAt(at);
        EXPECT_TRUE(top != form->Panel1 && top != form->Button1) << at.x() << "," << at.y();
    }
    vertical->setValue(vertical->maximum());
    horizontal->setValue(horizontal->maximum());
    // QRect::right() is the last column inside the rectangle, so touching the bar means one less
    // than the bar's x.
    EXPECT_EQ(form->Panel1->geometry().right(), vertical->x() - 1);
    EXPECT_EQ(form->Button1->geometry().bottom(), horizontal->y() - 1);
    // Scrolling moves the controls themselves, so the range has to be worked out with the scroll
    // offset added back.
    EXPECT_EQ(form->ScrollRange(), QSize(713, 457));
    vertical->setValue(0);
    horizontal->setValue(0);
    EXPECT_EQ(form->Panel1->geometry(), QRect(24, 8, 689, 385));
    EXPECT_EQ(form->Button1->geometry(), QRect(288, 416, 161, 41));
}

// The wheel over the form, or over a control that leaves it, scrolls the form.
TEST_F(TFormTest, TheWheelScrolls) {
    Show();
    form->resize(400, 300);
    QCoreApplication::processEvents();
    const QPoint at(10, 10);
    // An angle of -120 is one notch of an ordinary wheel turned towards the user. The point 10,10
    // lies on the bare form, as the panel starts at x = 24.
    QWheelEvent wheel(at, form->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.get(), &wheel);
    EXPECT_GT(form->VertScrollBar()->value(), 0);
    EXPECT_LT(form->Panel1->y(), 8);
}

TEST_F(TFormTest, ResizingMovesAndResizesNoControl) {
    Show();
    // Smaller than the controls, larger, an exact fit, and a window with hardly any room. Nothing
    // is scrolled, so the stored positions must hold at each size.
    for (const QSize size : {QSize(300, 200), QSize(1200, 900), QSize(713, 457), QSize(50, 50)}) {
        form->resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(form->Panel1->geometry(), QRect(24, 8, 689, 385));
        EXPECT_EQ(form->Button1->geometry(), QRect(288, 416, 161, 41));
        EXPECT_EQ(form->Button1->mapTo(form.get(), QPoint(0, 0)), QPoint(288, 416));
    }
}

TEST_F(TFormTest, ClientExtentFollowsTheControls) {
    Show();
    form->resize(754, 514);
    form->Button1->SetLeft(900); // right edge 1061
    QCoreApplication::processEvents();
    EXPECT_EQ(form->ScrollRange(), QSize(1061, 457));
    EXPECT_TRUE(form->HorzScrollBar()->isVisible());
    form->Button1->hide(); // hidden controls take no room
    QCoreApplication::processEvents();
    // Only the panel is left to count: 24 + 689 = 713 and 8 + 385 = 393, which fits in 754 x 514,
    // so the bar goes away.
    EXPECT_EQ(form->ScrollRange(), QSize(713, 393));
    EXPECT_FALSE(form->HorzScrollBar()->isVisible());
}

TEST(TFormFocusTest, FirstControlInTabOrderThatTakesFocusHasIt) {
    // Button2 is created first but comes last in tab order; the panel comes first but takes no
    // focus.
    const QByteArray button2 = R"({"object": "Button2", "class": "TButton",
                                   "properties": {"Caption": "Button2", "TabOrder": 2}})";
    // The controls are created as Button2, Panel1, Button1, while their tab orders are 2, 0, 1, so
    // creation order and tab order give different answers.
    TTestForm form(nullptr, Description(kFormProperties, button2 + "," + kPanel + "," + kButton));
    form.show();
    // Waits for the active window, not merely a visible one, because QApplication::focusWidget()
    // depends on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), form.Button1);
    EXPECT_TRUE(form.Button1->isDefault()); // drawn as the default button
    QTest::keyClick(form.Button1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.Button2);
    EXPECT_FALSE(form.Button1->isDefault());
    EXPECT_TRUE(form.Button2->isDefault());
}

struct KeyCase {
    const char* name;
    Qt::Key key;
    int clicks;
};

class TButtonKeyTest : public TFormTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(TButtonKeyTest, KeysClickTheFocusedButtonAsTheMouseDoes) {
    Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QWidget* focused = QApplication::focusWidget();
    // Stops here if the focus is elsewhere, since the key would go to the wrong widget and the
    // cases expecting no click would pass for nothing.
    ASSERT_EQ(focused, form->Button1);
    // Sends a press and a release, so a button may act on either and still count one click.
    QTest::keyClick(focused, GetParam().key);
    EXPECT_EQ(form->clickSenders.size(), GetParam().clicks);
    for (QObject* sender : form->clickSenders) {
        EXPECT_EQ(sender, form->Button1);
    }
}

// Qt tells the keypad's Enter from the main Return, so both are tried. Escape and a letter show
// that other keys do not click.
INSTANTIATE_TEST_SUITE_P(Keys, TButtonKeyTest,
                         testing::Values(KeyCase{"enter", Qt::Key_Enter, 1},
                                         KeyCase{"return", Qt::Key_Return, 1},
                                         KeyCase{"space", Qt::Key_Space, 1},
                                         KeyCase{"escape", Qt::Key_Escape, 0},
                                         KeyCase{"letter", Qt::Key_A, 0}),
                         testing_named::CaseName());

TEST_F(TFormTest, HeldEnterClicksOnce) {
    Show();
    // One real press followed by three auto-repeats, as a held key sends them. The events are
    // built by hand to set the repeat flag.
    for (const bool repeat : {false, true, true, true}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(form->Button1, &press);
    }
    // The release is sent before counting, so that a second click on release would be noticed as
    // well.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->Button1, &release);
    EXPECT_EQ(form->clickSenders.size(), 1);
}

TEST_F(TFormTest, MouseClickRunsTheHandlerWithTheButtonAsSender) {
    Show();
    // Two clicks must give two entries; unlike repeats of a held key, they are not merged.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_THAT(form->clickSenders, testing::ElementsAre(form->Button1, form->Button1));
}

TEST_F(TFormTest, ClickWithoutHandlerDoesNothing) {
    // The description has already bound Button1Click, so an empty name has to remove a working
    // handler.
    form->Button1->SetOnClick(QString());
    Show();
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_TRUE(form->clickSenders.isEmpty());
}

TEST(TFormDescriptionTest, BrokenDescriptionFailsTheConstruction) {
    const QByteArray broken =
        Description(kFormProperties, R"({"object": "Button1", "class": "TButton",
                                                              "properties": {"OnClick": "Nope"}})");
    // Caught by hand because the message is checked too. An exception of another type passes this
    // handler and googletest reports it as a failure.
    try {
        TTestForm form(nullptr, broken);
        FAIL() << "the form was constructed";
    } catch (const toolkit::DescriptionError& error) {
        EXPECT_STREQ(error.what(), "Button1.OnClick: unknown handler \"Nope\": Form1 has no public "
                                   "slot Nope(QObject*)");
    }
}

// A form owned by another form is a window of its own, and no control of its owner; its controls
// are its own.
TEST(TFormOwnerTest, FormOwnedByAFormIsItsOwnWindow) {
    TTestForm owner(nullptr, MainLayout());
    // Never deleted here: it is a child of the owner, whose destructor deletes it.
    auto* owned = new TTestForm(&owner, MainLayout());
    EXPECT_TRUE(owned->isWindow());
    EXPECT_EQ(owned->parentWidget(), &owner);
    EXPECT_EQ(owned->Button1->parentWidget(), owned);
    // Counted as a control, the owned form would stretch the range to 966 x 641 (212 + 754 and 127
    // + 514).
    EXPECT_EQ(owner.ScrollRange(), QSize(713, 457));
}

} // namespace

#include "forms_form_test.moc"
