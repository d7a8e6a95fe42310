#include "app/commandlinerun.h"
#include "toolkit/forms/tapplication.h"
#include "ui/unit1.h"

using toolkit::Application;

int main(int argc, char* argv[]) {
    if (const auto status = RunCommandLine(argc, argv)) {
        return *status;
    }
    Application.Initialize(argc, argv);
    Application.CreateForm(Form1);
    Application.Run();
    return 0;
}
