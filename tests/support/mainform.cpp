/*
 * Has the application object create the form, shows it, and collects reported errors for the
 * length of one test.
 */
#include "support/mainform.h"

#include "support/events.h"
#include "toolkit/forms/tapplication.h"

#include <QTest>

namespace testing_fixtures {

void MainFormTest::SetUp() {
    // The handler holds `this`, so TearDown() must replace it before the fixture is destroyed.
    toolkit::Application.SetErrorDisplay([this](const QString& title, const QString& text) {
        errors.push_back({title, text});
    });
    toolkit::Application.CreateForm(Form1);
    form = Form1;
    ASSERT_NE(form, nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    testing_events::Settle();
}

void MainFormTest::TearDown() {
    delete form;
    // The global would otherwise still point at the deleted form.
    Form1 = nullptr;
    toolkit::Application.SetErrorDisplay({});
}

void MainFormTest::Press() {
    form->Button1->click();
    testing_events::Settle();
}

} // namespace testing_fixtures
