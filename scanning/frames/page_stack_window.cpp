#include "scanning/frames/page_stack_window.h"

namespace zv {

namespace {

TPageStackWindow& installedWindow()
{
    static TPageStackWindow window;
    return window;
}

}  // namespace

TPageStackWindow InstallPageStackWindow(TPageStackWindow window)
{
    TPageStackWindow previous = std::move(installedWindow());
    installedWindow() = std::move(window);
    return previous;
}

const TPageStackWindow& PageStackWindow()
{
    return installedWindow();
}

}  // namespace zv
