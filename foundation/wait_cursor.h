#pragma once

namespace zv {

// Shows the wait cursor for its lifetime when asked, when there is a screen to show it on and on
// the main thread (the cursor belongs to it; elsewhere nothing shows).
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
