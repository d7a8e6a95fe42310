#include "toolkit/forms/application.h"
#include "ui/unit1.h"

using toolkit::Application;

int main(int argc, char* argv[]) {
    Application.Initialize(argc, argv);
    Application.CreateForm(Form1);
    Application.Run();
    return 0;
}
