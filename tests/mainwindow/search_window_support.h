#pragma once

// The main window over an open archive of the engine with four documents, its layout panels
// given the archive's document query as data source, and a layout file the test writes.

#include <memory>
#include <utility>

#include <QList>
#include <QString>

#include "archive/archive_db.h"
#include "database/dataaccess/data_source.h"
#include "mainwindow/shell/form_ze_main.h"
#include "tests/archive/archive_support.h"
#include "tests/mainwindow/mainwindow_support.h"

namespace zv::test {

// A section of a layout file and its lines (key, line).
struct LayoutSectionLines {
    QString name;
    QList<std::pair<QString, QString>> lines;
};

// The search panel's lines: key "ZeLayCompo_SearchFields_<suffix>", the control line.
LayoutSectionLines SearchFieldsSection(const QList<std::pair<const char*, const char*>>& lines);

class SearchWindowTest : public MainWindowTest {
protected:
    explicit SearchWindowTest(Engine engine);
    ~SearchWindowTest() override;

public:
    // Creates the archive with the documents and the window; false when the engine is missing.
    bool setUpWindow();
    // Writes the layout file "Archiv.lay" with the sections and returns its name.
    QString writeLayout(const QList<LayoutSectionLines>& sections);
    // The search panel's control of that key suffix; null for none.
    QWidget* control(const char* suffix) const;
    // The docids of the archive's document query, in its order.
    QList<int> shownDocIDs();

    ArchivePlace archivePlace;
    std::unique_ptr<TArchiveDB> archive;
    TDataSource docSource;
    std::unique_ptr<TFormZeMain> window;
};

}  // namespace zv::test
