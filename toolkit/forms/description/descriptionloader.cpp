/*
 * Turns a JSON description into property writes and new components, using only Qt's meta-object
 * data. Control runs from Load() through Apply() to ApplyNode(), which sets an object's properties
 * and then creates its children, and each child goes through ApplyNode() in turn. Values pass
 * through StoredValue() or HandlerName() before they are written. Component fields are looked up
 * on the root however deep the node is nested, and m_fieldsWritten records those filled, so that a
 * failure can empty them before their objects are deleted.
 */
#include "toolkit/forms/description/descriptionloader.h"

#include "toolkit/base/component.h"
#include "toolkit/base/quoted.h"
#include "toolkit/forms/description/descriptionerror.h"
#include "toolkit/forms/description/propertyvalue.h"
#include "toolkit/forms/tevent.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace toolkit {
namespace {

// ApplyNode() refuses any other key, so a misspelt "propertys" is an error instead of settings
// silently left out.
const QStringList kNodeKeys = {QStringLiteral("object"), QStringLiteral("class"),
                               QStringLiteral("properties"), QStringLiteral("children")};

// "TChart" for "toolkit::TChart": descriptions name classes without their namespace.
QString UnqualifiedName(const QMetaObject* metaObject) {
    const QString name = QLatin1String(metaObject->className());
    // Without a colon lastIndexOf() gives -1, and mid(0) keeps the whole name.
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

bool IsObjectPointer(const QMetaProperty& property) {
    return property.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

// Only the name's prefix and the QString type tell an event from a text property, so a plain text
// property must not have a name starting with "On".
bool IsEvent(const QMetaProperty& property) {
    return QLatin1String(property.name()).startsWith(QLatin1String("On")) &&
           property.metaType().id() == QMetaType::QString;
}

// "line 3, column 7" for a byte offset into `text`.
QString Position(const QByteArray& text, int offset) {
    const QByteArray before = text.left(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return QStringLiteral("line %1, column %2")
        .arg(before.count('\n') + 1)
        .arg(offset - lineStart + 1);
}

// The non-empty string under `key` of a description node.
QString NodeName(const QJsonObject& node, const QString& key, const QString& where) {
    const QJsonValue value = node.value(key);
    if (value.isUndefined()) {
        throw DescriptionError(where, QStringLiteral("missing ") + Quoted(key));
    }
    if (!value.isString() || value.toString().isEmpty()) {
        throw DescriptionError(where, Quoted(key) + QStringLiteral(" is not a name"));
    }
    return value.toString();
}

QMetaProperty FindProperty(const QObject* object, const QString& name, const QString& where) {
    const int index = object->metaObject()->indexOfProperty(name.toUtf8().constData());
    // A property declared STORED false is reported as unknown, just like a missing one.
    if (index < 0 || !object->metaObject()->property(index).isStored()) {
        throw DescriptionError(where, QStringLiteral("unknown property ") + Quoted(name));
    }
    return object->metaObject()->property(index);
}

// A component whose constructor left it without a parent is given to its owner, so that every
// object the loader creates belongs to the root.
void Adopt(QObject* child, QObject* owner, const QString& name) {
    if (child->parent() != nullptr) {
        return;
    }
    try {
        // A widget's parent must itself be a widget, so the owner goes through OwnerWidget() here,
        // and an owner it refuses becomes an error under the component's name.
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            widget->setParent(OwnerWidget(owner));
        } else {
            child->setParent(owner);
        }
    } catch (const std::invalid_argument& error) {
        throw DescriptionError(name, QString::fromUtf8(error.what()));
    }
}

} // namespace

DescriptionLoader::DescriptionLoader(QObject* root)
    : m_root(root) {
    Q_ASSERT_X(root != nullptr, "DescriptionLoader", "a description is loaded into an object");
}

void DescriptionLoader::Load(const QByteArray& json, const QString& source) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        throw DescriptionError(source, QStringLiteral("malformed JSON at %1: %2")
                                           .arg(Position(json, error.offset), error.errorString()));
    }
    // Well-formed JSON may also have an array at the top, which has no node to apply.
    if (!document.isObject()) {
        throw DescriptionError(source, QStringLiteral("the description is not a JSON object"));
    }
    Apply(document.object());
}

// The class is compared before anything is written, so a description meant for another form leaves
// the root untouched, its objectName included.
void DescriptionLoader::Apply(const QJsonObject& description) {
    const QString name =
        NodeName(description, QStringLiteral("object"), QStringLiteral("description"));
    const QString className = NodeName(description, QStringLiteral("class"), name);
    const QString rootClass = UnqualifiedName(m_root->metaObject());
    if (className != rootClass) {
        throw DescriptionError(name, QStringLiteral("class %1 does not match the object's class %2")
                                         .arg(className, rootClass));
    }
    m_root->setObjectName(name);
    ApplyNode(m_root, name, description);
}

// Both the keys and the kind of "properties" are checked before the first write to this object.
// Properties come before children, so a child is constructed in an owner that already has its
// settings. A missing "properties" converts to an empty object and writes nothing.
void DescriptionLoader::ApplyNode(QObject* object, const QString& name, const QJsonObject& node) {
    for (auto entry = node.begin(); entry != node.end(); ++entry) {
        if (!kNodeKeys.contains(entry.key())) {
            throw DescriptionError(name, QStringLiteral("unknown key ") + Quoted(entry.key()));
        }
    }
    const QJsonValue properties = node.value(QStringLiteral("properties"));
    if (!properties.isUndefined() && !properties.isObject()) {
        throw DescriptionError(name, QStringLiteral("\"properties\" is not a JSON object"));
    }
    ApplyProperties(object, name, properties.toObject());
    CreateChildren(object, name, node.value(QStringLiteral("children")));
}

void DescriptionLoader::ApplyProperties(QObject* object, const QString& where,
                                        const QJsonObject& properties) {
    for (auto entry = properties.begin(); entry != properties.end(); ++entry) {
        ApplyProperty(object, where + QLatin1Char('.') + entry.key(), entry.key(), entry.value());
    }
}

// For "Font.Height" the loop steps into Font and leaves "Height" to WriteProperty(); a key without
// a dot skips the loop. `where` stays the full path throughout, so a failure at "Font" is still
// reported with the whole dotted name.
void DescriptionLoader::ApplyProperty(QObject* object, const QString& where, const QString& key,
                                      const QJsonValue& value) {
    const QStringList names = key.split(QLatin1Char('.'));
    QObject* target = object;
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        target = SubObject(target, names[i], where);
    }
    WriteProperty(target, names.last(), where, value);
}

void DescriptionLoader::WriteProperty(QObject* object, const QString& name, const QString& where,
                                      const QJsonValue& value) {
    const QMetaProperty property = FindProperty(object, name, where);
    // A group is never replaced, only its members are written. This test has to come before the
    // isWritable() one, since a CONSTANT group has no setter and would be refused as read-only.
    if (IsObjectPointer(property)) {
        if (!value.isObject()) {
            throw DescriptionError(where,
                                   QStringLiteral("expected a group of settings (a JSON object)"));
        }
        ApplyProperties(SubObject(object, name, where), where, value.toObject());
        return;
    }
    if (!property.isWritable()) {
        throw DescriptionError(where, QStringLiteral("the property is read-only"));
    }
    const QVariant stored = IsEvent(property) ? QVariant(HandlerName(value, where))
                                              : StoredValue(property, value, where);
    bool written = false;
    // Only std::logic_error is translated; other exceptions from a setter leave as they are. A
    // false result covers writes that Qt itself rejects, such as a value it cannot convert to the
    // property's type.
    try {
        written = property.write(object, stored);
    } catch (const std::logic_error& refusal) {
        // A setter that checks its value refuses it by throwing (invalid_argument, out_of_range).
        throw DescriptionError(where, QString::fromUtf8(refusal.what()));
    }
    if (!written) {
        throw DescriptionError(where, QStringLiteral("the value was refused"));
    }
}

QObject* DescriptionLoader::SubObject(QObject* object, const QString& name,
                                      const QString& where) const {
    const QMetaProperty property = FindProperty(object, name, where);
    // Requiring CONSTANT keeps component fields out: those are writable, so "properties" cannot
    // reach into a component through the root's pointer to it.
    if (!IsObjectPointer(property) || !property.isConstant()) {
        throw DescriptionError(where, Quoted(name) + QStringLiteral(" is not a group of settings"));
    }
    QObject* group = qvariant_cast<QObject*>(property.read(object));
    if (group == nullptr) {
        throw DescriptionError(where, Quoted(name) + QStringLiteral(" is not set"));
    }
    return group;
}

// The handler is looked up on the root even when the event belongs to a nested component. An empty
// name passes unchecked and stands for an event without a handler.
QString DescriptionLoader::HandlerName(const QJsonValue& value, const QString& where) const {
    if (!value.isString()) {
        throw DescriptionError(where, QStringLiteral("expected the name of a handler"));
    }
    const QString name = value.toString();
    if (!name.isEmpty() && !TEvent::FindHandler(m_root, name).isValid()) {
        throw DescriptionError(
            where, QStringLiteral("unknown handler %1: %2 has no public slot %3(QObject*)")
                       .arg(Quoted(name), m_root->objectName(), name));
    }
    return name;
}

void DescriptionLoader::CreateChildren(QObject* owner, const QString& ownerName,
                                       const QJsonValue& children) {
    if (children.isUndefined()) {
        return;
    }
    if (!children.isArray()) {
        throw DescriptionError(ownerName, QStringLiteral("\"children\" is not a JSON array"));
    }
    // The first child that fails ends the loop by its exception; siblings finished before it keep
    // their objects and fields unless an enclosing component fails as well.
    for (const QJsonValue child : children.toArray()) {
        if (!child.isObject()) {
            throw DescriptionError(ownerName, QStringLiteral("a child is not a JSON object"));
        }
        CreateChild(owner, ownerName, child.toObject());
    }
}

// The field is checked before anything is constructed, and it is filled last, once the component
// and its children are complete. Until then the unique_ptr owns the object, even though it may
// already have a parent; deleting a QObject also removes it from that parent.
void DescriptionLoader::CreateChild(QObject* owner, const QString& ownerName,
                                    const QJsonObject& node) {
    const QString name =
        NodeName(node, QStringLiteral("object"), ownerName + QStringLiteral(".children"));
    const QMetaProperty field = Field(name, NodeName(node, QStringLiteral("class"), name));
    std::unique_ptr<QObject> child(Construct(field, owner, name));
    // Marks where this component's descendants begin in m_fieldsWritten. Suppose Chart1 starts at
    // 0 and Series1 fills entry 0: if Series2 then fails, its own mark is 1 and it clears nothing,
    // but the exception reaches Chart1, which empties Series1's field.
    const std::size_t firstField = m_fieldsWritten.size();
    try {
        Adopt(child.get(), owner, name);
        child->setObjectName(name);
        ApplyNode(child.get(), name, node);
        WriteField(field, child.get(), name);
    } catch (...) {
        // The fields must be emptied before the rethrow, because unwinding deletes the child
        // together with its descendants and the root would keep dangling pointers.
        ClearFieldsFrom(firstField);
        throw;
    }
    child.release(); // owned by its parent now
}

// The description's class is only compared with the field's; the type to construct comes from the
// field itself. Namespaces are dropped on both sides before comparing.
QMetaProperty DescriptionLoader::Field(const QString& name, const QString& className) const {
    const int index = m_root->metaObject()->indexOfProperty(name.toUtf8().constData());
    if (index < 0) {
        throw DescriptionError(name, QStringLiteral("unknown object"));
    }
    const QMetaProperty field = m_root->metaObject()->property(index);
    if (!IsObjectPointer(field) || field.metaType().metaObject() == nullptr ||
        !field.isWritable()) {
        throw DescriptionError(
            name, QStringLiteral("%1 has no component field %2").arg(m_root->objectName(), name));
    }
    const QString fieldClass = UnqualifiedName(field.metaType().metaObject());
    if (className != fieldClass) {
        throw DescriptionError(name, QStringLiteral("class %1 does not match the field's class %2")
                                         .arg(className, fieldClass));
    }
    // The field must still be null. This also refuses a field that the root had filled before
    // loading, which would otherwise lose its object.
    if (qvariant_cast<QObject*>(field.read(m_root)) != nullptr) {
        throw DescriptionError(name, QStringLiteral("the object is described twice"));
    }
    return field;
}

// Returns an object that the caller must take over at once. newInstance() gives null when no
// invokable constructor fits the argument, while an exception from the constructor is reported
// with its own text.
QObject* DescriptionLoader::Construct(const QMetaProperty& field, QObject* owner,
                                      const QString& name) const {
    const QMetaObject* metaObject = field.metaType().metaObject();
    const QString className = UnqualifiedName(metaObject);
    QObject* child = nullptr;
    try {
        child = metaObject->newInstance(Q_ARG(QObject*, owner));
    } catch (const std::exception& error) {
        throw DescriptionError(
            name,
            QStringLiteral("cannot create %1: %2").arg(className, QString::fromUtf8(error.what())));
    }
    if (child == nullptr) {
        throw DescriptionError(
            name, QStringLiteral("class %1 has no constructor %1(QObject* owner)").arg(className));
    }
    return child;
}

// The variant holds a plain QObject*, which write() converts to the field's pointer type. A field
// is recorded only after a successful write, so ClearFieldsFrom() touches no field that this
// loader did not fill.
void DescriptionLoader::WriteField(const QMetaProperty& field, QObject* child,
                                   const QString& name) {
    if (!field.write(m_root, QVariant::fromValue(child))) {
        throw DescriptionError(name,
                               QStringLiteral("%1 refused the object").arg(m_root->objectName()));
    }
    m_fieldsWritten.push_back(field);
}

void DescriptionLoader::ClearFieldsFrom(std::size_t first) {
    for (std::size_t i = first; i < m_fieldsWritten.size(); ++i) {
        // A default-constructed value of the field's own pointer type: null, no conversion.
        m_fieldsWritten[i].write(m_root, QVariant(m_fieldsWritten[i].metaType()));
    }
    // Dropping the emptied entries keeps an enclosing component's clean-up from writing them
    // again.
    m_fieldsWritten.resize(first);
}

QByteArray ReadDescription(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw DescriptionError(fileName, QStringLiteral("cannot open the description: ") +
                                             file.errorString());
    }
    QByteArray text = file.readAll();
    // readAll() has no failure result of its own and may return part of the file, so the error
    // state is what tells. An empty file passes here and fails later as malformed JSON.
    if (file.error() != QFileDevice::NoError) {
        throw DescriptionError(fileName, QStringLiteral("cannot read the description: ") +
                                             file.errorString());
    }
    return text;
}

void LoadDescription(QObject* root, const QByteArray& json, const QString& source) {
    // The loader lasts for this call only, and its record of written fields goes with it; the
    // finished components stay with their parents.
    DescriptionLoader(root).Load(json, source);
}

} // namespace toolkit
