#include "ui/unit1.h"

#include "curves/curves.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/tangentline.h"

TForm1* Form1 = nullptr;

// The stored description is compiled into the ui library as a resource.
static void InitResources() {
    Q_INIT_RESOURCE(unit1);
}

TForm1::TForm1(QObject* owner)
    : TForm(owner) {
    InitResources();
    Load(QStringLiteral(":/forms/TFORM1.json"));
    // The readout shows the tangent to the function's curve: the derivative is its slope.
    Chart1->Interaction()->Tangent()->SetSeries(Series1, Series2);
    // What a screen reader says the button does; its caption stays as stored.
    Button1->setAccessibleDescription(tr("Adds 629 points of each curve to the chart"));
}

void TForm1::FormCreate(QObject* /*Sender*/) {
    Chart1->Title()->Text()->Clear();
    Chart1->Title()->Text()->Add(QStringLiteral("Графики функции y=e^sin(2x)"));
    Chart1->Title()->Text()->Add(QStringLiteral("и ее производной"));
    Series1->SetTitle(QStringLiteral("y=e^sin(2x)"));
    Series1->SetSeriesColor(0x000000FF);
    Series2->SetTitle(QStringLiteral("y=2*cos(2x)*exp(sin(2x)"));
    Series2->SetSeriesColor(0x00FF0000);
    InitRange();
}

void TForm1::Button1Click(QObject* /*Sender*/) {
    SampleCurves(*Series1, *Series2);
}
