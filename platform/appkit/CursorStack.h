#pragma once
// The application's cursor stack: push keeps the current cursor, set changes it, pop brings back
// the last one kept (a pop with nothing kept does nothing). The current cursor is shown as Qt's
// override cursor while the stack is not empty or a cursor is set. Widget-free (Qt Gui).
#include "appkit/Cursor.h"

#include <vector>

namespace appkit {

class CursorStack {
public:
    static CursorStack& shared();

    void push();
    void pop();
    // Makes `cursor` current (what the platform's `set` does).
    void set(const Cursor& cursor);
    // The platform's "push this cursor": keep the current one, then show this.
    void push(const Cursor& cursor)
    {
        push();
        set(cursor);
    }
    const Cursor& current() const { return m_current; }
    size_t depth() const { return m_kept.size(); }
    // Back to the arrow with nothing kept.
    void reset();

private:
    void apply();

    Cursor m_current;
    std::vector<Cursor> m_kept;
    bool m_overriding = false;
};

}  // namespace appkit
