#pragma once
// The main form: a chart of e^sin(2x) and its derivative, and the button that samples them.

#include "toolkit/chart/plot/tlineseries.h"
#include "toolkit/chart/tchart.h"
#include "toolkit/forms/tbutton.h"
#include "toolkit/forms/tform.h"

class TForm1 : public toolkit::TForm {
    Q_OBJECT
    Q_PROPERTY(toolkit::TChart* Chart1 MEMBER Chart1)
    Q_PROPERTY(toolkit::TLineSeries* Series1 MEMBER Series1)
    Q_PROPERTY(toolkit::TLineSeries* Series2 MEMBER Series2)
    Q_PROPERTY(toolkit::TButton* Button1 MEMBER Button1)

public:
    // Applies the stored description TFORM1, then runs FormCreate.
    Q_INVOKABLE explicit TForm1(QObject* owner);

    toolkit::TChart* Chart1 = nullptr;
    toolkit::TLineSeries* Series1 = nullptr;
    toolkit::TLineSeries* Series2 = nullptr;
    toolkit::TButton* Button1 = nullptr;

public slots:
    // Titles and colours of the chart and its series, and the sampling bounds.
    void FormCreate(QObject* Sender);
    // One sampling run: 629 more points in each series.
    void Button1Click(QObject* Sender);
};

// The one main form, set while the application creates it.
extern TForm1* Form1;
