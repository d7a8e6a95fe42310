// The main form as assistive technology meets it, on the offscreen platform, in English and in
// Russian: the frame, the chart's name and description, the button's accessible Press action,
// and the stored texts, which no translation touches.
#include "support/events.h"
#include "support/mainform.h"
#include "support/named.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartshortcuts.h"
#include "toolkit/chart/interaction/tangentline.h"
#include "toolkit/translations/translations.h"
#include "ui/unit1.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using testing_events::Settle;
using testing_named::PrintTo;

using toolkit::Translations;

// The chart's accessible name joins these two lines with a single space.
const QString kTitle1 = QStringLiteral("Графики функции y=e^sin(2x)");
const QString kTitle2 = QStringLiteral("и ее производной");
const QString kSeries1 = QStringLiteral("y=e^sin(2x)");
const QString kSeries2 = QStringLiteral("y=2*cos(2x)*exp(sin(2x)");

class Reader : public testing_fixtures::MainFormTest {
protected:
    // Left empty to put off the base's set-up, which creates the form. A test must therefore call
    // Open() before it uses `form`.
    void SetUp() override {} // each test opens the form in its language
    // The form is created under the translations of `locale`, none when not given.
    void Open(std::optional<QLocale> locale = std::nullopt) {
        if (locale) {
            // Installed before the form exists, so that texts looked up during its creation are
            // translated as well.
            translations = std::make_unique<Translations>(*locale);
        }
        MainFormTest::SetUp();
    }
    void TearDown() override {
        // The form goes first, while its translations are still installed. The reset after it does
        // nothing if a test has already dropped them.
        MainFormTest::TearDown();
        translations.reset();
    }
    // Qt keeps the interface in its own cache and owns it, so callers must not delete the pointer.
    static QAccessibleInterface* Of(QObject* object) {
        return QAccessible::queryAccessibleInterface(object);
    }
    // Button1's accessible Press, as a screen reader's "activate" does it: Qt shows the button
    // pressed for a moment first, then clicks it.
    void PressThroughAccessibility() {
        QAccessibleActionInterface* actions = Of(form->Button1)->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Presses add to the points already there, so the wait is for growth over this count and
        // not for a fixed number; that lets the helper run twice in one test.
        const int before = form->Series1->Points().Count();
        actions->doAction(QAccessibleActionInterface::pressAction());
        // doAction() returns before the click has happened, so the event loop has to run until the
        // points arrive.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->Series1->Points().Count() > before; }));
        Settle();
    }
    // Asked for anew on each call, so it follows the present points and language.
    QString Description() const { return Of(form->Chart1)->text(QAccessible::Description); }

    std::unique_ptr<Translations> translations;
};

TEST_F(Reader, ReadsTheFrameTheChartAndTheButton) {
    Open();
    EXPECT_EQ(Of(form)->role(), QAccessible::Window);
    EXPECT_EQ(Of(form)->text(QAccessible::Name), "Form1");
    EXPECT_EQ(Of(form->Chart1)->role(), QAccessible::Chart);
    EXPECT_EQ(Of(form->Chart1)->text(QAccessible::Name), kTitle1 + " " + kTitle2);
    // With no points there is no range to read out, so the description says that the axes are
    // empty.
    EXPECT_EQ(Description(),
              kSeries1 + ": 0 points; " + kSeries2 + ": 0 points; the axes are empty");
    EXPECT_EQ(Of(form->Button1)->role(), QAccessible::Button);
    EXPECT_EQ(Of(form->Button1)->text(QAccessible::Name), "Button1");
}

TEST_F(Reader, ThePressActionSamplesTheCurves) {
    Open();
    PressThroughAccessibility();
    EXPECT_EQ(form->Series1->Points().Count(), 629);
    EXPECT_EQ(form->Series2->Points().Count(), 629);
    EXPECT_TRUE(Description().startsWith(kSeries1 + ": 629 points; " + kSeries2 +
                                         ": 629 points; x axis from -3.141593 to 3.138407; y axis "
                                         "from -2.917"))
        << Description().toStdString();
    PressThroughAccessibility();
    EXPECT_TRUE(Description().startsWith(kSeries1 + ": 1258 points; "));
}

TEST_F(Reader, TheTangentBelongsToTheFunctionWithTheDerivativeAsItsSlope) {
    Open();
    // The checks compare pointers, so the tangent must refer to the form's own two series and not
    // to copies with equal points.
    const toolkit::TangentLine& tangent = *form->Chart1->Interaction()->Tangent();
    EXPECT_EQ(tangent.Curve(), form->Series1);
    EXPECT_EQ(tangent.Slope(), form->Series2);
    EXPECT_TRUE(tangent.Shown());
}

TEST_F(Reader, RussianTranslatesTheWindowsTextsAndQtsOwn) {
    Open(QLocale(QLocale::Russian, QLocale::Russia));
    ASSERT_TRUE(translations->HasToolkitTexts());
    ASSERT_TRUE(translations->HasQtTexts()) << "Qt's translations are not installed";
    EXPECT_EQ(Description(), kSeries1 + ": 0 точек; " + kSeries2 + ": 0 точек; оси пусты");
    PressThroughAccessibility();
    EXPECT_TRUE(Description().startsWith(kSeries1 + ": 629 точек; " + kSeries2 +
                                         ": 629 точек; ось x от -3.141593 до 3.138407; ось y от "))
        << Description().toStdString();
    // The standard buttons of Qt's dialogs and message boxes.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Отмена");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Save"), "&Сохранить");
}

// The error box reads a Russian sentence: a capital, «» around the names, a full stop; the names
// joined so that they break across no line (the joiners are invisible).
TEST_F(Reader, ASaveThatFailsIsReportedInARussianSentence) {
    Open(QLocale(QLocale::Russian, QLocale::Russia));
    form->Chart1->Shortcuts()->SaveTo("/nonexistent-folder/chart.png");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.remove(QChar(0x2060)),
              "Не удаётся записать «/nonexistent-folder/chart.png»: папки «/nonexistent-folder» не "
              "существует.");
}

// The names a screen reader gives the window's parts, and what it says the button does: the
// chart and the button right below the frame, no unnamed level between.
TEST_F(Reader, TheChartAndTheButtonAreTheFramesChildrenAndTheButtonSaysWhatItDoes) {
    Open();
    QAccessibleInterface* frame = Of(form);
    ASSERT_EQ(frame->childCount(), 2);
    EXPECT_EQ(frame->child(0), Of(form->Chart1));
    EXPECT_EQ(frame->child(1), Of(form->Button1));
    for (QObject* control :
         {static_cast<QObject*>(form->Chart1), static_cast<QObject*>(form->Button1)}) {
        EXPECT_EQ(Of(control)->parent(), frame);
        EXPECT_EQ(frame->indexOfChild(Of(control)), control == form->Button1 ? 1 : 0);
    }
    EXPECT_EQ(Of(form->Button1)->text(QAccessible::Name), "Button1");
    EXPECT_EQ(Of(form->Button1)->text(QAccessible::Description),
              "Adds 629 points of each curve to the chart");
    // A small window shows its scroll bars, and a reader finds them beside the controls.
    form->resize(300, 200);
    Settle();
    ASSERT_EQ(frame->childCount(), 4);
    EXPECT_EQ(frame->child(2)->role(), QAccessible::ScrollBar);
    EXPECT_EQ(frame->child(3)->role(), QAccessible::ScrollBar);
    EXPECT_EQ(frame->indexOfChild(frame->child(3)), 3);
}

TEST_F(Reader, TheButtonsDescriptionIsRussianInRussian) {
    Open(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(Of(form->Button1)->text(QAccessible::Description),
              "Добавляет на график по 629 точек каждой кривой");
}

TEST_F(Reader, StoredTextsStayAsTheyAreInRussian) {
    Open(QLocale(QLocale::Russian, QLocale::Russia));
    // Without a loaded catalogue the texts would stay the same anyway and the checks below would
    // prove nothing.
    ASSERT_TRUE(translations->HasToolkitTexts());
    EXPECT_EQ(form->Caption(), "Form1");
    EXPECT_EQ(form->windowTitle(), "Form1");
    EXPECT_EQ(form->Button1->text(), "Button1");
    EXPECT_EQ(form->Chart1->Title()->Text()->Strings(), QStringList({kTitle1, kTitle2}));
    EXPECT_EQ(form->Series1->Title(), kSeries1);
    EXPECT_EQ(form->Series2->Title(), kSeries2);
    EXPECT_EQ(form->Series1->name(), kSeries1) << "the legend's entry";
    EXPECT_EQ(Of(form)->text(QAccessible::Name), "Form1");
    EXPECT_EQ(Of(form->Chart1)->text(QAccessible::Name), kTitle1 + " " + kTitle2);
}

TEST_F(Reader, ALanguageWithoutACatalogueKeepsEnglish) {
    Open(QLocale(QLocale::Swahili, QLocale::Kenya));
    // The Translations object is still created for such a locale; it just reports that it has no
    // toolkit texts.
    EXPECT_FALSE(translations->HasToolkitTexts());
    EXPECT_EQ(Description(),
              kSeries1 + ": 0 points; " + kSeries2 + ": 0 points; the axes are empty");
}

TEST_F(Reader, RemovingTheTranslationsBringsEnglishBack) {
    Open(QLocale(QLocale::Russian, QLocale::Russia));
    // The form stays open and was created in Russian, so English can return only if the
    // description is put together when it is asked for.
    translations.reset();
    EXPECT_EQ(Description(),
              kSeries1 + ": 0 points; " + kSeries2 + ": 0 points; the axes are empty");
}

// The count of a series in Russian, by its plural form: 1, 21, 101 take one; 2 to 4 (but not
// 12 to 14) another; the rest, 11 to 14 among them, the third.
struct PluralCase {
    const char* name;
    int points;
    // The number with its noun, as the description must give it.
    const char* reads;
};

class RussianCounts : public Reader, public ::testing::WithParamInterface<PluralCase> {};

TEST_P(RussianCounts, TakeTheirPluralForm) {
    Open(QLocale(QLocale::Russian, QLocale::Russia));
    // Points are added directly because a press always brings 629, which would fit none of the
    // cases.
    for (int i = 0; i < GetParam().points; ++i) {
        form->Series1->AddPoint(i, 1, "", toolkit::clTeeColor);
    }
    Settle();
    // The "; " after the count closes the phrase, so the whole ending of the noun must match and
    // not just its beginning.
    EXPECT_TRUE(
        Description().startsWith(kSeries1 + ": " + QString::fromUtf8(GetParam().reads) + "; "))
        << Description().toStdString();
}

// 11, 12 and 111 end in the same digit as 1, 2 and 21 but take the third form. 111 also shows that
// the last two digits decide, which a test for the values 11 to 14 alone would miss.
INSTANTIATE_TEST_SUITE_P(
    Cases, RussianCounts,
    ::testing::Values(PluralCase{"one", 1, "1 точка"}, PluralCase{"two", 2, "2 точки"},
                      PluralCase{"four", 4, "4 точки"}, PluralCase{"five", 5, "5 точек"},
                      PluralCase{"eleven", 11, "11 точек"}, PluralCase{"twelve", 12, "12 точек"},
                      PluralCase{"twenty_one", 21, "21 точка"},
                      PluralCase{"twenty_two", 22, "22 точки"},
                      PluralCase{"one_hundred_and_eleven", 111, "111 точек"}),
    testing_named::CaseName());

} // namespace
