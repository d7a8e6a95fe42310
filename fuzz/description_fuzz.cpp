// libFuzzer target: arbitrary bytes as a stored form description, applied to a small form of
// this file's own with settings of every kind the loader reads (whole numbers, bool, string,
// string list, enumeration, flag set, colour, nested groups), component fields (widget and
// non-widget, nested, and the toolkit's own button) and handlers.
//
// The loader may refuse an input only with a DescriptionError that says where and why. Whatever
// it accepted or refused, every component field of the form is either empty or a live object
// of the form (a refused component must not leave a dangling field behind), and an accepted
// description's handlers must be callable with their component as Sender. Anything else (another
// exception, a failed check, a sanitizer report, a leak) is a finding.

#include "toolkit/base/colour.h"
#include "toolkit/base/component.h"
#include "toolkit/base/tfont.h"
#include "toolkit/forms/tbutton.h"
#include "toolkit/forms/description/descriptionerror.h"
#include "toolkit/forms/description/descriptionloader.h"
#include "toolkit/forms/tevent.h"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// Stops the run with a message: a broken promise of the loader.
[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "description_fuzz: %s\n", what);
    std::abort();
}

// A nested group of settings: an enumeration and a colour.
class TFuzzBrush : public QObject {
    Q_OBJECT
    Q_PROPERTY(TBrushStyle Style MEMBER Style)
    Q_PROPERTY(TColor Color MEMBER Color)

public:
    enum TBrushStyle { bsSolid, bsClear, bsCross };
    Q_ENUM(TBrushStyle)

    using QObject::QObject;

    TBrushStyle Style = bsSolid;
    TColor Color = clWhite;
};

// A component inside another (as a series inside a chart): not a widget, numbers of every width.
class TFuzzPart : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Index MEMBER Index)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(quint64 Huge MEMBER Huge)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(float Scale MEMBER Scale)
    Q_PROPERTY(TPartOptions Options READ Options WRITE SetOptions)

public:
    enum TPartOption { poVisible = 0x1, poMarks = 0x2, poInflate = 0x4 };
    Q_DECLARE_FLAGS(TPartOptions, TPartOption)
    Q_FLAG(TPartOptions)

    Q_INVOKABLE explicit TFuzzPart(QObject* owner)
        : QObject(owner) {}

    TPartOptions Options() const { return m_options; }
    void SetOptions(TPartOptions options) { m_options = options; }

    int Index = 0;
    qint64 Big = 0;
    quint64 Huge = 0;
    double Ratio = 0;
    float Scale = 0;

private:
    TPartOptions m_options;
};

// A control: a widget placed on its owner, with a group of settings, a font and an event.
class TFuzzPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(bool View3D MEMBER View3D)
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(TFuzzBrush* Brush READ Brush CONSTANT)
    Q_PROPERTY(toolkit::TFont* Font READ Font CONSTANT)
    Q_PROPERTY(QString OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(int Area READ Area)

public:
    Q_INVOKABLE explicit TFuzzPanel(QObject* owner)
        : QWidget(toolkit::OwnerWidget(owner)) {}

    int Left() const { return x(); }
    TFuzzBrush* Brush() const { return m_brush; }
    toolkit::TFont* Font() const { return m_font; }
    QString OnClick() const { return m_onClick.Handler(); }
    int Area() const { return width() * height(); }

    void SetLeft(int left) { move(left, y()); }
    void SetOnClick(const QString& handler) { m_onClick.SetHandler(handler); }

    void Click() { m_onClick.Fire(this); }

    QString Caption;
    QStringList Lines;
    bool View3D = true;
    TColor Color = clBlack;

private:
    TFuzzBrush* m_brush = new TFuzzBrush(this);
    toolkit::TFont* m_font = new toolkit::TFont(this);
    toolkit::TEvent m_onClick;
};

// The root the descriptions are applied to.
class TFuzzForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TFuzzPanel* Panel1 MEMBER Panel1)
    Q_PROPERTY(TFuzzPanel* Panel2 MEMBER Panel2)
    Q_PROPERTY(TFuzzPart* Part1 MEMBER Part1)
    Q_PROPERTY(TFuzzPart* Part2 MEMBER Part2)
    Q_PROPERTY(toolkit::TButton* Button1 MEMBER Button1)
    Q_PROPERTY(TFuzzBrush* Loose MEMBER Loose)
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(TBorderStyle BorderStyle MEMBER BorderStyle)
    Q_PROPERTY(toolkit::TFont* Font READ Font CONSTANT)
    Q_PROPERTY(QString OnCreate READ OnCreate WRITE SetOnCreate)

public:
    enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
    Q_ENUM(TBorderStyle)

    TFuzzForm() = default;

    toolkit::TFont* Font() const { return m_font; }
    QString OnCreate() const { return m_onCreate.Handler(); }
    void SetOnCreate(const QString& handler) { m_onCreate.SetHandler(handler); }

    // Runs every handler the description assigned, each with its own component as Sender.
    void FireEvents() {
        m_onCreate.Fire(this);
        Expect(this);
        if (Button1 != nullptr) {
            Button1->Click();
            Expect(Button1);
        }
        for (TFuzzPanel* panel : {Panel1, Panel2}) {
            if (panel != nullptr) {
                panel->Click();
                Expect(panel);
            }
        }
    }

    // Every filled field holds an object of this form's tree, not a freed or foreign one.
    void CheckFields() const {
        const QList<QObject*> owned = findChildren<QObject*>();
        const QObject* fields[] = {Panel1, Panel2, Part1, Part2, Button1, Loose};
        for (const QObject* field : fields) {
            if (field != nullptr && !owned.contains(field)) {
                Finding("a component field holds an object the form does not own");
            }
            if (field != nullptr && field->objectName().isEmpty()) {
                Finding("a component was stored without its name");
            }
        }
    }

    TFuzzPanel* Panel1 = nullptr;
    TFuzzPanel* Panel2 = nullptr;
    TFuzzPart* Part1 = nullptr;
    TFuzzPart* Part2 = nullptr;
    toolkit::TButton* Button1 = nullptr;
    // A field of a class without the component constructor: the loader must refuse it.
    TFuzzBrush* Loose = nullptr;
    int Tag = 0;
    QString Caption;
    TBorderStyle BorderStyle = bsSizeable;

public slots:
    void FormCreate(QObject* Sender) { m_senders.append(Sender); }
    void Clicked(QObject* Sender) { m_senders.append(Sender); }
    void Throws(QObject* /*Sender*/) { throw std::runtime_error("handler failed"); }

private:
    // The handler that just ran (if any) was given `sender`.
    void Expect(QObject* sender) {
        if (!m_senders.isEmpty() && m_senders.takeLast() != sender) {
            Finding("a handler ran with the wrong Sender");
        }
        if (!m_senders.isEmpty()) {
            Finding("one event ran its handler more than once");
        }
    }

    toolkit::TFont* m_font = new toolkit::TFont(this);
    toolkit::TEvent m_onCreate;
    QList<QObject*> m_senders;
};

// Qt's warnings about odd geometry and the like are expected with random settings and would
// only slow the run down; fatal messages still abort.
void QuietMessages(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    // One application for the whole run, never destroyed: Qt keeps references to these.
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static auto* application = new QApplication(qtArgc, qtArgv);
    Q_UNUSED(application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TFuzzForm form;
    bool loaded = false;
    try {
        toolkit::LoadDescription(&form, json, QStringLiteral("fuzz.json"));
        loaded = true;
    } catch (const toolkit::DescriptionError& error) {
        if (error.Where().isEmpty() || error.Reason().isEmpty()) {
            Finding("a DescriptionError without its place or its reason");
        }
    }
    form.CheckFields();
    if (loaded) {
        try {
            form.FireEvents();
        } catch (const std::runtime_error& error) {
            // Only the handler that throws on purpose may end the events.
            if (QString::fromUtf8(error.what()) != QStringLiteral("handler failed")) {
                throw;
            }
        }
    }
    return 0;
}

#include "description_fuzz.moc"
