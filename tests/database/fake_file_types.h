#pragma once

#include <QMap>
#include <QPixmap>
#include <QSet>
#include <QString>

#include "database/auto_registration.h"

namespace zv::test {

// The desktop's file types as a test sets them: nothing is known until a test says so.
class FakeFileTypes : public TFileTypeProvider {
public:
    QString FriendlyTypeName(const QString& ext) const override { return names.value(ext); }
    QString AssociatedProgram(const QString& ext) const override { return programs.value(ext); }
    bool KnowsExtension(const QString& ext) const override { return known.contains(ext); }
    QPixmap TypeIcon(const QString&) const override { return {}; }

    QMap<QString, QString> names;
    QMap<QString, QString> programs;
    QSet<QString> known;
};

}  // namespace zv::test
