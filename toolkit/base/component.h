#pragma once
// toolkit/base/: what forms and charts share. TColor and the system colours (colour.h, Qt-free)
// and their Qt colours and names (qtcolour.h), fonts as descriptions give them (tfont.h), string
// lists (tstrings.h), names quoted in messages (quoted.h), file names as the system's bytes
// (filename.h), and the component conventions below.
//
// Conventions every component class of the toolkit follows, so that the stored-description
// loader can create and set it up knowing nothing but its meta-object:
//
// - It derives from QObject, has Q_OBJECT, and a constructor
//       Q_INVOKABLE explicit TName(QObject* owner);
//   where `owner` is the object the description nests it in (a form for a control, a chart for
//   a series). A widget takes OwnerWidget(owner) as its parent.
// - Every stored setting is a Q_PROPERTY with READ and WRITE, named as stored (Left, Top, Width,
//   Height, TabOrder, Caption, Color, SeriesColor, ...). Enumerations are Q_ENUMs whose keys are
//   the stored names (bsClear, loAscending); sets are Q_FLAGs. Colours are TColor properties
//   (an unsigned 32-bit integer to the meta-object system); the loader reads a colour name such
//   as clRed or clBtnFace into them, see ColourFromName().
// - A nested group of settings (Font, Title, Marks, Pointer, BackWall, Brush, XValues, ...) is a
//   sub-object exposed as a CONSTANT Q_PROPERTY of a QObject-derived pointer type.
// - An event (OnClick, OnCreate) is a Q_PROPERTY of type QString holding the name of the
//   handler; the loader checks that the form has a public slot `Name(QObject*)`. The component
//   keeps the name in a toolkit::TEvent and calls its Fire(this) when the event happens, which
//   calls that slot of the form (see toolkit/forms/event.h).
// - A control that has a place in the form's tab order has an int Q_PROPERTY TabOrder. When the
//   form is first shown it sorts those controls by it and gives the keyboard focus to the first
//   one whose focus policy takes Tab focus; a control that should never have the focus (a chart)
//   keeps Qt::NoFocus.

#include <QObject>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace toolkit {

// The widget a control created inside `owner` is parented to: the owner itself (a form holds its
// controls as its own child widgets). Throws std::invalid_argument when `owner` is not a widget.
inline QWidget* OwnerWidget(QObject* owner) {
    if (owner == nullptr) {
        return nullptr;
    }
    auto* widget = qobject_cast<QWidget*>(owner);
    if (widget == nullptr) {
        throw std::invalid_argument(
            std::string("a control can only be placed on a widget, not on ") +
            owner->metaObject()->className());
    }
    return widget;
}

} // namespace toolkit
