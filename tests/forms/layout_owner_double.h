#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "forms/layout_panel_core.h"
#include "forms/ze_lay_control.h"

namespace zv::test {

// The field definitions a panel's owner answers from, as the main window and the dialogs do:
// caption, edit style and visibility of each known field; every field asked is recorded.
class LayoutOwnerDouble {
public:
    struct Field {
        QString caption;
        TDbEditStyle style = dbesEdit;
        bool visible = true;
    };

    void add(const QString& name, const QString& caption, TDbEditStyle style = dbesEdit)
    {
        fields.insert(name.toLower(), Field{caption, style, true});
    }

    // Installs the owner's answer on the panel.
    void attach(TLayoutPanelCore& panel)
    {
        panel.OnGetControlProperties = [this](TLayoutPanelCore&, TZeLayControl& control) {
            asked << control.DBFieldName();
            const auto it = fields.constFind(control.DBFieldName().toLower());
            if (it == fields.constEnd()) {
                control.SetFieldMissing(true);
                return;
            }
            control.SetText(it->caption);
            control.SetEditStyle(it->style);
            control.SetVisible(it->visible);
        };
    }

    QHash<QString, Field> fields;
    QStringList asked;
};

}  // namespace zv::test
