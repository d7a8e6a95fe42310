// The application object with its own Qt application: creating forms, running the loop until
// the main form closes, and showing what handlers throw.
#include "toolkit/forms/description/descriptionerror.h"
#include "toolkit/forms/tapplication.h"
#include "toolkit/forms/tbutton.h"
#include "toolkit/forms/tform.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfenv>
#include <functional>
#include <stdexcept>

using toolkit::Application;
using toolkit::TButton;

namespace {

// Kept by main() for SetUp(), which passes it on as argv[0] whenever it starts the Qt application
// again.
char* g_programPath = nullptr;
// The application's title: the test program's file name.
const QString kTitle = QStringLiteral("forms_application_test");

class TTestForm;
// The reference CreateForm fills, as a program's Form1.
TTestForm* Form1 = nullptr;
TTestForm* Form2 = nullptr;

// The handler's name is spliced into the JSON unescaped, so it must be plain text that is valid
// inside a JSON string.
QByteArray Description(const char* onCreate) {
    return QByteArray(R"({"object": "Form1", "class": "TTestForm", "properties": {
        "Left": 100, "Top": 80, "Width": 300, "Height": 200, "Caption": "Form1",
        "OnCreate": ")") +
           onCreate + R"("}, "children": [{"object": "Button1", "class": "TButton",
        "properties": {"Left": 8, "Top": 8, "Caption": "Button1", "OnClick": "Button1Click"}}]})";
}

// What the test forms do, set by each test before it creates them.
struct Behaviour {
    QByteArray description = Description("FormCreate");
    // The defaults are lambdas that do nothing, because calling an empty std::function would throw
    // std::bad_function_call from the handler.
    std::function<void()> onCreate = [] {
    };
    std::function<void()> onClick = [] {
    };
};
// A global, because CreateForm builds the forms itself and a test cannot hand them anything.
// Handlers set here often capture a test's locals by reference, so SetUp() replaces the whole
// object before the next test.
Behaviour g_behaviour;
// Whether the reference pointed at the form while its constructor ran.
bool g_referenceSetDuringConstruction = false;

// The description refers to the class, Button1 and the two slots by name, so these names must
// match the JSON. The slots need Q_OBJECT and the .moc include at the end of the file to be found
// that way.
class TTestForm : public toolkit::TForm {
    Q_OBJECT
    Q_PROPERTY(toolkit::TButton* Button1 MEMBER Button1)

public:
    Q_INVOKABLE explicit TTestForm(QObject* owner)
        : TForm(owner) {
        // Recorded before LoadJson, which may throw. Each construction overwrites the flag, so it
        // speaks of the latest form only.
        g_referenceSetDuringConstruction = Form1 == this || Form2 == this;
        LoadJson(g_behaviour.description);
    }
    TButton* Button1 = nullptr;

public slots:
    // The slots look up g_behaviour when they are called, so a handler may be replaced after the
    // form exists.
    void FormCreate(QObject* /*sender*/) { g_behaviour.onCreate(); }
    void Button1Click(QObject* /*sender*/) { g_behaviour.onClick(); }
};

// Throws from its event handler, for the notify() override to catch.
class TThrower : public QObject {
public:
    static constexpr QEvent::Type kStdException = QEvent::User;
    static constexpr QEvent::Type kOtherException = static_cast<QEvent::Type>(QEvent::User + 1);

    bool event(QEvent* event) override {
        if (event->type() == kStdException) {
            throw std::runtime_error("Access violation at address 0");
        }
        if (event->type() == kOtherException) {
            // An int does not derive from std::exception, so it has no message to show and takes
            // the path that ends in "Unknown exception."
            throw 42;
        }
        return QObject::event(event);
    }
};

struct Shown {
    QString title;
    QString text;
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print mismatches as "title":
// "text".
void PrintTo(const Shown& shown, std::ostream* out) {
    *out << '"' << shown.title.toStdString() << "\": \"" << shown.text.toStdString() << '"';
}

class TApplicationTest : public testing::Test {
protected:
    void SetUp() override {
        // Run() shuts the Qt application down; each test starts one if need be.
        if (QCoreApplication::instance() == nullptr) {
            int argc = 1;
            char* argv[] = {g_programPath, nullptr};
            Application.Initialize(argc, argv);
        }
        g_behaviour = Behaviour{};
        // Run() destroys the forms, so pointers left by the previous test would dangle.
        Form1 = nullptr;
        Form2 = nullptr;
        Application.SetErrorDisplay([this](const QString& title, const QString& text) {
            shown.push_back({title, text});
        });
    }

    // The display handler captures this fixture, which is gone after the test, while Application
    // lives on.
    void TearDown() override { Application.SetErrorDisplay({}); }

    // Runs the loop with `steps` run from it one after the other; the main form is closed after
    // the last, and a stuck loop ends after five seconds.
    void RunSteps(std::vector<std::function<void()>> steps) {
        // The steps are timers 10 ms apart, set before the loop starts. With two steps they fire
        // at 10 and 20 ms and the main form closes at 30 ms.
        int delay = 0;
        for (auto& step : steps) {
            QTimer::singleShot(delay += 10, step);
        }
        QTimer::singleShot(delay + 10, [] {
            if (Application.MainForm() != nullptr) {
                Application.MainForm()->close();
            }
        });
        bool timedOut = false;
        // The flag separates this forced end from a normal one, so a loop that hangs fails the
        // test instead of blocking the whole program.
        QTimer::singleShot(5000, [&timedOut] {
            timedOut = true;
            Application.Terminate();
        });
        // Blocks until the loop ends. Afterwards the forms and the Qt application are gone, so
        // tests check widgets inside the steps and keep only plain values or QPointers.
        Application.Run();
        EXPECT_FALSE(timedOut) << "the loop did not end when the main form closed";
    }

    std::vector<Shown> shown;
};

TEST_F(TApplicationTest, TitleIsTheProgramFileNameAndCaptionsStayExact) {
    EXPECT_EQ(Application.Title(), kTitle);
    EXPECT_EQ(QCoreApplication::applicationName(), Application.Title());
    Application.CreateForm(Form1);
    RunSteps({[] {
        // The native window exists once the form is shown, so the check runs inside the loop. It
        // looks at the window's own title because Qt can append the application's name there on
        // some platforms.
        EXPECT_EQ(Form1->windowHandle()->title(), "Form1");
    }});
}

TEST_F(TApplicationTest, ReferenceIsSetBeforeTheConstructorRuns) {
    Application.CreateForm(Form1);
    EXPECT_TRUE(g_referenceSetDuringConstruction);
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Form1->objectName(), "Form1");
    // With no steps this just shows and closes the form, so that neither it nor the Qt application
    // is left for the next test.
    RunSteps({});
}

TEST_F(TApplicationTest, FirstFormCreatedIsTheMainForm) {
    Application.CreateForm(Form1);
    Application.CreateForm(Form2);
    EXPECT_EQ(Application.MainForm(), Form1);
    RunSteps({});
}

TEST_F(TApplicationTest, ReferenceIsEmptiedWhenTheConstructorThrows) {
    // The class named here is not TTestForm, so LoadJson throws inside the constructor, after the
    // reference has already been set. CreateForm must then clear it, or Form1 would point at a
    // destroyed object.
    g_behaviour.description = R"({"object": "Form1", "class": "TForm9"})";
    EXPECT_THROW(Application.CreateForm(Form1), toolkit::DescriptionError);
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Application.MainForm(), nullptr);
    // A form created afterwards is the main form.
    g_behaviour = Behaviour{};
    Application.CreateForm(Form2);
    EXPECT_EQ(Application.MainForm(), Form2);
    RunSteps({});
}

TEST_F(TApplicationTest, RunShowsTheMainFormUntilItIsClosedThenDestroysTheForms) {
    Application.CreateForm(Form1);
    Application.CreateForm(Form2);
    // A QPointer turns null when its object is destroyed, which a plain copy of Form1 could not
    // show.
    const QPointer<TTestForm> main = Form1;
    const QPointer<TTestForm> other = Form2;
    EXPECT_FALSE(main->isVisible());
    bool stillRunning = false;
    RunSteps({[&] {
                  EXPECT_TRUE(main->isVisible());
                  EXPECT_EQ(main->windowState(), Qt::WindowNoState);
                  EXPECT_FALSE(other->isVisible()); // only the main form is shown
                  other->show();
                  other->close(); // closing another form does not end the loop
              },
              [&] {
                  // Runs 10 ms after the other form was closed, so reaching it proves that the
                  // loop went on.
                  stillRunning = true;
              }});
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(main.isNull());
    EXPECT_TRUE(other.isNull());
    EXPECT_EQ(Application.MainForm(), nullptr);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST_F(TApplicationTest, TerminateEndsTheLoop) {
    Application.CreateForm(Form1);
    const QPointer<TTestForm> main = Form1;
    // RunSteps is avoided here because it closes the main form; only Terminate() may end this
    // loop.
    QTimer::singleShot(10, [] { Application.Terminate(); });
    Application.Run();
    EXPECT_TRUE(main.isNull());
}

// Watches a widget for its show event.
class ShowSpy : public QObject {
public:
    bool shown = false;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        // The flag stays set once a show event has been seen, even if the form is hidden later.
        // Returning false lets the event go on to the form.
        shown |= event->type() == QEvent::Show;
        return false;
    }
};

TEST_F(TApplicationTest, TerminateBeforeRunShowsTheMainFormAndReturns) {
    // OnCreate runs within CreateForm, so the request to terminate comes before Run() is called.
    g_behaviour.onCreate = [] {
        Application.Terminate();
    };
    Application.CreateForm(Form1);
    const QPointer<TTestForm> main = Form1;
    ShowSpy spy;
    Form1->installEventFilter(&spy);
    // A timer fires only from a running loop, so it doubles as the check that Run() returned
    // without one, and it ends the loop if there is one.
    QTimer::singleShot(2000, [] {
        ADD_FAILURE() << "the loop ran";
        Application.Terminate();
    });
    Application.Run();
    EXPECT_TRUE(spy.shown);
    EXPECT_TRUE(main.isNull());
}

TEST_F(TApplicationTest, RunWithoutMainFormOnlyCleansUp) {
    Application.Run();
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST_F(TApplicationTest, ExceptionInTheCreationHandlerIsShownAndTheFormStillOpens) {
    g_behaviour.onCreate = [] {
        throw std::runtime_error("Cannot create the chart!");
    };
    Application.CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    // The message already ends in "!" and is shown as it is; the messages without closing
    // punctuation in the tests below gain a full stop.
    EXPECT_THAT(shown, testing::ElementsAre(Shown{kTitle, "Cannot create the chart!"}));
    bool opened = false;
    RunSteps({[&] {
        opened = Form1->isVisible();
    }});
    EXPECT_TRUE(opened);
}

TEST_F(TApplicationTest, ExceptionFromAClickIsShownAndTheLoopGoesOn) {
    int clicks = 0;
    g_behaviour.onClick = [&clicks] {
        ++clicks;
        // Different texts for the two clicks show that each exception is reported on its own and
        // in order. The second click comes from the space key, so both ways of pressing the button
        // are covered.
        throw std::range_error(clicks == 1 ? "Floating point division by zero" : "Error 2");
    };
    Application.CreateForm(Form1);
    RunSteps({[] { QTest::mouseClick(Form1->Button1, Qt::LeftButton); },
              [] {
                  QTest::keyClick(Form1->Button1, Qt::Key_Space);
              }});
    EXPECT_EQ(clicks, 2);
    EXPECT_THAT(shown, testing::ElementsAre(Shown{kTitle, "Floating point division by zero."},
                                            Shown{kTitle, "Error 2."}));
}

TEST_F(TApplicationTest, ExceptionFromAnyEventHandlerIsShown) {
    Application.CreateForm(Form1);
    TThrower thrower;
    // The events wait in the queue until Run() delivers them, so the thrower must outlive the
    // loop. postEvent takes ownership, which is why they are allocated with new.
    QCoreApplication::postEvent(&thrower, new QEvent(TThrower::kStdException));
    QCoreApplication::postEvent(&thrower, new QEvent(TThrower::kOtherException));
    bool loopWentOn = false;
    RunSteps({[&] {
        loopWentOn = true;
    }});
    EXPECT_TRUE(loopWentOn);
    EXPECT_THAT(shown, testing::ElementsAre(Shown{kTitle, "Access violation at address 0."},
                                            Shown{kTitle, "Unknown exception."}));
}

// A handler that leaves the floating-point unit rounding upwards with flags raised must not
// change the next computation.
TEST_F(TApplicationTest, FloatingPointStateIsRestoredAfterAHandledException) {
    // volatile keeps the compiler from working out the divisions in advance, so they happen at run
    // time under the rounding mode then in force.
    volatile double one = 1.0;
    volatile double three = 3.0;
    volatile double zero = 0.0;
    const double fresh = one / three;
    g_behaviour.onClick = [&] {
        // Leaves two traces for the application to undo: the rounding mode, and the divide-by-zero
        // flag raised by 1 / 0.
        std::fesetround(FE_UPWARD);
        volatile double infinite = one / zero;
        static_cast<void>(infinite);
        throw std::runtime_error("Floating point division by zero");
    };
    Application.CreateForm(Form1);
    int rounding = -1;
    int flags = -1;
    double after = 0;
    RunSteps({[] { QTest::mouseClick(Form1->Button1, Qt::LeftButton); },
              [&] {
                  rounding = std::fegetround();
                  // The inexact flag is left out because ordinary arithmetic raises it all the
                  // time; 1 / 3 alone does.
                  flags = std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT);
                  // The double nearest to 1 / 3 lies just below it, so rounding upwards would give
                  // the next larger double and the comparison with fresh would fail.
                  after = one / three;
              }});
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(rounding, FE_TONEAREST);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(after, fresh);
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before the first QApplication is created, which happens in SetUp() and not here,
    // since every Run() shuts the application down.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_programPath = argv[0];
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "forms_application_test.moc"
