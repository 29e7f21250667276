#pragma once

// The preview window of the ELOoffice import: the tree of the archive's folders and documents
// as the last reading left it (admin/import/elo_import.h), which the import takes. A double
// click on a document shows its values and offers to open a copy of its file.
//
// Thread rule: main thread only.

#include <QDialog>

#include "admin/import/elo_import.h"
#include "foundation/res_text.h"

class QFrame;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zv {

ZV_RESTEXT(rsEloPreview, "Vorschau");
ZV_RESTEXT(rsEloTreeHint, "Suchergebnis, Doppelklick öffnet das Dokument");
ZV_RESTEXT(rsEloClose, "&Schließen");

class TFormEloPreview : public QDialog {
    Q_OBJECT

public:
    // Owned by the import dialog, centred on it and 16 pixels narrower and lower.
    explicit TFormEloPreview(QWidget* importDialog);
    ~TFormEloPreview() override;

    QFrame* PanelMain = nullptr;
    QTreeWidget* FTreeViewElo = nullptr;
    QPushButton* BtnClose = nullptr;

    // The tree the reading fills; the widget shows it after Refresh.
    TEloTree& Tree() { return m_tree; }
    // Empties the widget and the tree (the documents go with their nodes).
    void Clear();
    // Shows the tree's nodes, with the document images when `showImages`.
    void Refresh(bool showImages);
    // The document of a widget item; null for a folder.
    TEloDocument* DocumentOf(QTreeWidgetItem* item) const;

    void TreeViewEloDblClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TEloTree m_tree;
};

}  // namespace zv
