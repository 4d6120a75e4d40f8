/*
 * Tracks the current and kept cursors, and has apply() mirror each change of the current one into
 * a single Qt override cursor.
 */
#include "appkit/CursorStack.h"

#include <QGuiApplication>

namespace appkit {

CursorStack& CursorStack::shared()
{
    static CursorStack stack;
    return stack;
}

void CursorStack::push()
{
    m_kept.push_back(m_current);
}

void CursorStack::pop()
{
    if (m_kept.empty())
        return;
    m_current = m_kept.back();
    m_kept.pop_back();
    apply();
}

void CursorStack::set(const Cursor& cursor)
{
    m_current = cursor;
    apply();
}

void CursorStack::reset()
{
    m_kept.clear();
    m_current = Cursor();
    apply();
}

void CursorStack::apply()
{
    // Without a GUI application only the stack's own state changes.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const bool wanted = !m_kept.empty() || m_current.effectiveShape() != Cursor::Shape::Arrow;
    if (wanted && !m_overriding) {
        QGuiApplication::setOverrideCursor(m_current.qcursor());
        m_overriding = true;
    } else if (wanted) {
        // Replaces the override instead of nesting a second one, so that one
        // restoreOverrideCursor() is enough to undo it.
        QGuiApplication::changeOverrideCursor(m_current.qcursor());
    } else if (m_overriding) {
        QGuiApplication::restoreOverrideCursor();
        m_overriding = false;
    }
}

}  // namespace appkit
