#pragma once

namespace zv {

// Shows the wait cursor for its lifetime when asked and when there is a screen to show it on.
class WaitCursor {
public:
    explicit WaitCursor(bool show = true);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

}  // namespace zv
