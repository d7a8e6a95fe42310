/*
 * Routes Qt's event delivery through a catch-all, so that a throwing receiver costs one event and
 * not the whole event loop.
 */
#include "toolkit/forms/tapplicationcore.h"

#include <utility>

namespace toolkit {

TApplicationCore::TApplicationCore(int& argc, char** argv, ExceptionHandler handler)
    : QApplication(argc, argv)
    , m_handler(std::move(handler)) {}

bool TApplicationCore::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        m_handler(std::current_exception());
        return false;
    }
}

} // namespace toolkit
