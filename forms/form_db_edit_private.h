#pragma once

// What the source files of the document properties dialog share besides its class: the
// bindings of its own field controls and the flags of a showing.

#include <memory>
#include <vector>

#include "database/dataaccess/data_source.h"
#include "database/dataaccess/field_binding.h"
#include "forms/form_db_edit.h"

namespace zv {

// File names of the grid layouts in the user settings folder.
inline constexpr char kDocVersGridLayout[] = "FormDBEdit-tvDBGridDocVers.grd";
inline constexpr char kToDoGridLayout[] = "FormDBEdit-tvTodo.grd";

struct TFormDBEdit::Private : public TDataSourceClient {
    explicit Private(TFormDBEdit& form);
    ~Private();
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;

    // The dialog's own controls follow the dataset of DBEditDataSource.
    void dataSetReplaced(TDataSource& source) override;
    void dataSourceDestroyed(TDataSource&) override {}
    void bindControls();
    // Refills the document-type box from the application database's (filtered) types.
    void fillApplNames();

    TFormDBEdit& q;
    std::vector<std::unique_ptr<TFieldBinding>> bindings;
    // While a showing sets the dialog up, changing tabs runs no tab handler.
    bool settingUp = false;
    bool aligning = false;
    // The last close query allowed the closing.
    bool closed = false;
    // The version grid had versions once, so its layout is worth storing.
    bool docVersGridLoaded = false;
    // A layout load read the scan settings (FLastImageFormat, FLastScanAppl) from the settings file.
    bool scanSettingsLoaded = false;
    QWidget* lastTab = nullptr;
};

// The user settings folder of the form settings + the file name; empty without one.
QString UserSettingsFile(const char* fileName);

}  // namespace zv
