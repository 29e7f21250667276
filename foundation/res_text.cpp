#include "foundation/res_text.h"

#include <utility>

#include <QReadWriteLock>


namespace zv {

namespace {

QReadWriteLock& languageLock()
{
    static QReadWriteLock lock;
    return lock;
}

QHash<QString, QString>& languageTexts()
{
    static QHash<QString, QString> texts;
    return texts;
}

}  // namespace

QString LoadResString(const ResText& text)
{
    {
        QReadLocker locker(&languageLock());
        const auto& table = languageTexts();
        if (!table.isEmpty()) {
            const auto it = table.constFind(QLatin1String(text.id));
            if (it != table.constEnd())
                return *it;
        }
    }
    return QString::fromUtf8(text.text);
}

QHash<QString, QString> SetLanguageTexts(QHash<QString, QString> texts)
{
    QWriteLocker locker(&languageLock());
    return std::exchange(languageTexts(), std::move(texts));
}

}  // namespace zv
