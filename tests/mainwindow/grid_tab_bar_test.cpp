// Unit: grid_tab_bar (the tab row above the main grid and its own painting).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTabBar>

#include "mainwindow/search/grid_tab_bar.h"

namespace zv {
namespace {

// With a drawing handler that changes nothing the row looks exactly like a plain tab bar: the
// base line, the current tab drawn over its neighbours and, with keyboard focus, its focus
// rectangle.
TEST(GridTabBar, PaintsAsATabBarWhenTheHandlerChangesNothing)
{
    const struct {
        int current;
        bool focused;
    } cases[] = {{0, false}, {2, false}, {4, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << (c.focused ? ", focused" : ""));
        QTabBar plain;
        TGridTabBar row;
        row.OnDrawTabEx = [](int, QFont&, QColor&) {};
        QImage images[2];
        int i = 0;
        for (QTabBar* bar : {&plain, static_cast<QTabBar*>(&row)}) {
            for (const char* caption : {"Aktive Dokumente", "Archiv", "Kontakte", "Aufgaben", "Papierkorb"})
                bar->addTab(QString::fromUtf8(caption));
            bar->setCurrentIndex(c.current);
            bar->resize(bar->sizeHint() + QSize(40, 0));
            if (c.focused) {
                bar->setFocusPolicy(Qt::StrongFocus);
                bar->show();
                QApplication::setActiveWindow(bar);
                bar->setFocus();
                ASSERT_TRUE(bar->hasFocus());
            }
            images[i++] = bar->grab().toImage();
            bar->hide();
        }
        EXPECT_TRUE(images[0] == images[1]);
    }
}

}  // namespace
}  // namespace zv
