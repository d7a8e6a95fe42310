#pragma once
// The Qt application under the application object: a QApplication that lets no exception out
// of event delivery.

#include <QApplication>

#include <exception>
#include <functional>

namespace toolkit {

class TApplicationCore : public QApplication {
public:
    // Receives whatever an event's delivery throws; it must not throw itself.
    using ExceptionHandler = std::function<void(std::exception_ptr)>;

    // `argc` and `argv` must outlive the object (Qt keeps them).
    TApplicationCore(int& argc, char** argv, ExceptionHandler handler);

    // reimplemented virtual methods:
    // Delivers the event; an exception thrown by the receiver goes to the handler and the event
    // counts as not handled. Qt's dispatch code is never unwound by an exception.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    ExceptionHandler m_handler;
};

} // namespace toolkit
