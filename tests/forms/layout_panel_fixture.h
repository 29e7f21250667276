#pragma once

// Layout panels over a layout file with the nine panel sections of the system, whose owner
// answers OnGetControlProperties and OnGetPickList from a field list of a document database,
// as the main window and the dialogs do. The document record and the contact lookup list are
// tables of the same database.

#include <gtest/gtest.h>

#include <memory>

#include <QList>
#include <QLocale>
#include <QStringList>
#include <QWidget>

#include "database/dataaccess/data_source.h"
#include "database/dataaccess/dataset.h"
#include "forms/layout_panel.h"
#include "foundation/ui/image_lists.h"
#include "tests/database/fields_support.h"

namespace zv::test {

// A section of the layout file and its lines (key, line).
struct LayoutSection {
    QString name;
    QList<std::pair<QString, QString>> lines;
};

// The owner of a layout panel, answering from the field list of a database.
class FieldListOwner {
public:
    explicit FieldListOwner(TFieldAttrs& fields) : m_fields(fields) {}

    // Installs the owner's answers on the panel.
    void attach(TLayoutPanel& panel);

    TSvgImageList images{16};

private:
    TFieldAttrs& m_fields;
};

class LayoutPanelTest : public ::testing::Test {
protected:
    LayoutPanelTest();
    ~LayoutPanelTest() override;

    // The sections of the fixture layout file: the nine panels of the system.
    static QList<LayoutSection> nineSections();
    // Writes the layout file with these sections, "Info" naming the given build.
    void writeLayout(const QList<LayoutSection>& sections, int build = 600);
    // Adds or replaces one section of the layout file.
    void writeSection(const LayoutSection& section);

    // A panel of the form (or of another owner form) for the section, with the settings its
    // owner form gives it and the owner's answers installed.
    TLayoutPanel& makePanel(const QString& section, QWidget* ownerForm = nullptr);
    // Loads the layout for the database file name (pictures looked for in the layout folder).
    void load(TLayoutPanel& panel, const QString& dbFileName = QStringLiteral("Archiv.zesl"),
              bool terminalServer = false);
    // The panel's child of that name; null for none.
    static QWidget* child(const TLayoutPanel& panel, const QString& name);
    template <typename T>
    static T* child(const TLayoutPanel& panel, const QString& name)
    {
        return qobject_cast<T*>(child(panel, name));
    }
    // The lines of a section as the file holds them.
    QStringList sectionLines(const QString& section) const;

    QLocale previousLocale;
    FieldsFixture fields{Engine::SQLite};
    std::unique_ptr<FieldListOwner> owner;
    TFDQuery docs;
    TFDQuery contacts;
    TDataSource docSource;
    TDataSource contactSource;
    QString layoutFolder;
    QString layoutFile;
    QString valuesFile;
    QWidget form;
    QList<TLayoutPanel*> panels;
};

}  // namespace zv::test
