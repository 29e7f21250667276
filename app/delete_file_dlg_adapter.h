#pragma once

// The main window's delete confirmation, answered by the dialog of the output forms. The adapter
// alone owns the dialog: it has no Qt parent, and stands over the owner's window while it asks.
//
// Thread rule: main thread only.

#include <memory>

#include <QPointer>

#include "mainwindow/shell/main_hooks.h"

class QWidget;

namespace zv {

class TFormDeleteFileDialog;

class TDeleteFileDlgAdapter : public TFormDeleteFileDlg {
public:
    explicit TDeleteFileDlgAdapter(QWidget* owner);
    ~TDeleteFileDlgAdapter() override;

    int Execute(const QString& docName, const QString& fileName, TZeMainDatasource source, bool canUseTrash,
                bool allowDeletePermanently, const QPixmap* picture) override;
    int Execute(int docCount, TZeMainDatasource source, bool canUseTrash, bool allowDeletePermanently) override;
    bool UseTrash() const override;
    bool DeleteFiles() const override;

    TFormDeleteFileDialog& Form() const { return *m_form; }

private:
    // Places the dialog over the owner's window, once the owner has one.
    void placeOverOwner();

    QPointer<QWidget> m_owner;
    std::unique_ptr<TFormDeleteFileDialog> m_form;
};

}  // namespace zv
