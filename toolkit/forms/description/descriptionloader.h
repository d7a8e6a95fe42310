#pragma once
// toolkit/forms/description/: stored descriptions of forms. This loader, the reading of one
// property value (propertyvalue.h) and the error that names where and why (descriptionerror.h).
//
// The stored-description loader: sets up an object (a form) and creates the components it owns
// from a JSON description, knowing nothing about them but their meta-objects.
//
//   { "object": "Form1", "class": "TForm1",
//     "properties": { "Left": 212, "Caption": "Form1", "Color": "clBtnFace",
//                     "Font.Height": -11, "Font": { "Style": [] }, "OnCreate": "FormCreate" },
//     "children": [
//       { "object": "Chart1", "class": "TChart", "properties": { ... },
//         "children": [ { "object": "Series1", "class": "TLineSeries", "properties": { ... } } ] },
//       { "object": "Button1", "class": "TButton", "properties": { "OnClick": "Button1Click" } } ]
//       }
//
// - The top node describes the root: its "class" must be the root's class name (without
//   namespace); "object" becomes its objectName.
// - "properties" name Q_PROPERTYs. A dotted name ("Font.Height") walks sub-objects: CONSTANT
//   properties whose value is a QObject*; a JSON object as the value ("Font": {...}) does the same.
//   The values each property type takes are listed in propertyvalue.h. A QString property whose
//   name starts with "On" is an event: its value names a public slot `Name(QObject*)` of the root
//   (see event.h). Within one node the properties are applied in the order of their names (a JSON
//   object has no order of its own), so a component's settings must not depend on each other's
//   order.
// - Each of "children" is a component: the root must have a writable Q_PROPERTY named after its
//   "object" whose type is a pointer to a class named "class". The loader creates it through that
//   class's `Q_INVOKABLE TName(QObject* owner)` constructor, with the node it is nested in as the
//   owner, sets its objectName, applies its properties and children, and then stores it in the
//   root's property. Children are created in the order given.
// - Anything that does not fit throws DescriptionError, naming the object, the property and the
//   reason. A component whose description fails is deleted again and its fields are emptied; what
//   was applied before the failure stays.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaProperty>
#include <QObject>
#include <QString>

#include <vector>

namespace toolkit {

class DescriptionLoader {
public:
    // Loads into `root`, which must outlive the loader.
    explicit DescriptionLoader(QObject* root);

    // actions:
    // Parses `json` and applies it; `source` (a file name) names the text in parse errors.
    void Load(const QByteArray& json, const QString& source);
    // Applies a parsed description.
    void Apply(const QJsonObject& description);

private:
    void ApplyNode(QObject* object, const QString& name, const QJsonObject& node);
    void ApplyProperties(QObject* object, const QString& where, const QJsonObject& properties);
    void ApplyProperty(QObject* object, const QString& where, const QString& key,
                       const QJsonValue& value);
    void WriteProperty(QObject* object, const QString& name, const QString& where,
                       const QJsonValue& value);
    QObject* SubObject(QObject* object, const QString& name, const QString& where) const;
    QString HandlerName(const QJsonValue& value, const QString& where) const;
    void CreateChildren(QObject* owner, const QString& ownerName, const QJsonValue& children);
    void CreateChild(QObject* owner, const QString& ownerName, const QJsonObject& node);
    QMetaProperty Field(const QString& name, const QString& className) const;
    QObject* Construct(const QMetaProperty& field, QObject* owner, const QString& name) const;
    void WriteField(const QMetaProperty& field, QObject* child, const QString& name);
    void ClearFieldsFrom(std::size_t first);

    QObject* m_root;
    // The root's fields written so far, so that a failing component's can be emptied again.
    std::vector<QMetaProperty> m_fieldsWritten;
};

// Reads a description from a file or a Qt resource (":/forms/TFORM1.json"). Throws
// DescriptionError naming the file when it cannot be read.
QByteArray ReadDescription(const QString& fileName);

// Applies the description `json` to `root` (see DescriptionLoader).
void LoadDescription(QObject* root, const QByteArray& json,
                     const QString& source = QStringLiteral("description"));

} // namespace toolkit
