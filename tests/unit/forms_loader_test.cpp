// The stored-description loader on small QObject classes of its own: a root with component
// fields and handlers, a component with settings of every kind, nested groups of settings, and
// components that cannot be created.
#include "support/named.h"
#include "toolkit/base/colour.h"
#include "toolkit/base/tfont.h"
#include "toolkit/forms/description/descriptionerror.h"
#include "toolkit/forms/description/descriptionloader.h"
#include "toolkit/forms/tevent.h"

#include <QObject>
#include <QRect>
#include <QStringList>
#include <QTemporaryFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using testing_named::PrintTo;

using toolkit::DescriptionError;
using toolkit::LoadDescription;

// The innermost group of settings, reached as "BackWall.Brush" from a panel. It shows that the
// loader can follow more than one level of objects before it sets a value.
class TBrush : public QObject {
    Q_OBJECT
    Q_PROPERTY(TBrushStyle Style MEMBER Style)
    Q_PROPERTY(TColor Color MEMBER Color)

public:
    enum TBrushStyle { bsSolid, bsClear, bsCross };
    // Registers the names with Qt's meta-object system, which is what allows a description to say
    // "bsClear". Without it the enum's names could not be looked up at run time.
    Q_ENUM(TBrushStyle)

    using QObject::QObject;
    TBrushStyle Style = bsSolid;
    TColor Color = clWhite;
};

// A group that holds another group. Brush has no setter and is CONSTANT: the loader changes the
// object behind the pointer and leaves the pointer alone.
class TWall : public QObject {
    Q_OBJECT
    Q_PROPERTY(TBrush* Brush READ Brush CONSTANT)
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)

public:
    using QObject::QObject;
    TBrush* Brush() const { return m_brush; }
    int Width() const { return m_width; }
    // Refuses a value as the toolkit's pens do: by throwing.
    void SetWidth(int width) {
        // The check comes before the assignment, so a refused value leaves the old width. For 0
        // the loader has to catch this exception and put the property's path in front of its text,
        // giving "Panel1.BackWall.Width: a wall is at least 1 pixel wide, not 0".
        if (width < 1) {
            throw std::invalid_argument("a wall is at least 1 pixel wide, not " +
                                        std::to_string(width));
        }
        m_width = width;
    }
    bool Visible = true;

private:
    // The wall is the parent, so the brush is deleted with it, and Brush() is valid for as long as
    // the wall exists.
    TBrush* m_brush = new TBrush(this);
    int m_width = 1;
};

// A component with one setting of each kind the loader reads.
class TPanel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Left MEMBER Left)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(quint64 Huge MEMBER Huge)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(float Scale MEMBER Scale)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(bool View3D MEMBER View3D)
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(TWall* BackWall READ BackWall CONSTANT)
    Q_PROPERTY(TWall* Spare READ Spare CONSTANT)
    Q_PROPERTY(TWall* Movable MEMBER Movable)
    Q_PROPERTY(toolkit::TFont* Font READ Font CONSTANT)
    Q_PROPERTY(QString OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(int Area READ Area)
    Q_PROPERTY(QRect Bounds MEMBER Bounds)
    Q_PROPERTY(int Internal MEMBER Internal STORED false)

public:
    // Q_INVOKABLE puts the constructor into the meta-object, through which a component can be
    // created when only its class is known at run time. TNoConstructor differs in just this point
    // and is refused.
    Q_INVOKABLE explicit TPanel(QObject* owner)
        : QObject(owner) {}

    TWall* BackWall() const { return m_backWall; }
    // Declared like BackWall but null, so a description that reaches into it must be told that the
    // group is not set instead of following the pointer.
    TWall* Spare() const { return nullptr; }
    toolkit::TFont* Font() const { return m_font; }
    QString OnClick() const { return m_onClick.Handler(); }
    // The property carries the handler's name as text, while the event behind it does the calling.
    // Reading OnClick back gives the same name.
    void SetOnClick(const QString& handler) { m_onClick.SetHandler(handler); }
    // Has a reader and no writer, which gives the broken cases a read-only property; the value
    // itself is not used.
    int Area() const { return 0; }
    // Stands in for a user's click. The panel passes itself, so the handler sees the component as
    // the sender and not the form.
    void Click() { m_onClick.Fire(this); }

    int Left = 0;
    qint64 Big = 0;
    quint64 Huge = 0;
    double Ratio = 0;
    float Scale = 0;
    QString Caption;
    QStringList Lines;
    bool View3D = true;
    TColor Color = clBlack;
    // A pointer to a wall like BackWall, but writable. That makes it a field which refers to an
    // object and not a group, so "Movable.Visible" is refused for that reason, although the
    // pointer is also null.
    TWall* Movable = nullptr;
    // Can be written, but its type is none that the loader reads from JSON, so even a list of four
    // numbers is refused.
    QRect Bounds;
    // Its property is marked STORED false, and the loader treats it as if it did not exist: the
    // error is "unknown property", not one about the value.
    int Internal = 0;

private:
    // The wall and the font are children of the panel from the start, so the panel's list of
    // children is not empty before the loader adds components to it.
    TWall* m_backWall = new TWall(this);
    toolkit::TFont* m_font = new toolkit::TFont(this);
    toolkit::TEvent m_onClick;
};

// A component that lives inside another, as a series inside a chart.
class TPart : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Index MEMBER Index)

public:
    Q_INVOKABLE explicit TPart(QObject* owner)
        : QObject(owner) {}
    int Index = 0;
};

// Its constructor gives it no parent: the loader must.
class TOrphan : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TOrphan(QObject* /*owner*/) {}
};

// Takes an owner like the other components, but the constructor is not marked Q_INVOKABLE and
// cannot be found through the meta-object.
class TNoConstructor : public QObject {
    Q_OBJECT

public:
    explicit TNoConstructor(QObject* owner)
        : QObject(owner) {}
};

// Creation fails halfway, as when a system resource runs out. The loader must turn the exception
// into its own error and keep the text: "Failing1: cannot create TFailing: out of handles".
class TFailing : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFailing(QObject* /*owner*/) {
        throw std::runtime_error("out of handles");
    }
};

// The root object of the descriptions. Each component has a pointer property under the name used
// as "object" in the text; the loader finds the field by that name, checks its class and stores
// the new component there. Number is a property too, but no pointer to a component, so an object
// of that name is refused.
class TTestForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(TPanel* Panel1 MEMBER Panel1)
    Q_PROPERTY(TPanel* Panel2 MEMBER Panel2)
    Q_PROPERTY(TPart* Part1 MEMBER Part1)
    Q_PROPERTY(TPart* Part2 MEMBER Part2)
    Q_PROPERTY(TOrphan* Orphan1 MEMBER Orphan1)
    Q_PROPERTY(TNoConstructor* Broken1 MEMBER Broken1)
    Q_PROPERTY(TFailing* Failing1 MEMBER Failing1)
    Q_PROPERTY(int Number MEMBER Number)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(toolkit::TFont* Font READ Font CONSTANT)
    Q_PROPERTY(QString OnCreate MEMBER OnCreate)

public:
    toolkit::TFont* Font() const { return m_font; }
    // Public and with the right argument, yet not a slot, so it must not be accepted as a handler.
    Q_INVOKABLE void Invokable(QObject* /*sender*/) {}

    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TPart* Part1 = nullptr;
    TPart* Part2 = nullptr;
    TOrphan* Orphan1 = nullptr;
    TNoConstructor* Broken1 = nullptr;
    TFailing* Failing1 = nullptr;
    int Number = 0;
    QString Caption;
    // A plain string and not a TEvent, yet a wrong name stored here is refused just as in OnClick.
    // The check of handler names therefore must not depend on the type behind the property.
    QString OnCreate;
    QList<QObject*> clickSenders;

public slots:
    void FormCreate(QObject* /*sender*/) {}
    // Records each call, which lets the tests check how often a handler ran and for which
    // component. The single QObject* argument is part of what the loader looks for.
    void PanelClick(QObject* sender) { clickSenders.append(sender); }

private slots:
    // The meta-object lists private slots as well, so finding the name is not enough: the loader
    // has to look at the access too.
    void Hidden(QObject* /*sender*/) {}

private:
    toolkit::TFont* m_font = new toolkit::TFont(this);
};

// A description of the test form with the given properties and children.
QByteArray Form(const char* properties, const char* children = "") {
    // The arguments are the inside of the JSON object and of the array, without their brackets.
    // Form("\"Number\": 3") yields "properties": {"Number": 3} and an empty list of children.
    // Nothing is checked here, which is how the broken cases get wrong text in.
    return QByteArray(R"({"object": "Form1", "class": "TTestForm", "properties": {)") + properties +
           R"(}, "children": [)" + children + "]}";
}

// The same with one panel, Panel1, of the given properties and children.
QByteArray Panel(const char* properties, const char* children = "") {
    // Kept in a variable because Form() receives a bare pointer into it; the bytes must live until
    // Form() has copied them.
    const QByteArray panel =
        QByteArray(R"({"object": "Panel1", "class": "TPanel", "properties": {)") + properties +
        R"(}, "children": [)" + children + "]}";
    return Form("", panel.constData());
}

TEST(DescriptionLoaderTest, AppliesEveryKindOfValue) {
    TTestForm form;
    // The numbers are chosen to show a conversion through too small a type: 9007199254740992 is 2
    // to the power of 53 and 4294967296 is 2 to the power of 32, one more than 32 bits can hold. A
    // cut to 32 bits would turn both into 0.
    LoadDescription(&form, Panel(R"(
        "Left": -12, "Big": 9007199254740992, "Huge": 4294967296, "Ratio": 0.25, "Scale": 1.5,
        "Caption": "Графики", "Lines": ["TChart", ""], "View3D": false, "Color": "clBtnFace",
        "BackWall.Brush.Style": "bsClear", "BackWall.Brush.Color": "$00804020",
        "BackWall.Visible": false, "Font.Style": ["fsBold", "fsItalic"],
        "Font.Charset": "RUSSIAN_CHARSET", "Font.Color": 255, "OnClick": "PanelClick")"));
    // A fatal check, since the next line dereferences the pointer.
    ASSERT_NE(form.Panel1, nullptr);
    const TPanel& panel = *form.Panel1;
    EXPECT_EQ(form.objectName(), "Form1");
    EXPECT_EQ(panel.Left, -12);
    EXPECT_EQ(panel.Big, 9007199254740992LL);
    EXPECT_EQ(panel.Huge, 4294967296ULL);
    // 0.25 and 1.5 have exact binary forms, so plain equality is enough here and for Scale.
    EXPECT_EQ(panel.Ratio, 0.25);
    EXPECT_EQ(panel.Scale, 1.5F);
    EXPECT_EQ(panel.Caption, QString::fromUtf8("Графики"));
    EXPECT_EQ(panel.Lines, QStringList({"TChart", ""}));
    EXPECT_FALSE(panel.View3D);
    EXPECT_EQ(panel.Color, clBtnFace);
    EXPECT_EQ(panel.BackWall()->Brush()->Style, TBrush::bsClear);
    // The digits after the dollar sign are hexadecimal and are taken over in the order written.
    EXPECT_EQ(panel.BackWall()->Brush()->Color, 0x00804020U);
    EXPECT_FALSE(panel.BackWall()->Visible);
    EXPECT_EQ(panel.Font()->Style(), toolkit::TFont::fsBold | toolkit::TFont::fsItalic);
    EXPECT_EQ(panel.Font()->Charset(), toolkit::TFont::RUSSIAN_CHARSET);
    // The description gives 255 as a plain number. It equals clRed because red is in the lowest
    // byte of a colour.
    EXPECT_EQ(panel.Font()->Color(), clRed);
    EXPECT_EQ(panel.OnClick(), "PanelClick");
}

TEST(DescriptionLoaderTest, NestedGroupsReadAsDottedNames) {
    TTestForm dotted;
    TTestForm nested;
    LoadDescription(&dotted, Panel(R"("BackWall.Brush.Style": "bsCross", "Font.Height": -13)"));
    LoadDescription(&nested, Panel(R"("BackWall": {"Brush": {"Style": "bsCross"}},
                                      "Font": {"Height": -13})"));
    // The nested form is compared with fixed values first and the dotted one with the nested one
    // after that. Comparing the two forms alone would also succeed if both spellings were ignored
    // and the defaults stayed.
    EXPECT_EQ(nested.Panel1->BackWall()->Brush()->Style, TBrush::bsCross);
    EXPECT_EQ(nested.Panel1->Font()->Height(), -13);
    EXPECT_EQ(dotted.Panel1->BackWall()->Brush()->Style, nested.Panel1->BackWall()->Brush()->Style);
    EXPECT_EQ(dotted.Panel1->Font()->Height(), nested.Panel1->Font()->Height());
}

TEST(DescriptionLoaderTest, EmptyFlagSetClearsEveryFlag) {
    TTestForm form;
    // Two flags are set beforehand, so a loader that skipped an empty list would leave them and
    // fail the test.
    form.Font()->SetStyle(toolkit::TFont::fsBold | toolkit::TFont::fsUnderline);
    LoadDescription(&form, Form(R"("Font.Style": [])"));
    EXPECT_EQ(form.Font()->Style(), toolkit::TFont::TFontStyles());
}

TEST(DescriptionLoaderTest, CreatesComponentsInsideTheirOwners) {
    TTestForm form;
    // "properties" and "children" may be left out, as Panel2 does with both. The parts stand
    // inside Panel1, which becomes their parent, but the pointers to them are still fields of the
    // form.
    LoadDescription(&form, Form("", R"(
        {"object": "Panel1", "class": "TPanel", "children": [
            {"object": "Part1", "class": "TPart", "properties": {"Index": 1}},
            {"object": "Part2", "class": "TPart", "properties": {"Index": 2}}]},
        {"object": "Panel2", "class": "TPanel"})"));
    ASSERT_NE(form.Panel1, nullptr);
    ASSERT_NE(form.Panel2, nullptr);
    ASSERT_NE(form.Part1, nullptr);
    ASSERT_NE(form.Part2, nullptr);
    EXPECT_EQ(form.Panel1->parent(), &form);
    EXPECT_EQ(form.Panel2->parent(), &form);
    EXPECT_EQ(form.Part1->parent(), form.Panel1);
    EXPECT_EQ(form.Part2->parent(), form.Panel1);
    EXPECT_EQ(form.Panel1->objectName(), "Panel1");
    EXPECT_EQ(form.Part2->objectName(), "Part2");
    EXPECT_EQ(form.Part1->Index, 1);
    EXPECT_EQ(form.Part2->Index, 2);
    // Created in the order described.
    EXPECT_EQ(form.Panel1->children().indexOf(form.Part1) <
                  form.Panel1->children().indexOf(form.Part2),
              true);
}

TEST(DescriptionLoaderTest, ComponentsWithoutParentBelongToTheirOwner) {
    TTestForm form;
    LoadDescription(&form, Form("", R"({"object": "Orphan1", "class": "TOrphan"})"));
    ASSERT_NE(form.Orphan1, nullptr);
    EXPECT_EQ(form.Orphan1->parent(), &form);
}

TEST(DescriptionLoaderTest, BoundHandlerRunsWithTheComponentAsSender) {
    TTestForm form;
    LoadDescription(&form, Panel(R"("OnClick": "PanelClick")"));
    form.Panel1->Click();
    form.Panel1->Click();
    EXPECT_THAT(form.clickSenders, testing::ElementsAre(form.Panel1, form.Panel1));
}

TEST(DescriptionLoaderTest, EmptyHandlerNameMeansNoHandler) {
    TTestForm form;
    // An empty name is no error and binds nothing, so the click below must simply have no effect.
    LoadDescription(&form, Panel(R"("OnClick": "")"));
    form.Panel1->Click();
    EXPECT_TRUE(form.clickSenders.isEmpty());
}

// A component whose description fails is removed again, with the components inside it, and the
// form's fields for them are empty; what came before stays.
TEST(DescriptionLoaderTest, FailedComponentLeavesNoTrace) {
    TTestForm form;
    // The form's Number is set, then Panel2, Panel1 and Part1 are created, and Part2 fails on
    // "two", which is not a whole number. The failure lies one level below Panel1, so undoing
    // Part2 alone would not be enough: Panel1 goes as well and takes Part1 with it.
    EXPECT_THROW(LoadDescription(&form, Form(R"("Number": 7)", R"(
        {"object": "Panel2", "class": "TPanel"},
        {"object": "Panel1", "class": "TPanel", "children": [
            {"object": "Part1", "class": "TPart"},
            {"object": "Part2", "class": "TPart", "properties": {"Index": "two"}}]})")),
                 DescriptionError);
    EXPECT_EQ(form.Number, 7);
    ASSERT_NE(form.Panel2, nullptr);
    EXPECT_EQ(form.Panel1, nullptr);
    EXPECT_EQ(form.Part1, nullptr);
    EXPECT_EQ(form.Part2, nullptr);
    // Searches the whole tree below the form, so an object that was left behind is found even
    // though its field is null. The one panel that remains is Panel2.
    EXPECT_EQ(form.findChildren<TPanel*>().size(), 1);
    EXPECT_TRUE(form.findChildren<TPart*>().isEmpty());
}

TEST(ReadDescriptionTest, ReadsAFile) {
    QTemporaryFile file;
    // Opening creates the file and gives it its name, which fileName() returns further down.
    ASSERT_TRUE(file.open());
    const QByteArray text = Form(R"("Number": 3)");
    file.write(text);
    // Closing writes out what is still buffered; before that, a second reader could find the file
    // empty. The file itself stays until the object is destroyed.
    file.close();
    EXPECT_EQ(toolkit::ReadDescription(file.fileName()), text);
}

TEST(ReadDescriptionTest, NamesTheMissingResource) {
    try {
        toolkit::ReadDescription(QStringLiteral(":/forms/TFORM9.json"));
        // Reached only if nothing was thrown. An exception of another type is not caught below and
        // googletest reports it as a failure.
        FAIL() << "a missing resource was read";
    } catch (const DescriptionError& error) {
        EXPECT_STREQ(error.what(),
                     ":/forms/TFORM9.json: cannot open the description: No such file or directory");
        // Where() is the part of the message in front of the reason, here the path that was asked
        // for.
        EXPECT_EQ(error.Where(), ":/forms/TFORM9.json");
    }
}

// One broken description and the complete text of the error it must cause, place and reason
// together.
struct BrokenCase {
    const char* name;
    QByteArray description;
    const char* message;
};

class BrokenDescriptionTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDescriptionTest, IsRefusedWithWhereAndWhy) {
    // Each case starts with a fresh form, so whatever was applied before the error cannot affect
    // the next case.
    TTestForm form;
    try {
        LoadDescription(&form, GetParam().description);
        FAIL() << "the description was accepted";
    } catch (const DescriptionError& error) {
        // Compares the whole message, so a change in the loader's wording has to be made in the
        // table as well.
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, BrokenDescriptionTest,
    testing::Values(
        // The text and the top node.
        // Qt's parser stops just past the quote that should have been a colon.
        BrokenCase{"malformed_json", "{\"object\": \"Form1\",\n  \"class\" \"TTestForm\"}",
                   "description: malformed JSON at line 2, column 12: missing name separator"},
        BrokenCase{"not_an_object", "[1, 2]", "description: the description is not a JSON object"},
        BrokenCase{"no_object_name", R"({"class": "TTestForm"})",
                   "description: missing \"object\""},
        BrokenCase{"object_name_not_a_string", R"({"object": 1, "class": "TTestForm"})",
                   "description: \"object\" is not a name"},
        BrokenCase{"no_class", R"({"object": "Form1"})", "Form1: missing \"class\""},
        BrokenCase{"root_class_mismatch", R"({"object": "Form1", "class": "TForm1"})",
                   "Form1: class TForm1 does not match the object's class TTestForm"},
        BrokenCase{"unknown_key", R"({"object": "Form1", "class": "TTestForm", "propertys": {}})",
                   "Form1: unknown key \"propertys\""},
        BrokenCase{"properties_not_an_object",
                   R"({"object": "Form1", "class": "TTestForm", "properties": []})",
                   "Form1: \"properties\" is not a JSON object"},
        BrokenCase{"children_not_an_array",
                   R"({"object": "Form1", "class": "TTestForm", "children": {}})",
                   "Form1: \"children\" is not a JSON array"},
        BrokenCase{"child_not_an_object", Form("", "7"), "Form1: a child is not a JSON object"},
        // Properties and their values.
        BrokenCase{"unknown_property", Form(R"("Captoin": "Form1")"),
                   "Form1.Captoin: unknown property \"Captoin\""},
        BrokenCase{"property_not_stored", Panel(R"("Internal": 1)"),
                   "Panel1.Internal: unknown property \"Internal\""},
        BrokenCase{"read_only_property", Panel(R"("Area": 1)"),
                   "Panel1.Area: the property is read-only"},
        BrokenCase{"unsupported_type", Panel(R"("Bounds": [0, 0, 1, 1])"),
                   "Panel1.Bounds: a property of type QRect cannot be stored"},
        BrokenCase{"text_for_number", Panel(R"("Left": "24")"),
                   "Panel1.Left: expected a whole number"},
        BrokenCase{"fraction_for_whole_number", Panel(R"("Left": 1.5)"),
                   "Panel1.Left: expected a whole number"},
        BrokenCase{"int_out_of_range", Panel(R"("Left": 2147483648)"),
                   "Panel1.Left: 2147483648 is out of range"},
        BrokenCase{"negative_unsigned", Panel(R"("Huge": -1)"), "Panel1.Huge: -1 is out of range"},
        BrokenCase{"text_for_real", Panel(R"("Ratio": "0.5")"), "Panel1.Ratio: expected a number"},
        BrokenCase{"text_for_bool", Panel(R"("View3D": "False")"),
                   "Panel1.View3D: expected true or false"},
        BrokenCase{"number_for_text", Panel(R"("Caption": 5)"),
                   "Panel1.Caption: expected a string"},
        BrokenCase{"mixed_list", Panel(R"("Lines": ["a", 1])"),
                   "Panel1.Lines: expected a list of strings"},
        BrokenCase{"text_for_list", Panel(R"("Lines": "a")"),
                   "Panel1.Lines: expected a list of strings"},
        BrokenCase{"unknown_enum_value", Panel(R"("BackWall.Brush.Style": "bsClearr")"),
                   "Panel1.BackWall.Brush.Style: unknown value \"bsClearr\""},
        BrokenCase{"qualified_enum_value", Panel(R"("BackWall.Brush.Style": "TBrush::bsClear")"),
                   "Panel1.BackWall.Brush.Style: unknown value \"TBrush::bsClear\""},
        BrokenCase{"number_for_enum", Panel(R"("BackWall.Brush.Style": 1)"),
                   "Panel1.BackWall.Brush.Style: expected the name of a value"},
        BrokenCase{"unknown_flag", Panel(R"("Font.Style": ["fsBold", "fsBlod"])"),
                   "Panel1.Font.Style: unknown value \"fsBlod\""},
        BrokenCase{"flag_not_in_a_list", Panel(R"("Font.Style": "fsBold")"),
                   "Panel1.Font.Style: expected a list of names"},
        BrokenCase{"unknown_colour", Panel(R"("BackWall.Brush.Color": "clRedd")"),
                   "Panel1.BackWall.Brush.Color: unknown colour \"clRedd\""},
        BrokenCase{"bad_colour_digits", Panel(R"("Color": "$00GG0000")"),
                   "Panel1.Color: unknown colour \"$00GG0000\""},
        BrokenCase{"value_refused_by_setter", Panel(R"("BackWall.Width": 0)"),
                   "Panel1.BackWall.Width: a wall is at least 1 pixel wide, not 0"},
        BrokenCase{"colour_out_of_range", Panel(R"("Color": 4294967296)"),
                   "Panel1.Color: 4294967296 is out of range"},
        // Groups of settings.
        BrokenCase{"unknown_group", Panel(R"("BackWal.Brush.Style": "bsClear")"),
                   "Panel1.BackWal.Brush.Style: unknown property \"BackWal\""},
        BrokenCase{"value_is_not_a_group", Panel(R"("Left.X": 1)"),
                   "Panel1.Left.X: \"Left\" is not a group of settings"},
        BrokenCase{"field_is_not_a_group", Panel(R"("Movable.Visible": true)"),
                   "Panel1.Movable.Visible: \"Movable\" is not a group of settings"},
        BrokenCase{"group_not_set", Panel(R"("Spare.Visible": true)"),
                   "Panel1.Spare.Visible: \"Spare\" is not set"},
        BrokenCase{"value_for_a_group", Panel(R"("BackWall": true)"),
                   "Panel1.BackWall: expected a group of settings (a JSON object)"},
        BrokenCase{"error_inside_nested_group", Panel(R"("BackWall": {"Brush": {"Stile": 0}})"),
                   "Panel1.BackWall.Brush.Stile: unknown property \"Stile\""},
        // Handlers.
        BrokenCase{"unknown_handler", Panel(R"("OnClick": "PanelClik")"),
                   "Panel1.OnClick: unknown handler \"PanelClik\": Form1 has no public slot "
                   "PanelClik(QObject*)"},
        BrokenCase{"private_slot_handler", Form(R"("OnCreate": "Hidden")"),
                   "Form1.OnCreate: unknown handler \"Hidden\": Form1 has no public slot "
                   "Hidden(QObject*)"},
        BrokenCase{"invokable_is_not_a_slot", Form(R"("OnCreate": "Invokable")"),
                   "Form1.OnCreate: unknown handler \"Invokable\": Form1 has no public slot "
                   "Invokable(QObject*)"},
        BrokenCase{"handler_not_a_name", Panel(R"("OnClick": 3)"),
                   "Panel1.OnClick: expected the name of a handler"},
        // Components.
        BrokenCase{"unknown_object", Form("", R"({"object": "Panel9", "class": "TPanel"})"),
                   "Panel9: unknown object"},
        BrokenCase{"field_not_a_component", Form("", R"({"object": "Number", "class": "TPanel"})"),
                   "Number: Form1 has no component field Number"},
        BrokenCase{"class_mismatch", Form("", R"({"object": "Panel1", "class": "TPart"})"),
                   "Panel1: class TPart does not match the field's class TPanel"},
        BrokenCase{"child_without_class", Form("", R"({"object": "Panel1"})"),
                   "Panel1: missing \"class\""},
        BrokenCase{"child_without_name", Form("", R"({"object": "", "class": "TPanel"})"),
                   "Form1.children: \"object\" is not a name"},
        BrokenCase{"described_twice", Form("", R"({"object": "Panel1", "class": "TPanel"},
                                                  {"object": "Panel1", "class": "TPanel"})"),
                   "Panel1: the object is described twice"},
        BrokenCase{
            "no_invokable_constructor",
            Form("", R"({"object": "Broken1", "class": "TNoConstructor"})"),
            "Broken1: class TNoConstructor has no constructor TNoConstructor(QObject* owner)"},
        BrokenCase{"constructor_throws", Form("", R"({"object": "Failing1", "class": "TFailing"})"),
                   "Failing1: cannot create TFailing: out of handles"},
        BrokenCase{"error_inside_nested_component",
                   Panel("", R"({"object": "Part1", "class": "TPart", "properties": {"Size": 1}})"),
                   "Part1.Size: unknown property \"Size\""}),
    testing_named::CaseName());

} // namespace

#include "forms_loader_test.moc"
