#include "app/commandlinerun.h"
#include "app/seriescsv.h"
#include "toolkit/forms/tapplication.h"
#include "ui/unit1.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <new>

using toolkit::Application;

int main(int argc, char* argv[]) {
    // Exported pictures name the program and its version; docks and task lists match the window
    // to the installed desktop entry by its name (the Wayland app id).
    QCoreApplication::setApplicationVersion(QStringLiteral(DERIVPLOT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(DERIVPLOT_APP_ID));
    try {
        if (const auto status = RunCommandLine(argc, argv)) {
            return *status;
        }
    } catch (const std::bad_alloc&) {
        // Before an export could say which file it was writing.
        std::fputs("derivplot: not enough memory\n", stderr);
        return 1;
    }
    Application.Initialize(argc, argv);
    Application.CreateForm(Form1);
    OfferSeriesCsv(*Form1->Chart1, *Form1->Series1, *Form1->Series2);
    Application.Run();
    return 0;
}
