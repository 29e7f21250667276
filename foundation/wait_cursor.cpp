#include "foundation/wait_cursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace zv {

WaitCursor::WaitCursor(bool show)
    : m_shown(show && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
              && QThread::currentThread() == QCoreApplication::instance()->thread())
{
    if (m_shown)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace zv
