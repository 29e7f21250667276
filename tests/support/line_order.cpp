#include "tests/support/line_order.h"

namespace zv::test {

::testing::AssertionResult LinesInOrder(const QStringList& lines, const QStringList& expected)
{
    qsizetype at = 0;
    for (const QString& line : expected) {
        while (at < lines.size() && lines.at(at) != line)
            ++at;
        if (at == lines.size())
            return ::testing::AssertionFailure() << "missing or out of order: \"" << line.toStdString() << "\" in\n"
                                                 << lines.join(QLatin1Char('\n')).toStdString();
        ++at;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zv::test
