#pragma once

// The page image editor: a modal window showing one captured page large, to straighten it
// (normal or fast deskew), undo everything since it was opened, apply the change to the page,
// save a copy under another name, and close. The work is TImageEditor's (image_edit.h).
//
// Thread rule: main thread only.

#include <functional>

#include <QMainWindow>
#include <QStringList>

#include "foundation/res_text.h"
#include "scanning/frames/image_edit.h"

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;

namespace zv {

class TBarManager;
class TImageListItem;

ZV_RESTEXT(rsImageEditCaption, "Grafik-Editor");
ZV_RESTEXT(rsImageEditGeneral, "allgemein");
ZV_RESTEXT(rsImageEditFile, "Datei");
ZV_RESTEXT(rsImageEditEdit, "Bearbeiten");
ZV_RESTEXT(rsImageEditSave, "&Speichern");
ZV_RESTEXT(rsImageEditSaveAs, "Speichern &als...");
ZV_RESTEXT(rsImageEditClose, "S&chließen");
ZV_RESTEXT(rsImageEditCloseHint, "Fenster schließen");
ZV_RESTEXT(rsImageEditSkewFast, "Geraderücken &schnell");
ZV_RESTEXT(rsImageEditSkewHint, "Schief eingezogene Seite korrigieren");
ZV_RESTEXT(rsImageEditReload, "Alles &rückgängig");

class TFormImageEdit : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormImageEdit(QWidget* owner = nullptr);
    ~TFormImageEdit() override;

    // The page being edited (not owned); setting it loads its image (see ImageLoaded).
    TImageListItem* CurrImage() const { return m_editor.CurrImage(); }
    void SetCurrImage(TImageListItem* item);
    bool ImageLoaded() const { return m_editor.ImageLoaded; }
    // The page was changed since the window was last shown.
    bool IsModified() const { return m_editor.IsModified; }
    bool Modified() const { return m_editor.Modified(); }
    const QImage& Image() const { return m_editor.Image(); }
    // Applies the change to the page; a failure is shown as an error and gives false (the change
    // stays).
    bool ApplyChangeToImageListItem();
    // Deskew of the view's image.
    void CorrectSkew(bool fast);

    // Shows the window modally and returns when it is closed.
    void ShowModal();
    // Shows the picture with the text in a status bar 150 pixels high, modally.
    static void ShowOCRResult(QWidget* parent, const QImage& bitmap, const QString& text);

    // Chooses the file of "Speichern als" from the filters and reports the chosen filter; empty
    // when cancelled. The default is the desktop's save dialog.
    std::function<QString(QWidget* parent, const QStringList& filters, QString* selectedFilter)> SaveFileChooser;

    TBarManager* BarManager = nullptr;
    QToolBar* Toolbar_General = nullptr;
    QAction* ActFileSave = nullptr;
    QAction* ActFileSaveAs = nullptr;
    QAction* ActFileClose = nullptr;
    QAction* ActImgCorrectSkew = nullptr;
    QAction* ActImgCorrectSkewFast = nullptr;
    QAction* ActEditReloadImage = nullptr;

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void updateActions();
    void showImage();
    // Sets the scale at which the view shows the image: shrunk to fit the view when larger.
    void fitToView();
    void saveAs();

    TImageEditor m_editor;
    QScrollArea* ImageEnView = nullptr;
    QLabel* m_picture = nullptr;
    double m_zoom = 1.0;
    bool FFirstShow = true;
};

}  // namespace zv
